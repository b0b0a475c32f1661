#pragma once

#include "model/resulttable.h"

#include <QColor>
#include <QTableView>

// One view of the result table: a report list with the ten headers, whole-row selection, no
// sorting and no editing in place.
class ResultTableView : public QTableView, public ResultViewGeometry
{
    Q_OBJECT

public:
    ResultTableView(ResultTable &table, ResultView view, QWidget *parent = nullptr);

    // The colour that sets a failure apart from every answer, wherever the window shows one.
    static QColor failureColour() { return QColor(0xC6, 0x28, 0x28); }

    // ResultViewGeometry, in viewport coordinates.
    int rowAt(int y) const override;
    QList<int> columnLeftEdges() const override;

Q_SIGNALS:
    // A double-click, at the cursor's place in the viewport.
    void doubleClickedAt(QPoint point);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void applyColumnWidths();

    ResultViewModel *m_rows;
};

#pragma once

#include "model/resulttable.h"

#include <QTableView>

// One view of the result table: a report list with the ten headers, whole-row selection, no
// sorting and no editing in place.
class ResultTableView : public QTableView, public ResultViewGeometry
{
    Q_OBJECT

public:
    ResultTableView(ResultTable &table, ResultView view, QWidget *parent = nullptr);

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

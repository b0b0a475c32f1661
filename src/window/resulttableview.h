#pragma once

#include "model/resulttable.h"

class ResultSortModel;

#include <QColor>
#include <QTableView>

#include <functional>

// One view of the result table: a report list with the ten headers, whole-row selection, no
// editing in place. A click on a header sorts what the view shows; everything the view reports
// (the row under a point) names the table's own row, wherever sorting put it.
class ResultTableView : public QTableView, public ResultViewGeometry
{
    Q_OBJECT

public:
    ResultTableView(ResultTable &table, ResultSortModel &shown, ResultView view,
                    QWidget *parent = nullptr);

    // The colour that sets a failure apart from every answer, wherever the window shows one.
    static QColor failureColour() { return QColor(0xC6, 0x28, 0x28); }

    // Which columns are shown; asked again after every reset of the rows and by
    // updateShownColumns(). Every column without it.
    void setColumnShown(std::function<bool(int column)> shown);
    void updateShownColumns();

    // The table's own 1-based row of the current row, wherever sorting put it; 0 for none.
    int currentTableRow() const;

    // ResultViewGeometry, in viewport coordinates.
    int rowAt(int y) const override;
    QList<int> columnLeftEdges() const override;

Q_SIGNALS:
    // A double-click, at the cursor's place in the viewport.
    void doubleClickedAt(QPoint point);
    // A local file dropped on the table.
    void fileDropped(const QString &path);
    // The current row moved (the table's own 1-based row; 0 for none).
    void currentTableRowChanged(int row);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void applyColumnWidths();
    void showSortIndicator(int column, Qt::SortOrder order);

    ResultViewModel *m_rows;
    ResultSortModel *m_shown;
    std::function<bool(int column)> m_columnShown;
};

#pragma once

#include "model/resultviewmodel.h"

#include <QAbstractProxyModel>

#include <vector>

// The order in which a view of the result table is shown. Sorting only reorders what the view
// shows: the rows themselves, their numbers and their indices stay as they are, so every
// command that works on rows (look-ups, filters, the query run, export) is unaffected by it.
//
// Numbers sort as numbers ("1,234", "2345万"); texts follow them; "X" and "无", then empty
// cells, then failures come after everything else in either direction, in the rows' own order.
// Values that arrive after a sort leave the rows where they are and mark the order stale: rows
// do not move under the user's cursor, and a click on the column's header sorts afresh.
class ResultSortModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit ResultSortModel(ResultViewModel &rows, QObject *parent = nullptr);

    // What a click on a column's header does: a new column sorts ascending, the sorted one
    // turns descending, then back to the rows' own order. A stale order sorts afresh first.
    void headerClicked(int column);
    void sortBy(int column, Qt::SortOrder order);
    void showOwnOrder();

    const ResultViewModel &rows() const { return m_rows; }

    // -1 while the rows are shown in their own order.
    int sortColumn() const { return m_column; }
    Qt::SortOrder sortOrder() const { return m_order; }
    bool isStale() const { return m_stale; }

    // The 1-based row of the table shown at 1-based position `shown`; 0 when there is none.
    int sourceRow(int shown) const;
    // The 1-based position at which the 1-based table row is shown; 0 when there is none.
    int shownRow(int row) const;

    // QAbstractProxyModel
    void setSourceModel(QAbstractItemModel *) override { } // bound for life to its rows
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override { sortBy(column, order); }

Q_SIGNALS:
    // After every change of column or direction; column -1 for the rows' own order.
    void sortChanged(int column, Qt::SortOrder order);
    void staleChanged(bool stale);

private:
    bool sorted() const { return m_column >= 0; }
    // Shows `order` (0-based table rows per position; empty for the own order), keeping the
    // selection and current row on their rows.
    void applyOrder(std::vector<int> order);
    void rebuildPositions();
    void setStale(bool stale);
    void setSortState(int column, Qt::SortOrder order);

    void rowsAboutToBeInsertedInto(int first, int last);
    void rowsInsertedInto(int first, int last);
    void rowsAboutToBeRemovedFrom(int first, int last);
    void rowsRemovedFrom(int first, int last);
    void aboutToReset();
    void reset();
    void cellsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                      const QList<int> &roles);

    ResultViewModel &m_rows;
    int m_column = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    bool m_stale = false;
    std::vector<int> m_shown; // table row (0-based) per position, while sorted
    std::vector<int> m_positions; // position per table row (0-based), -1 for none
    std::vector<RowId> m_shownIds; // the order across a reset of the rows
    bool m_removalResets = false;
};

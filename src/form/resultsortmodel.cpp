/*
 * Presents the result view's rows in a sorted order without moving the rows themselves. sortBy()
 * turns every cell of one column into a key, stable-sorts the row numbers by those keys and hands
 * the resulting order to applyOrder(), which carries persistent indices across a layout change.
 * m_shown maps each shown position to a 0-based table row, and m_positions is its inverse, rebuilt
 * after every change to m_shown; both are empty while the own order is shown. The source's insert,
 * remove, reset and dataChanged signals are translated through these maps. While sorted, inserts
 * and value changes in the sorted column mark the order stale instead of resorting it.
 */
#include "resultsortmodel.h"

#include "filters/cellnumber.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Where a cell falls in a sorted view: numbers first, then texts; the ranks from NoValue on
// stay behind every number and text in either direction.
enum Rank : quint8 { Number, Text, NoValue, Empty, Failed, TailFrom = NoValue };

// Only the field that matches the rank is compared: number for Number, text for Text.
struct SortKey
{
    Rank rank;
    double number;
    QStringView text;
};

// The row is 1-based. The checks run in a fixed order: a failure wins even over a cell that looks
// numeric, then a cell that is blank after trimming, then the two no-value marks, then anything
// CellNumber reads as a count (e.g. "1,234" gives 1234). Whatever is left is compared as text.
SortKey keyOf(const ResultViewModel &rows, int row, int column)
{
    if (rows.isFailed(row, column))
        return {Failed, 0, {}};
    const QStringView cell = CellNumber::trimSpaces(rows.cellView(row, column));
    if (cell.isEmpty())
        return {Empty, 0, {}};
    if (cell == u"X" || cell == u"无")
        return {NoValue, 0, {}};
    if (const std::optional<double> number = CellNumber::cellCount(cell))
        return {Number, *number, {}};
    return {Text, 0, cell};
}

// Stale marks on the header of the sorted column.
const QString StaleMark = u" *"_s;
const QString StaleTip = u"排序之后数值有变化；点击表头按新数值重新排序"_s;

} // namespace

ResultSortModel::ResultSortModel(ResultViewModel &rows, QObject *parent)
    : QAbstractProxyModel(parent)
    , m_rows(rows)
{
    QAbstractProxyModel::setSourceModel(&rows);
    connect(&rows, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) {
                rowsAboutToBeInsertedInto(first, last);
            });
    connect(&rows, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsInsertedInto(first, last); });
    connect(&rows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                rowsAboutToBeRemovedFrom(first, last);
            });
    connect(&rows, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { rowsRemovedFrom(first, last); });
    connect(&rows, &QAbstractItemModel::modelAboutToBeReset, this, &ResultSortModel::aboutToReset);
    connect(&rows, &QAbstractItemModel::modelReset, this, &ResultSortModel::reset);
    connect(&rows, &QAbstractItemModel::dataChanged, this, &ResultSortModel::cellsChanged);
    connect(&rows, &QAbstractItemModel::headerDataChanged, this,
            &QAbstractItemModel::headerDataChanged);
}

// Example: the first click on column 3 sorts it ascending, the second turns it descending and the
// third returns to the own order. A stale column is sorted again in the direction it already had.
void ResultSortModel::headerClicked(int column)
{
    if (column != m_column || m_stale)
        sortBy(column, column == m_column ? m_order : Qt::AscendingOrder);
    else if (m_order == Qt::AscendingOrder)
        sortBy(column, Qt::DescendingOrder);
    else
        showOwnOrder();
}

void ResultSortModel::sortBy(int column, Qt::SortOrder order)
{
    // An out-of-range column, such as -1, shows the own order instead.
    if (column < 0 || column >= ResultColumn::Count) {
        showOwnOrder();
        return;
    }
    // Keys are taken once per row and stored 0-based, while keyOf() is given 1-based rows.
    const int count = m_rows.rowCountOfView();
    std::vector<SortKey> keys;
    keys.reserve(count);
    for (int row = 1; row <= count; ++row)
        keys.push_back(keyOf(m_rows, row, column));
    std::vector<int> rows(count);
    for (int row = 0; row < count; ++row)
        rows[row] = row;
    const bool descending = order == Qt::DescendingOrder;
    // Stable, so equal cells and the whole tail keep the rows' own order.
    std::stable_sort(rows.begin(), rows.end(), [&keys, descending](int a, int b) {
        const SortKey &x = keys[a];
        const SortKey &y = keys[b];
        // Ranks decide first in both directions, so the tail (NoValue, Empty, Failed) stays last
        // even when the order is descending.
        if (x.rank != y.rank)
            return x.rank < y.rank;
        // Within the tail no key decides, so the stable sort keeps the rows' own order.
        if (x.rank >= TailFrom)
            return false;
        if (x.rank == Number)
            return descending ? y.number < x.number : x.number < y.number;
        // Descending swaps the operands instead of negating the result, so equal keys still
        // compare false and keep their order.
        return descending ? y.text < x.text : x.text < y.text;
    });
    setSortState(column, order);
    applyOrder(std::move(rows));
    // This is cleared after the new column is set, so setStale() refreshes the new column's header
    // and not the old one.
    setStale(false);
}

void ResultSortModel::showOwnOrder()
{
    setSortState(-1, Qt::AscendingOrder);
    // An empty order means positions and rows coincide.
    applyOrder({});
    setStale(false);
}

void ResultSortModel::setSortState(int column, Qt::SortOrder order)
{
    const bool changed = column != m_column || order != m_order;
    const int previous = m_column;
    m_column = column;
    m_order = order;
    // m_column has already moved, so refreshing the old column's header removes the stale mark it
    // carried.
    if (m_stale && previous >= 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, previous, previous);
    if (changed)
        Q_EMIT sortChanged(column, order);
}

void ResultSortModel::setStale(bool stale)
{
    // Nothing is emitted when the value is unchanged, so many changed cells in a stale order send
    // staleChanged() only once.
    if (m_stale == stale)
        return;
    m_stale = stale;
    if (m_column >= 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, m_column, m_column);
    Q_EMIT staleChanged(stale);
}

void ResultSortModel::applyOrder(std::vector<int> order)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each persistent index is mapped to its source under the old order before m_shown changes,
    // and back under the new order afterwards, so selections and the current index follow their
    // rows. rebuildPositions() must run between the two passes.
    const QModelIndexList before = persistentIndexList();
    QList<QModelIndex> sources;
    sources.reserve(before.size());
    for (const QModelIndex &index : before)
        sources.append(mapToSource(index));
    m_shown = std::move(order);
    rebuildPositions();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &source : sources)
        after.append(mapFromSource(source));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ResultSortModel::rebuildPositions()
{
    // The map is sized to the source's rows only while sorted; rows missing from m_shown keep -1.
    // In the own order it is empty, and shownRow() does not read it.
    m_positions.assign(sorted() ? m_rows.rowCountOfView() : 0, -1);
    for (int position = 0; position < int(m_shown.size()); ++position) {
        const int row = m_shown[position];
        if (row >= 0 && row < int(m_positions.size()))
            m_positions[row] = position;
    }
}

int ResultSortModel::sourceRow(int shown) const
{
    // Example: sorted with m_shown = {2, 0, 1}, shown position 1 gives table row 3. In the own
    // order, position and row are equal.
    if (shown < 1 || shown > rowCount())
        return 0;
    return sorted() ? m_shown[shown - 1] + 1 : shown;
}

int ResultSortModel::shownRow(int row) const
{
    if (row < 1 || row > m_rows.rowCountOfView())
        return 0;
    if (!sorted())
        return row;
    // A row without a position gives -1 + 1 = 0, the "none" answer.
    const int position = row - 1 < int(m_positions.size()) ? m_positions[row - 1] : -1;
    return position + 1;
}

QModelIndex ResultSortModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid())
        return {};
    // Qt indices are 0-based and sourceRow()/shownRow() are 1-based, hence the +1 here and the -1
    // below.
    const int row = sourceRow(proxyIndex.row() + 1);
    return row == 0 ? QModelIndex() : m_rows.index(row - 1, proxyIndex.column());
}

QModelIndex ResultSortModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int shown = shownRow(sourceIndex.row() + 1);
    return shown == 0 ? QModelIndex() : createIndex(shown - 1, sourceIndex.column());
}

QModelIndex ResultSortModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex ResultSortModel::parent(const QModelIndex &) const
{
    return {};
}

int ResultSortModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // While sorted, the count is m_shown's size, which the insert and remove handlers keep in step
    // with the source.
    return sorted() ? int(m_shown.size()) : m_rows.rowCount();
}

int ResultSortModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.columnCount();
}

QVariant ResultSortModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const QVariant own = m_rows.headerData(section, orientation, role);
    // Only the sorted column's horizontal header changes, and only while stale: its text gets the
    // mark and its tooltip the hint. Every other role passes through unchanged.
    if (!m_stale || orientation != Qt::Horizontal || section != m_column)
        return own;
    if (role == Qt::DisplayRole)
        return QString(own.toString() + StaleMark);
    if (role == Qt::ToolTipRole)
        return StaleTip;
    return own;
}

// The table only ever appends, but any insert is taken: new rows go after the sorted ones and
// the order is stale until the next sort.
void ResultSortModel::rowsAboutToBeInsertedInto(int first, int last)
{
    if (!sorted()) {
        beginInsertRows({}, first, last);
        return;
    }
    const int end = int(m_shown.size());
    // While sorted, new rows are announced at the end whatever their source position. For example,
    // with 10 rows shown, inserting source rows 4..5 announces positions 10..11.
    beginInsertRows({}, end, end + (last - first));
}

void ResultSortModel::rowsInsertedInto(int first, int last)
{
    if (sorted()) {
        const int count = last - first + 1;
        // Entries at or after the insertion point shift by the count before the new rows are
        // appended, so m_shown again names every source row exactly once.
        for (int &row : m_shown) {
            if (row >= first)
                row += count;
        }
        for (int row = first; row <= last; ++row)
            m_shown.push_back(row);
        rebuildPositions();
    }
    endInsertRows();
    // The appended rows are out of order, so the order is marked stale.
    if (sorted())
        setStale(true);
}

void ResultSortModel::rowsAboutToBeRemovedFrom(int first, int last)
{
    if (!sorted()) {
        beginRemoveRows({}, first, last);
        return;
    }
    // Collects the shown positions of the rows about to go, in ascending order.
    std::vector<int> positions;
    for (int row = first; row <= last; ++row) {
        if (row < int(m_positions.size()) && m_positions[row] >= 0)
            positions.push_back(m_positions[row]);
    }
    std::sort(positions.begin(), positions.end());
    // Each run of shown positions goes with its own signal, keeping the selection and scroll
    // position; rows scattered over the sorted view would make that quadratic, so then the
    // view is reset once.
    std::vector<std::pair<int, int>> runs;
    for (int position : positions) {
        // Example: positions 3, 4, 5 and 9 make the runs [3,5] and [9,9].
        if (!runs.empty() && runs.back().second + 1 == position)
            runs.back().second = position;
        else
            runs.emplace_back(position, position);
    }
    constexpr size_t MaxRangeSignals = 8;
    // With more than eight runs, one reset replaces the signals. m_shown is then pruned only in
    // rowsRemovedFrom(), which ends that reset.
    m_removalResets = runs.size() > MaxRangeSignals;
    if (m_removalResets) {
        beginResetModel();
        return;
    }
    // Runs are removed from the last one back, so erasing a run does not shift the positions of
    // runs still to come. Each erase happens between begin and end so rowCount() agrees with the
    // signal.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        beginRemoveRows({}, run->first, run->second);
        m_shown.erase(m_shown.begin() + run->first, m_shown.begin() + run->second + 1);
        endRemoveRows();
    }
}

void ResultSortModel::rowsRemovedFrom(int first, int last)
{
    if (!sorted()) {
        endRemoveRows();
        return;
    }
    const int count = last - first + 1;
    // On the reset path this drops the removed rows. After per-run removal they are already gone,
    // and only the renumbering below applies.
    std::erase_if(m_shown, [first, last](int row) { return row >= first && row <= last; });
    // Rows after the removed block move up by its size; for example, removing 3..4 turns row 7
    // into row 5.
    for (int &row : m_shown) {
        if (row > last)
            row -= count;
    }
    rebuildPositions();
    // Ends the reset only when rowsAboutToBeRemovedFrom() began one.
    if (m_removalResets)
        endResetModel();
    m_removalResets = false;
}

// A reset may remove rows anywhere; the rows that stay keep their places, found again by
// their identities.
void ResultSortModel::aboutToReset()
{
    // Row numbers do not survive a reset, so the shown order is saved as row identities while the
    // old rows still exist.
    m_shownIds.clear();
    if (sorted()) {
        m_shownIds.reserve(m_shown.size());
        for (int row : m_shown)
            m_shownIds.push_back(m_rows.rowId(row + 1));
    }
    beginResetModel();
}

void ResultSortModel::reset()
{
    if (sorted()) {
        const int count = m_rows.rowCountOfView();
        if (count == 0) {
            // A new list begins in its own order.
            m_shown.clear();
            m_positions.clear();
            // m_stale is cleared directly before setSortState(), so no stale-header signal goes
            // out inside the reset.
            m_stale = false;
            setSortState(-1, Qt::AscendingOrder);
        } else {
            std::vector<bool> placed(count);
            m_shown.clear();
            // Surviving identities come first, in their old order; a rowIndexOf() of 0 means that
            // row is gone.
            for (RowId id : m_shownIds) {
                if (const int row = m_rows.rowIndexOf(id)) {
                    m_shown.push_back(row - 1);
                    placed[row - 1] = true;
                }
            }
            // Rows gained in the reset follow in their own order. m_stale is left as it was.
            for (int row = 0; row < count; ++row) {
                if (!placed[row])
                    m_shown.push_back(row);
            }
            rebuildPositions();
        }
    }
    m_shownIds.clear();
    endResetModel();
}

void ResultSortModel::cellsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                   const QList<int> &roles)
{
    // In the own order, the source's indices are the proxy's.
    if (!sorted()) {
        Q_EMIT dataChanged(index(topLeft.row(), topLeft.column()),
                           index(bottomRight.row(), bottomRight.column()), roles);
        return;
    }
    // While sorted, a changed block of rows may be scattered, so one signal goes out per row at
    // its shown position.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const int shown = shownRow(row + 1) - 1;
        if (shown >= 0)
            Q_EMIT dataChanged(index(shown, topLeft.column()), index(shown, bottomRight.column()),
                               roles);
    }
    // Only a change that touches the sorted column makes the order stale; the rows are not moved.
    if (topLeft.column() <= m_column && m_column <= bottomRight.column())
        setStale(true);
}

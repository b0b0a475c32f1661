/*
 * Stores the rows of one result view for Qt item views. Each row's cells are packed into one
 * string, with an end offset per column. Rows come in one at a time through appendRow and
 * appendCopyOf, or many at once through a RowBatch built elsewhere and passed to appendRows. Each
 * row gets an identity from a counter shared by every model, and ids rise in append order, so
 * rowIndexOf and indexAfter can binary-search them. Failure causes and notes live in side hashes
 * keyed by row identity and column. write keeps those hashes, the packed text and the offsets in
 * step, then emits dataChanged.
 */
#include "resultviewmodel.h"

#include <algorithm>

namespace {
// Shared by every model and never reset, not even by clear. Ids therefore rise in append order
// within each view and never repeat, and the binary searches in rowIndexOf and indexAfter depend
// on that.
RowId nextRowId = 1;
}

ResultViewModel::ResultViewModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // The defaults come from the Headers table; setHeaderText can later replace them for this
    // model only.
    for (int column = 0; column < ResultColumn::Count; ++column)
        m_headerTexts[column] = ResultColumn::headerText(column);
}

QString ResultViewModel::headerText(int column) const
{
    return validColumn(column) ? m_headerTexts[column] : QString();
}

void ResultViewModel::setHeaderText(int column, const QString &text)
{
    if (!validColumn(column) || m_headerTexts[column] == text)
        return;
    m_headerTexts[column] = text;
    // Until setUpColumns the model reports no columns, so there is no header section to announce.
    if (m_hasColumns)
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void ResultViewModel::setUpColumns()
{
    // A reset is needed because both the rows and the column count change at once.
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_failureReasons.clear();
    m_notes.clear();
    m_hasColumns = true;
    endResetModel();
}

int ResultViewModel::columnWidth(int column) const
{
    return validColumn(column) ? ResultColumn::Headers[column].width : 0;
}

RowId ResultViewModel::appendRow(const QString &number, const QString &domain)
{
    Row row{0, number + domain, {}};
    // Every end starts at the full length, so the domain and all measure cells are empty. For
    // number "0" and domain "a.cn", cells is "0a.cn", ends[0] is 1 and every other end is 5.
    row.ends.fill(quint32(row.cells.size()));
    row.ends[ResultColumn::Number] = quint32(number.size());
    return appendPacked(std::move(row));
}

RowId ResultViewModel::appendCopyOf(const ResultViewModel &source, int row)
{
    // Returns 0, which no row ever gets because ids start at 1.
    if (!source.validRow(row))
        return 0;
    const Row &original = source.m_rows[row - 1];
    const RowId id = appendPacked(Row{0, original.cells, original.ends});
    // The copy gets a fresh id, so each failure cause is keyed again under it; notes are not
    // copied. The loop is skipped when the source has no failures.
    for (int column = 0; column < ResultColumn::Count && !source.m_failureReasons.isEmpty();
         ++column) {
        if (const QString *reason = source.failureReason(original, column))
            m_failureReasons.insert(reasonKey(id, column), *reason);
    }
    return id;
}

ResultViewModel::RowBatch::RowBatch(qsizetype firstNumber)
    : m_firstNumber(firstNumber)
{ }

ResultViewModel::RowBatch::~RowBatch() = default;
ResultViewModel::RowBatch::RowBatch(RowBatch &&) noexcept = default;
ResultViewModel::RowBatch &ResultViewModel::RowBatch::operator=(RowBatch &&) noexcept = default;

void ResultViewModel::RowBatch::reserve(qsizetype rows)
{
    m_rows.reserve(size_t(rows));
}

void ResultViewModel::RowBatch::add(QStringView domain, const MeasureCells &measures)
{
    // Numbers continue from firstNumber across the rows already added: with firstNumber 5, the
    // third add gets "7".
    const QString number = QString::number(m_firstNumber + size());
    qsizetype length = number.size() + domain.size();
    for (const MeasureValue &measure : measures)
        length += measure.text.size();
    Row row{0, QString(), {}};
    // Reserving the total length lets the appends below grow the string without reallocating.
    row.cells.reserve(length);
    row.cells += number;
    row.ends[ResultColumn::Number] = quint32(row.cells.size());
    row.cells += domain;
    row.ends[ResultColumn::Domain] = quint32(row.cells.size());
    for (int m = 0; m < ResultColumn::MeasureCount; ++m) {
        const int column = ResultColumn::FirstMeasure + m;
        row.cells += measures[m].text;
        row.ends[column] = quint32(row.cells.size());
        if (measures[m].failed)
            m_failures.push_back(Failure{m_rows.size(), column, measures[m].reason});
    }
    for (int column = ResultColumn::FirstMeasure + ResultColumn::MeasureCount;
         column < ResultColumn::Count; ++column)
        row.ends[column] = quint32(row.cells.size());
    m_rows.push_back(std::move(row));
}

void ResultViewModel::appendRows(RowBatch &&batch)
{
    if (batch.m_rows.empty())
        return;
    const size_t first = m_rows.size();
    // For example, with firstNumber 5 while the view holds 7 rows, batch row 0 changes "5" to "7"
    // with delta 0, and row 3 changes "8" to "10" with delta +1, shifting every end by one.
    const bool renumber = batch.m_firstNumber != qsizetype(first);
    for (size_t i = 0; i < batch.m_rows.size(); ++i) {
        Row &row = batch.m_rows[i];
        row.id = nextRowId++;
        if (!renumber)
            continue;
        const QString number = QString::number(first + i);
        const qint64 delta = qint64(number.size()) - qint64(row.ends[ResultColumn::Number]);
        row.cells.replace(0, row.ends[ResultColumn::Number], number);
        for (quint32 &end : row.ends)
            end = quint32(qint64(end) + delta);
    }
    // The ids are set in the loop above, so the failure keys exist before the rows move and before
    // views hear of the insertion and ask for tooltips.
    for (RowBatch::Failure &failure : batch.m_failures)
        m_failureReasons.insert(reasonKey(batch.m_rows[failure.row].id, failure.column),
                                std::move(failure.reason));
    beginInsertRows({}, int(first), int(first + batch.m_rows.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(batch.m_rows.begin()),
                  std::make_move_iterator(batch.m_rows.end()));
    endInsertRows();
    // The moved-from rows are dropped, leaving an empty batch whose next append does nothing.
    batch = RowBatch();
}

RowId ResultViewModel::appendPacked(Row &&row)
{
    row.id = nextRowId++;
    const int position = int(m_rows.size());
    beginInsertRows({}, position, position);
    m_rows.push_back(std::move(row));
    endInsertRows();
    return m_rows.back().id;
}

QStringView ResultViewModel::cellOf(const Row &row, int column)
{
    // A cell runs from the previous column's end to its own; column 0 starts at 0. With cells
    // "0a.cn", column 1 is the range 1 to 5, "a.cn".
    const quint32 begin = column == 0 ? 0 : row.ends[column - 1];
    return QStringView(row.cells).mid(begin, row.ends[column] - begin);
}

QString ResultViewModel::cell(int row, int column) const
{
    return cellView(row, column).toString();
}

QStringView ResultViewModel::cellView(int row, int column) const
{
    if (!validRow(row) || !validColumn(column))
        return {};
    return cellOf(m_rows[row - 1], column);
}

void ResultViewModel::setCell(int row, int column, const QString &text)
{
    write(row, column, text, nullptr);
}

const QString *ResultViewModel::failureReason(const Row &row, int column) const
{
    if (m_failureReasons.isEmpty())
        return nullptr;
    // reasonKey is id * 16 + column, unique while columns stay below 16: id 3, column 10 gives 58.
    const auto found = m_failureReasons.constFind(reasonKey(row.id, column));
    return found == m_failureReasons.constEnd() ? nullptr : &found.value();
}

MeasureValue ResultViewModel::value(int row, int column) const
{
    if (!validRow(row) || !validColumn(column))
        return {};
    const QString *reason = failureReason(m_rows[row - 1], column);
    // The text is whatever was last written; whether the cell failed comes only from the reasons
    // hash.
    return {cell(row, column), reason != nullptr, reason ? *reason : QString()};
}

bool ResultViewModel::isFailed(int row, int column) const
{
    return validRow(row) && validColumn(column) && failureReason(m_rows[row - 1], column);
}

void ResultViewModel::setValue(int row, int column, const MeasureValue &value)
{
    write(row, column, value.text, value.failed ? &value.reason : nullptr);
}

void ResultViewModel::setNote(int row, int column, const QString &note)
{
    if (!validRow(row) || !validColumn(column))
        return;
    // The note is keyed like a failure cause, and write drops it, so it lasts until the cell is
    // written again.
    m_notes.insert(reasonKey(m_rows[row - 1].id, column), note);
    const QModelIndex changed = index(row - 1, column);
    Q_EMIT dataChanged(changed, changed, {Qt::ToolTipRole});
}

void ResultViewModel::write(int row, int column, const QString &text, const QString *reason)
{
    if (!validRow(row) || !validColumn(column))
        return;
    Row &target = m_rows[row - 1];
    // Read before the hash changes, so the unchanged-text check below still knows whether the cell
    // was failed.
    const bool wasFailed = failureReason(target, column);
    if (!m_notes.isEmpty())
        m_notes.remove(reasonKey(target.id, column));
    // The cause is in place before views hear of the change and ask for the tooltip.
    if (reason)
        m_failureReasons.insert(reasonKey(target.id, column), *reason);
    else if (wasFailed)
        m_failureReasons.remove(reasonKey(target.id, column));
    const quint32 begin = column == 0 ? 0 : target.ends[column - 1];
    const quint32 oldLength = target.ends[column] - begin;
    // Skips only when the text is the same and the cell neither was nor becomes failed, so a
    // change of failure state or cause still reaches the views.
    if (!wasFailed && !reason && QStringView(target.cells).mid(begin, oldLength) == text)
        return;
    target.cells.replace(begin, oldLength, text);
    const qint64 delta = qint64(text.size()) - qint64(oldLength);
    // Only this column's end and the ones after it move. Writing "123" into an empty column 2 of
    // "0a.cn" takes ends[2] through ends[15] from 5 to 8.
    for (int c = column; c < ResultColumn::Count; ++c)
        target.ends[c] = quint32(qint64(target.ends[c]) + delta);
    const QModelIndex changed = index(row - 1, column);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole, Qt::ToolTipRole, FailedRole});
}

void ResultViewModel::removeRow(int row)
{
    if (!validRow(row))
        return;
    // Later rows move up one index; their number texts stay as they were.
    beginRemoveRows({}, row - 1, row - 1);
    m_rows.erase(m_rows.begin() + (row - 1));
    endRemoveRows();
}

int ResultViewModel::removeRowsWhere(const std::function<bool(int row)> &doomed)
{
    const int count = int(m_rows.size());
    std::vector<bool> gone(count);
    int removed = 0;
    int blocks = 0;
    for (int row = 0; row < count; ++row) {
        // Nothing is erased yet, so `doomed` sees every index as it stood before the call.
        gone[row] = doomed(row + 1);
        if (gone[row]) {
            ++removed;
            // A new run starts at row 0 or after a kept row, so blocks counts the separate runs to
            // remove.
            if (row == 0 || !gone[row - 1])
                ++blocks;
        }
    }
    if (removed == 0)
        return 0;

    // A few runs of rows go with range signals, so a view keeps its selection and scroll
    // position; each run costs a shift of the rows behind it. Scattered rows would make that
    // quadratic, so they go in one compacting pass under a reset.
    constexpr int MaxRangeSignals = 8;
    if (blocks <= MaxRangeSignals) {
        // Working from the end means erasing a run never moves the rows of runs still to be
        // removed.
        for (int last = count - 1; last >= 0;) {
            if (!gone[last]) {
                --last;
                continue;
            }
            int first = last;
            while (first > 0 && gone[first - 1])
                --first;
            beginRemoveRows({}, first, last);
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
            endRemoveRows();
            last = first - 1;
        }
        return removed;
    }

    beginResetModel();
    int kept = 0;
    for (int row = 0; row < count; ++row) {
        if (gone[row])
            continue;
        // Kept rows slide down over removed ones, keeping their order; the tail is cut off
        // afterwards.
        if (kept != row)
            m_rows[kept] = std::move(m_rows[row]);
        ++kept;
    }
    m_rows.erase(m_rows.begin() + kept, m_rows.end());
    endResetModel();
    return removed;
}

void ResultViewModel::clear()
{
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_failureReasons.clear();
    m_notes.clear();
    endResetModel();
}

RowId ResultViewModel::rowId(int row) const
{
    return validRow(row) ? m_rows[row - 1].id : 0;
}

int ResultViewModel::rowIndexOf(RowId id) const
{
    // Rows keep their append order, so ids rise along the view.
    const auto found
        = std::lower_bound(m_rows.begin(), m_rows.end(), id,
                           [](const Row &row, RowId wanted) { return row.id < wanted; });
    if (found == m_rows.end() || found->id != id)
        return 0;
    return int(found - m_rows.begin()) + 1;
}

int ResultViewModel::indexAfter(RowId id) const
{
    const auto found
        = std::upper_bound(m_rows.begin(), m_rows.end(), id,
                           [](RowId wanted, const Row &row) { return wanted < row.id; });
    return found == m_rows.end() ? 0 : int(found - m_rows.begin()) + 1;
}

int ResultViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultViewModel::columnCount(const QModelIndex &parent) const
{
    // The view has no columns until setUpColumns runs.
    return parent.isValid() || !m_hasColumns ? 0 : ResultColumn::Count;
}

QVariant ResultViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return cellOf(row, index.column()).toString();
    case Qt::ToolTipRole:
        // A failure cause takes precedence; otherwise a note is appended to the cell text on its
        // own line; otherwise the tooltip is the cell text.
        if (const QString *reason = failureReason(row, index.column()))
            return QString(QStringLiteral("失败：") + *reason);
        if (!m_notes.isEmpty()) {
            if (const auto note = m_notes.constFind(reasonKey(row.id, index.column()));
                note != m_notes.constEnd())
                return QString(cellOf(row, index.column()).toString() + u'\n' + *note);
        }
        return cellOf(row, index.column()).toString();
    case FailedRole:
        return failureReason(row, index.column()) != nullptr;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant ResultViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !m_hasColumns || !validColumn(section))
        return {};
    if (role == Qt::DisplayRole)
        return m_headerTexts[section];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags ResultViewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells are never editable in place; the model changes only through its own methods.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable; // never editable in place
}

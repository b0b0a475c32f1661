/*
 * Reads one stored list back from SQLite through its C interface. The constructor opens a read
 * transaction so that the names and the values come from one snapshot. It reads every name of the
 * list, or of the part, into three parallel arrays (domain ids, names, suffixes). It then prepares
 * a second statement over the same listings joined with measurements, in the same rowid order.
 * nextValueOf walks that statement forward once, matching each value to its row by domain id, so
 * callers must ask for rows in rising order. The destructor finalizes the value statement and ends
 * the transaction.
 */
#include "storedayreader.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// The byte count is taken after the text call, so it is the length of the UTF-8 form just fetched.
// A NULL column gives no bytes and so an empty string.
QString textOf(sqlite3_stmt *statement, int column)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column));
}

// Prepares `sql`, whose parameters are the day, the source and the part's bounds.
sqlite3_stmt *prepareForList(sqlite3 *db, const char *sql, const QByteArray &day,
                             const QByteArray &source, StoredDayReader::Part part)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    // The bounds query of wholeListOf has only two parameters, so the part is not bound there. A
    // default Part spans the whole qint64 range, so it covers every rowid.
    const int parameters = sqlite3_bind_parameter_count(statement);
    // SQLITE_TRANSIENT makes SQLite copy the text. wholeListOf and namesIn pass temporaries that
    // end before their statement is stepped.
    const bool bound
        = sqlite3_bind_text(statement, 1, day.constData(), int(day.size()), SQLITE_TRANSIENT)
            == SQLITE_OK
        && sqlite3_bind_text(statement, 2, source.constData(), int(source.size()), SQLITE_TRANSIENT)
            == SQLITE_OK
        && (parameters < 3 || sqlite3_bind_int64(statement, 3, part.from) == SQLITE_OK)
        && (parameters < 4 || sqlite3_bind_int64(statement, 4, part.to) == SQLITE_OK);
    // Callers only ever get a fully bound statement or null.
    if (!bound) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

} // namespace

StoredDayReader::StoredDayReader(sqlite3 *db, QDate day, const QString &source, Part part,
                                 Providers providers)
    : m_db(db)
    , m_withProviders(providers == Providers::With)
{
    // One snapshot for both reads, whatever the writer commits meanwhile.
    m_inTransaction = m_db && sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Without the transaction nothing is read, and m_ok stays false.
    if (!m_inTransaction)
        return;
    const QByteArray isoDay = day.toString(Qt::ISODate).toUtf8();
    const QByteArray sourceBytes = source.toUtf8();
    // Names come first because nextValueOf maps each value's domain id onto m_ids. prepareValues
    // only prepares; the stepping is left to the walk.
    m_ok = readNames(isoDay, sourceBytes, part)
        && prepareValues(isoDay, sourceBytes, part, providers);
    // If readNames failed, prepareValues never ran, and if prepareValues failed, m_valuesLeft is
    // false; either way valuesOf returns at once on the emptied arrays.
    if (!m_ok) {
        m_ids.clear();
        m_domains.clear();
        m_suffixes.clear();
    }
}

StoredDayReader::~StoredDayReader()
{
    // Finalizing a null statement does nothing, so this also holds after a failed prepare. The
    // COMMIT only ends a read transaction.
    sqlite3_finalize(m_values);
    if (m_inTransaction)
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
}

// Example: listing rowids 101 to 250 give {101, 251}, a half-open range. A list with no rows has a
// NULL min(), and returns {0, 0}, an empty part.
StoredDayReader::Part StoredDayReader::wholeListOf(sqlite3 *db, QDate day, const QString &source)
{
    Part whole{0, 0};
    sqlite3_stmt *bounds = prepareForList(
        db, "SELECT min(rowid), max(rowid) FROM listings WHERE day = ? AND source = ?",
        day.toString(Qt::ISODate).toUtf8(), source.toUtf8(), {});
    if (bounds && sqlite3_step(bounds) == SQLITE_ROW
        && sqlite3_column_type(bounds, 0) != SQLITE_NULL) {
        whole.from = sqlite3_column_int64(bounds, 0);
        whole.to = sqlite3_column_int64(bounds, 1) + 1;
    }
    sqlite3_finalize(bounds);
    return whole;
}

qint64 StoredDayReader::namesIn(sqlite3 *db, QDate day, const QString &source, Part part)
{
    sqlite3_stmt *count
        = prepareForList(db,
                         "SELECT count(*) FROM listings WHERE day = ? AND source = ?"
                         " AND rowid >= ? AND rowid < ?",
                         day.toString(Qt::ISODate).toUtf8(), source.toUtf8(), part);
    // A failed prepare or step counts as 0 names.
    const qint64 names
        = count && sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
    sqlite3_finalize(count);
    return names;
}

bool StoredDayReader::readNames(const QByteArray &day, const QByteArray &source, Part part)
{
    sqlite3_stmt *names = prepareForList(m_db,
                                         "SELECT l.domain_id, d.name, l.suffix"
                                         " FROM listings l JOIN domains d ON d.id = l.domain_id"
                                         " WHERE l.day = ? AND l.source = ?"
                                         " AND l.rowid >= ? AND l.rowid < ? ORDER BY l.rowid",
                                         day, source, part);
    int step = SQLITE_DONE;
    // A step that ends in an error rather than SQLITE_DONE makes the read fail even after some
    // names were appended; the constructor then clears them.
    while (names && (step = sqlite3_step(names)) == SQLITE_ROW) {
        m_ids.push_back(sqlite3_column_int64(names, 0));
        m_domains.append(textOf(names, 1));
        m_suffixes.append(textOf(names, 2));
    }
    sqlite3_finalize(names);
    return names && step == SQLITE_DONE;
}

bool StoredDayReader::prepareValues(const QByteArray &day, const QByteArray &source, Part part,
                                    Providers providers)
{
    // In the list's order too (the listings' index gives it without a sort), so each value
    // belongs to the row the walk stands on or to one after it. The measure and whether the
    // value failed share a column: a day is hundreds of thousands of values, and each column
    // read costs a call for every one of them.
    const char *sql = providers == Providers::With
        ? "SELECT m.domain_id, (m.measure_id << 1) | m.failed, m.at,"
          " CASE WHEN m.failed THEN m.reason ELSE m.text END, m.provider_id"
          " FROM listings l JOIN measurements m ON m.domain_id = l.domain_id"
          " WHERE l.day = ? AND l.source = ? AND l.rowid >= ? AND l.rowid < ? ORDER BY l.rowid"
        : "SELECT m.domain_id, (m.measure_id << 1) | m.failed, m.at,"
          " CASE WHEN m.failed THEN m.reason ELSE m.text END"
          " FROM listings l JOIN measurements m ON m.domain_id = l.domain_id"
          " WHERE l.day = ? AND l.source = ? AND l.rowid >= ? AND l.rowid < ? ORDER BY l.rowid";
    // m_valuesLeft also serves as the success flag: false means there is no statement to step.
    m_values = prepareForList(m_db, sql, day, source, part);
    m_valuesLeft = m_values != nullptr;
    return m_valuesLeft;
}

// Between calls the statement holds at most one value not yet taken. Example: rows 0 to 2 hold ids
// 7, 9 and 4. A value of id 9 read while row 0 is asked moves m_valueRow to 1 and waits. Asking
// for row 1 then hands it out, while asking for row 2 instead drops it as a row passed over.
bool StoredDayReader::nextValueOf(int row, Value &value)
{
    for (;;) {
        if (!m_onValue) {
            if (!m_valuesLeft || sqlite3_step(m_values) != SQLITE_ROW) {
                m_valuesLeft = false;
                return false;
            }
            const qint64 domainId = sqlite3_column_int64(m_values, 0);
            // m_valueRow only moves forward, since values arrive in listing order. A list holds
            // each domain id once (the listings are unique per day, source and domain), so the
            // first match is the row.
            while (m_valueRow < rowCount() && m_ids[size_t(m_valueRow)] != domainId)
                ++m_valueRow;
            if (m_valueRow == rowCount()) { // cannot be, given the order; end rather than misplace
                m_valuesLeft = false;
                return false;
            }
            m_onValue = true;
        }
        if (m_valueRow > row)
            return false; // the value waits for its own row
        m_onValue = false;
        if (m_valueRow < row)
            continue; // a row the caller passed over
        // Bit 0 is the failure flag and the rest is the measure id, as the query packs them.
        // Example: 11 gives measure 5, failed.
        const qint64 measureAndFailed = sqlite3_column_int64(m_values, 1);
        value.measureId = measureAndFailed >> 1;
        value.failed = measureAndFailed & 1;
        value.atMs = sqlite3_column_int64(m_values, 2);
        // The view points into SQLite's buffer, which the next sqlite3_step replaces. take must
        // therefore use or copy the text before returning.
        value.text
            = QUtf8StringView(reinterpret_cast<const char *>(sqlite3_column_text(m_values, 3)),
                              sqlite3_column_bytes(m_values, 3));
        // Column 4 exists only in the query with providers.
        value.providerId = m_withProviders ? sqlite3_column_int64(m_values, 4) : 0;
        return true;
    }
}

#pragma once

#include <QDate>
#include <QStringList>
#include <QUtf8StringView>

#include <limits>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Listing rows [from, to) of a stored list.
struct StoredListPart
{
    qint64 from = std::numeric_limits<qint64>::min();
    qint64 to = std::numeric_limits<qint64>::max();
};

// Reads one stored list of a day in one snapshot, straight through SQLite's own interface: a day
// is a row per value (800,000 for a whole day of eight measures), and Qt SQL's cost per row and
// column would be most of the time of putting a day back.
//
// A reader may take only the part of the list whose listing rows lie in [from, to), so two
// threads can read a day's halves side by side on connections of their own.
//
// The names come first, in the list's order; then the values are walked row by row in the same
// order, each row's values asked once, rows in rising order.
class StoredDayReader
{
public:
    using Part = StoredListPart;
    // `db` must be an open connection to the store, not in a transaction; the reader holds a
    // read transaction on it until it is destroyed. Values carry their provider only when
    // asked to (a column less to read for each).
    enum class Providers { Without, With };
    StoredDayReader(sqlite3 *db, QDate day, const QString &source, Part part = {},
                    Providers providers = Providers::Without);
    ~StoredDayReader();
    StoredDayReader(const StoredDayReader &) = delete;
    StoredDayReader &operator=(const StoredDayReader &) = delete;

    // The listing rows of a list, for splitting it into parts: the first and one past the last.
    static Part wholeListOf(sqlite3 *db, QDate day, const QString &source);
    // How many names of the list lie in the part.
    static qint64 namesIn(sqlite3 *db, QDate day, const QString &source, Part part);

    // False when the store could not be read; the reader then holds no names.
    bool isOk() const { return m_ok; }
    int rowCount() const { return int(m_ids.size()); }
    const QStringList &domains() const { return m_domains; }
    const QStringList &suffixes() const { return m_suffixes; }

    struct Value
    {
        qint64 measureId = 0;
        qint64 providerId = 0; // 0 when read without providers
        qint64 atMs = 0;
        bool failed = false;
        QUtf8StringView text; // the answer, or the failure's cause; good until the next value
    };
    // Calls `take(const Value &)` for every stored value of row `row` (0-based), in no fixed order.
    // Rows must be asked in rising order; a row skipped is passed over.
    template<typename Fn> void valuesOf(int row, Fn take)
    {
        Value value;
        while (nextValueOf(row, value))
            take(value);
    }

private:
    bool readNames(const QByteArray &day, const QByteArray &source, Part part);
    bool prepareValues(const QByteArray &day, const QByteArray &source, Part part,
                       Providers providers);
    // The next value of `row`, stepping past the values of rows before it.
    bool nextValueOf(int row, Value &value);

    sqlite3 *m_db = nullptr;
    bool m_inTransaction = false;
    bool m_withProviders = false;
    sqlite3_stmt *m_values = nullptr;
    bool m_ok = false;
    bool m_valuesLeft = false;
    bool m_onValue = false; // the statement stands on a value not yet taken
    int m_valueRow = 0; // the row of the value the statement stands on
    std::vector<qint64> m_ids;
    QStringList m_domains;
    QStringList m_suffixes;
};

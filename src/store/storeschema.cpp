#include "storeschema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace StoreSchema {

namespace {

// Step i brings a file of version i to version i + 1. A step is never changed once released:
// a later change of the tables is a new step.
const QList<QStringList> &steps()
{
    static const QList<QStringList> all = {
        {
            // Names, measure keys and providers once each: the values refer to them by number,
            // which keeps the values' table small and a day's rows quick to join.
            u"CREATE TABLE domains (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE)"_s,
            u"CREATE TABLE measures (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE)"_s,
            u"CREATE TABLE providers (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE)"_s,
            // A name on a list of a day; the rowid keeps the list's order, and the second index
            // (whose entries end in the rowid) reads a list in that order without sorting it.
            u"CREATE TABLE listings (domain_id INTEGER NOT NULL REFERENCES domains(id),"
            " source TEXT NOT NULL, day TEXT NOT NULL, suffix TEXT NOT NULL,"
            " UNIQUE (day, source, domain_id))"_s,
            u"CREATE INDEX listings_in_order ON listings (day, source)"_s,
            // Every value as it arrived, failures included; `at` is milliseconds UTC. Kept in
            // the order of its key, so a name's values lie together and need no second index.
            u"CREATE TABLE measurements (domain_id INTEGER NOT NULL REFERENCES domains(id),"
            " measure_id INTEGER NOT NULL REFERENCES measures(id),"
            " provider_id INTEGER NOT NULL REFERENCES providers(id),"
            " at INTEGER NOT NULL, failed INTEGER NOT NULL, text TEXT NOT NULL,"
            " reason TEXT NOT NULL, PRIMARY KEY (domain_id, measure_id, provider_id, at))"
            " WITHOUT ROWID"_s,
        },
    };
    static_assert(Version == 1, "one step per version");
    return all;
}

// SQLite's code for a file that is not a database, given to one that is not ours.
constexpr int NotOurs = 26;

bool run(QSqlDatabase &db, const QString &statement, QSqlError *error)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    *error = query.lastError();
    return false;
}

} // namespace

bool configure(QSqlDatabase &db, QSqlError *error)
{
    QSqlQuery query(db);
    if (!query.exec(u"PRAGMA journal_mode=WAL"_s) || !query.next()) {
        *error = query.lastError();
        return false;
    }
    if (query.value(0).toString().compare(u"wal"_s, Qt::CaseInsensitive) != 0) {
        *error = QSqlError(u"journal_mode %1"_s.arg(query.value(0).toString()), {},
                           QSqlError::ConnectionError);
        return false;
    }
    query.finish();
    // With the log, NORMAL loses nothing committed when the process dies, only on power loss.
    // Mapping the file spares a copy of every page a day's read touches.
    return run(db, u"PRAGMA synchronous=NORMAL"_s, error)
        && run(db, u"PRAGMA mmap_size=268435456"_s, error)
        && run(db, u"PRAGMA cache_size=-32768"_s, error);
}

int version(QSqlDatabase &db, QSqlError *error)
{
    QSqlQuery query(db);
    // Reading the schema makes SQLite look at the file itself: a foreign or damaged file
    // fails here rather than at the first write.
    if (!query.exec(u"SELECT count(*) FROM sqlite_master"_s) || !query.next()) {
        *error = query.lastError();
        return -1;
    }
    const int objects = query.value(0).toInt();
    if (!query.exec(u"PRAGMA user_version"_s) || !query.next()) {
        *error = query.lastError();
        return -1;
    }
    const int found = query.value(0).toInt();
    if (found == 0 && objects > 0) {
        // Tables without a version: some other program's database, not an empty one.
        *error = QSqlError(u"它不是本程序的数据库"_s, {}, QSqlError::StatementError,
                           QString::number(NotOurs));
        return -1;
    }
    return found;
}

bool migrate(QSqlDatabase &db, int from, QSqlError *error)
{
    if (from >= Version)
        return true;
    if (!db.transaction()) {
        *error = db.lastError();
        return false;
    }
    for (int step = from; step < Version; ++step) {
        for (const QString &statement : steps().at(step)) {
            if (!run(db, statement, error)) {
                db.rollback();
                return false;
            }
        }
    }
    if (!run(db, u"PRAGMA user_version=%1"_s.arg(Version), error) || !db.commit()) {
        if (!error->isValid())
            *error = db.lastError();
        db.rollback();
        return false;
    }
    return true;
}

} // namespace StoreSchema

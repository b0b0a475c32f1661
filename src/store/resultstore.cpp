/*
 * Keeps listed names and measured values in an SQLite file: writes go through a StoreWriter moved
 * onto its own thread, reads through a separate connection on the caller's thread. Writes are
 * queued, and every read first calls flush, which blocks until the writer has drained its queue,
 * so a read sees what was recorded before it. A set m_writer marks the store as open; without one,
 * records are dropped and reads return empty. open moves an unusable file aside and starts a new
 * one, leaving a notice in m_problem.
 */
#include "resultstore.h"

#include "storedayreader.h"
#include "storefile.h"
#include "storeschema.h"
#include "storewriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringDecoder>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <future>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 DayMs = 24 * 60 * 60 * 1000;

// Decodes into the string's own buffer: a day puts back hundreds of thousands of texts, and
// this keeps them from costing an allocation each. `decoder` is a stateless UTF-8 decoder.
void decodeInto(QStringDecoder &decoder, QString &target, QUtf8StringView utf8)
{
    target.resize(utf8.size()); // UTF-16 never needs more units than UTF-8 has bytes
    QChar *end = decoder.appendToBuffer(target.data(), QByteArrayView(utf8.data(), utf8.size()));
    // appendToBuffer returns the end of what it wrote, and the unused tail is cut off; the six
    // bytes of "中文" decode into two units, so the string shrinks from 6 to 2.
    target.truncate(end - target.constData());
}

sqlite3 *handleOf(const QSqlDatabase &connection)
{
    // Gives nullptr unless the driver's handle is a sqlite3 pointer; any other driver's handle
    // fails the type-name check.
    const QVariant handle = connection.driver() ? connection.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

using MeasureIndex = std::vector<int>;

// One part of a list as rows for the table, each measure cell the latest value stored for it.
ResultViewModel::RowBatch readRows(sqlite3 *db, QDate day, const QString &source,
                                   StoredDayReader::Part part, qsizetype firstNumber,
                                   const MeasureIndex &measureIndexOf)
{
    // For each row the cells are emptied, then every stored value of the row is offered; per
    // measure column only the value with the greatest time is kept.
    StoredDayReader reader(db, day, source, part);
    ResultViewModel::RowBatch batch(firstNumber);
    batch.reserve(reader.rowCount());
    ResultViewModel::MeasureCells cells;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The time of the value now in each measure cell, with -1 meaning none yet.
    std::array<qint64, ResultColumn::MeasureCount> latestAt{};
    for (int row = 0; row < reader.rowCount(); ++row) {
        for (MeasureValue &cell : cells) { // emptied, not replaced: the buffers serve every row
            cell.text.resize(0);
            cell.failed = false;
        }
        latestAt.fill(-1);
        reader.valuesOf(row, [&](const StoredDayReader::Value &value) {
            // A measure id beyond the index table, or one mapped to -1, has no column and is
            // skipped.
            const int index = size_t(value.measureId) < measureIndexOf.size()
                ? measureIndexOf[size_t(value.measureId)]
                : -1;
            // A value older than the kept one is ignored, while one with an equal time replaces
            // it; with values at 100 and 50, the one at 50 is dropped whatever their order.
            if (index < 0 || value.atMs < latestAt[size_t(index)])
                return;
            latestAt[size_t(index)] = value.atMs;
            MeasureValue &cell = cells[size_t(index)];
            cell.failed = value.failed;
            // A failure shows the fixed failed text and decodes its message into reason; an answer
            // decodes into text.
            if (value.failed)
                cell.text = MeasureValue::failedText();
            decodeInto(decoder, value.failed ? cell.reason : cell.text, value.text);
        });
        batch.add(reader.domains()[row], cells);
    }
    return batch;
}

} // namespace

ResultStore::ResultStore(QObject *parent)
    : QObject(parent)
{
    m_thread.setObjectName(u"quorvel-store"_s);
}

ResultStore::~ResultStore()
{
    // Stops and joins the writer thread before the QThread member is destroyed, which Qt does not
    // allow while the thread runs.
    close();
}

QString ResultStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/quorvel.sqlite"_s;
}

QString ResultStore::importSource()
{
    return StoreWriter::importSource();
}

// True means results will be saved, though m_problem may still hold a notice that a file was set
// aside. Only a file openFile judges bad is moved, and only once: a failure on the fresh file is
// final.
bool ResultStore::open(const QString &path)
{
    close();
    m_problem.clear();
    m_path = path;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_problem = u"无法建立数据库所在的文件夹 %1，这次的结果不会保存。"_s.arg(folder);
        return false;
    }
    QString why;
    bool badFile = false;
    if (openFile(&why, &badFile))
        return true;
    if (!badFile) {
        m_problem = u"无法打开数据库 %1：%2。这次的结果不会保存。"_s.arg(path, why);
        return false;
    }
    QString error;
    // An empty path back means the move failed, with the reason in error.
    const QString aside = StoreFile::setAside(path, &error);
    if (aside.isEmpty()) {
        m_problem = u"数据库 %1 不能用（%2），也无法把它移开（%3）。这次的结果不会保存。"_s.arg(
            path, why, error);
        return false;
    }
    if (!openFile(&error, &badFile)) {
        m_problem = u"数据库 %1 不能用（%2），已原样移到 %3；新的数据库也无法建立：%4。"_s.arg(
            path, why, aside, error);
        return false;
    }
    m_problem
        = u"数据库 %1 不能用（%2），已原样移到 %3，另起了一个新的数据库。"_s.arg(path, why, aside);
    return true;
}

bool ResultStore::openFile(QString *error, bool *badFile)
{
    // Only a file that is there can be bad; a missing one that cannot be made is the place's
    // fault (a folder without write permission), and nothing may be set aside for it.
    const bool exists = QFileInfo::exists(m_path);
    m_reader = StoreFile::newConnectionName(u"reader"_s);
    QSqlError sqlError;
    int version = -1;
    bool opened = StoreFile::open(m_reader, m_path, &sqlError);
    if (opened) {
        QSqlDatabase db = QSqlDatabase::database(m_reader, false);
        // version stays -1 when the connection could not be opened or the version read fails, and
        // the checks below reject it.
        version = StoreSchema::version(db, &sqlError);
        // Brought up to date before the log is switched on, so a file that fails is left
        // exactly as it was.
        opened = version >= 0 && version <= StoreSchema::Version
            && StoreSchema::migrate(db, version, &sqlError)
            && StoreSchema::configure(db, &sqlError);
    }
    if (!opened) {
        StoreFile::close(m_reader);
        m_reader.clear();
        // A file written by a newer schema counts as bad, so open sets it aside; after an SQL
        // error the file counts as bad only if it existed before and StoreFile::isBadFile accepts
        // the error.
        if (version > StoreSchema::Version) {
            *error = u"它由更新版本的程序写成，结构版本 %1，本程序只认识到 %2"_s.arg(version).arg(
                StoreSchema::Version);
            *badFile = true;
        } else {
            *error = sqlError.text();
            *badFile = exists && StoreFile::isBadFile(sqlError);
        }
        return false;
    }

    m_writer = std::make_unique<StoreWriter>(m_path);
    // The writer is created on this thread and moved before the thread starts, so its slots and
    // queued work run on m_thread.
    m_writer->moveToThread(&m_thread);
    connect(m_writer.get(), &StoreWriter::writeFailed, this, &ResultStore::writeFailed);
    connect(m_writer.get(), &StoreWriter::written, this, &ResultStore::written);
    m_thread.start();
    bool writerOpen = false;
    // openConnection runs on the writer thread, so the writer's connection belongs to that thread,
    // while this thread waits for the result. A blocking queued call like this one deadlocks if
    // made from m_thread itself.
    QMetaObject::invokeMethod(
        m_writer.get(), [this, error] { return m_writer->openConnection(error); },
        Qt::BlockingQueuedConnection, &writerOpen);
    if (!writerOpen) {
        // close also drops the reader; a writer that fails to open is not blamed on the file, so
        // nothing gets set aside.
        close();
        *badFile = false;
        return false;
    }
    return true;
}

void ResultStore::close()
{
    if (m_writer) {
        QThread *home = thread();
        // Closing the connection and moving the writer back both happen on the writer's own
        // thread, as moveToThread must be called from the object's current thread; afterwards the
        // writer can be deleted here.
        QMetaObject::invokeMethod(
            m_writer.get(),
            [this, home] {
                m_writer->closeConnection();
                m_writer->moveToThread(home);
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        m_writer.reset();
    }
    // The reader is closed only after the writer thread has stopped.
    if (!m_reader.isEmpty()) {
        StoreFile::close(m_reader);
        m_reader.clear();
    }
}

void ResultStore::recordListed(const QString &domain, const QString &source, const QString &suffix,
                               QDate day)
{
    // A closed store, an empty name or an invalid day drops the record without a trace.
    if (m_writer && !domain.isEmpty() && day.isValid())
        m_writer->enqueue(ListedName{domain, source, suffix, day});
}

void ResultStore::recordListed(const QStringList &domains, const QString &source, QDate day)
{
    if (!m_writer || domains.isEmpty() || !day.isValid())
        return;
    QList<ListedName> names;
    names.reserve(domains.size());
    // Each name's suffix is worked out from the name itself, whereas the single-name form takes it
    // from the caller.
    for (const QString &domain : domains)
        names.append(ListedName{domain, source, suffixOfDomain(domain), day});
    m_writer->enqueue(std::move(names));
}

void ResultStore::recordValue(const QString &domain, const QString &measure,
                              const QString &provider, const MeasureValue &value,
                              const QDateTime &at)
{
    if (!m_writer)
        return;
    // A value with an invalid time is stamped with the current time.
    const qint64 atMs = at.isValid() ? at.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    m_writer->enqueue(MeasuredValue{domain, measure, provider, value, atMs});
}

void ResultStore::flush()
{
    // Blocks until the writer thread has run drain; with the store closed it does nothing.
    if (m_writer)
        QMetaObject::invokeMethod(m_writer.get(), &StoreWriter::drain,
                                  Qt::BlockingQueuedConnection);
}

QList<StoredDay> ResultStore::days()
{
    QList<StoredDay> found;
    if (!m_writer)
        return found;
    // Flushed first so that names queued just now are counted.
    flush();
    QSqlQuery query(QSqlDatabase::database(m_reader, false));
    query.setForwardOnly(true);
    // One row per day and source with its count, newest day first; the day is stored as ISO text.
    if (!query.exec(u"SELECT day, source, count(*) FROM listings GROUP BY day, source"
                    " ORDER BY day DESC, source"_s))
        return found;
    while (query.next())
        found.append(StoredDay{QDate::fromString(query.value(0).toString(), Qt::ISODate),
                               query.value(1).toString(), query.value(2).toInt()});
    return found;
}

QHash<qint64, QString> ResultStore::namesOf(const QString &table)
{
    QHash<qint64, QString> names;
    QSqlQuery query(QSqlDatabase::database(m_reader, false));
    // Reads the id-to-name pairs of one lookup table; a failed query gives an empty hash.
    if (query.exec(u"SELECT id, name FROM %1"_s.arg(table))) {
        while (query.next())
            names.insert(query.value(0).toLongLong(), query.value(1).toString());
    }
    return names;
}

QList<StoredRow> ResultStore::rowsOf(QDate day, const QString &source)
{
    QList<StoredRow> rows;
    if (!m_writer)
        return rows;
    flush(); // the names of measures and providers written just now are known too
    const QHash<qint64, QString> measures = namesOf(u"measures"_s);
    const QHash<qint64, QString> providers = namesOf(u"providers"_s);
    // An empty part reads the whole day's list, and the provider ids asked for here are used below
    // to name each value's provider.
    StoredDayReader reader(handleOf(QSqlDatabase::database(m_reader, false)), day, source, {},
                           StoredDayReader::Providers::With);
    rows.reserve(reader.rowCount());
    for (int row = 0; row < reader.rowCount(); ++row) {
        StoredRow stored{reader.domains()[row], reader.suffixes()[row], {}};
        reader.valuesOf(row, [&](const StoredDayReader::Value &value) {
            const QString measure = measures.value(value.measureId);
            auto same = std::find_if(stored.values.begin(), stored.values.end(),
                                     [&](const StoredValue &v) { return v.measure == measure; });
            // Keeps the latest value per measure name, and on equal times the later one offered
            // wins. Measure ids missing from the hash all map to the empty name and so share one
            // entry.
            if (same != stored.values.end() && same->atMs > value.atMs)
                return;
            // Unlike readRows, a failure keeps its message as the value's own text through
            // MeasureValue::failure.
            const QString text = value.text.toString();
            StoredValue latest{measure, providers.value(value.providerId),
                               value.failed ? MeasureValue::failure(text)
                                            : MeasureValue::answer(text),
                               value.atMs};
            if (same != stored.values.end())
                *same = std::move(latest);
            else
                stored.values.append(std::move(latest));
        });
        rows.append(std::move(stored));
    }
    return rows;
}

int ResultStore::loadDay(ResultTable &table, ResultView view, QDate day, const QString &source,
                         const QStringList &measureKeys)
{
    // Columns are set up even when the store is closed, so the view is ready and 0 rows come back.
    table.SetUpColumns(view);
    if (!m_writer)
        return 0;
    flush(); // a measure written just now has its column too
    MeasureIndex measureIndexOf; // measure id → index among the measure columns, -1 for none
    const QHash<qint64, QString> measures = namesOf(u"measures"_s);
    // Builds a table indexed by measure id that gives the column's place in measureKeys. With
    // measures {3: "whois"} and measureKeys ["age", "whois"], it becomes [-1, -1, -1, 1]. Names
    // beyond the first MeasureCount keys and ids outside 0..INT_MAX are left out.
    for (auto it = measures.cbegin(); it != measures.cend(); ++it) {
        const qsizetype index = measureKeys.indexOf(it.value());
        if (index < 0 || index >= ResultColumn::MeasureCount || it.key() < 0
            || it.key() > std::numeric_limits<int>::max())
            continue;
        if (size_t(it.key()) >= measureIndexOf.size())
            measureIndexOf.resize(size_t(it.key()) + 1, -1);
        measureIndexOf[size_t(it.key())] = int(index);
    }

    // A long list is read in two halves side by side, the second on a connection of its own.
    sqlite3 *db = handleOf(QSqlDatabase::database(m_reader, false));
    const StoredDayReader::Part whole = StoredDayReader::wholeListOf(db, day, source);
    constexpr qint64 WorthSplitting = 4096;
    sqlite3 *second = nullptr;
    // The second connection is only tried when the list's range spans at least 4096, and it is
    // read-only and used by one thread alone.
    if (whole.to - whole.from >= WorthSplitting
        && sqlite3_open_v2(m_path.toUtf8().constData(), &second,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK) {
        // SQLite may allocate a handle even when opening fails, so it is closed anyway before
        // falling back to one connection.
        sqlite3_close(second);
        second = nullptr;
    }
    const qsizetype shown = table.RowCount(view);
    if (!second) {
        ResultViewModel::RowBatch batch = readRows(db, day, source, {}, shown, measureIndexOf);
        const int rows = int(batch.size());
        table.appendRows(view, std::move(batch));
        return rows;
    }
    // Waits up to five seconds on a lock held by the writer instead of failing at once.
    sqlite3_busy_timeout(second, 5000);
    // With a range of 0 to 10000 the middle is 5000: the first half runs from the reader's default
    // start up to 5000, the second from 5000 on.
    const qint64 middle = whole.from + (whole.to - whole.from) / 2;
    // The second half is numbered after the names counted before the middle; with 10 rows shown
    // and 4800 names in the first half, its numbers start at 4810.
    const StoredDayReader::Part firstPart{StoredDayReader::Part().from, middle};
    // Rows before the middle are never added later, so the second half knows its numbers now.
    const qsizetype secondNumber = shown + StoredDayReader::namesIn(db, day, source, firstPart);
    // The second half runs from the middle on to whatever comes, so a name listed meanwhile is
    // read by it rather than by neither.
    auto laterHalf = std::async(std::launch::async, [&] {
        // Captures locals by reference, which is sound because get() below waits for the task
        // before they go out of scope; measureIndexOf is only read by both threads.
        return readRows(second, day, source, {middle, StoredDayReader::Part().to}, secondNumber,
                        measureIndexOf);
    });
    ResultViewModel::RowBatch firstHalf
        = readRows(db, day, source, firstPart, shown, measureIndexOf);
    const int rows = int(firstHalf.size());
    table.appendRows(view, std::move(firstHalf)); // while the second half may still be read
    // Waits for the other thread; the second handle is closed only after its task has finished
    // with it.
    ResultViewModel::RowBatch secondHalf = laterHalf.get();
    sqlite3_close(second);
    const int allRows = rows + int(secondHalf.size());
    table.appendRows(view, std::move(secondHalf));
    return allRows;
}

qint64 ResultStore::cutoffMs(int maxAgeDays) const
{
    // The int count is widened by DayMs, so the product is 64-bit; 7 days gives the current time
    // minus 604800000 ms.
    return QDateTime::currentMSecsSinceEpoch() - maxAgeDays * DayMs;
}

std::optional<CachedAnswer> ResultStore::cachedAnswer(const QString &domain, const QString &measure,
                                                      const QString &provider, int maxAgeDays)
{
    // Zero or a negative age means no cached answer is used.
    if (!m_writer || maxAgeDays <= 0)
        return std::nullopt;
    flush();
    QSqlQuery query(QSqlDatabase::database(m_reader, false));
    // Picks the newest successful value no older than the cutoff; a domain, measure or provider
    // without an id makes its subquery NULL, which matches nothing, and nullopt is returned.
    query.prepare(u"SELECT m.text, m.at FROM measurements m"
                  " WHERE m.domain_id = (SELECT id FROM domains WHERE name = ?)"
                  " AND m.measure_id = (SELECT id FROM measures WHERE name = ?)"
                  " AND m.provider_id = (SELECT id FROM providers WHERE name = ?)"
                  " AND m.at >= ? AND m.failed = 0 ORDER BY m.at DESC LIMIT 1"_s);
    query.addBindValue(domain);
    query.addBindValue(measure);
    query.addBindValue(provider);
    query.addBindValue(cutoffMs(maxAgeDays));
    if (!query.exec() || !query.next())
        return std::nullopt;
    return CachedAnswer{query.value(0).toString(), query.value(1).toLongLong()};
}

QHash<QString, CachedAnswer> ResultStore::cachedAnswers(const QStringList &domains,
                                                        const QString &measure,
                                                        const QString &provider, int maxAgeDays)
{
    QHash<QString, CachedAnswer> found;
    if (!m_writer || maxAgeDays <= 0 || domains.isEmpty())
        return found;
    flush();
    QSqlDatabase db = QSqlDatabase::database(m_reader, false);
    // The names go into a table of this connection only, so one join answers them all.
    QSqlQuery wanted(db);
    // The temp table outlives the call on this connection, so it is emptied before use; INSERT OR
    // IGNORE drops duplicate names, and the transaction groups the inserts.
    if (!wanted.exec(u"CREATE TEMP TABLE IF NOT EXISTS wanted (name TEXT PRIMARY KEY)"
                     " WITHOUT ROWID"_s)
        || !wanted.exec(u"DELETE FROM temp.wanted"_s) || !db.transaction())
        return found;
    wanted.prepare(u"INSERT OR IGNORE INTO temp.wanted (name) VALUES (?)"_s);
    for (const QString &domain : domains) {
        wanted.bindValue(0, domain);
        if (!wanted.exec()) {
            db.rollback();
            return found;
        }
    }
    db.commit();

    QSqlQuery query(db);
    // One row per domain comes back; a domain without a fresh successful answer is simply absent
    // from the hash.
    query.setForwardOnly(true);
    // SQLite takes the bare columns from the row that gives max(at).
    query.prepare(u"SELECT d.name, m.text, max(m.at) FROM temp.wanted w"
                  " JOIN domains d ON d.name = w.name"
                  " JOIN measurements m ON m.domain_id = d.id"
                  " AND m.measure_id = (SELECT id FROM measures WHERE name = ?)"
                  " AND m.provider_id = (SELECT id FROM providers WHERE name = ?)"
                  " WHERE m.at >= ? AND m.failed = 0 GROUP BY d.id"_s);
    query.addBindValue(measure);
    query.addBindValue(provider);
    query.addBindValue(cutoffMs(maxAgeDays));
    if (!query.exec())
        return found;
    found.reserve(domains.size());
    while (query.next())
        found.insert(query.value(0).toString(),
                     CachedAnswer{query.value(1).toString(), query.value(2).toLongLong()});
    return found;
}

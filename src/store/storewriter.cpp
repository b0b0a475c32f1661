/*
 * Writes queued names and values into the store on the writer's own connection. enqueue adds
 * records under a mutex and, at most once per batch, posts either drainSoon, which starts the
 * single-shot timer, or, once WriteAtOnce records wait, an immediate drain. drain swaps out the
 * queues and hands them to write, which sends them to SQLite as JSON arrays in chunks inside one
 * transaction. Sets of names, measures and providers already in the file spare repeated inserts,
 * and they are dropped whenever a transaction rolls back. drain does nothing until openConnection
 * succeeds; closeConnection drains once more before closing.
 */
#include "storewriter.h"

#include "storefile.h"
#include "storeschema.h"

#include <QDateTime>
#include <QMutexLocker>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <span>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Rows per statement: the batch goes to SQLite as JSON text, a few statements per chunk
// instead of several per record, each chunk's text a few megabytes at most.
constexpr qsizetype ChunkRows = 5000;
// Enough for several days of full lists; past it names are looked up in the file again.
constexpr qsizetype MaxKnownNames = 2'000'000;

// A null QString binds as SQL NULL; the columns hold text, empty included.
QString nonNull(const QString &value)
{
    return value.isNull() ? QString(u""_s) : value;
}

void appendJson(QString &out, QStringView text)
{
    out += u'"';
    for (const QChar ch : text) {
        if (ch == u'"' || ch == u'\\') {
            out += u'\\';
            out += ch;
        } else if (ch.unicode() < 0x20) {
            out += u"\\u%1"_s.arg(uint(ch.unicode()), 4, 16, QChar(u'0'));
        } else {
            out += ch;
        }
    }
    out += u'"';
}

// A JSON array with an array of fields for each record; `fields(json, record)` appends the
// fields, comma-separated.
template<typename Record, typename Fields>
QString jsonRows(std::span<const Record> records, qsizetype bytesPerRecord, Fields fields)
{
    QString json;
    // bytesPerRecord is only a guess for one reservation; the string still grows past it when
    // needed.
    json.reserve(records.size() * bytesPerRecord);
    json += u'[';
    for (const Record &record : records) {
        // A size above 1 means a record already follows the opening bracket, so every record but
        // the first gets a comma.
        if (json.size() > 1)
            json += u',';
        json += u'[';
        fields(json, record);
        json += u']';
    }
    json += u']';
    return json;
}

QString namesJson(std::span<const ListedName> names)
{
    // The field order fixes the JSON paths the statements read: 0 name, 1 source, 2 ISO day, 3
    // suffix.
    return jsonRows(names, 48, [](QString &json, const ListedName &name) {
        appendJson(json, name.domain);
        json += u',';
        appendJson(json, name.source);
        json += u',';
        appendJson(json, name.day.toString(Qt::ISODate));
        json += u',';
        appendJson(json, name.suffix);
    });
}

QString valuesJson(std::span<const MeasuredValue> values)
{
    // Positions 0 domain, 1 measure, 2 provider, 3 time, 4 failed as 0 or 1, 5 text, 6 reason;
    // listImported and addValues read them by these indexes.
    return jsonRows(values, 64, [](QString &json, const MeasuredValue &v) {
        appendJson(json, v.domain);
        json += u',';
        appendJson(json, v.measure);
        json += u',';
        appendJson(json, v.provider);
        // The time and the flag go in as bare numbers, so ->> 3 and ->> 4 yield integers, not
        // text.
        json += u',' + QString::number(v.atMs) + (v.value.failed ? u",1,"_s : u",0,"_s);
        appendJson(json, v.value.text);
        json += u',';
        appendJson(json, v.value.reason);
    });
}

} // namespace

struct StoreWriter::Statements
{
    explicit Statements(const QSqlDatabase &db)
        : addDomains(db)
        , addListings(db)
        , lastDomain(db)
        , addMeasures(db)
        , addProviders(db)
        , listImported(db)
        , addValues(db)
    { }
    // Each query is prepared once for the connection and rebound for every chunk. Preparing stops
    // at the first query that fails.
    bool prepare()
    {
        // ORDER BY key inserts in array order, so new domains get their ids and new listings their
        // rowids in the list's order, which readers take as the list's order. INSERT OR IGNORE
        // keeps an existing name's id and an existing listing's row.
        return addDomains.prepare(u"INSERT OR IGNORE INTO domains (name)"
                                  " SELECT value ->> 0 FROM json_each(?) ORDER BY key"_s)
            && addListings.prepare(
                u"INSERT OR IGNORE INTO listings (domain_id, source, day, suffix)"
                " SELECT d.id, j.value ->> 1, j.value ->> 2, j.value ->> 3 FROM json_each(?) j"
                " JOIN domains d ON d.name = j.value ->> 0 ORDER BY j.key"_s)
            && lastDomain.prepare(u"SELECT coalesce(max(id), 0) FROM domains"_s)
            && addMeasures.prepare(u"INSERT OR IGNORE INTO measures (name) VALUES (?)"_s)
            && addProviders.prepare(u"INSERT OR IGNORE INTO providers (name) VALUES (?)"_s)
            // Names first seen in this batch through a value have no list: the import one,
            // on the (local) day of the value.
            && listImported.prepare(
                u"INSERT OR IGNORE INTO listings (domain_id, source, day, suffix)"
                " SELECT d.id, ?, date(j.value ->> 3 / 1000, 'unixepoch', 'localtime'),"
                " CASE WHEN instr(d.name, '.') > 0 THEN substr(d.name, instr(d.name, '.') + 1)"
                " ELSE '' END"
                " FROM json_each(?) j JOIN domains d ON d.name = j.value ->> 0"
                " WHERE d.id > ? ORDER BY j.key"_s)
            // Two values of a name, measure and provider in the same millisecond: the later.
            && addValues.prepare(
                u"INSERT OR REPLACE INTO measurements"
                " (domain_id, measure_id, provider_id, at, failed, text, reason)"
                " SELECT d.id, m.id, p.id, j.value ->> 3, j.value ->> 4, j.value ->> 5,"
                " j.value ->> 6 FROM json_each(?) j"
                " JOIN domains d ON d.name = j.value ->> 0"
                " JOIN measures m ON m.name = j.value ->> 1"
                " JOIN providers p ON p.name = j.value ->> 2 ORDER BY j.key"_s);
    }
    QSqlQuery addDomains;
    QSqlQuery addListings;
    QSqlQuery lastDomain;
    QSqlQuery addMeasures;
    QSqlQuery addProviders;
    QSqlQuery listImported;
    QSqlQuery addValues;
};

QString StoreWriter::importSource()
{
    return u"import"_s;
}

// The timer is the writer's child, so it follows the writer to any thread the writer is moved to.
// Being single-shot, it fires once per batch, BatchDelayMs after it was started.
StoreWriter::StoreWriter(QString path)
    : m_path(std::move(path))
    , m_connection(StoreFile::newConnectionName(u"writer"_s))
    , m_timer(this)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(BatchDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &StoreWriter::drain);
}

StoreWriter::~StoreWriter() = default;

// This can be called from any thread; the wake is posted after unlocking, so the mutex is never
// held while posting.
void StoreWriter::enqueue(ListedName name)
{
    QMutexLocker lock(&m_mutex);
    m_names.append(std::move(name));
    const Wake how = wakeNeeded();
    lock.unlock();
    wake(how);
}

void StoreWriter::enqueue(MeasuredValue value)
{
    QMutexLocker lock(&m_mutex);
    m_values.append(std::move(value));
    const Wake how = wakeNeeded();
    lock.unlock();
    wake(how);
}

// The whole list is appended under one lock, and it asks for at most one wake.
void StoreWriter::enqueue(QList<ListedName> names)
{
    QMutexLocker lock(&m_mutex);
    m_names.append(std::move(names));
    const Wake how = wakeNeeded();
    lock.unlock();
    wake(how);
}

// Runs with m_mutex held. The first record after a drain asks for the timer. Later records ask for
// nothing until the queue reaches WriteAtOnce, which asks once for an immediate drain. drain
// clears both flags when it takes the queue.
StoreWriter::Wake StoreWriter::wakeNeeded()
{
    // One queued call per batch, not per record.
    if (!std::exchange(m_wakeAsked, true))
        return Wake::Soon;
    if (m_names.size() + m_values.size() >= WriteAtOnce && !std::exchange(m_writeAsked, true))
        return Wake::Now;
    return Wake::No;
}

// Both calls are queued, so they run on the thread the writer lives on; only that thread touches
// the timer and the connection.
void StoreWriter::wake(Wake how)
{
    if (how == Wake::Soon)
        QMetaObject::invokeMethod(this, &StoreWriter::drainSoon, Qt::QueuedConnection);
    else if (how == Wake::Now)
        QMetaObject::invokeMethod(this, &StoreWriter::drain, Qt::QueuedConnection);
}

void StoreWriter::drainSoon()
{
    // A running timer is not restarted, so a steady trickle of records is still written every
    // BatchDelayMs rather than waiting for a pause.
    if (!m_timer.isActive())
        m_timer.start();
}

// On any failure the statements and the connection are released, so m_statements stays null and
// drain does nothing.
bool StoreWriter::openConnection(QString *error)
{
    QSqlError sqlError;
    bool ready = StoreFile::open(m_connection, m_path, &sqlError);
    if (ready) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        // The settings of a connection are its own: this one commits without waiting for the
        // disk, like the reader.
        ready = StoreSchema::configure(db, &sqlError);
        if (ready) {
            m_statements = std::make_unique<Statements>(db);
            ready = m_statements->prepare();
            if (!ready)
                sqlError = m_statements->addValues.lastError();
        }
    }
    if (!ready) {
        *error = sqlError.text();
        m_statements.reset();
        StoreFile::close(m_connection);
    }
    return ready;
}

void StoreWriter::closeConnection()
{
    // Drains before dropping the statements, because drain returns at once without them. The timer
    // is stopped so that no pending timeout runs on the closed connection.
    drain();
    m_timer.stop();
    m_statements.reset();
    StoreFile::close(m_connection);
}

void StoreWriter::drain()
{
    // Before opening or after closing, the queue is left as it is.
    if (!m_statements)
        return;
    QMutexLocker lock(&m_mutex);
    // The queues are taken and the flags cleared under the lock, so records enqueued during the
    // write start a new batch and post a new wake.
    QList<ListedName> names = std::exchange(m_names, {});
    QList<MeasuredValue> values = std::exchange(m_values, {});
    m_wakeAsked = false;
    m_writeAsked = false;
    lock.unlock();
    if (names.isEmpty() && values.isEmpty())
        return;

    // write commits all or nothing, so after an error no record of this batch is in the file.
    const QSqlError error = write(names, values);
    if (!error.isValid()) {
        m_lastError.clear();
        Q_EMIT written(names.size() + values.size());
        return;
    }
    if (!StoreFile::isTransient(error)) {
        // Trying again would fail again and hold up everything behind it.
        Q_EMIT writeFailed(
            u"%1 条记录无法写入数据库，已放弃：%2"_s.arg(names.size() + values.size())
                .arg(error.text()));
        return;
    }
    // Busy, full or read-only for now: keep the batch, ahead of what came meanwhile.
    lock.relock();
    names.append(std::move(m_names));
    values.append(std::move(m_values));
    m_names = std::move(names);
    m_values = std::move(values);
    // Set because the timer is started just below; a later enqueue then posts nothing until the
    // queue reaches WriteAtOnce.
    m_wakeAsked = true;
    lock.unlock();
    m_timer.start();
    const QString text = u"数据库暂时无法写入，稍后再试：%1"_s.arg(error.text());
    // The same transient message is emitted only once until a write succeeds and clears
    // m_lastError. A file that stays busy across retries therefore does not repeat it.
    if (text != m_lastError) {
        m_lastError = text;
        Q_EMIT writeFailed(text);
    }
}

QSqlError StoreWriter::write(const QList<ListedName> &names, const QList<MeasuredValue> &values)
{
    // The order within the one transaction: names and their listings, then measures and providers,
    // then domains first met through a value with their import listing, and last the values, whose
    // joins need all of those rows.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        return db.lastError();
    // finish resets the query after each run so that the same prepared statement can be bound
    // again for the next chunk.
    auto exec = [](QSqlQuery &query, std::initializer_list<QVariant> binds) {
        int i = 0;
        for (const QVariant &bind : binds)
            query.bindValue(i++, bind);
        const bool ok = query.exec();
        if (ok)
            query.finish();
        return ok;
    };
    // Measures and providers enter their sets before the commit, so after a rollback the sets may
    // name rows the file no longer holds; all three sets are cleared.
    auto fail = [&](const QSqlQuery &query) {
        const QSqlError error = query.lastError();
        db.rollback();
        forgetKnown();
        return error;
    };
    Statements &st = *m_statements;
    for (qsizetype first = 0; first < names.size(); first += ChunkRows) {
        const QString json = namesJson(
            std::span(names).subspan(first).first(std::min(ChunkRows, names.size() - first)));
        if (!exec(st.addDomains, {json}))
            return fail(st.addDomains);
        if (!exec(st.addListings, {json}))
            return fail(st.addListings);
    }
    // Names already listed or measured need no pass of their own; in a run that lists before
    // it measures, that is every name.
    QList<MeasuredValue> newcomers;
    for (const MeasuredValue &value : values) {
        // A name missing from m_knownDomains may still be in the file. It then only passes through
        // the newcomer chunks, where INSERT OR IGNORE keeps its row.
        if (!m_knownDomains.contains(value.domain))
            newcomers.append(value);
        for (auto [known, query, name] :
             {std::tuple(&m_knownMeasures, &st.addMeasures, &value.measure),
              std::tuple(&m_knownProviders, &st.addProviders, &value.provider)}) {
            if (known->contains(*name))
                continue;
            // These bind as plain parameters into NOT NULL name columns.
            if (!exec(*query, {nonNull(*name)}))
                return fail(*query);
            known->insert(*name);
        }
    }
    if (!newcomers.isEmpty()) {
        if (!st.lastDomain.exec() || !st.lastDomain.next())
            return fail(st.lastDomain);
        // Domains inserted below get ids above this maximum, so listImported's d.id > ? gives an
        // import listing only to names new to the file. Example: with a maximum of 500, two
        // newcomers become 501 and 502 and get listed, while an older name gets nothing.
        const qint64 lastDomain = st.lastDomain.value(0).toLongLong();
        st.lastDomain.finish();
        for (qsizetype first = 0; first < newcomers.size(); first += ChunkRows) {
            const QString json = valuesJson(std::span(newcomers).subspan(first).first(
                std::min(ChunkRows, newcomers.size() - first)));
            if (!exec(st.addDomains, {json}))
                return fail(st.addDomains);
            // Bound in the order of the statement's parameters: source, JSON, last id.
            if (!exec(st.listImported, {importSource(), json, lastDomain}))
                return fail(st.listImported);
        }
    }
    // Each value finds its domain, measure and provider by name, including rows inserted earlier
    // in this transaction.
    for (qsizetype first = 0; first < values.size(); first += ChunkRows) {
        const QString json = valuesJson(
            std::span(values).subspan(first).first(std::min(ChunkRows, values.size() - first)));
        if (!exec(st.addValues, {json}))
            return fail(st.addValues);
    }
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        forgetKnown();
        return error;
    }
    // Past MaxKnownNames the set is emptied, not trimmed. Its names then go through the newcomer
    // pass again, which inserts nothing for rows already in the file.
    if (m_knownDomains.size() > MaxKnownNames)
        m_knownDomains.clear();
    // Names are added only after the commit, once their rows are surely in the file.
    for (const ListedName &name : names)
        m_knownDomains.insert(name.domain);
    for (const MeasuredValue &value : newcomers)
        m_knownDomains.insert(value.domain);
    return {};
}

void StoreWriter::forgetKnown()
{
    m_knownDomains.clear();
    m_knownMeasures.clear();
    m_knownProviders.clear();
}

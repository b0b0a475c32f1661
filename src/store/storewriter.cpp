#include "storewriter.h"

#include "storefile.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// A null QString binds as SQL NULL; the columns hold text, empty included.
QString text(const QString &value)
{
    return value.isNull() ? QString(u""_s) : value;
}

// Enough for several days of full lists; past it the ids are looked up again.
constexpr qsizetype MaxCachedIds = 2'000'000;

} // namespace

struct StoreWriter::Statements
{
    explicit Statements(const QSqlDatabase &db)
        : findDomain(db), addDomain(db), addListing(db), addValue(db)
    {
    }
    bool prepare()
    {
        return findDomain.prepare(u"SELECT id FROM domains WHERE name = ?"_s)
            && addDomain.prepare(u"INSERT INTO domains (name) VALUES (?)"_s)
            && addListing.prepare(u"INSERT OR IGNORE INTO listings (domain_id, source, day, suffix)"
                                  " VALUES (?, ?, ?, ?)"_s)
            && addValue.prepare(u"INSERT INTO measurements"
                                " (domain_id, measure, provider, failed, text, reason, at)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
    }
    QSqlQuery findDomain;
    QSqlQuery addDomain;
    QSqlQuery addListing;
    QSqlQuery addValue;
};

QString StoreWriter::importSource()
{
    return u"import"_s;
}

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

void StoreWriter::enqueue(ListedName name)
{
    QMutexLocker lock(&m_mutex);
    m_names.append(std::move(name));
    const bool wasIdle = !std::exchange(m_wakeAsked, true);
    lock.unlock();
    wake(wasIdle);
}

void StoreWriter::enqueue(MeasuredValue value)
{
    QMutexLocker lock(&m_mutex);
    m_values.append(std::move(value));
    const bool wasIdle = !std::exchange(m_wakeAsked, true);
    lock.unlock();
    wake(wasIdle);
}

void StoreWriter::enqueue(QList<ListedName> names)
{
    QMutexLocker lock(&m_mutex);
    m_names.append(std::move(names));
    const bool wasIdle = !std::exchange(m_wakeAsked, true);
    lock.unlock();
    wake(wasIdle);
}

void StoreWriter::wake(bool wasIdle)
{
    // One queued call per batch, not per record.
    if (wasIdle)
        QMetaObject::invokeMethod(this, &StoreWriter::drainSoon, Qt::QueuedConnection);
}

void StoreWriter::drainSoon()
{
    if (!m_timer.isActive())
        m_timer.start();
}

bool StoreWriter::openConnection(QString *error)
{
    QSqlError sqlError;
    if (!StoreFile::open(m_connection, m_path, &sqlError)) {
        *error = sqlError.text();
        StoreFile::close(m_connection);
        return false;
    }
    m_statements = std::make_unique<Statements>(QSqlDatabase::database(m_connection, false));
    if (!m_statements->prepare()) {
        *error = m_statements->addValue.lastError().text();
        m_statements.reset();
        StoreFile::close(m_connection);
        return false;
    }
    return true;
}

void StoreWriter::closeConnection()
{
    drain();
    m_timer.stop();
    m_statements.reset();
    StoreFile::close(m_connection);
}

void StoreWriter::drain()
{
    if (!m_statements)
        return;
    QMutexLocker lock(&m_mutex);
    QList<ListedName> names = std::exchange(m_names, {});
    QList<MeasuredValue> values = std::exchange(m_values, {});
    m_wakeAsked = false;
    lock.unlock();
    if (names.isEmpty() && values.isEmpty())
        return;

    const QSqlError error = write(names, values);
    if (!error.isValid()) {
        m_lastError.clear();
        return;
    }
    if (!StoreFile::isTransient(error)) {
        // Trying again would fail again and hold up everything behind it.
        Q_EMIT writeFailed(u"%1 条记录无法写入数据库，已放弃：%2"_s.arg(names.size() + values.size())
                               .arg(error.text()));
        return;
    }
    // Busy, full or read-only for now: keep the batch, ahead of what came meanwhile.
    lock.relock();
    names.append(std::move(m_names));
    values.append(std::move(m_values));
    m_names = std::move(names);
    m_values = std::move(values);
    m_wakeAsked = true;
    lock.unlock();
    m_timer.start();
    const QString text = u"数据库暂时无法写入，稍后再试：%1"_s.arg(error.text());
    if (text != m_lastError) {
        m_lastError = text;
        Q_EMIT writeFailed(text);
    }
}

QSqlError StoreWriter::write(const QList<ListedName> &names, const QList<MeasuredValue> &values)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        return db.lastError();
    QSqlError error;
    auto fail = [&](const QSqlQuery *query) {
        if (query)
            error = query->lastError();
        db.rollback();
        // Ids handed out inside the rolled-back transaction are gone with it.
        m_domainIds.clear();
        return error;
    };
    QSqlQuery &listing = m_statements->addListing;
    bool added = false;
    for (const ListedName &name : names) {
        const qint64 id = domainId(name.domain, &added, &error);
        if (id < 0)
            return fail(nullptr);
        listing.bindValue(0, id);
        listing.bindValue(1, text(name.source));
        listing.bindValue(2, name.day.toString(Qt::ISODate));
        listing.bindValue(3, text(name.suffix));
        if (!listing.exec())
            return fail(&listing);
    }
    QSqlQuery &value = m_statements->addValue;
    for (const MeasuredValue &measured : values) {
        const qint64 id = domainId(measured.domain, &added, &error);
        if (id < 0)
            return fail(nullptr);
        if (added) {
            // Measured without a list: findable under the import source on that day.
            listing.bindValue(0, id);
            listing.bindValue(1, importSource());
            listing.bindValue(
                2, QDateTime::fromMSecsSinceEpoch(measured.atMs).date().toString(Qt::ISODate));
            listing.bindValue(3, text(suffixOfDomain(measured.domain)));
            if (!listing.exec())
                return fail(&listing);
        }
        value.bindValue(0, id);
        value.bindValue(1, text(measured.measure));
        value.bindValue(2, text(measured.provider));
        value.bindValue(3, measured.value.failed ? 1 : 0);
        value.bindValue(4, text(measured.value.text));
        value.bindValue(5, text(measured.value.reason));
        value.bindValue(6, measured.atMs);
        if (!value.exec())
            return fail(&value);
    }
    if (!db.commit()) {
        error = db.lastError();
        db.rollback();
        m_domainIds.clear();
        return error;
    }
    return {};
}

qint64 StoreWriter::domainId(const QString &domain, bool *added, QSqlError *error)
{
    *added = false;
    if (const auto known = m_domainIds.constFind(domain); known != m_domainIds.cend())
        return *known;
    if (m_domainIds.size() >= MaxCachedIds)
        m_domainIds.clear();
    QSqlQuery &find = m_statements->findDomain;
    find.bindValue(0, domain);
    if (!find.exec()) {
        *error = find.lastError();
        return -1;
    }
    qint64 id = -1;
    if (find.next()) {
        id = find.value(0).toLongLong();
    } else {
        QSqlQuery &add = m_statements->addDomain;
        add.bindValue(0, domain);
        if (!add.exec()) {
            *error = add.lastError();
            return -1;
        }
        id = add.lastInsertId().toLongLong();
        *added = true;
    }
    find.finish();
    m_domainIds.insert(domain, id);
    return id;
}

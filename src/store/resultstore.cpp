#include "resultstore.h"

#include "storefile.h"
#include "storeschema.h"
#include "storewriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 DayMs = 24 * 60 * 60 * 1000;

} // namespace

ResultStore::ResultStore(QObject *parent)
    : QObject(parent)
{
    m_thread.setObjectName(u"quorvel-store"_s);
}

ResultStore::~ResultStore()
{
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
    m_writer->moveToThread(&m_thread);
    connect(m_writer.get(), &StoreWriter::writeFailed, this, &ResultStore::writeFailed);
    connect(m_writer.get(), &StoreWriter::written, this, &ResultStore::written);
    m_thread.start();
    bool writerOpen = false;
    QMetaObject::invokeMethod(
        m_writer.get(), [this, error] { return m_writer->openConnection(error); },
        Qt::BlockingQueuedConnection, &writerOpen);
    if (!writerOpen) {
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
    if (!m_reader.isEmpty()) {
        StoreFile::close(m_reader);
        m_reader.clear();
    }
}

void ResultStore::recordListed(const QString &domain, const QString &source, const QString &suffix,
                               QDate day)
{
    if (m_writer && !domain.isEmpty() && day.isValid())
        m_writer->enqueue(ListedName{domain, source, suffix, day});
}

void ResultStore::recordListed(const QStringList &domains, const QString &source, QDate day)
{
    if (!m_writer || domains.isEmpty() || !day.isValid())
        return;
    QList<ListedName> names;
    names.reserve(domains.size());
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
    const qint64 atMs = at.isValid() ? at.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    m_writer->enqueue(MeasuredValue{domain, measure, provider, value, atMs});
}

void ResultStore::flush()
{
    if (m_writer)
        QMetaObject::invokeMethod(m_writer.get(), &StoreWriter::drain,
                                  Qt::BlockingQueuedConnection);
}

QList<StoredDay> ResultStore::days()
{
    QList<StoredDay> found;
    if (!m_writer)
        return found;
    flush();
    QSqlQuery query(QSqlDatabase::database(m_reader, false));
    query.setForwardOnly(true);
    if (!query.exec(u"SELECT day, source, count(*) FROM listings GROUP BY day, source"
                    " ORDER BY day DESC, source"_s))
        return found;
    while (query.next())
        found.append(StoredDay{QDate::fromString(query.value(0).toString(), Qt::ISODate),
                               query.value(1).toString(), query.value(2).toInt()});
    return found;
}

namespace {

// A value's name, measure and whether it failed travel in one integer column: the driver's
// cost is per column and row, and a day has a row for every value.
constexpr int MeasureShift = 1;
constexpr int DomainShift = 24;

} // namespace

template<typename NameFn, typename ValueFn>
bool ResultStore::readDay(QDate day, const QString &source, bool withProviders, NameFn name,
                          ValueFn value)
{
    if (!m_writer)
        return false;
    flush();
    QSqlDatabase db = QSqlDatabase::database(m_reader, false);
    // One snapshot for both reads, whatever the writer commits meanwhile.
    db.transaction();
    const QString isoDay = day.toString(Qt::ISODate);
    QSqlQuery names(db);
    names.setForwardOnly(true);
    names.prepare(u"SELECT l.domain_id, d.name, l.suffix"
                  " FROM listings l JOIN domains d ON d.id = l.domain_id"
                  " WHERE l.day = ? AND l.source = ? ORDER BY l.rowid"_s);
    names.addBindValue(isoDay);
    names.addBindValue(source);
    bool ok = names.exec();
    std::vector<qint64> ids; // in the list's order
    while (ok && names.next()) {
        ids.push_back(names.value(0).toLongLong());
        name(names.value(1).toString(), names.value(2).toString());
    }
    names.finish();

    // In the list's order too (the listings' index gives it without a sort), so each value
    // belongs to the row where the walk stands or to one after it.
    QSqlQuery values(db);
    values.setForwardOnly(true);
    values.prepare(u"SELECT (m.domain_id << %1) | (m.measure_id << %2) | m.failed, m.at,"
                   " CASE WHEN m.failed THEN m.reason ELSE m.text END%3"
                   " FROM listings l JOIN measurements m ON m.domain_id = l.domain_id"
                   " WHERE l.day = ? AND l.source = ? ORDER BY l.rowid"_s.arg(DomainShift)
                       .arg(MeasureShift)
                       .arg(withProviders ? u", m.provider_id"_s : QString()));
    values.addBindValue(isoDay);
    values.addBindValue(source);
    ok = ok && values.exec();
    size_t row = 0;
    QHash<qint64, size_t> rowOf; // only once the order is not the list's
    while (ok && values.next()) {
        const qint64 packed = values.value(0).toLongLong();
        const qint64 domainId = packed >> DomainShift;
        if (rowOf.isEmpty()) {
            while (row < ids.size() && ids[row] != domainId)
                ++row;
        }
        if (row == ids.size() || !rowOf.isEmpty()) {
            // Should SQLite ever deliver in another order, a lookup still finds every row.
            if (rowOf.isEmpty()) {
                for (size_t i = 0; i < ids.size(); ++i)
                    rowOf.insert(ids[i], i);
            }
            row = rowOf.value(domainId, ids.size());
            if (row == ids.size())
                continue;
        }
        QString text = values.value(2).toString();
        value(int(row) + 1, (packed & ((1 << DomainShift) - 1)) >> MeasureShift,
              withProviders ? values.value(3).toLongLong() : 0, values.value(1).toLongLong(),
              packed & 1 ? MeasureValue::failure(std::move(text))
                         : MeasureValue::answer(std::move(text)));
    }
    values.finish();
    db.commit();
    return ok;
}

QHash<qint64, QString> ResultStore::namesOf(const QString &table)
{
    QHash<qint64, QString> names;
    QSqlQuery query(QSqlDatabase::database(m_reader, false));
    if (query.exec(u"SELECT id, name FROM %1"_s.arg(table))) {
        while (query.next())
            names.insert(query.value(0).toLongLong(), query.value(1).toString());
    }
    return names;
}

QList<StoredRow> ResultStore::rowsOf(QDate day, const QString &source)
{
    QList<StoredRow> rows;
    flush(); // the names of measures and providers written just now are known too
    const QHash<qint64, QString> measures = namesOf(u"measures"_s);
    const QHash<qint64, QString> providers = namesOf(u"providers"_s);
    readDay(
        day, source, true,
        [&](QString domain, QString suffix) {
            rows.append(StoredRow{std::move(domain), std::move(suffix), {}});
        },
        [&](int row, qint64 measureId, qint64 providerId, qint64 atMs, MeasureValue value) {
            QList<StoredValue> &values = rows[row - 1].values;
            const QString measure = measures.value(measureId);
            auto same = std::find_if(values.begin(), values.end(),
                                     [&](const StoredValue &v) { return v.measure == measure; });
            if (same != values.end() && same->atMs > atMs)
                return;
            StoredValue latest{measure, providers.value(providerId), std::move(value), atMs};
            if (same != values.end())
                *same = std::move(latest);
            else
                values.append(std::move(latest));
        });
    return rows;
}

int ResultStore::loadDay(ResultTable &table, ResultView view, QDate day, const QString &source,
                         const QStringList &measureKeys)
{
    table.SetUpColumns(view);
    flush(); // a measure written just now has its column too
    std::vector<int> columnOf; // measure id → table column, -1 for none
    const QHash<qint64, QString> measures = namesOf(u"measures"_s);
    for (auto it = measures.cbegin(); it != measures.cend(); ++it) {
        const qsizetype index = measureKeys.indexOf(it.value());
        if (index < 0 || index >= ResultColumn::MeasureCount || it.key() < 0
            || it.key() >= (1 << (DomainShift - MeasureShift)))
            continue;
        if (size_t(it.key()) >= columnOf.size())
            columnOf.resize(size_t(it.key()) + 1, -1);
        columnOf[size_t(it.key())] = ResultColumn::FirstMeasure + int(index);
    }
    int rows = 0;
    std::vector<qint64> latestAt; // per row and measure column
    readDay(
        day, source, false,
        [&](const QString &domain, const QString &) {
            table.AppendRow(view, domain);
            ++rows;
        },
        [&](int row, qint64 measureId, qint64, qint64 atMs, const MeasureValue &value) {
            if (latestAt.empty())
                latestAt.assign(size_t(rows) * ResultColumn::MeasureCount, -1);
            const int column = size_t(measureId) < columnOf.size() ? columnOf[measureId] : -1;
            if (column < 0)
                return;
            qint64 &latest = latestAt[size_t(row - 1) * ResultColumn::MeasureCount + column
                                      - ResultColumn::FirstMeasure];
            if (atMs < latest)
                return;
            latest = atMs;
            table.setValue(view, row, column, value);
        });
    return rows;
}

qint64 ResultStore::cutoffMs(int maxAgeDays) const
{
    return QDateTime::currentMSecsSinceEpoch() - maxAgeDays * DayMs;
}

std::optional<CachedAnswer> ResultStore::cachedAnswer(const QString &domain, const QString &measure,
                                                      const QString &provider, int maxAgeDays)
{
    if (!m_writer || maxAgeDays <= 0)
        return std::nullopt;
    flush();
    QSqlQuery query(QSqlDatabase::database(m_reader, false));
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

#include "query/trancocache.h"

#include "fetch/livehttp.h"
#include "fetch/servicetable.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 Day = 24 * 3600;
constexpr qint64 MaxIdBytes = 256;

QUrl publicUrl(const QString &path)
{
    return QUrl(u"https://"_s + ServiceTable::defaultEndpoint(Service::Tranco).host + path);
}

// Ids are short letters and digits ("V348N"); anything else never goes into a path.
bool isListId(const QByteArray &id)
{
    return !id.isEmpty() && id.size() <= 16 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

QString dayOf(const QDateTime &time)
{
    return time.toLocalTime().toString(u"yyyy-MM-dd"_s);
}

} // namespace

TrancoCache::TrancoCache(QObject *parent)
    : QObject(parent)
    , m_folder(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
{ }

void TrancoCache::setFolder(const QString &folder)
{
    m_folder = folder;
}

void TrancoCache::setListSize(int lines)
{
    m_listSize = std::clamp(lines, 1, DefaultListSize);
}

QString TrancoCache::filePath() const
{
    return QDir(m_folder).filePath(u"tranco-top%1.csv"_s.arg(m_listSize));
}

bool TrancoCache::isFresh(const QDateTime &time) const
{
    const qint64 age = time.secsTo(QDateTime::currentDateTimeUtc());
    return time.isValid() && age >= 0 && age < Day;
}

void TrancoCache::ensure(std::function<void(std::optional<Failure>)> done)
{
    m_waiting.push_back(std::move(done));
    if (m_waiting.size() > 1)
        return; // the download under way answers it too

    const QString path = filePath();
    if (!m_list.isEmpty() && m_listPath == path && isFresh(m_listTime))
        return finish(std::nullopt);
    if (isFresh(QFileInfo(path).lastModified().toUTC()) && loadFromFile(nullptr)) {
        setStatus(u"Tranco列表：%1 个域名（%2 下载）"_s.arg(m_list.size()).arg(dayOf(m_listTime)));
        return finish(std::nullopt);
    }

    LiveRequest request;
    request.service = Service::Tranco;
    request.url = publicUrl(u"/top-1m-id"_s);
    request.maxBytes = MaxIdBytes;
    request.timeoutMs = IdTimeoutMs;
    LiveHttp::get(request, this, [this](Outcome<HttpAnswer> outcome) {
        if (outcome.isFailure())
            return downloadFailed(outcome.failure());
        const QByteArray id = outcome.value().body.trimmed();
        if (!isListId(id))
            return downloadFailed({FailureCause::Unparsable, 0, u"list id"_s});
        fetchList(QString::fromLatin1(id));
    });
}

void TrancoCache::fetchList(const QString &id)
{
    LiveRequest request;
    request.service = Service::Tranco;
    request.url = publicUrl(u"/download/%1/%2"_s.arg(id).arg(m_listSize));
    request.maxBytes = TrancoList::MaxBytes;
    request.timeoutMs = ListTimeoutMs;
    const QString path = filePath();
    LiveHttp::get(request, this, [this, id, path](Outcome<HttpAnswer> outcome) {
        if (outcome.isFailure())
            return downloadFailed(outcome.failure());
        if (outcome.value().body.isEmpty())
            return downloadFailed({FailureCause::EmptyBody, 0, {}});
        TrancoList fresh;
        QString error;
        if (!fresh.load(std::move(outcome.value().body), &error))
            return downloadFailed({FailureCause::Unparsable, 0, error});
        if (fresh.isEmpty())
            return downloadFailed({FailureCause::Unparsable, 0, u"no rank,domain line"_s});

        m_list = std::move(fresh);
        m_listTime = QDateTime::currentDateTimeUtc();
        m_listPath = path;
        QSaveFile file(path);
        const bool saved = QDir().mkpath(m_folder) && file.open(QIODevice::WriteOnly)
            && file.write(m_list.bytes()) == m_list.bytes().size() && file.commit();
        QString status = u"Tranco列表 %1：%2 个域名（%3 下载）"_s.arg(id)
                             .arg(m_list.size())
                             .arg(dayOf(m_listTime));
        if (!saved)
            status += u"，无法保存到 %1"_s.arg(path);
        setStatus(status);
        finish(std::nullopt);
    });
}

bool TrancoCache::loadFromFile(QString *error)
{
    const QString path = filePath();
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    const QDateTime time = info.lastModified().toUTC();
    if (m_listPath == path && m_listTime == time && !m_list.isEmpty())
        return true;
    m_listPath.clear();
    if (!m_list.loadFile(path, error) || m_list.isEmpty()) {
        m_list.clear();
        return false;
    }
    m_listPath = path;
    m_listTime = time;
    return true;
}

void TrancoCache::downloadFailed(const Failure &failure)
{
    // An older list answers better than none; the status says how old it is.
    const bool older = (!m_list.isEmpty() && m_listPath == filePath()) || loadFromFile(nullptr);
    if (older) {
        setStatus(u"Tranco列表下载失败（%1），沿用 %2 的列表"_s.arg(failure.text())
                      .arg(dayOf(m_listTime)));
        return finish(std::nullopt);
    }
    m_list.clear();
    m_listPath.clear();
    m_listTime = {};
    setStatus(u"Tranco列表下载失败（%1），没有可用的列表"_s.arg(failure.text()));
    finish(failure);
}

void TrancoCache::setStatus(const QString &text)
{
    m_status = text;
    Q_EMIT statusChanged(text);
}

void TrancoCache::finish(std::optional<Failure> failure)
{
    // A caller may ask again from its callback; that starts afresh.
    auto waiting = std::exchange(m_waiting, {});
    for (auto &done : waiting)
        done(failure);
}

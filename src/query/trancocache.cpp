/*
 * Keeps one popularity list in memory and on disk for the chosen list size, and brings it up to
 * date on request. ensure queues each callback, and only the first of a run starts work. That work
 * tries memory, then the cached file, then a download of the day's id followed by the list,
 * parsing and saving on a worker thread. Every path ends in finish, which hands the single outcome
 * to all queued callbacks, and a failed download falls back to whatever older list can be found.
 * m_list, m_listPath and m_listTime together say which file the list in memory belongs to and when
 * it came.
 */
#include "query/trancocache.h"

#include "fetch/livehttp.h"
#include "fetch/servicetable.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 Day = 24 * 3600;
constexpr qint64 MaxIdBytes = 256;

QUrl publicUrl(const QString &path)
{
    // The host comes from the service table's default endpoint for this service, so the id and
    // list requests go to the same place.
    return QUrl(u"https://"_s + ServiceTable::defaultEndpoint(Service::Tranco).host + path);
}

// Ids are short letters and digits ("V348N"); anything else never goes into a path.
bool isListId(const QByteArray &id)
{
    // At most 16 ASCII letters or digits, well under the 256-byte body limit; a slash, dot or
    // space would change the path built in fetchList.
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
    // Values outside 1 to DefaultListSize are pulled to the nearest end: 0 becomes 1, 2,000,000
    // becomes 1,000,000; each size has its own file name.
    m_listSize = std::clamp(lines, 1, DefaultListSize);
}

QString TrancoCache::filePath() const
{
    return QDir(m_folder).filePath(u"tranco-top%1.csv"_s.arg(m_listSize));
}

bool TrancoCache::isFresh(const QDateTime &time) const
{
    // Fresh means valid and 0 to 86,399 seconds old; a time in the future (age below 0) counts as
    // stale.
    const qint64 age = time.secsTo(QDateTime::currentDateTimeUtc());
    return time.isValid() && age >= 0 && age < Day;
}

void TrancoCache::ensure(std::function<void(std::optional<Failure>)> done)
{
    m_waiting.push_back(std::move(done));
    if (m_waiting.size() > 1)
        return; // the download under way answers it too

    const QString path = filePath();
    // The list in memory counts only if it came from this size's file and is under a day old; a
    // changed list size or folder skips it.
    if (!m_list.isEmpty() && m_listPath == path && isFresh(m_listTime))
        return finish(std::nullopt);
    // The file's modification time stands for its download time; a missing file gives an invalid
    // time, is never fresh and goes straight to download.
    if (!isFresh(QFileInfo(path).lastModified().toUTC()))
        return fetchId();
    loadFromFile([this](bool loaded) {
        if (!loaded)
            return fetchId();
        setStatus(u"Tranco列表：%1 个域名（%2 下载）"_s.arg(m_list.size()).arg(dayOf(m_listTime)));
        finish(std::nullopt);
    });
}

void TrancoCache::fetchId()
{
    LiveRequest request;
    request.service = Service::Tranco;
    request.url = publicUrl(u"/top-1m-id"_s);
    request.maxBytes = MaxIdBytes;
    request.timeoutMs = IdTimeoutMs;
    // The id comes first; its body is trimmed and must pass isListId before it goes into the
    // list's URL.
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
    const QString folder = m_folder;
    LiveHttp::get(request, this, [this, id, path, folder](Outcome<HttpAnswer> outcome) {
        if (outcome.isFailure())
            return downloadFailed(outcome.failure());
        if (outcome.value().body.isEmpty())
            return downloadFailed({FailureCause::EmptyBody, 0, {}});
        // Indexing a million lines and writing them out take a good part of a second: not on
        // the thread that runs the window.
        inBackground(
            [body = std::move(outcome.value().body), path, folder]() mutable {
                // The body is moved into the worker, which parses it first; a list that failed to
                // parse or held no usable line is never written.
                LoadedList loaded;
                loaded.loaded = loaded.list.load(std::move(body), &loaded.error);
                if (!loaded.loaded || loaded.list.isEmpty())
                    return loaded;
                QSaveFile file(path);
                // QSaveFile writes to a temporary file and replaces the cached file only on
                // commit, so an interrupted write leaves the older copy in place.
                loaded.saved = QDir().mkpath(folder) && file.open(QIODevice::WriteOnly)
                    && file.write(loaded.list.bytes()) == loaded.list.bytes().size()
                    && file.commit();
                return loaded;
            },
            [this, id, path](LoadedList loaded) {
                if (!loaded.loaded)
                    return downloadFailed({FailureCause::Unparsable, 0, loaded.error});
                if (loaded.list.isEmpty())
                    return downloadFailed({FailureCause::Unparsable, 0, u"no rank,domain line"_s});
                m_list = std::move(loaded.list);
                m_listTime = QDateTime::currentDateTimeUtc();
                m_listPath = path;
                QString status = u"Tranco列表 %1：%2 个域名（%3 下载）"_s.arg(id)
                                     .arg(m_list.size())
                                     .arg(dayOf(m_listTime));
                // A failed save still leaves the downloaded list in use; only the status says the
                // file could not be written.
                if (!loaded.saved)
                    status += u"，无法保存到 %1"_s.arg(path);
                setStatus(status);
                finish(std::nullopt);
            });
    });
}

void TrancoCache::loadFromFile(std::function<void(bool loaded)> then)
{
    const QString path = filePath();
    const QFileInfo info(path);
    if (!info.exists())
        return then(false);
    const QDateTime time = info.lastModified().toUTC();
    // Already holding this exact file (same path, same modification time) skips the read.
    if (m_listPath == path && m_listTime == time && !m_list.isEmpty())
        return then(true);
    // Cleared before the read, so while it runs the list in memory belongs to no file; a failed
    // read then empties the list as well.
    m_listPath.clear();
    inBackground(
        [path] {
            LoadedList loaded;
            loaded.loaded = loaded.list.loadFile(path, &loaded.error) && !loaded.list.isEmpty();
            return loaded;
        },
        [this, path, time, then = std::move(then)](LoadedList loaded) {
            if (!loaded.loaded) {
                m_list.clear();
                return then(false);
            }
            m_list = std::move(loaded.list);
            m_listPath = path;
            m_listTime = time;
            then(true);
        });
}

void TrancoCache::inBackground(std::function<LoadedList()> work,
                               std::function<void(LoadedList)> then)
{
    // Should this object go first, the watcher goes with it and the result is dropped; the
    // work holds only its own copies.
    auto *watcher = new QFutureWatcher<LoadedList>(this);
    // finished arrives on this object's thread, so then runs there; the watcher is deleted later
    // because this slot runs inside its own signal.
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, then = std::move(then)] {
        watcher->deleteLater();
        then(watcher->future().takeResult());
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

void TrancoCache::downloadFailed(const Failure &failure)
{
    // An older list answers better than none; the status says how old it is.
    const auto olderOrNone = [this, failure](bool older) {
        if (older) {
            setStatus(u"Tranco列表下载失败（%1），沿用 %2 的列表"_s.arg(failure.text())
                          .arg(dayOf(m_listTime)));
            return finish(std::nullopt);
        }
        // With nothing to fall back on, the state is reset so listTime() reads invalid, and the
        // failure goes to every waiting callback.
        m_list.clear();
        m_listPath.clear();
        m_listTime = {};
        setStatus(u"Tranco列表下载失败（%1），没有可用的列表"_s.arg(failure.text()));
        finish(failure);
    };
    // The list in memory serves as the older copy if it belongs to this size's file; otherwise the
    // cached file is read, however old it is.
    if (!m_list.isEmpty() && m_listPath == filePath())
        return olderOrNone(true);
    loadFromFile(olderOrNone);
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
    // m_waiting was emptied before any callback runs, so a callback that calls ensure finds the
    // queue empty and starts a new run instead of being dropped.
    for (auto &done : waiting)
        done(failure);
}

/*
 * Fetches one whole deletion list per search and turns it into rows in the main view. start picks
 * the address from the kind and the panel's date text and sends a single request. received checks
 * the answer, and addRows decodes and screens it by kind. m_call, the request's context object, is
 * the only state of a running search: deleting it drops the answer, and clearing it marks the
 * search over. Every path after start ends by emitting finished once, and cancel emits nothing.
 */
#include "livelist.h"

#include "datelists.h"
#include "deletionfile.h"
#include "droplists.h"
#include "model/resulttable.h"
#include "searchpanel.h"
#include "zipentry.h"

using namespace Qt::StringLiterals;

namespace {

const QString Today = u"今天删除"_s;
const QString Tomorrow = u"明天删除"_s;
const QString DayAfter = u"后天删除"_s;

Service serviceOf(LiveList::Kind kind)
{
    switch (kind) {
    case LiveList::Kind::Cnnic:
        return Service::Registry;
    case LiveList::Kind::Pool:
        return Service::Pool;
    case LiveList::Kind::Dynadot:
        return Service::Dynadot;
    }
    return Service::Registry;
}

} // namespace

LiveList::LiveList(Kind kind, SearchPanel &panel, ResultTable &table, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_panel(panel)
    , m_table(table)
{
    setObjectName(key() + u"List"_s);
}

LiveList::~LiveList() = default;

QString LiveList::key() const
{
    switch (m_kind) {
    case Kind::Cnnic:
        return Cnnic;
    case Kind::Pool:
        return Pool;
    case Kind::Dynadot:
        return Dynadot;
    }
    return {};
}

QStringList LiveList::dateChoices(QDate today) const
{
    // Only these three texts map to a registry file in listUrl. The other kinds offer the
    // international dates and pick the day out of one list.
    if (m_kind == Kind::Cnnic)
        return {Today, Tomorrow, DayAfter};
    return DateLists::internationalDateList(today);
}

int LiveList::defaultDateChoice() const
{
    return m_kind == Kind::Cnnic ? 0 : DateLists::InternationalDefaultIndex;
}

QUrl LiveList::listUrl(Kind kind, const QString &dateText)
{
    const QString host = u"https://"_s + ServiceTable::defaultEndpoint(serviceOf(kind)).host;
    switch (kind) {
    case Kind::Cnnic: {
        // A date text outside this table, such as a typed one, gives an empty URL, which start
        // reports as no list for that day.
        static const QHash<QString, QString> files{{Today, u"1todayDel.txt"_s},
                                                   {Tomorrow, u"future1todayDel.txt"_s},
                                                   {DayAfter, u"future2todayDel.txt"_s}};
        const QString file = files.value(dateText);
        return file.isEmpty() ? QUrl() : QUrl(host + u"/NMediaFile/domain_list/"_s + file);
    }
    case Kind::Pool:
        // Pool and Dynadot use one address whatever the date. The chosen day is applied later, by
        // the screen in addRows.
        return QUrl(host + u"/Downloads/PoolDeletingDomainsList.zip"_s);
    case Kind::Dynadot:
        return QUrl(host + u"/market/backorder/backorders.csv"_s);
    }
    return {};
}

void LiveList::start()
{
    cancel();
    const QUrl url = listUrl(m_kind, m_panel.dateText());
    if (url.isEmpty()) {
        m_panel.setSearchStatus(u"没有这一天的删除列表"_s);
        Q_EMIT finished();
        return;
    }
    m_panel.setSearchStatus(u"正在获取列表…"_s);
    LiveRequest request;
    request.service = serviceOf(m_kind);
    request.url = url;
    // The caps are 16 MiB (16 << 20 = 16,777,216 bytes) for the registry text and 32 MiB for the
    // other two lists, with a 30-second time-out.
    request.maxBytes = m_kind == Kind::Cnnic ? qint64(16) << 20 : qint64(32) << 20;
    request.timeoutMs = 30000;
    // A fresh context per request: cancel deletes it to drop the answer, and isSearching reads its
    // QPointer, so it turns false once it is gone.
    m_call = new QObject(this);
    LiveHttp::get(request, m_call,
                  [this](const Outcome<HttpAnswer> &outcome) { received(outcome); });
}

void LiveList::cancel()
{
    delete m_call.data();
}

void LiveList::received(const Outcome<HttpAnswer> &outcome)
{
    // The callback runs with m_call as its context, so it is deleted later rather than now. It is
    // cleared at once so isSearching is false before any rows are added.
    m_call->deleteLater();
    m_call = nullptr;
    if (outcome.isFailure())
        return fail(outcome.failure());
    const HttpAnswer &answer = outcome.value();
    // A redirect to another host is a login or bot-check page, never the list.
    if (answer.status >= 300)
        return fail(
            {FailureCause::Blocked, answer.status, QString::fromUtf8(answer.header("Location"))});
    if (answer.body.size() < 3)
        return fail({FailureCause::EmptyBody, 0, {}});
    if (m_kind != Kind::Pool && DropLists::looksLikeHtml(answer.body))
        return fail({FailureCause::Blocked, 0, u"a web page instead of the list"_s});
    addRows(answer.body);
}

void LiveList::addRows(const QByteArray &body)
{
    QStringList names;
    switch (m_kind) {
    case Kind::Cnnic: {
        const std::optional<QString> text = DropLists::decodeRegistryFile(body);
        if (!text)
            return fail({FailureCause::Unparsable, 0, u"neither UTF-8 nor GB18030"_s});
        // Only the names that pass are held.
        const qsizetype candidates = DeletionFile::screenFile(
            *text, m_panel, [&names](QStringView name) { names << name.toString(); });
        // Every day's file lists names; a file without one is not the file.
        if (candidates == 0)
            return fail({FailureCause::Unparsable, 0, u"no .cn names in the file"_s});
        break;
    }
    case Kind::Pool:
    case Kind::Dynadot: {
        const Outcome<QList<DropLists::DatedName>> listed = datedNames(body);
        if (listed.isFailure())
            return fail(listed.failure());
        const DropLists::Screen screen = DropLists::Screen::fromPanel(m_panel);
        names = DropLists::screened(listed.value(), screen);
        // An empty result leaves the table untouched and passes the whole list on, so
        // finishWithout can name the dates the list does cover.
        if (names.isEmpty())
            return finishWithout(listed.value(), screen.day);
        break;
    }
    }
    for (const QString &name : names)
        m_table.AppendRow(ResultView::Main, name);
    m_panel.setSearchStatus({});
    m_panel.setCounters(1, 1, m_table.RowCount(ResultView::Main));
    Q_EMIT finished();
}

// Nothing listed for the chosen day: a drop list holds only the days still to come, so say
// which days it does hold rather than end as an empty day that looks like an answer.
void LiveList::finishWithout(const QList<DropLists::DatedName> &listed, QDate day)
{
    // first and last become the earliest and latest dates; names dated the 3rd, 5th and 4th give
    // the 3rd and the 5th.
    QDate first, last;
    for (const DropLists::DatedName &name : listed) {
        if (!first.isValid() || name.date < first)
            first = name.date;
        if (!last.isValid() || name.date > last)
            last = name.date;
    }
    const bool dayListed
        = std::any_of(listed.begin(), listed.end(),
                      [day](const DropLists::DatedName &n) { return n.date == day; });
    // The range is shown only when the list has names but none on the chosen day. A day that is
    // listed but screened out, or an empty list, ends with a blank status.
    if (first.isValid() && !dayListed)
        m_panel.setSearchStatus(u"列表中没有 %1 删除的域名（列表日期：%2 至 %3）"_s.arg(
            DateLists::formatDate(day), DateLists::formatDate(first), DateLists::formatDate(last)));
    else
        m_panel.setSearchStatus({});
    m_panel.setCounters(1, 1, 0);
    Q_EMIT finished();
}

Outcome<QList<DropLists::DatedName>> LiveList::datedNames(const QByteArray &body) const
{
    if (m_kind == Kind::Dynadot)
        return DropLists::dynadotNames(body);
    // Pool's answer should be a zip, so a page in its place is caught before unzipping. The list
    // is the entry named PoolEntry inside it.
    if (DropLists::looksLikeHtml(body))
        return Failure{FailureCause::Blocked, 0, u"a web page instead of the list"_s};
    const Outcome<QByteArray> text = ZipEntry::read(body, PoolEntry);
    if (text.isFailure())
        return text.failure();
    return DropLists::poolNames(text.value());
}

void LiveList::fail(const Failure &failure)
{
    m_panel.reportListFailure(failure);
    Q_EMIT finished();
}

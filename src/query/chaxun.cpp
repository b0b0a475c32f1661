#include "chaxun.h"

#include "classicanswer.h"
#include "livemeasurerun.h"
#include "measureprovider.h"
#include "przhihuoqu.h"
#include "store/resultstore.h"
#include "textpieces.h"
#include "yinqin.h"

#include "fetch/httppage2.h"
#include "fetch/pagefailure.h"
#include "fetch/servicetable.h"
#include "model/formmodel.h"
#include "model/measureboxes.h"
#include "model/resulttable.h"
#include "platform/eventpump.h"

#include <QPointer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString TimeLimit = u"10"_s;

struct Measure
{
    Service service;
    const char16_t *pathAndQuery; // the domain form follows
    const char16_t *charset;
};

constexpr Measure Measures[Chaxun::ClassicCount] = {
    {Service::Baidu, u"/s?wd=site%3A", u"gb2312"},
    {Service::Baidu, u"/s?wd=domain%3A", u"gb2312"},
    {Service::PrRelay, u"/pr.php?id=", u"gb2312"},
    {Service::Yahoo, u"/search?bwm=i&p=", u"utf-8"},
    {Service::AlexaData, u"/data/?cli=10&dat=snba&ver=7.0&url=", u"utf-8"},
    {Service::Registrar, u"/cgi-bin/check.cgi?area_domain=", u"gb2312"},
    {Service::Icp, u"/s?q=", u"gb2312"},
    {Service::Baidu, u"/s?wd=", u"gb2312"},
};

constexpr int RegistrationMeasure = 5;
constexpr int RelatedWordMeasure = 7;
constexpr int PageRankMeasure = 2;

int columnOf(int measure)
{
    return ResultColumn::FirstMeasure + measure;
}

QString domainForm(int measure, QString domain)
{
    if (measure == RegistrationMeasure)
        return domain.remove(u"www."_s);
    if (measure == RelatedWordMeasure) {
        domain.remove(u"http://"_s);
        domain.remove(u"www."_s);
        return domain.section(u'.', 0, 0);
    }
    return domain;
}

} // namespace

Chaxun::Chaxun(FormModel &controls, ResultTable &table, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_table(table)
{
    setObjectName(u"chaxun"_s);
}

Chaxun::~Chaxun() = default;

void Chaxun::command1()
{
    if (m_controls.control(u"Check2"_s, 8)->isOn()) {
        for (int row = 1; row <= m_table.RowCount(ResultView::Main); ++row) {
            const QString domain = m_table.Cell(ResultView::Main, row, ResultColumn::Domain);
            if (!domain.contains(u"www."_s))
                m_table.SetCell(ResultView::Main, row, ResultColumn::Domain, u"www."_s + domain);
        }
    }
    // Whatever is still pending belongs to the earlier run, ticked again or not.
    for (int measure = 0; measure < MeasureCount; ++measure) {
        dropQuery(measure);
        QueryRow[measure] = 1;
        m_onlyFailed[measure] = false;
        m_fromCache[measure].clear();
    }
    Q_EMIT runStarted(false);
    ++m_cacheTicket;
    m_cacheCursor = 0;
    m_cacheRows.clear();
    m_cacheDomains.clear();
    m_cacheMeasure = MeasureCount;
    if (!m_cache || m_cacheDays <= 0 || !m_cache->isOpen()) {
        StartCheckedQueries();
        return;
    }
    // The store answers a few thousand names at a time from the event loop, so that a day of
    // a hundred thousand names never holds the window; the passes start once it is done.
    m_caching = true;
    QMetaObject::invokeMethod(
        this, [this, ticket = m_cacheTicket] { takeNextFromCache(ticket); }, Qt::QueuedConnection);
}

// One measure's answers for one chunk of rows a turn of the event loop.
void Chaxun::takeNextFromCache(quint64 ticket)
{
    if (ticket != m_cacheTicket)
        return;
    if (stopRequested()) {
        m_caching = false;
        return;
    }
    while (m_cacheMeasure < MeasureCount && !measureBox(m_controls, m_cacheMeasure)->isOn())
        ++m_cacheMeasure;
    if (m_cacheMeasure == MeasureCount || m_cacheRows.isEmpty()) {
        m_cacheRows.clear();
        m_cacheDomains.clear();
        for (int row = m_table.indexAfter(ResultView::Main, m_cacheCursor);
             row != 0 && m_cacheRows.size() < CacheChunk;
             row = m_table.indexAfter(ResultView::Main, m_cacheCursor)) {
            m_cacheCursor = m_table.rowId(ResultView::Main, row);
            m_cacheRows.append(m_cacheCursor);
            m_cacheDomains.append(m_table.Cell(ResultView::Main, row, ResultColumn::Domain));
        }
        if (m_cacheRows.isEmpty()) {
            m_caching = false;
            StartCheckedQueries();
            return;
        }
        m_cacheMeasure = 0;
    } else {
        takeFromCache(m_cacheMeasure, m_cacheRows, m_cacheDomains);
        ++m_cacheMeasure;
    }
    QMetaObject::invokeMethod(
        this, [this, ticket] { takeNextFromCache(ticket); }, Qt::QueuedConnection);
}

void Chaxun::retryFailed()
{
    for (int measure = 0; measure < MeasureCount; ++measure) {
        dropQuery(measure);
        QueryRow[measure] = 1;
        m_onlyFailed[measure] = true;
        m_fromCache[measure].clear();
    }
    ++m_cacheTicket; // a run still reading the cache ends here
    m_caching = false;
    Q_EMIT runStarted(true);
    StartCheckedQueries();
}

void Chaxun::setCache(ResultStore *store, int maxAgeDays)
{
    m_cache = store;
    m_cacheDays = maxAgeDays;
}

QString Chaxun::providerName(int measure) const
{
    return m_providers[measure] ? m_providers[measure]->name() : u"classic"_s;
}

void Chaxun::takeFromCache(int measure, const QList<RowId> &rows, const QStringList &domains)
{
    const QHash<QString, CachedAnswer> answers = m_cache->cachedAnswers(
        domains, MeasureKey::All[measure], providerName(measure), m_cacheDays);
    if (answers.isEmpty())
        return;
    const int column = columnOf(measure);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto found = answers.constFind(domains[i]);
        const int row = m_table.rowIndexOf(ResultView::Main, rows[i]);
        if (found == answers.constEnd() || row == 0)
            continue;
        const MeasureValue value = MeasureValue::answer(found->text);
        m_table.setValue(ResultView::Main, row, column, value);
        m_table.setNote(ResultView::Main, row, column,
                        u"来自本地记录：%1 的回答"_s.arg(QDateTime::fromMSecsSinceEpoch(found->atMs)
                                                             .toLocalTime()
                                                             .toString(u"yyyy-MM-dd HH:mm"_s)));
        m_fromCache[measure].insert(rows[i]);
        Q_EMIT measured(measure, rows[i], value, true);
    }
}

bool Chaxun::wanted(int measure, int row) const
{
    if (m_onlyFailed[measure] && !m_table.isFailed(ResultView::Main, row, columnOf(measure)))
        return false;
    return m_fromCache[measure].isEmpty()
        || !m_fromCache[measure].contains(m_table.rowId(ResultView::Main, row));
}

void Chaxun::setProvider(int measure, MeasureProvider *provider)
{
    m_providers[measure] = provider;
}

MeasureProvider *Chaxun::provider(int measure) const
{
    return m_providers[measure];
}

void Chaxun::startMeasure(int measure)
{
    if (m_providers[measure])
        startLiveRun(measure);
    else if (measure < ClassicCount)
        startQuery(measure);
}

void Chaxun::startLiveRun(int measure)
{
    if (stopRequested())
        return;
    auto *run = new LiveMeasureRun(
        m_table, columnOf(measure), *m_providers[measure],
        [this, measure](int row) { return wanted(measure, row); },
        [this] { return stopRequested(); }, this);
    m_liveRuns[measure] = run;
    m_active[measure] = true;
    connect(run, &LiveMeasureRun::measured, this,
            [this, measure](RowId row, const MeasureValue &value) {
                Q_EMIT measured(measure, row, value, false);
            });
    const quint64 ticket = m_ticket[measure];
    connect(run, &LiveMeasureRun::finished, this, [this, measure, ticket, run] {
        run->deleteLater();
        if (m_ticket[measure] != ticket)
            return;
        m_liveRuns[measure] = nullptr;
        m_active[measure] = false;
    });
    run->start();
}

void Chaxun::StartCheckedQueries()
{
    static constexpr void (Chaxun::*starters[ClassicCount])() = {
        &Chaxun::QueryBaiduIndex, &Chaxun::QueryBaiduLinks,  &Chaxun::QueryPageRank,
        &Chaxun::QueryYahooLinks, &Chaxun::QueryAlexa,       &Chaxun::QueryRegistration,
        &Chaxun::QueryFiling,     &Chaxun::QueryRelatedWord,
    };
    for (int measure = 0; measure < MeasureCount; ++measure) {
        if (measureBox(m_controls, measure)->value() != 1)
            continue;
        if (measure < ClassicCount)
            (this->*starters[measure])();
        else
            startMeasure(measure);
    }
}

void Chaxun::QueryBaiduIndex()
{
    startMeasure(0);
}

void Chaxun::QueryBaiduLinks()
{
    startMeasure(1);
}

void Chaxun::QueryPageRank()
{
    startMeasure(2);
}

void Chaxun::QueryYahooLinks()
{
    startMeasure(3);
}

void Chaxun::QueryAlexa()
{
    startMeasure(4);
}

void Chaxun::QueryRegistration()
{
    startMeasure(5);
}

void Chaxun::QueryFiling()
{
    startMeasure(6);
}

void Chaxun::QueryRelatedWord()
{
    startMeasure(7);
}

QString Chaxun::requestUrl(int measure, const QString &domain)
{
    const Measure &m = Measures[measure];
    // Characters that would end or split the query ("#", "&", "%", "+", space, control and
    // non-ASCII characters) go as UTF-8 escapes; a host name's own characters stay as they are.
    const QByteArray escaped = QUrl::toPercentEncoding(domainForm(measure, domain), ":/");
    return ServiceTable::baseUrl(m.service) + QString::fromUtf16(m.pathAndQuery)
        + QString::fromLatin1(escaped);
}

bool Chaxun::isQuerying() const
{
    return m_caching || std::find(m_active.begin(), m_active.end(), true) != m_active.end();
}

bool Chaxun::stopRequested() const
{
    return m_controls.control(u"Check3"_s)->value() == 1;
}

std::shared_ptr<HTTPPage2> &Chaxun::fetcher(int measure)
{
    std::shared_ptr<HTTPPage2> *const fields[ClassicCount]
        = {&pr1, &pr2, &pr3, &pr4, &pr5, &pr6, &pr7, &pr8};
    return *fields[measure];
}

void Chaxun::startQuery(int measure)
{
    static constexpr void (Chaxun::*handlers[ClassicCount])(QString &) = {
        &Chaxun::pr1_HttpEvent, &Chaxun::pr2_HttpEvent, &Chaxun::pr3_HttpEvent,
        &Chaxun::pr4_HttpEvent, &Chaxun::pr5_HttpEvent, &Chaxun::pr6_HttpEvent,
        &Chaxun::pr7_HttpEvent, &Chaxun::pr8_HttpEvent,
    };
    if (stopRequested()) {
        m_active[measure] = false;
        return;
    }
    // A retry asks again only where the measure failed; answers from the cache are not asked.
    while (QueryRow[measure] <= m_table.RowCount(ResultView::Main)
           && !wanted(measure, QueryRow[measure]))
        ++QueryRow[measure];
    const int row = QueryRow[measure];
    const RowId id = m_table.rowId(ResultView::Main, row);
    // The table ends above the cursor: there is no domain to ask for.
    if (id == 0) {
        m_active[measure] = false;
        return;
    }

    std::shared_ptr<HTTPPage2> &page = fetcher(measure);
    page = HTTPPage2::create();
    ++m_ticket[measure];
    m_fetchedRow[measure] = id;
    m_active[measure] = true;
    connect(page.get(), &HTTPPage2::HttpEvent, this, handlers[measure]);
    try {
        const QString domain = m_table.Cell(ResultView::Main, row, ResultColumn::Domain);
        page->SubIniData(requestUrl(measure, domain), QString::fromUtf16(Measures[measure].charset),
                         TimeLimit);
    } catch (const std::exception &) {
        page.reset();
        skipUnstartableRow(measure, id);
    }
}

// The row gets a failure (no request could be made for it) and the pass goes on with the next
// row from the event loop, so that a long run of refused requests neither nests nor freezes
// the window.
void Chaxun::skipUnstartableRow(int measure, RowId row)
{
    writeIntoRow(measure, row,
                 MeasureValue::failure(Failure{FailureCause::BadRequest, 0, {}}.text()));
    const quint64 ticket = m_ticket[measure];
    QMetaObject::invokeMethod(
        this,
        [this, measure, ticket] {
            if (m_ticket[measure] != ticket)
                return;
            if (moveToNextRow(measure))
                startQuery(measure);
        },
        Qt::QueuedConnection);
}

void Chaxun::continueQuery(int measure, quint64 ticket)
{
    if (!moveToNextRow(measure))
        return;
    const QPointer<Chaxun> self(this);
    EventPump::processPendingEvents();
    // A new run may have taken the measure over meanwhile; it has started its own request.
    if (!self || m_ticket[measure] != ticket)
        return;
    // Rows may have gone while events ran: find the next one again.
    if (moveToNextRow(measure))
        startQuery(measure);
}

bool Chaxun::moveToNextRow(int measure)
{
    // By the fetched row's identity, not by index: rows removed before it would otherwise
    // carry the rows behind them past the cursor unasked.
    const int next = m_table.indexAfter(ResultView::Main, m_fetchedRow[measure]);
    if (next == 0) {
        m_active[measure] = false;
        return false;
    }
    QueryRow[measure] = next;
    return true;
}

void Chaxun::dropQuery(int measure)
{
    if (measure < ClassicCount)
        fetcher(measure).reset();
    ++m_ticket[measure];
    m_active[measure] = false;
    if (LiveMeasureRun *run = std::exchange(m_liveRuns[measure], nullptr))
        run->deleteLater();
}

void Chaxun::writeResult(int measure, const QString &text)
{
    writeValue(measure, MeasureValue::answer(text));
}

void Chaxun::writeValue(int measure, const MeasureValue &value)
{
    const quint64 ticket = m_ticket[measure];
    writeIntoRow(measure, m_fetchedRow[measure], value);
    continueQuery(measure, ticket);
}

void Chaxun::writeIntoRow(int measure, RowId row, const MeasureValue &value)
{
    if (m_table.setValueOfRow(ResultView::Main, row, columnOf(measure), value))
        Q_EMIT measured(measure, row, value, false);
}

// A fetch that failed, or a page that is not the service's, is written as a failure and the
// pass goes on; true when that happened.
bool Chaxun::classicFailed(int measure, const QString &page)
{
    const std::shared_ptr<HTTPPage2> &page2 = fetcher(measure);
    std::optional<Failure> failure = pageFailure(page, page2 ? page2->lastStatus() : 0);
    if (!failure)
        failure = ClassicAnswer::shapeFailure(measure, page);
    if (!failure)
        return false;
    writeValue(measure, MeasureValue::failure(failure->text()));
    return true;
}

void Chaxun::pr1_HttpEvent(QString &PageText)
{
    if (!classicFailed(0, PageText))
        writeResult(0, yinqin::ParseBaiduCount(PageText));
}

void Chaxun::pr2_HttpEvent(QString &PageText)
{
    if (!classicFailed(1, PageText))
        writeResult(1, yinqin::ParseBaiduCount(PageText));
}

// The relay's page only paces the pass, whatever came back; the rank comes from the toolbar
// service, and only its failure fails the cell.
void Chaxun::pr3_HttpEvent(QString &)
{
    const int measure = PageRankMeasure;
    const quint64 ticket = m_ticket[measure];
    const RowId id = m_fetchedRow[measure];
    const int row = m_table.rowIndexOf(ResultView::Main, id);
    if (row == 0) {
        continueQuery(measure, ticket);
        return;
    }
    const QString domain = m_table.Cell(ResultView::Main, row, ResultColumn::Domain);
    if (!przhihuoqu::IsHostName(domain)) {
        writeResult(measure, u"0"_s);
        return;
    }
    const QPointer<Chaxun> self(this);
    const Outcome<QString> found = przhihuoqu::LookupPageRank(domain);
    // The look-up let events run: a new run may own the measure now.
    if (!self || m_ticket[measure] != ticket)
        return;
    if (found.isFailure()) {
        writeValue(measure, MeasureValue::failure(found.failure().text()));
        return;
    }
    bool ok = false;
    const int number = found.value().toInt(&ok);
    writeResult(measure, QString::number(ok ? number : 0));
}

void Chaxun::pr4_HttpEvent(QString &PageText)
{
    if (!classicFailed(3, PageText))
        writeResult(3, yinqin::ParseYahooCount(PageText));
}

void Chaxun::pr5_HttpEvent(QString &PageText)
{
    if (!classicFailed(4, PageText))
        writeResult(4, yinqin::ParseAlexaRank(PageText));
}

void Chaxun::pr6_HttpEvent(QString &PageText)
{
    if (!classicFailed(5, PageText))
        writeResult(5, yinqin::ParseRegistration(PageText));
}

void Chaxun::pr7_HttpEvent(QString &PageText)
{
    if (!classicFailed(6, PageText))
        writeResult(6, yinqin::ParseFilingNumber(PageText));
}

// A word of six characters or more is not written; a cell left under two characters says "无".
void Chaxun::pr8_HttpEvent(QString &PageText)
{
    const int measure = RelatedWordMeasure;
    if (classicFailed(measure, PageText))
        return;
    const QString word = TextPieces::withoutOuterSpaces(yinqin::ParseRelatedWord(PageText));
    const quint64 ticket = m_ticket[measure];
    const int row = m_table.rowIndexOf(ResultView::Main, m_fetchedRow[measure]);
    if (row != 0) {
        const int column = columnOf(measure);
        // A long word leaves the cell as it was, unless what was there is a failure.
        const QString kept = word.size() < 6 ? word
            : m_table.isFailed(ResultView::Main, row, column)
            ? QString()
            : m_table.Cell(ResultView::Main, row, column);
        writeIntoRow(measure, m_fetchedRow[measure],
                     MeasureValue::answer(kept.size() < 2 ? u"无"_s : kept));
    }
    continueQuery(measure, ticket);
}

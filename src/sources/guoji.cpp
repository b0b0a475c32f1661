/*
 * Runs the international search in two stages. fenxi builds the query from the panel and fetches a
 * summary page, which is used only to learn the page total. Four workers then fetch result pages
 * interleaved: worker k takes pages k, k+4, k+8 and so on. Each worker's fetcher, handler,
 * in-flight flag and current page sit at index k-1 of parallel arrays. Rows that pass the length
 * filter go to the main view, failed pages add to a count, and the search button stays disabled
 * until finishIfIdle finds nothing in flight.
 */
#include "guoji.h"

#include "backorderquery.h"
#include "backorderrows.h"
#include "datelists.h"
#include "deletionfile.h"
#include "fetch/httppage2.h"
#include "fetch/pagefailure.h"
#include "fetch/servicetable.h"
#include "model/formcontrol.h"
#include "model/resulttable.h"
#include "searchpanel.h"

using namespace Qt::StringLiterals;

namespace {
const QString Charset = u"gb2312"_s;
const QString TimeLimit = u"10"_s;
} // namespace

Guoji::Guoji(SearchPanel &panel, ResultTable &table, QObject *parent)
    : QObject(parent)
    , m_panel(panel)
    , m_table(table)
{
    setObjectName(u"guoji"_s);
}

Guoji::~Guoji() = default;

QStringList Guoji::dateChoices(QDate today) const
{
    return DateLists::internationalDateList(today);
}

int Guoji::defaultDateChoice() const
{
    return DateLists::InternationalDefaultIndex;
}

void Guoji::fenxi()
{
    cancel();
    m_failedPages = 0;
    m_panel.setSearchStatus({});
    m_panel.searchButton()->setEnabled(false);
    QueryUrl = ServiceTable::baseUrl(Service::Backorder) + u"/backorder/backorderes.asp?"_s
        + BackorderQuery::queryFromPanel(m_panel);
    FetchSummary();
}

void Guoji::cancel()
{
    pr1.reset();
    m_summaryInFlight = false;
    // Clearing every flag along with the fetchers makes isSearching false at once, so a new search
    // or finishIfIdle is never held back by requests that can no longer answer.
    for (int k = 0; k < Workers; ++k) {
        m_pageFetchers[k].reset();
        m_pageInFlight[k] = false;
    }
}

bool Guoji::isSearching() const
{
    return m_summaryInFlight
        || std::find(m_pageInFlight.begin(), m_pageInFlight.end(), true) != m_pageInFlight.end();
}

void Guoji::FetchSummary()
{
    pr1 = HTTPPage2::create();
    connect(pr1.get(), &HTTPPage2::HttpEvent, this, &Guoji::pr1_HttpEvent);
    m_summaryInFlight = true;
    try {
        pr1->SubIniData(QueryUrl, Charset, TimeLimit);
    } catch (const std::exception &error) {
        pr1.reset();
        m_summaryInFlight = false;
        m_panel.reportListFailure(
            {FailureCause::Connection, 0, QString::fromLocal8Bit(error.what())});
        finishIfIdle();
    }
}

void Guoji::pr1_HttpEvent(QString &PageText)
{
    m_summaryInFlight = false;
    // Without the count the pages cannot be known: the search ends here, and says why.
    if (const std::optional<Failure> failure = pageFailure(PageText, pr1 ? pr1->lastStatus() : 0)) {
        m_panel.reportListFailure(*failure);
        finishIfIdle();
        return;
    }
    // The summary serves for the count only; worker 1 fetches page 1 again.
    PageTotal = BackorderQuery::pageTotal(PageText);
    m_panel.setPageTotal(PageTotal);
    // Worker k starts on page k. With PageTotal 2, workers 3 and 4 get pages 3 and 4, which
    // FetchNextPage turns away, so only two requests go out.
    for (int k = 1; k <= Workers; ++k)
        PageNo[k - 1] = k;
    for (int k = 1; k <= Workers; ++k)
        FetchNextPage(k);
    // When PageTotal is 0, or no worker could start, nothing is in flight and the search ends
    // here.
    finishIfIdle();
}

void Guoji::FetchNextPage(int worker)
{
    const qint64 page = PageNo[worker - 1];
    if (page > PageTotal)
        return;
    if (m_panel.pagesDone() < page) {
        m_panel.setPagesDone(page);
        m_panel.setNamesListed(m_table.RowCount(ResultView::Main));
    }
    std::shared_ptr<HTTPPage2> &fetcher = m_pageFetchers[worker - 1];
    fetcher = HTTPPage2::create();
    // Worker k is bound to the handler of fetcher pr(k+1), which calls HandlePage with k, so each
    // answer is credited to the worker that asked.
    static constexpr void (Guoji::*handlers[Workers])(QString &) = {
        &Guoji::pr2_HttpEvent, &Guoji::pr3_HttpEvent, &Guoji::pr4_HttpEvent, &Guoji::pr5_HttpEvent};
    connect(fetcher.get(), &HTTPPage2::HttpEvent, this, handlers[worker - 1]);
    m_pageInFlight[worker - 1] = true;
    try {
        fetcher->SubIniData(QueryUrl + u"&Apage="_s + QString::number(page), Charset, TimeLimit);
    } catch (const std::exception &) {
        // This worker stops; the search still ends once the others are done. Its pages from
        // here on are never fetched, so they count as failed.
        fetcher.reset();
        m_pageInFlight[worker - 1] = false;
        // The worker's remaining pages are page, page+Workers and so on up to PageTotal. With
        // PageTotal 10 and page 3 that is pages 3 and 7: (10-3)/4+1 = 2.
        countFailedPages((PageTotal - page) / Workers + 1);
    }
}

void Guoji::HandlePage(int worker, const QString &PageText)
{
    m_pageInFlight[worker - 1] = false;
    const std::shared_ptr<HTTPPage2> &fetcher = m_pageFetchers[worker - 1];
    if (pageFailure(PageText, fetcher ? fetcher->lastStatus() : 0))
        countFailedPages(1);
    else
        addRows(PageText);
    // With PageTotal 10, worker 2 goes 2, 6, 10, and after page 10 the test fails and the worker
    // stops. A failed page still advances, so it costs only itself.
    if (PageNo[worker - 1] < PageTotal) {
        m_panel.setNamesListed(m_table.RowCount(ResultView::Main));
        PageNo[worker - 1] += Workers;
        FetchNextPage(worker);
    }
    finishIfIdle();
}

void Guoji::addRows(const QString &page)
{
    // The panel is read as each page arrives, so a change during the search applies from then.
    const int length = m_panel.anyPinyinTick() ? SearchPanel::AllLengths : m_panel.lengthChoice();
    // A length choice n keeps names of n+8 characters, so choice 2 keeps only 10-character names.
    // A pinyin tick, the all-lengths choice or a negative choice leaves wantedLength 0, which
    // keeps every length.
    const qsizetype wantedLength = length >= 0 && length < SearchPanel::AllLengths ? length + 8 : 0;
    for (const BackorderRows::Record &record : BackorderRows::parse(page)) {
        // Skips records whose domain and word together have at most one character: domain "a" with
        // an empty word gives 1+2+0 = 3.
        if (record.domain.size() + 2 + record.word.size() <= 3)
            continue;
        if (wantedLength && DeletionFile::characterCount(record.domain) != wantedLength)
            continue;
        const RowId row = m_table.AppendRow(ResultView::Main, record.domain);
        m_table.setCellOfRow(ResultView::Main, row, ResultColumn::RelatedWords, record.word);
    }
}

std::optional<Failure> Guoji::pageFailure(const QString &page, int status) const
{
    if (std::optional<Failure> failure = ::pageFailure(page, status))
        return failure;
    // A page that came back without a transport error but lacks the site's name count is counted
    // as failed rather than read as zero rows.
    if (!BackorderQuery::nameCount(page))
        return Failure{FailureCause::Unparsable, 0, u"no name count"_s};
    // A page that opens name cells but yields no record is treated as unreadable, not as an empty
    // page.
    if (page.contains(BackorderRows::CellOpening) && BackorderRows::parse(page).isEmpty())
        return Failure{FailureCause::Unparsable, 0, u"malformed name cell"_s};
    return std::nullopt;
}

void Guoji::countFailedPages(qint64 pages)
{
    m_failedPages += pages;
    m_panel.setFailedPages(m_failedPages);
}

void Guoji::finishIfIdle()
{
    if (isSearching())
        return;
    m_panel.setNamesListed(m_table.RowCount(ResultView::Main));
    m_panel.searchButton()->setEnabled(true);
}

/*
 * Turns a double-click on a result row into two actions: the row's domain goes into the look-up
 * box, and, when the clicked column has a service page, that page is opened.
 */
#include "rowactions.h"

#include "fetch/servicetable.h"
#include "model/formmodel.h"
#include "platform/urlopener.h"

using namespace Qt::StringLiterals;

RowActions::RowActions(FormModel &controls, ResultTable &table, UrlOpener &opener, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_table(table)
    , m_opener(opener)
{ }

QUrl RowActions::pageFor(int column, const QString &domain)
{
    // The domain goes into the query string percent-encoded; for example, a space becomes %20.
    // Columns without a case give an empty URL.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(domain));
    switch (column) {
    case ResultColumn::BaiduIndex:
        return QUrl(ServiceTable::baseUrl(Service::Baidu) + u"/s?wd=site%3A"_s + encoded);
    case ResultColumn::BaiduLinks:
        return QUrl(ServiceTable::baseUrl(Service::Baidu) + u"/s?wd=domain%3A"_s + encoded);
    case ResultColumn::YahooLinks:
        return QUrl(ServiceTable::baseUrl(Service::Yahoo) + u"/search?bwm=i&p="_s + encoded);
    case ResultColumn::AlexaRank:
        return QUrl(ServiceTable::baseUrl(Service::AlexaSite) + u"/siteinfo/"_s + encoded);
    default:
        return {};
    }
}

void RowActions::ListView_DblClick(ResultView view, QPoint point)
{
    const std::optional<HitTestResult> hit = m_table.HitTest(view, point);
    // A miss, or a hit outside any column, does nothing. Otherwise the domain is set even for a
    // column without a page.
    if (!hit || hit->column < 0)
        return;
    const QString domain = m_table.Cell(view, hit->row, ResultColumn::Domain);
    m_controls.control(u"Text2"_s)->setText(domain);
    const QUrl page = pageFor(hit->column, domain);
    if (!page.isEmpty())
        m_opener.openUrl(page);
}

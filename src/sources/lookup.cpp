#include "sources/lookup.h"

#include "fetch/servicetable.h"
#include "model/formmodel.h"
#include "platform/messageboxes.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString NoInformation = u"没有查询到相应的信息"_s;
const QString ResultsFollow = u"查询结果如下:"_s;
const QString SectionEnd = u"/FONT></B>"_s;
const QString CellStart = u"deltd1>"_s;
const QString Remaining = u"还剩："_s;

// Piece `k` of `text` split at `marker`, counted from 0; none when there are fewer pieces.
std::optional<QString> piece(const QString &text, const QString &marker, qsizetype k)
{
    const QStringList pieces = text.split(marker);
    if (k >= pieces.size())
        return std::nullopt;
    return pieces.at(k);
}

std::optional<QString> upTo(const std::optional<QString> &text, const QString &end)
{
    if (!text)
        return std::nullopt;
    return piece(*text, end, 0);
}

} // namespace

LookupResult readLookupResult(const QString &bodyHtml)
{
    LookupResult result;
    const std::optional<QString> afterHeading = piece(bodyHtml, ResultsFollow, 1);
    if (!afterHeading)
        return result;
    const QString section = *piece(*afterHeading, SectionEnd, 0);
    const auto cell = [&](qsizetype k) { return piece(section, CellStart, k); };

    result.values[0] = upTo(cell(1), u" "_s);
    result.values[1] = upTo(cell(3), u"</"_s);
    result.values[2] = upTo(cell(4), u"</"_s);
    if (std::optional<QString> deleted = upTo(cell(5), u"</"_s))
        result.values[3] = deleted->remove(u"<B>"_s);
    if (std::optional<QString> left = upTo(piece(section, Remaining, 1), u" <"_s))
        result.values[4] = left->remove(u' ');
    return result;
}

Lookup::Lookup(FormModel &controls, MessageBoxes &boxes, PageLoader &browser, QTimer &timer1,
               QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_boxes(boxes)
    , m_browser(browser)
    , m_timer1(timer1)
{
    connect(&m_browser, &PageLoader::documentComplete, this, &Lookup::LookupPageLoaded);
    connect(&m_timer1, &QTimer::timeout, this, &Lookup::Timer1_Timer);
}

QUrl Lookup::pageUrl()
{
    return QUrl(ServiceTable::baseUrl(Service::Lookup) + u"/DomainDel/"_s);
}

void Lookup::startUp()
{
    m_controls.control(u"Command2"_s)->setEnabled(false);
    openPage();
}

// The page is the service's; the typed domain goes to that service only, whatever host its
// form, frames or redirects name.
void Lookup::openPage()
{
    m_browser.restrictTo(pageUrl());
    m_browser.navigate(pageUrl());
}

void Lookup::Command2_Click()
{
    // Restarted by every look-up, so the time-out counts from the latest one.
    m_timer1.start();
    // A page without the form (a load that failed) would make every later look-up time out;
    // fetch the form again and submit once it is there.
    if (!fillAndSubmit()) {
        m_submitWhenLoaded = true;
        openPage();
    }
    setLabels(Searching);
}

// One submission: the first submit control after the first domain field, or the page's first
// submit control when it has no domain field. Each click starts a request, so a page of
// thousands of forms would otherwise start thousands.
bool Lookup::fillAndSubmit()
{
    int submit = -1;
    bool filled = false;
    for (int i = 0; i < m_browser.elementCount(); ++i) {
        const PageElement &element = m_browser.element(i);
        if (element.tagName.toUpper() != u"INPUT")
            continue;
        if (element.name == u"wd" && !filled) {
            m_browser.setValue(i, m_controls.control(u"Text2"_s)->text());
            filled = true;
            submit = -1;
        }
        if (m_browser.element(i).type == u"submit" && submit < 0)
            submit = i;
        if (filled && submit >= 0)
            break;
    }
    return submit >= 0 && m_browser.click(submit);
}

void Lookup::LookupPageLoaded(PageLoader::Frame frame)
{
    if (frame != m_browser.topFrame())
        return;
    m_controls.control(u"Command2"_s)->setEnabled(true);
    if (std::exchange(m_submitWhenLoaded, false) && fillAndSubmit())
        return;

    const QString html = m_browser.bodyInnerHtml();
    setLabels(Missing);
    if (html.contains(NoInformation))
        reportNothingFound();
    if (!html.contains(ResultsFollow))
        return;
    const LookupResult result = readLookupResult(html);
    for (int i = 0; i < int(result.values.size()); ++i) {
        if (result.values[i])
            m_controls.control(u"Label9"_s, i)->setText(*result.values[i]);
    }
}

void Lookup::Timer1_Timer()
{
    m_timer1.stop();
    if (m_controls.control(u"Label9"_s, 0)->text() != Searching)
        return;
    setLabels(Missing);
    // The site never answered: that is not "nothing found".
    m_boxes.information(u"提示"_s, u"查询超时"_s);
}

void Lookup::setLabels(const QString &text)
{
    for (int i = 0; i < 5; ++i)
        m_controls.control(u"Label9"_s, i)->setText(text);
}

void Lookup::reportNothingFound()
{
    m_boxes.information(u"提示"_s,
                        u"没有查询到"_s + m_controls.control(u"Text2"_s)->text() + u"相应的信息");
}

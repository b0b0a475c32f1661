/*
 * Shows one row's archive history as a heading (domain and first and last capture), a body that is
 * either a state message or a bar chart of captures per year, and a timeline row of registration,
 * expiry and stage. showHistory keeps its own copy of the history, then showCaptures and
 * showTimeline redraw everything from that copy. The chart's set, series and axes are made once in
 * the constructor and refilled on every call. The constructor ends by showing an empty history, so
 * the panel opens on the not-measured message.
 */
#include "historypanel.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Wider spans than this (an answer with a bogus year in it) show only the years that have
// captures, so the chart's work stays bounded whatever the archive says.
constexpr int MaxContiguousYears = 100;
// When the span is too wide, only the latest this-many years that have captures become bars.
constexpr int MaxBars = 100;
// More bars than this switch the year labels to two digits.
constexpr int ShortYearsFrom = 16;

QLabel *plainLabel(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// An invalid date shows a dash, as an empty stage does; a valid one is yyyy-MM-dd.
QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : u"—"_s;
}

// A tick step of 1, 2 or 5 times a power of ten giving about four steps up to `top`.
double tickStep(int top)
{
    // Worked example: top 37 gives raw 9.25 and power 1; 1, 2 and 5 are all below 9.25, so the
    // step is 10. Top 400 gives raw 100, power 100, step 100. Top 0 gives raw 1 and step 1.
    const double raw = std::max(1.0, top / 4.0);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= raw)
            return factor * power;
    }
    return 10.0 * power;
}

} // namespace

HistoryPanel::HistoryPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"HistoryPanel"_s);
    m_domain = plainLabel(u"HistoryDomain"_s);
    m_marks = plainLabel(u"HistoryMarks"_s);
    // Gives the marks label the same colour as the selected bars, so the text and the bars it
    // names match.
    m_marks->setStyleSheet(u"color: "_s + markColour().name() + u';');
    m_state = plainLabel(u"HistoryState"_s);
    m_state->setAlignment(Qt::AlignCenter);

    m_bars = new QBarSet(u"存档数"_s);
    m_bars->setSelectedColor(markColour());
    auto *series = new QBarSeries;
    series->append(m_bars);
    series->setBarWidth(0.8);
    m_chart = new QChart;
    m_chart->addSeries(series);
    m_years = new QBarCategoryAxis;
    // Small enough that a quarter of a century of years fits under the bars side by side.
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.75));
    m_years->setLabelsFont(small);
    m_years->setTitleFont(small);
    m_counts = new QValueAxis;
    m_counts->setLabelFormat(u"%d"_s);
    // Dynamic ticks anchored at 0 put a tick at each multiple of the interval that showCaptures
    // sets.
    m_counts->setTickType(QValueAxis::TicksDynamic);
    m_counts->setTickAnchor(0);
    m_chart->addAxis(m_years, Qt::AlignBottom);
    m_chart->addAxis(m_counts, Qt::AlignLeft);
    series->attachAxis(m_years);
    series->attachAxis(m_counts);
    m_chart->legend()->hide();
    m_chart->setMargins(QMargins(2, 2, 2, 2));
    m_chart->setBackgroundRoundness(0);
    m_chartView = new QChartView(m_chart);
    m_chartView->setObjectName(u"HistoryChart"_s);
    m_chartView->setRenderHint(QPainter::Antialiasing, false);

    auto *body = new QWidget;
    // The first page is the state label and the second the chart; showCaptures picks one.
    m_body = new QStackedLayout(body);
    m_body->addWidget(m_state);
    m_body->addWidget(m_chartView);

    auto *heading = new QHBoxLayout;
    heading->addWidget(m_domain);
    heading->addStretch();
    heading->addWidget(m_marks);

    m_registered = plainLabel(u"HistoryRegistered"_s);
    m_expires = plainLabel(u"HistoryExpires"_s);
    m_stage = plainLabel(u"HistoryStage"_s);
    auto *timeline = new QHBoxLayout;
    timeline->addWidget(m_registered);
    timeline->addWidget(new QLabel(u"→"_s));
    timeline->addWidget(m_expires);
    timeline->addWidget(new QLabel(u"→"_s));
    timeline->addWidget(m_stage);
    timeline->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(heading);
    layout->addWidget(body, 1);
    layout->addLayout(timeline);

    showHistory({});
}

void HistoryPanel::showHistory(const RowHistory &history)
{
    m_history = history;
    m_domain->setText(history.domain);
    showCaptures();
    showTimeline();
}

void HistoryPanel::showCaptures()
{
    const RowHistory &h = m_history;
    QString state;
    // A non-empty state means no chart. Reaching the chart also guarantees that perYear is
    // non-empty, which firstKey and lastKey below need.
    if (h.domain.isEmpty() || h.captures == RowHistory::Captures::Unknown)
        state = NotMeasured;
    else if (h.captures == RowHistory::Captures::Asking)
        state = Asking;
    else if (h.captures == RowHistory::Captures::Failed)
        state = FailedPrefix + h.problem;
    else if (h.perYear.isEmpty())
        state = NoCaptures;

    QStringList marks;
    const auto mark = [&](const QString &what, int year) {
        // A year of 0 or less is taken as unknown and adds no mark. A year with captures also
        // shows its count.
        if (year <= 0)
            return;
        const auto count = h.perYear.constFind(year);
        marks.append(count == h.perYear.cend()
                         ? what + u' ' + QString::number(year)
                         : u"%1 %2（%3 次）"_s.arg(what).arg(year).arg(*count));
    };
    mark(u"首存"_s, h.firstYear);
    mark(u"末存"_s, h.lastYear);
    m_marks->setText(marks.join(u"  ·  "_s));

    // Clearing the selection before emptying the set keeps the old marked indices off the new
    // bars.
    m_bars->deselectAllBars();
    m_bars->remove(0, m_bars->count());
    if (!state.isEmpty()) {
        m_years->clear();
        m_years->setTitleText({});
        m_state->setText(state);
        m_body->setCurrentWidget(m_state);
        return;
    }

    QList<int> years;
    // Example: captures in 1998, 2003 and 2021 give a span of 24, so 24 bars are drawn. Years
    // without captures are included and get count 0 from value().
    const int span = h.perYear.lastKey() - h.perYear.firstKey() + 1;
    if (span <= MaxContiguousYears) {
        for (int year = h.perYear.firstKey(); year <= h.perYear.lastKey(); ++year)
            years.append(year);
    } else {
        years = h.perYear.keys();
        years = years.mid(std::max<qsizetype>(0, years.size() - MaxBars));
    }
    // Many years side by side leave no room for four digits: two, with the span as the title.
    const bool shortYears = years.size() > ShortYearsFrom && years.last() - years.first() < 100;
    QStringList categories;
    QList<qreal> counts;
    int top = 0;
    QList<int> marked;
    for (const int year : std::as_const(years)) {
        const int count = h.perYear.value(year);
        if (year == h.firstYear || year == h.lastYear)
            marked.append(int(counts.size()));
        categories.append(shortYears ? QString::number(year % 100).rightJustified(2, u'0')
                                     : QString::number(year));
        counts.append(count);
        top = std::max(top, count);
    }
    m_years->setCategories(categories);
    m_years->setTitleText(shortYears ? u"%1–%2"_s.arg(years.first()).arg(years.last()) : QString());
    m_bars->append(counts);
    m_bars->selectBars(marked);
    const double step = tickStep(top);
    m_counts->setTickInterval(step);
    // Top 37 with step 10 gives a range of 0 to 40. The max keeps the axis at least one step high
    // when every count is 0.
    m_counts->setRange(0, std::max(step, std::ceil(top / step) * step));
    m_body->setCurrentWidget(m_chartView);
}

void HistoryPanel::showTimeline()
{
    m_registered->setText(u"注册于 "_s + dateText(m_history.registered));
    m_expires->setText(u"到期 "_s + dateText(m_history.expires));
    m_stage->setText(m_history.stage.isEmpty() ? u"—"_s : m_history.stage);
}

// The columns after the classic ten and the history panel, through the real window: boxes that
// show and hide their columns, and the panel drawing what the history source gives for the row
// the user is on.
#include "fetch/servicetable.h"
#include "form/resultsortmodel.h"
#include "loopbackserver.h"
#include "platform/recorders.h"
#include "window/form1.h"
#include "window/historypanel.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Opens the real window with the look-up page hung, and answers the history source's capture
// requests only when a test calls answer().
class HistoryPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.hang("/DomainDel/"); // the look-up page never comes: the window stays idle
        server.start();
        // Sends every service to the loopback server.
        ServiceTable::applyOverride(u"127.0.0.1:"_s + QString::number(server.port()));
        window.open(skinFolder.path());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        main = window.findChild<QTableView *>(u"ListView1"_s);
        filtered = window.findChild<QTableView *>(u"ListView2"_s);
        panel = window.findChild<HistoryPanel *>(u"HistoryPanel"_s);
        // All three are needed by every test, so a missing one ends the test here.
        ASSERT_TRUE(main && filtered && panel);
        // Captures are answered when the test says so.
        form.rowHistory().setCaptureFetch(
            [this](const QString &domain, RowHistorySource::CapturesDone done) {
                asked.append(domain);
                pending = std::move(done);
            });
    }
    void TearDown() override { ServiceTable::reset(); }

    // Fails when no request is pending, so each answer must follow exactly one request.
    void answer(RowHistory::Captures captures, QMap<int, int> perYear = {},
                const QString &problem = {})
    {
        ASSERT_TRUE(pending);
        RowHistory fetched;
        fetched.captures = captures;
        fetched.perYear = std::move(perYear);
        fetched.problem = problem;
        // Clears the pending callback before calling it, so a request made while the answer is
        // handled stays stored.
        auto done = std::exchange(pending, nullptr);
        done(fetched);
    }

    void addRows(const QStringList &domains)
    {
        for (const QString &domain : domains)
            form.table().AppendRow(ResultView::Main, domain);
    }

    // The toggle button both shows and hides the panel.
    void showPanel() { QTest::mouseClick(button(Form1::HistoryToggle), Qt::LeftButton); }

    QAbstractButton *button(const QString &name)
    {
        auto *found = window.findChild<QAbstractButton *>(name);
        EXPECT_NE(found, nullptr) << qPrintable(name);
        return found;
    }
    QString text(const QString &label)
    {
        auto *found = panel->findChild<QLabel *>(label);
        EXPECT_NE(found, nullptr) << qPrintable(label);
        return found ? found->text() : QString();
    }
    QChartView *chart() { return panel->findChild<QChartView *>(u"HistoryChart"_s); }
    // Sorted, so the comparison does not depend on the order in which the set lists its selected
    // bars.
    static QList<int> marked(QBarSet *set)
    {
        QList<int> indexes = set->selectedBars();
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    }
    // Returns the first bar set of the chart's first series, or null when the chart has no series
    // or the series has no sets.
    QBarSet *bars()
    {
        const auto series = chart()->chart()->series();
        return series.isEmpty() ? nullptr
                                : static_cast<QBarSeries *>(series.first())->barSets().value(0);
    }

    LoopbackServer server;
    QTemporaryDir skinFolder;
    RecordingMessageBoxes boxes;
    RecordingClipboard clipboard;
    RecordingUrlOpener opener;
    MainForm form{Desktop{boxes, clipboard, opener}, [] { return QDate(2010, 3, 1); }};
    Form1 window{form};
    QTableView *main = nullptr;
    QTableView *filtered = nullptr;
    HistoryPanel *panel = nullptr;
    // The domains asked for, in the order of the requests.
    QStringList asked;
    // The callback of the latest unanswered request; empty when there is none.
    RowHistorySource::CapturesDone pending;
};

TEST_F(HistoryPanelTest, EachBoxShowsAndHidesItsColumnInBothViews)
{
    ResultTable &table = form.table();
    addRows({u"a.cn"_s, u"b.cn"_s});
    table.SetUpColumns(ResultView::Filtered);
    // Main row 1, a.cn, becomes the filtered view's only row.
    table.AppendCopiedRow(ResultView::Filtered, ResultView::Main, 1);
    const auto shownColumns = [](QTableView *view) {
        QList<int> shown;
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            if (!view->isColumnHidden(column))
                shown.append(column);
        }
        return shown;
    };
    const QList<int> classic{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (QTableView *view : {main, filtered})
        EXPECT_EQ(shownColumns(view), classic);
    // Each of the six boxes shows exactly one extra column, the one at ClassicCount plus its
    // index, in both views.
    for (int box = 0; box < 6; ++box) {
        SCOPED_TRACE(box);
        const int column = ResultColumn::ClassicCount + box;
        QAbstractButton *tick = button(u"Check6_"_s + QString::number(box));
        QTest::mouseClick(tick, Qt::LeftButton);
        // The boxes form an indexed control array, and the model's entry follows the click.
        EXPECT_TRUE(form.control(u"Check6"_s, box)->isOn());
        for (QTableView *view : {main, filtered})
            EXPECT_EQ(shownColumns(view), classic + QList<int>{column});

        // Still shown once the views are set up afresh (a new search, a stored day loaded)
        // and after a switch of view.
        table.SetUpColumns(ResultView::Main);
        table.SetUpColumns(ResultView::Filtered);
        table.ShowFilteredView();
        table.ShowMainView();
        for (QTableView *view : {main, filtered})
            EXPECT_EQ(shownColumns(view), classic + QList<int>{column});

        // The model's change shows too, and unticking hides it again.
        form.control(u"Check6"_s, box)->setValue(0);
        for (QTableView *view : {main, filtered})
            EXPECT_EQ(shownColumns(view), classic);
    }
}

TEST_F(HistoryPanelTest, HiddenColumnsAreUnderNoPoint)
{
    // A point right of the last classic column hits that column, not a hidden one.
    addRows({u"a.cn"_s});
    const QRect last = main->visualRect(main->model()->index(0, ResultColumn::RelatedWords));
    const QPoint beyond(last.right() + 30, last.center().y());
    // The point must still be inside the viewport, or the test would only show a miss.
    ASSERT_LT(beyond.x(), main->viewport()->width());
    const auto hit = form.table().HitTest(ResultView::Main, beyond);
    ASSERT_TRUE(hit.has_value());
    // RelatedWords is the last classic column.
    EXPECT_EQ(hit->column, ResultColumn::RelatedWords);
}

TEST_F(HistoryPanelTest, TheSelectedRowsCapturesFillTheChartWithFirstAndLastMarked)
{
    addRows({u"a.cn"_s, u"lived.cn"_s, u"c.cn"_s});
    ResultTable &table = form.table();
    table.SetCell(ResultView::Main, 2, ResultColumn::RegisteredOn, u"1999-04-02"_s);
    table.SetCell(ResultView::Main, 2, ResultColumn::Expires, u"2024-04-02"_s);
    table.SetCell(ResultView::Main, 2, ResultColumn::Registration, u"赎回期"_s);
    // Sorted so that the row shown first is the table's second.
    table.SetCell(ResultView::Main, 2, ResultColumn::BaiduIndex, u"1"_s);
    table.SetCell(ResultView::Main, 1, ResultColumn::BaiduIndex, u"5"_s);
    table.SetCell(ResultView::Main, 3, ResultColumn::BaiduIndex, u"9"_s);
    // With BaiduIndex 5, 1 and 9 for table rows 1, 2 and 3, the ascending sort shows lived.cn (1),
    // then a.cn (5), then c.cn (9).
    form.sortedRows(ResultView::Main).sortBy(ResultColumn::BaiduIndex, Qt::AscendingOrder);

    showPanel();
    ASSERT_TRUE(window.isHistoryPanelShown());
    // A click on view row 0 selects lived.cn, and the panel asks for it.
    QTest::mouseClick(main->viewport(), Qt::LeftButton, {},
                      main->visualRect(main->model()->index(0, ResultColumn::Domain)).center());
    ASSERT_EQ(asked, QStringList{u"lived.cn"_s});
    EXPECT_EQ(text(u"HistoryState"_s), HistoryPanel::Asking);

    // 25 years, 2000 to 2024, with two years without captures.
    QMap<int, int> perYear;
    // The count for a year is year*7 mod 40, plus 1: 2000 gives 0 + 1 = 1 and 2024 gives 8 + 1 =
    // 9, the counts in the marks text below.
    for (int year = 2000; year <= 2024; ++year) {
        if (year != 2005 && year != 2017)
            perYear.insert(year, (year * 7) % 40 + 1);
    }
    answer(RowHistory::Captures::Known, perYear);
    ASSERT_TRUE(chart()->isVisible());
    QBarSet *set = bars();
    ASSERT_NE(set, nullptr);
    // Missing years still get a bar: 25 bars for 2000 to 2024, with 2005 and 2017 at zero.
    ASSERT_EQ(set->count(), 25);
    QStringList years;
    for (int index = 0; index < 25; ++index) {
        const int year = 2000 + index;
        // Each label is the last two digits of its year, so 2000 is shown as "00".
        years.append(QString::number(year).right(2));
        EXPECT_EQ(set->at(index), perYear.value(year)) << year;
    }
    auto *axis = static_cast<QBarCategoryAxis *>(chart()->chart()->axes(Qt::Horizontal).first());
    EXPECT_EQ(axis->categories(), years); // two digits, the span in the title
    EXPECT_EQ(axis->titleText(), u"2000–2024"_s);
    // The first and last bars, 2000 and 2024, are the selected ones.
    EXPECT_EQ(marked(set), (QList<int>{0, 24}));
    EXPECT_EQ(text(u"HistoryMarks"_s), u"首存 2000（1 次）  ·  末存 2024（9 次）"_s);
    EXPECT_EQ(text(u"HistoryDomain"_s), u"lived.cn"_s);
    EXPECT_EQ(text(u"HistoryRegistered"_s), u"注册于 1999-04-02"_s);
    EXPECT_EQ(text(u"HistoryExpires"_s), u"到期 2024-04-02"_s);
    EXPECT_EQ(text(u"HistoryStage"_s), u"赎回期"_s);

    // A row with fewer years leaves nothing of the last one behind.
    main->selectRow(2);
    answer(RowHistory::Captures::Known, {{2010, 3}});
    EXPECT_EQ(asked.last(), u"c.cn"_s);
    EXPECT_EQ(bars()->count(), 1);
    EXPECT_EQ(marked(bars()), QList<int>{0});
    // With a single year, the label shows all four digits and the axis has no title.
    EXPECT_EQ(axis->categories(), QStringList{u"2010"_s});
    EXPECT_EQ(axis->titleText(), QString());
    // c.cn has no registration date or stage set, so both show a dash.
    EXPECT_EQ(text(u"HistoryRegistered"_s), u"注册于 —"_s);
    EXPECT_EQ(text(u"HistoryStage"_s), u"—"_s);
}

TEST_F(HistoryPanelTest, StatesWithoutCapturesShowTheirTextInsteadOfAChart)
{
    addRows({u"a.cn"_s});
    showPanel();
    // Nothing is selected yet, so nothing is asked for.
    EXPECT_EQ(text(u"HistoryState"_s), HistoryPanel::NotMeasured); // no row yet
    EXPECT_TRUE(asked.isEmpty());

    struct Case
    {
        std::optional<RowHistory::Captures> answer; // none: the answer is still to come
        QString problem;
        QString shown;
    };
    const Case cases[] = {
        {std::nullopt, {}, u"正在查询存档…"_s},
        {RowHistory::Captures::Failed, u"超时"_s, u"存档查询失败：超时"_s},
        // A cause from outside is shown as it is, never as markup.
        {RowHistory::Captures::Failed, u"<b>502</b>"_s, u"存档查询失败：<b>502</b>"_s},
        {RowHistory::Captures::Known, {}, u"没有存档"_s},
        {RowHistory::Captures::Unknown, {}, u"未查询存档"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // The selection and current index are cleared first, so selecting row 0 again is a change
        // and makes a new request.
        main->clearSelection();
        main->setCurrentIndex({});
        main->selectRow(0);
        if (c.answer)
            answer(*c.answer, {}, c.problem);
        auto *state = panel->findChild<QLabel *>(u"HistoryState"_s);
        EXPECT_EQ(state->text(), c.shown);
        EXPECT_EQ(state->textFormat(), Qt::PlainText);
        EXPECT_TRUE(state->isVisible());
        EXPECT_FALSE(chart()->isVisible());
        EXPECT_EQ(bars()->count(), 0);
        // Dropped, so the next case's answer() needs a request made in that case.
        pending = nullptr;
    }
}

TEST_F(HistoryPanelTest, AHiddenPanelAsksNothingAndTheWindowKeepsItsSize)
{
    addRows({u"a.cn"_s, u"b.cn"_s});
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(window.isHistoryPanelShown());
    QSignalSpy toggled(&window, &Form1::historyPanelShownChanged);

    // Selection changes while the panel is hidden ask for nothing.
    main->selectRow(0);
    main->selectRow(1);
    EXPECT_TRUE(asked.isEmpty());

    // Row 1, b.cn, was selected last.
    showPanel(); // asks for the row the user is on
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(asked, QStringList{u"b.cn"_s});
    // It has room to draw in, and the table keeps some rows.
    EXPECT_GE(panel->height(), Form1::HistoryPanelHeight * 2 / 3);
    // At least three rows of the default height stay visible.
    EXPECT_GE(main->viewport()->height(), 3 * main->verticalHeader()->defaultSectionSize());

    // The other view's current row is asked for once it is the one shown.
    form.table().SetUpColumns(ResultView::Filtered);
    form.table().AppendCopiedRow(ResultView::Filtered, ResultView::Main, 1);
    // The filtered view is not shown, so selecting in it asks for nothing.
    filtered->selectRow(0); // not shown yet: nothing
    EXPECT_EQ(asked.size(), 1);
    form.table().ShowFilteredView();
    // Showing the filtered view asks for its current row, a.cn, which was copied from main row 1.
    EXPECT_EQ(asked, (QStringList{u"b.cn"_s, u"a.cn"_s}));
    form.table().ShowMainView();
    // Switching back to the main view asks for b.cn again, the third request.
    EXPECT_EQ(asked.size(), 3);

    showPanel(); // hides it
    EXPECT_FALSE(panel->isVisible());
    // Hiding the panel gives the window back its plain client size.
    EXPECT_EQ(window.size(), Form1::ClientSize);
    main->selectRow(0);
    form.table().ShowFilteredView();
    // No requests while the panel is hidden, even when the selection changes or the view switches.
    EXPECT_EQ(asked.size(), 3);
    // Two changes: one show and one hide.
    EXPECT_EQ(toggled.size(), 2);
    EXPECT_FALSE(button(Form1::HistoryToggle)->isChecked());

    // Shown from outside (a remembered state), the toggle follows.
    window.setHistoryPanelShown(true);
    EXPECT_TRUE(button(Form1::HistoryToggle)->isChecked());
    // Showing the panel from code asks for the current row too, the fourth request.
    EXPECT_EQ(asked.size(), 4);
}

// Shows the panel before the window opens, and checks that the panel gets its height once the
// window opens and that hiding it restores the window's plain size.
TEST(HistoryPanelRemembered, ShownBeforeTheWindowOpensItHasItsRoomOnceItDoes)
{
    LoopbackServer server;
    server.hang("/DomainDel/");
    server.start();
    ServiceTable::applyOverride(u"127.0.0.1:"_s + QString::number(server.port()));
    QTemporaryDir folder;
    RecordingMessageBoxes boxes;
    MainForm form(boxes, [] { return QDate(2010, 3, 1); });
    Form1 window(form);
    // Set before open, as a remembered state would be.
    window.setHistoryPanelShown(true);
    window.open(folder.path());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *panel = window.findChild<HistoryPanel *>(u"HistoryPanel"_s);
    EXPECT_GE(panel->height(), Form1::HistoryPanelHeight * 2 / 3);
    window.setHistoryPanelShown(false);
    EXPECT_EQ(window.size(), Form1::ClientSize);
    // Queued so that the exit question lets the window close.
    boxes.setNextAnswer(MessageBoxes::Answer::Ok);
    window.close();
    // A plain TEST has no TearDown, so the service table is reset here.
    ServiceTable::reset();
}

} // namespace

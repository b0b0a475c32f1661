/*
 * Drives MainForm through start-up, initial control states, option groups, the exit prompt,
 * timers, condition boxes and double-click look-ups. A loopback server stands in for the look-up
 * site, and recorders stand in for message boxes. The fixture serves one form page on loopback and
 * points ServiceTable at that server's port. It resets the table on teardown. Each test reads the
 * form through controls looked up by name, its result table and its browser. The last test builds
 * a form without the injected clock to check that export and URL opening reach recorders the form
 * binds itself.
 */
#include "fetch/servicetable.h"
#include "form/mainform.h"
#include "loopbackserver.h"
#include "platform/recorders.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the start-up hooks by logging each skin request as "skin " plus the path, so a
// test can check which hooks ran and with what argument.
class RecordingHooks : public StartUpHooks
{
public:
    void applySkin(const QString &skinPath) override { steps.append(u"skin "_s + skinPath); }
    QStringList steps;
};

class MainFormTest : public ::testing::Test
{
protected:
    // The look-up site answers on loopback, so start-up's page load is real and quick.
    MainFormTest()
    {
        // Serves a page at /DomainDel/ that holds one form with a wd field; this is the path the
        // start-up test expects the browser to reach.
        server.page("/DomainDel/",
                    "<html><body><form action=\"/DomainDel/\"><input name=wd>"
                    "<input type=submit></form></body></html>");
        server.start();
        // Builds host:port from the port the server actually bound, so the form's look-up requests
        // reach this server instead of the default host.
        ServiceTable::applyOverride(u"127.0.0.1:"_s + QString::number(server.port()));
    }
    // Resetting keeps the loopback override from leaking into tests that expect the default
    // service table.
    ~MainFormTest() override { ServiceTable::reset(); }

    LoopbackServer server;
    RecordingMessageBoxes boxes;
    // Fixed day handed to the form through the lambda below; start-up's Combo1 selection is
    // checked against a value that follows from it.
    QDate today{2010, 3, 1};
    // Declared after boxes and today, which it uses by reference and through this, so both exist
    // before the form is constructed.
    MainForm form{boxes, [this] { return today; }};
    RecordingHooks hooks;
};

TEST_F(MainFormTest, StartUpRunsItsStepsInOrder)
{
    // Observe the state the skin step sees, to check what the steps before and after it did.
    struct OrderHooks : RecordingHooks
    {
        // Set right after the struct is built and before startUp can call applySkin.
        MainForm *form;
        void applySkin(const QString &path) override
        {
            RecordingHooks::applySkin(path);
            // Each snapshot records what the form looks like at the moment the skin is applied,
            // between the steps before and after it.
            lookupDisabledAtSkin = !form->control(u"Command2"_s)->isEnabled();
            pageLoadingAtSkin = form->browser().isLoading();
            datesEmptyAtSkin = form->control(u"Combo1"_s)->items().isEmpty();
        }
        // Each flag starts at the opposite of what the test expects, so a skin call that never
        // happens fails all three checks.
        bool lookupDisabledAtSkin = false;
        bool pageLoadingAtSkin = true;
        bool datesEmptyAtSkin = false;
    } order;
    order.form = &form;

    form.startUp(order, u"/opt/quorvel"_s);
    // Exactly one hook call, with the skin file name joined to the given folder by a slash.
    EXPECT_EQ(order.steps, QStringList({u"skin /opt/quorvel/DivIvezEzAvo.she"_s}));
    EXPECT_TRUE(order.lookupDisabledAtSkin);
    EXPECT_FALSE(order.pageLoadingAtSkin);
    EXPECT_TRUE(order.datesEmptyAtSkin);
    // The browser was not loading during the skin step but is loading once startUp returns, so the
    // page load comes after the skin.
    EXPECT_TRUE(form.browser().isLoading());

    const FormControl *dates = form.control(u"Combo1"_s);
    ASSERT_EQ(dates->items().size(), 12);
    EXPECT_EQ(dates->items().first(), u"已经删除"_s);
    EXPECT_EQ(dates->text(), u"2010-2-28"_s);
    // The main view gets the full column set, and the filtered view is not active.
    EXPECT_EQ(form.table().model(ResultView::Main)->columnCount(), ResultColumn::Count);
    EXPECT_EQ(form.table().FilteredViewActive(), 0);
    EXPECT_FALSE(form.control(MainForm::ImportPanel)->isVisible());

    // The look-up button comes back once the look-up page is in.
    ASSERT_TRUE(QTest::qWaitFor([this] { return form.control(u"Command2"_s)->isEnabled(); }, 5000));
    // The page path confirms the browser loaded the loopback page served by the fixture.
    EXPECT_EQ(form.browser().url().path(), u"/DomainDel/"_s);
}

TEST_F(MainFormTest, ControlsStartInTheirInitialState)
{
    struct Expected
    {
        QString name;
        QString text;
        int value;
    };
    // Each entry pairs a control name with its caption and value; for check boxes and option
    // buttons 1 means ticked, and trailing spaces in captions such as "org " are compared exactly.
    const Expected expected[] = {
        {u"Option1_0"_s, u"4位"_s, 0},
        {u"Option1_5"_s, u"所有"_s, 1},
        {u"Check1_0"_s, u"字母"_s, 1},
        {u"Check1_1"_s, u"数字"_s, 1},
        {u"Check1_3"_s, u"三拼 "_s, 0},
        {u"Check1_4"_s, u"四拼以上"_s, 0},
        {u"Option2_0"_s, u"com"_s, 1},
        {u"Option2_2"_s, u"org "_s, 0},
        {u"Option2_5"_s, u".com.cn"_s, 0},
        {u"Text1"_s, u""_s, 0},
        {u"command1"_s, u"搜 索"_s, 0},
        {u"Label3"_s, u"0"_s, 0},
        {u"Label4"_s, u"0"_s, 0},
        {u"Label5"_s, u"0"_s, 0},
        {u"Command2"_s, u"查 询"_s, 0},
        {u"Label9_4"_s, u"..."_s, 0},
        {u"Check2_0"_s, u"百度收录"_s, 1},
        {u"Check2_4"_s, u"Alexa"_s, 1},
        {u"Check2_7"_s, u"百度词"_s, 1},
        {u"Check2_8"_s, u"全加www"_s, 0},
        {u"Check6_0"_s, u"存档数"_s, 0},
        {u"Check6_5"_s, u"到期"_s, 0},
        {u"Check5"_s, u"全部选择"_s, 1},
        {u"Command5"_s, u"开始查询"_s, 0},
        {u"Command6"_s, u"停 止"_s, 0},
        {u"Check3"_s, u"停止"_s, 0},
        {u"Combo4"_s, u"百度收录大于"_s, 0},
        {u"Text3"_s, u"0"_s, 0},
        {u"Command11"_s, u"确 定"_s, 0},
        {u"Command12"_s, u"返 回"_s, 0},
        {u"Combo3"_s, u"删除带-域名"_s, 0},
        {u"Command10"_s, u"确 定"_s, 0},
        {u"Command13"_s, u"返 回"_s, 0},
        {u"Command9"_s, u"过滤拼音米"_s, 0},
        {u"Check4"_s, u"域名"_s, 1},
        {u"Option3_0"_s, u"百度收录"_s, 0},
        {u"Option3_5"_s, u"百度词"_s, 0},
        {u"Command7"_s, u"确认导出"_s, 0},
        {u"Command8"_s, u"手动导入"_s, 0},
        {u"Command14"_s, u"确认添加"_s, 0},
        {u"Command15"_s, u"清空"_s, 0},
        {u"Command16"_s, u"关 闭"_s, 0},
    };
    for (const Expected &e : expected) {
        const FormControl *control = form.control(e.name);
        // Streaming the name into the failure message makes a mismatch name its control.
        EXPECT_EQ(control->text(), e.text) << qPrintable(e.name);
        EXPECT_EQ(control->value(), e.value) << qPrintable(e.name);
    }
    // -1 means no button in the Option3 group is chosen, even though its buttons exist.
    EXPECT_EQ(form.controls().chosenOption(u"Option3"_s), -1);
    EXPECT_EQ(form.control(u"Combo4"_s)->items().size(),
              11); // the classic eight, then archive and age
    EXPECT_EQ(form.control(u"Combo3"_s)->items(), QStringList({u"删除带-域名"_s, u"全字母域名"_s}));
    EXPECT_EQ(form.control(u"Text4"_s)->text().split(u"\r\n"_s).size(), 5); // four lines + end
    EXPECT_TRUE(form.control(u"Text4"_s)->text().startsWith(u"一行一个地址\r\n如：\r\n"_s));
}

TEST_F(MainFormTest, OptionGroupsStayExclusiveAndMayBeEmpty)
{
    FormModel &controls = form.controls();
    // Clicking Option1_2 moves the group's choice to index 2 and clears Option1_5, which started
    // chosen.
    form.control(u"Option1_2"_s)->click();
    EXPECT_EQ(controls.chosenOption(u"Option1"_s), 2);
    EXPECT_EQ(form.control(u"Option1_5"_s)->value(), 0);
    EXPECT_EQ(controls.chosenOption(u"Option2"_s), 0); // other groups untouched

    // Setting and then clearing the value directly leaves Option3 with no choice, so a group may
    // be empty.
    form.control(u"Option3_4"_s)->setValue(1);
    form.control(u"Option3_4"_s)->setValue(0);
    EXPECT_EQ(controls.chosenOption(u"Option3"_s), -1);

    FormControl *check = form.control(u"Check1_1"_s);
    // The spy counts clicked signals: the enabled click emits once, and the disabled click neither
    // flips the value nor emits.
    QSignalSpy clicks(check, &FormControl::clicked);
    check->click();
    EXPECT_EQ(check->value(), 0);
    check->setEnabled(false);
    check->click();
    EXPECT_EQ(check->value(), 0);
    EXPECT_EQ(clicks.size(), 1);
}

TEST_F(MainFormTest, ExitAsksAndFollowsTheAnswer)
{
    // Only the first prompt gets Cancel; the second returns true under the recorder's default
    // answer.
    boxes.setNextAnswer(MessageBoxes::Answer::Cancel);
    EXPECT_FALSE(form.confirmExit());
    EXPECT_TRUE(form.confirmExit());
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_TRUE(boxes.shown()[0].isQuestion);
    EXPECT_EQ(boxes.shown()[0].title, u"退出"_s);
    EXPECT_EQ(boxes.shown()[0].text, u"真的退出吗?"_s);
}

TEST_F(MainFormTest, TimersAndTheOneShotStartUpTask)
{
    // Intervals are in milliseconds and are set before startUp runs.
    EXPECT_EQ(form.timer1().interval(), 9000);
    EXPECT_EQ(form.timer2().interval(), 100);
    // After startUp, timer1 stays idle and only timer2 runs.
    form.startUp(hooks, u"."_s);
    EXPECT_FALSE(form.timer1().isActive());
    EXPECT_TRUE(form.timer2().isActive());

    QSignalSpy due(&form, &MainForm::startUpTaskDue);
    ASSERT_TRUE(due.wait(2000));
    EXPECT_FALSE(form.timer2().isActive());
    // 300 ms covers three of timer2's intervals, enough for a repeating timer to fire again.
    EXPECT_FALSE(due.wait(300)); // once per start
    EXPECT_EQ(due.size(), 1);
}

TEST_F(MainFormTest, ConditionBoxesTakeOnlyTheirListedChoices)
{
    ResultTable &table = form.table();
    // Only names longer than five characters get index 9: a-b.cn and ab1.cn have six characters
    // and get 9, while ab.cn has five and gets 0.
    for (const QString &domain : {u"a-b.cn"_s, u"ab1.cn"_s, u"ab.cn"_s}) {
        table.AppendRow(ResultView::Main, domain);
        // RowCount read right after AppendRow is the new row's 1-based number.
        table.SetCell(ResultView::Main, table.RowCount(ResultView::Main), ResultColumn::BaiduIndex,
                      domain.size() > 5 ? u"9"_s : u"0"_s);
    }
    struct Case
    {
        QString box;
        QString typed;
        QString text; // what the box holds afterwards
    };
    // Text that is not one of the box's items is rejected and the box keeps its earlier text; this
    // covers empty text and a copy of an item with a trailing space.
    const Case cases[] = {
        {u"Combo4"_s, u"zzz"_s, u"百度收录大于"_s},
        {u"Combo4"_s, u""_s, u"百度收录大于"_s},
        {u"Combo4"_s, u"百度收录大于 "_s, u"百度收录大于"_s},
        {u"Combo4"_s, u"有备案的域名"_s, u"有备案的域名"_s},
        {u"Combo3"_s, u"zzz"_s, u"删除带-域名"_s},
        {u"Combo3"_s, u"全字母域名"_s, u"全字母域名"_s},
    };
    for (const Case &c : cases) {
        FormControl *box = form.control(c.box);
        // Each case starts from the first item so that the expected fallback is known.
        box->setText(box->items().first());
        box->setText(c.typed);
        EXPECT_EQ(box->text(), c.text) << qPrintable(c.box) << " " << qPrintable(c.typed);
    }

    // Typed text no longer turns the result filter into a copy of every row.
    form.control(u"Combo4"_s)->setText(u"百度收录大于"_s);
    form.control(u"Combo4"_s)->setText(u"zzz"_s);
    // With Combo4 on its first item and Text3 at 0, Command11 keeps the two rows with index 9, in
    // table order.
    form.control(u"Command11"_s)->click();
    ASSERT_EQ(table.RowCount(ResultView::Filtered), 2);
    EXPECT_EQ(table.Cell(ResultView::Filtered, 1, ResultColumn::Domain), u"a-b.cn"_s);
}

// Rows 10 pixels high; each column 50 pixels wide.
class GridGeometry : public ResultViewGeometry
{
public:
    // Maps y to a 1-based row: y from 0 to 9 is row 1, and 15 is row 2.
    int rowAt(int y) const override { return y / 10 + 1; }
    // Left edges are 0, 50, 100 and so on, so x 160 falls in the fourth column, which spans 150 to
    // 199.
    QList<int> columnLeftEdges() const override
    {
        QList<int> edges;
        for (int column = 0; column < ResultColumn::Count; ++column)
            edges.append(column * 50);
        return edges;
    }
};

TEST_F(MainFormTest, LookUpValuesGoWhenTheBoxNamesAnotherDomain)
{
    GridGeometry grid;
    ResultTable &table = form.table();
    table.setGeometry(ResultView::Main, &grid);
    table.AppendRow(ResultView::Main, u"abc.cn"_s);
    table.AppendRow(ResultView::Main, u"xyz.cn"_s);
    const auto labels = [this] {
        QStringList texts;
        for (int i = 0; i < 5; ++i)
            texts.append(form.control(u"Label9"_s, i)->text());
        return texts;
    };
    const QStringList found{u"3年"_s, u"2008-05-01"_s, u"2012-05-01"_s, u"2012-06-15"_s, u"28天"_s};
    const QStringList dots(5, u"..."_s);
    const auto doubleClick = [&](int row) {
        // y is row*10-5, the middle of the row; row 1 gives y 5.
        form.rowActions().ListView_DblClick(ResultView::Main, QPoint(160, row * 10 - 5));
    };

    struct Case
    {
        const char *what;
        std::function<void()> change;
        QStringList labels;
    };
    // The cases run in order on one form, so the second double-click hits the row the first one
    // already put in the box and the labels stay.
    const Case cases[] = {
        {"double-click on another row", [&] { doubleClick(1); }, dots},
        {"double-click on the row already in the box", [&] { doubleClick(1); }, found},
        {"double-click on the next row", [&] { doubleClick(2); }, dots},
        {"a name typed into the box", [&] { form.control(u"Text2"_s)->setText(u"q.cn"_s); }, dots},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Refilled before every case so each change starts from a finished look-up's labels.
        for (int i = 0; i < 5; ++i) // as a look-up's answer leaves them
            form.control(u"Label9"_s, i)->setText(found[i]);
        c.change();
        EXPECT_EQ(labels(), c.labels);
    }
}

} // namespace

// The form without a desktop binds its own recorders; the sanitizer build runs this
// constructor under UBSan, which rejected binding them before the form existed.
TEST(MainFormWithoutDesktop, ExportAndRowActionsReachItsOwnRecorders)
{
    RecordingMessageBoxes boxes;
    // Built with message boxes only, without the date callback the fixture passes.
    MainForm form{boxes};
    form.table().AppendRow(ResultView::Main, u"abc.cn"_s);
    // With Check4 ticked, Command7 copies the domain column to the form's clipboard, one name per
    // CRLF-ended line.
    form.control(u"Check4"_s)->setValue(1);
    form.control(u"Command7"_s)->click();
    EXPECT_EQ(form.clipboard().text(), u"abc.cn\r\n"_s);
    form.urlOpener().openUrl(QUrl(u"http://abc.cn/"_s));
    // The downcast relies on the form without a desktop holding a RecordingUrlOpener.
    EXPECT_EQ(static_cast<RecordingUrlOpener &>(form.urlOpener()).opened().size(), 1);
}

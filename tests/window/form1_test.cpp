/*
 * Drives the real Form1 window over a MainForm model and checks that widgets mirror the model's
 * controls, that user input reaches the model, and how table hit-testing, double-click actions,
 * the exit question, skins and line-end conversion behave. Each fixture test builds, in member
 * order, a loopback server that never sends the look-up page, recorders for message boxes,
 * clipboard and opened URLs, a MainForm whose "today" is fixed at 2010-03-01, and the window over
 * it. SetUp then opens the window and waits until it is exposed, because clicks and geometry need
 * a shown window. Members are destroyed in reverse order, so the window and form are gone before
 * the service table is reset.
 */
#include "fetch/servicetable.h"
#include "loopbackserver.h"
#include "platform/recorders.h"
#include "window/controlbinding.h"
#include "window/form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Every service on a loopback server whose look-up page never comes, so the window stays in
// its start-up state while a test looks at it.
class QuietServices
{
public:
    // The single-argument override carries no service key, unlike the key=host:port form, so every
    // service goes to this one server; the hung path keeps the window's start-up look-up pending.
    QuietServices()
    {
        server.hang("/DomainDel/");
        server.start();
        ServiceTable::applyOverride(u"127.0.0.1:"_s + QString::number(server.port()));
    }
    // Resets the table before the server member is destroyed, so later tests in the same
    // executable do not reach this server's port.
    ~QuietServices() { ServiceTable::reset(); }
    LoopbackServer server;
};

// A fresh window, model and server for every test, so no state carries from one test to the next.
class Form1Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skin folder stays empty, so the window opens with the platform's look.
        window.open(skinFolder.path());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The name is streamed into the expectation, so a failure says which widget was missing.
    template<typename T> T *find(const QString &name)
    {
        T *widget = window.findChild<T *>(name);
        EXPECT_NE(widget, nullptr) << qPrintable(name);
        return widget;
    }

    QuietServices services;
    QTemporaryDir skinFolder; // no skin file: the platform's look
    RecordingMessageBoxes boxes;
    RecordingClipboard clipboard;
    RecordingUrlOpener opener;
    // The date function fixes "today", so the date list checked below does not depend on the real
    // calendar.
    MainForm form{Desktop{boxes, clipboard, opener}, [] { return QDate(2010, 3, 1); }};
    Form1 window{form};
};

TEST_F(Form1Test, OpensWithTitleSizeAndStartUpState)
{
    EXPECT_TRUE(window.windowTitle().startsWith(u"Quorvel过期域名查询工具8.8"_s));
    EXPECT_EQ(window.size(), QSize(776, 556));
    EXPECT_EQ(window.objectName(), u"Form1"_s);

    QComboBox *dates = find<QComboBox>(u"Combo1"_s);
    // Asserted first, so the item reads at indexes 5 and 11 stay within the list.
    ASSERT_EQ(dates->count(), 12);
    EXPECT_EQ(dates->itemText(0), u"已经删除"_s);
    EXPECT_EQ(dates->itemText(5), u"2010-2-24"_s);
    EXPECT_EQ(dates->itemText(11), u"2010-3-5"_s);
    // The current entry, 2010-2-28, is the day before the fixed date.
    EXPECT_EQ(dates->currentText(), u"2010-2-28"_s);

    EXPECT_FALSE(find<QPushButton>(u"Command2"_s)->isEnabled());
    EXPECT_TRUE(find<QTableView>(u"ListView1"_s)->isVisible());
    EXPECT_FALSE(find<QTableView>(u"ListView2"_s)->isVisible());
    EXPECT_FALSE(find<QWidget>(MainForm::ImportPanel)->isVisible());
    EXPECT_TRUE(find<QPlainTextEdit>(u"Text4"_s)->toPlainText().startsWith(u"一行一个地址\n"_s));
    EXPECT_EQ(find<QLabel>(u"UsageHint"_s)->text(),
              u"基本使用步骤： ①勾选查询条件  ②点（搜索）按钮  ③点（开始查询）按钮 "_s);
    // Still loading because the loopback server never answers the look-up page.
    EXPECT_TRUE(form.browser().isLoading());

    // Everything has room at this size, and the columns after the classic ten are hidden.
    EXPECT_LE(window.minimumSizeHint().height(), 556);
    EXPECT_LE(window.minimumSizeHint().width(), 776);
    QTableView *main = find<QTableView>(u"ListView1"_s);
    // 16 model columns, of which only 0 to 9 are visible when the window opens.
    EXPECT_EQ(main->model()->columnCount(), 16);
    for (int column = 0; column < 16; ++column)
        EXPECT_EQ(main->isColumnHidden(column), column >= 10) << column;
    EXPECT_EQ(main->columnWidth(1), 80);
    EXPECT_EQ(main->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(main->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// Goes over every control the model holds; the qobject_cast chain picks what to compare for each
// widget kind, and any other kind is checked only for its enabled state.
TEST_F(Form1Test, EveryControlHasItsWidgetShowingItsState)
{
    for (const FormControl *control : form.controls().controls()) {
        QWidget *widget = window.findChild<QWidget *>(control->name());
        // ASSERT stops the loop at the first missing widget, because the checks after it need the
        // widget.
        ASSERT_NE(widget, nullptr) << qPrintable(control->name());
        EXPECT_EQ(widget->isEnabled(), control->isEnabled()) << qPrintable(control->name());
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            EXPECT_EQ(button->text(), control->text()) << qPrintable(control->name());
            EXPECT_EQ(button->isChecked(), control->isOn()) << qPrintable(control->name());
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            EXPECT_EQ(label->text(), control->text());
        } else if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            EXPECT_EQ(line->text(), control->text());
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            EXPECT_EQ(combo->currentText(), control->text());
        }
    }
}

TEST_F(Form1Test, WidgetsAndControlsFollowEachOther)
{
    // The user's clicks reach the model, options stay exclusive.
    QTest::mouseClick(find<QRadioButton>(u"Option1_1"_s), Qt::LeftButton);
    EXPECT_EQ(form.controls().chosenOption(u"Option1"_s), 1);
    EXPECT_FALSE(find<QRadioButton>(u"Option1_5"_s)->isChecked());
    // A checked radio button stays checked when clicked again, so the model's choice must not
    // change either.
    QTest::mouseClick(find<QRadioButton>(u"Option1_1"_s), Qt::LeftButton); // again: stays
    EXPECT_TRUE(find<QRadioButton>(u"Option1_1"_s)->isChecked());
    EXPECT_EQ(form.controls().chosenOption(u"Option1"_s), 1);

    QTest::mouseClick(find<QCheckBox>(u"Check1_0"_s), Qt::LeftButton);
    // A click toggles a check box, so a value of 0 afterwards shows that the box opened ticked.
    EXPECT_EQ(form.control(u"Check1_0"_s)->value(), 0);

    QLineEdit *keyword = find<QLineEdit>(u"Text1"_s);
    QTest::keyClicks(keyword, u"88"_s);
    EXPECT_EQ(form.control(u"Text1"_s)->text(), u"88"_s);

    QComboBox *dates = find<QComboBox>(u"Combo1"_s);
    // Cleared first, so the typed date replaces the start-up date instead of being appended to it.
    dates->lineEdit()->clear();
    QTest::keyClicks(dates->lineEdit(), u"2011-8-19"_s);
    // Return commits the typed text to the model.
    QTest::keyClick(dates->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(form.control(u"Combo1"_s)->text(), u"2011-8-19"_s);
    EXPECT_EQ(dates->count(), 12); // typing never adds an entry

    // The model's changes show on the widgets.
    form.control(u"Label5"_s)->setText(u"42"_s);
    EXPECT_EQ(find<QLabel>(u"Label5"_s)->text(), u"42"_s);
    form.control(u"Option3_2"_s)->setValue(1);
    EXPECT_TRUE(find<QRadioButton>(u"Option3_2"_s)->isChecked());
    form.control(u"Command2"_s)->setEnabled(true);
    EXPECT_TRUE(find<QPushButton>(u"Command2"_s)->isEnabled());
    form.control(u"Text4"_s)->setText(u"a.cn\r\nb.cn"_s);
    // The model holds CRLF line ends, while the widget shows LF.
    EXPECT_EQ(find<QPlainTextEdit>(u"Text4"_s)->toPlainText(), u"a.cn\nb.cn"_s);
    form.control(MainForm::ImportPanel)->setVisible(true);
    EXPECT_TRUE(find<QWidget>(MainForm::ImportPanel)->isVisible());

    // Switching to the filtered view hides the main view, so the two never show at the same time.
    form.table().ShowFilteredView();
    EXPECT_TRUE(find<QTableView>(u"ListView2"_s)->isVisible());
    EXPECT_FALSE(find<QTableView>(u"ListView1"_s)->isVisible());
}

// Covers both condition boxes, which take a value only from their item lists.
TEST_F(Form1Test, ConditionBoxesChooseFromTheirListsOnly)
{
    for (const QString &name : {u"Combo4"_s, u"Combo3"_s}) {
        SCOPED_TRACE(name.toStdString());
        QComboBox *box = find<QComboBox>(name);
        FormControl *control = form.control(name);
        EXPECT_FALSE(box->isEditable());
        EXPECT_EQ(box->count(), control->items().size());

        box->setFocus();
        QTest::keyClicks(box, u"zzz"_s);
        QTest::keyClick(box, Qt::Key_Return);
        // None of the typed letters chooses an item, so the model keeps the first item.
        EXPECT_EQ(control->text(), control->items().first());

        // Down moves to index 1, so each list needs at least two items.
        QTest::keyClick(box, Qt::Key_Down); // the user's choice reaches the model
        EXPECT_EQ(control->text(), control->items().at(1));
        control->setText(control->items().first()); // and the model's shows on the box
        EXPECT_EQ(box->currentText(), control->items().first());
    }
}

TEST_F(Form1Test, EnterInATextBoxRunsItsCommand)
{
    // The look-up page never comes in this fixture; the button is ready as once it has.
    form.control(u"Command2"_s)->setEnabled(true);
    // One text box, the command that Enter in it must fire, and a check of that command's effect.
    struct Case
    {
        QString box;
        QString button;
        // Counting signals alone would not show that the command's handler ran, so each case also
        // checks the model for what the command does.
        std::function<bool()> ran; // the command's own effect
    };
    const Case cases[] = {
        {u"Text2"_s, u"Command2"_s,
         [this] { return form.control(u"Label9_0"_s)->text() == Lookup::Searching; }},
        {u"Text1"_s, u"command1"_s,
         [this] { return form.table().RowCount(ResultView::Main) == 0; }}, // a new search
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        // A row is added in each case so that the search case can show the table being emptied.
        form.table().AppendRow(ResultView::Main, u"abc.cn"_s);
        // The spies are created anew in each case, so their counts start at zero.
        QSignalSpy lookUp(form.control(u"Command2"_s), &FormControl::clicked);
        QSignalSpy search(form.control(u"command1"_s), &FormControl::clicked);
        QLineEdit *box = find<QLineEdit>(c.box);
        box->setFocus();
        QTest::keyClicks(box, u"x.cn"_s);
        QTest::keyClick(box, Qt::Key_Return);
        // Enter in a box fires only its own command and never the other.
        EXPECT_EQ(lookUp.size(), c.button == u"Command2"_s ? 1 : 0);
        EXPECT_EQ(search.size(), c.button == u"command1"_s ? 1 : 0);
        EXPECT_TRUE(c.ran());
    }

    // Enter does no more than the button would: a disabled one ignores it.
    form.control(u"Command2"_s)->setEnabled(false);
    QSignalSpy lookUp(form.control(u"Command2"_s), &FormControl::clicked);
    // Key_Enter, the keypad key, is tried here after Return above, so both keys are covered.
    QTest::keyClick(find<QLineEdit>(u"Text2"_s), Qt::Key_Enter);
    EXPECT_EQ(lookUp.size(), 0);
}

TEST_F(Form1Test, ExitCancelKeepsWindowAndTableOkCloses)
{
    form.table().AppendRow(ResultView::Main, u"abc.cn"_s);
    boxes.setNextAnswer(MessageBoxes::Answer::Cancel);
    // close() returns false when the close is refused, and the row stays as it was.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(form.table().RowCount(ResultView::Main), 1);
    // Cell takes a row counted from 1, so row 1 is the one row added.
    EXPECT_EQ(form.table().Cell(ResultView::Main, 1, 1), u"abc.cn"_s);

    boxes.setNextAnswer(MessageBoxes::Answer::Ok);
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    // Two boxes, one for each close attempt; the second is the exit question that was answered Ok.
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[1].title, u"退出"_s);
    EXPECT_EQ(boxes.shown()[1].text, u"真的退出吗?"_s);
}

// Checks how the table maps a viewport point to a row and column.
TEST_F(Form1Test, HitTestFindsRowAndColumnUnderAPoint)
{
    ResultTable &table = form.table();
    for (const QString &domain : {u"a.cn"_s, u"b.cn"_s, u"c.cn"_s})
        table.AppendRow(ResultView::Main, domain);
    QTableView *view = find<QTableView>(u"ListView1"_s);
    const QRect cell = view->visualRect(view->model()->index(1, 2));
    // The cell at model row 1, column 2 reports row 2 and column 2: rows in the table's API count
    // from 1, columns match the view's.
    const auto hit = table.HitTest(ResultView::Main, cell.center());
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->row, 2);
    EXPECT_EQ(hit->column, 2);
    // A point near the bottom of the viewport lies below the three rows, so there is no hit.
    EXPECT_FALSE(table.HitTest(ResultView::Main, QPoint(5, view->viewport()->height() - 2)));
}

// Double-clicking a cell copies its domain into the look-up box, and for some columns also opens a
// page for that domain.
TEST_F(Form1Test, DoubleClickFillsTheLookUpBoxAndOpensTheMeasurePage)
{
    ResultTable &table = form.table();
    for (const QString &domain : {u"abc.cn"_s, u"b c#1.cn"_s, u"xyz.cn"_s})
        table.AppendRow(ResultView::Main, domain);
    QTableView *main = find<QTableView>(u"ListView1"_s);
    const auto doubleClick = [](QTableView *view, int row, int column) {
        const QRect cell = view->visualRect(view->model()->index(row, column));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    };

    // The PageRank column fills the box but opens no page.
    doubleClick(main, 0, ResultColumn::PageRank); // only the look-up box
    EXPECT_EQ(form.control(u"Text2"_s)->text(), u"abc.cn"_s);
    EXPECT_TRUE(opener.opened().isEmpty());

    doubleClick(main, 0, ResultColumn::BaiduIndex);
    ASSERT_EQ(opener.opened().size(), 1);
    // The colon of "site:" is percent-encoded as %3A in the opened URL.
    EXPECT_TRUE(opener.opened()[0].toString().endsWith(u"/s?wd=site%3Aabc.cn"_s));

    // A crafted name cannot change what is opened: it is percent-encoded.
    doubleClick(main, 1, ResultColumn::AlexaRank);
    ASSERT_EQ(opener.opened().size(), 2);
    // The decoded path keeps the space and the '#', and the fragment stays null, so the '#' was
    // sent as data rather than as a fragment marker.
    EXPECT_EQ(opener.opened()[1].path(), u"/siteinfo/b c#1.cn"_s);
    EXPECT_TRUE(opener.opened()[1].fragment().isNull());

    // The filtered view's own row, not the main view's row of the same index.
    table.SetUpColumns(ResultView::Filtered);
    // Copies main row 3 (rows count from 1), xyz.cn, to become the filtered view's first row.
    table.AppendCopiedRow(ResultView::Filtered, ResultView::Main, 3);
    table.ShowFilteredView();
    doubleClick(find<QTableView>(u"ListView2"_s), 0, ResultColumn::YahooLinks);
    EXPECT_EQ(form.control(u"Text2"_s)->text(), u"xyz.cn"_s);
    ASSERT_EQ(opener.opened().size(), 3);
    EXPECT_TRUE(opener.opened()[2].toString().endsWith(u"/search?bwm=i&p=xyz.cn"_s));

    // At the very left edge, or below the last row, nothing happens.
    form.control(u"Text2"_s)->setText(u"kept"_s);
    table.ShowMainView();
    // x = 0 lies on the left edge, where the double-click does nothing.
    form.rowActions().ListView_DblClick(ResultView::Main, QPoint(0, 5));
    QTest::mouseDClick(main->viewport(), Qt::LeftButton, {},
                       QPoint(40, main->viewport()->height() - 3));
    EXPECT_EQ(form.control(u"Text2"_s)->text(), u"kept"_s);
    EXPECT_EQ(opener.opened().size(), 3);
}

// A skin that cannot be used leaves the look exactly as without one.
#if defined(__SANITIZE_ADDRESS__)
constexpr int SanitizerSlowdown = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature instead of the GCC macro; either way the
// time budget below is multiplied by 4.
constexpr int SanitizerSlowdown = 4;
#else
constexpr int SanitizerSlowdown = 1;
#endif
#else
constexpr int SanitizerSlowdown = 1;
#endif

// Checks both directions of the line-end conversion on small cases, then times the conversion on a
// very large text.
TEST(ControlBindingLineEnds, ConvertBothWaysWholeAndInLinearTime)
{
    struct Case
    {
        QString lf;
        QString crlf;
    };
    // Covers empty text, text without line ends, blank and trailing lines, and non-ASCII text.
    const Case cases[] = {
        {u""_s, u""_s},
        {u"a"_s, u"a"_s},
        {u"\n"_s, u"\r\n"_s},
        {u"a.cn\nb.cn"_s, u"a.cn\r\nb.cn"_s},
        {u"\n\na\n"_s, u"\r\n\r\na\r\n"_s},
        {u"中国人.cn\n"_s, u"中国人.cn\r\n"_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ControlBinding::toCrLf(c.lf), c.crlf);
        EXPECT_EQ(ControlBinding::fromCrLf(c.crlf), c.lf);
    }
    // A lone CR is no line end and stays.
    EXPECT_EQ(ControlBinding::fromCrLf(u"a\rb\r\r\n"_s), u"a\rb\r\n"_s);

    // A pasted million lines with long ones among them: QString::replace needed many seconds
    // for this, every keystroke; a linear pass needs a fraction of one.
    QString pasted;
    // Every 100th line is 4096 'a's: 10,000 lines of 4097 characters and 990,000 lines of 8, about
    // 48.9 million characters in all.
    for (int line = 0; line < 1'000'000; ++line)
        pasted += line % 100 == 0 ? QString(4096, u'a') + u'\n' : u"name.cn\n"_s;
    QElapsedTimer clock;
    clock.start();
    const QString crlf = ControlBinding::toCrLf(pasted);
    // The round trip must give back exactly the original length.
    EXPECT_EQ(ControlBinding::fromCrLf(crlf).size(), pasted.size());
    // 1500 ms normally, 6000 ms under AddressSanitizer.
    EXPECT_LT(clock.elapsed(), 1500 * SanitizerSlowdown);
}

// A skin that cannot be used leaves the look exactly as without one.
TEST(Form1Skin, BrokenOrMissingSkinChangesNothing)
{
    // Keeps each window's start-up look-up pending while its picture is taken.
    QuietServices services;
    // Builds a new model and window for each skin, so no style from one run carries into the next;
    // Ok is queued so that the exit question lets the window close.
    const auto grabWithSkin = [](const QByteArray *skin) {
        QTemporaryDir folder;
        if (skin) {
            QFile file(folder.path() + MainForm::SkinFileName);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*skin);
        }
        RecordingMessageBoxes boxes;
        MainForm form(boxes, [] { return QDate(2010, 3, 1); });
        Form1 window(form);
        window.open(folder.path());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The picture is taken once the window is exposed, so it includes any style the skin
        // applied.
        QImage image = window.grab().toImage();
        boxes.setNextAnswer(MessageBoxes::Answer::Ok);
        window.close();
        return image;
    };
    const QImage plain = grabWithSkin(nullptr);
    // The length from the literal itself: it holds a NUL, and a counted length read past it.
    static constexpr char undecodableSkin[] = "QWidget { color: red; }\xff\xfe\x00garbage";
    const QByteArray undecodable(undecodableSkin, sizeof undecodableSkin - 1);
    const QByteArray unparsable("QPushButton { color: red; ;;; {{{ ");
    // QImage equality compares the pixels, so any change the skin made would fail the check.
    EXPECT_EQ(grabWithSkin(&undecodable), plain);
    EXPECT_EQ(grabWithSkin(&unparsable), plain);

    const QByteArray good("QPushButton { color: red; }");
    // A valid skin must change the picture, which shows that the comparisons above can detect a
    // skin at all.
    EXPECT_NE(grabWithSkin(&good), plain);
}

} // namespace

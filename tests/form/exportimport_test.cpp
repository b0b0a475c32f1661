/*
 * Tests MainForm's export and import through its controls, recording every message box and
 * clipboard write. Command7 copies the visible view to the clipboard in the format chosen by
 * Check4 and the Option3 group, and it refuses with a message when that view is empty or nothing
 * is chosen. Command8 opens the import panel. Command14 cleans the lines typed in Text4 into
 * domains and reports how many were added and skipped, and it never takes the box's hint as input.
 * Command15 and Command16 clear the box and close the panel.
 */
#include "platform/recorders.h"
#include "form/mainform.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ExportImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResultTable &table = form.table();
        // Domains and cells go in untrimmed, so " spaced.cn " and the padded cells show which
        // export modes trim.
        table.SetUpColumns(ResultView::Main);
        const QStringList domains{u"abc"_s, u" spaced.cn "_s, u"xyz.com"_s};
        for (const QString &domain : domains)
            table.AppendRow(ResultView::Main, domain);
        table.SetCell(ResultView::Main, 1, ResultColumn::PageRank, u"3"_s);
        table.SetCell(ResultView::Main, 2, ResultColumn::RelatedWords, u"  你好 "_s);
        table.SetCell(ResultView::Main, 2, ResultColumn::PageRank, u" 4 "_s);
    }
    static inline const QString Copied = u"全部复制成功，您可以粘贴到任意处！"_s;
    static inline const QString EmptyView = u"列表中没有域名，没有可导出的内容。"_s;
    static inline const QString NothingChosen = u"没有选择导出的内容，请勾选“域名”或一项数据。"_s;

    // The clipboard after 确认导出, which must say `message`; it held "kept" before.
    QString exported(const QString &message = Copied)
    {
        boxes.clear();
        // Putting "kept" on the clipboard first lets a refused export be told apart from one that
        // writes.
        clipboard.setText(u"kept"_s);
        form.control(u"Command7"_s)->click();
        EXPECT_EQ(boxes.shown().size(), 1);
        if (!boxes.shown().isEmpty()) {
            EXPECT_FALSE(boxes.shown()[0].isQuestion);
            EXPECT_EQ(boxes.shown()[0].text, message);
        }
        return clipboard.text();
    }

    RecordingMessageBoxes boxes;
    RecordingClipboard clipboard;
    RecordingUrlOpener opener;
    MainForm form{Desktop{boxes, clipboard, opener}};
};

TEST_F(ExportImportTest, ExportModes)
{
    EXPECT_EQ(exported(), u"abc\r\n spaced.cn \r\nxyz.com\r\n"_s); // initial: domains
    form.control(u"Option3_2"_s)->click();
    // Option3_2 appends one measure after a bar, untrimmed and empty when the cell is empty, so
    // the last row ends in "|".
    EXPECT_EQ(exported(), u"abc|3\r\n spaced.cn | 4 \r\nxyz.com|\r\n"_s);
    form.control(u"Option3_5"_s)->click(); // 百度词: domain and word trimmed
    EXPECT_EQ(exported(), u"abc|\r\nspaced.cn|你好\r\nxyz.com|\r\n"_s);

    form.control(u"Check4"_s)->click(); // unticking clears the option: nothing at all
    EXPECT_EQ(form.controls().chosenOption(u"Option3"_s), -1);
    EXPECT_EQ(exported(NothingChosen), u"kept"_s);
    form.control(u"Option3_2"_s)->click(); // measure only
    // With the domain unticked only the measure is left, still one line per row even where it is
    // empty.
    EXPECT_EQ(exported(), u"3\r\n 4 \r\n\r\n"_s);
}

TEST_F(ExportImportTest, ExportReadsTheVisibleView)
{
    ResultTable &table = form.table();
    table.SetUpColumns(ResultView::Filtered);
    // The filtered view holds a copy of main row 3 alone, so exporting it gives just "xyz.com".
    table.AppendCopiedRow(ResultView::Filtered, ResultView::Main, 3);
    table.ShowFilteredView();
    EXPECT_EQ(exported(), u"xyz.com\r\n"_s);
    table.ShowMainView();
    EXPECT_EQ(exported().count(u"\r\n"_s), 3);

    // An empty view has nothing to export, whatever the other view holds.
    table.Clear(ResultView::Main);
    EXPECT_EQ(exported(EmptyView), u"kept"_s);
    table.ShowFilteredView();
    EXPECT_EQ(exported(), u"xyz.com\r\n"_s);
    table.Clear(ResultView::Filtered);
    // The main view now has a row but the shown filtered view is empty, so the refusal follows the
    // shown view.
    table.AppendRow(ResultView::Main, u"abc.cn"_s);
    EXPECT_EQ(exported(EmptyView), u"kept"_s);
}

TEST_F(ExportImportTest, ImportCleansTheLinesAndNeverTakesTheHint)
{
    struct Case
    {
        QString text;
        QStringList rows; // the main view afterwards; "old.cn" alone when nothing came in
        QString message;
    };
    const QStringList untouched{u"old.cn"_s};
    const Case cases[] = {
        {ExportImport::Hint, untouched, u"没有可添加的域名，跳过 0 行。"_s},
        {u"\r\n"_s, untouched, u"没有可添加的域名，跳过 0 行。"_s},
        {u"如：\r\n一行一个地址"_s, untouched, u"没有可添加的域名，跳过 2 行。"_s},
        {ExportImport::Hint + u"mine.cn\r\n"_s, {u"mine.cn"_s}, u"已添加 1 个域名，跳过 0 行。"_s},
        // A hint whose line ends and spaces changed is still the hint.
        {u" 一行一个地址\n\n如：\nabc.com \n8888.cn\nmine.cn"_s,
         {u"mine.cn"_s},
         u"已添加 1 个域名，跳过 0 行。"_s},
        {u"a.cn\r\n\r\n\r\nb.cn"_s, {u"a.cn"_s, u"b.cn"_s}, u"已添加 2 个域名，跳过 0 行。"_s},
        // Without the hint's head its examples are names like any other.
        {u"  http://www.x.com/a \r\nWWW.X.COM\r\nnot a domain\r\n   \r\nabc.com\r\n8888.cn"_s,
         {u"www.x.com"_s, u"abc.com"_s, u"8888.cn"_s},
         u"已添加 3 个域名，跳过 2 行。"_s},
    };
    for (const Case &c : cases) {
        form.table().Clear(ResultView::Main);
        form.table().AppendRow(ResultView::Main, u"old.cn"_s);
        // Each case starts on the filtered view, so a successful import must be seen to switch
        // back to the main view.
        form.table().ShowFilteredView();
        boxes.clear();
        form.control(u"Command8"_s)->click();
        form.control(u"Text4"_s)->setText(c.text);
        form.control(u"Command14"_s)->click();

        QStringList rows;
        for (int row = 1; row <= form.table().RowCount(ResultView::Main); ++row)
            rows.append(form.table().Cell(ResultView::Main, row, ResultColumn::Domain));
        EXPECT_EQ(rows, c.rows) << c.text.toStdString();
        ASSERT_EQ(boxes.shown().size(), 1) << c.text.toStdString();
        EXPECT_EQ(boxes.shown()[0].text, c.message) << c.text.toStdString();
        const bool imported = c.rows != untouched;
        // After an import the panel closes on the main view; otherwise it stays for another try.
        EXPECT_EQ(form.control(MainForm::ImportPanel)->isVisible(), !imported);
        EXPECT_EQ(form.table().FilteredViewActive(), imported ? 0 : 1);
        if (imported) {
            // Imported rows replace "old.cn" and are numbered from 0.
            EXPECT_EQ(form.table().Cell(ResultView::Main, 1, ResultColumn::Number), u"0"_s);
        }
    }
}

TEST_F(ExportImportTest, HintGoesOnTheFirstClickClearAndCloseKeepTheTable)
{
    // The first click on Text4 removes the hint. Later clicks leave typed text alone.
    FormControl *box = form.control(u"Text4"_s);
    box->click();
    EXPECT_EQ(box->text(), QString());
    box->setText(u"a.cn"_s);
    box->click(); // no hint any more: the text stays
    EXPECT_EQ(box->text(), u"a.cn"_s);
    // Command15 empties the box.
    form.control(u"Command15"_s)->click();
    EXPECT_EQ(box->text(), QString());

    form.control(u"Command8"_s)->click();
    box->setText(u"kept.cn"_s);
    // Command16 closes the panel without importing: the table keeps its 3 rows, and the box keeps
    // its text for the next opening.
    form.control(u"Command16"_s)->click();
    EXPECT_FALSE(form.control(MainForm::ImportPanel)->isVisible());
    EXPECT_EQ(form.table().RowCount(ResultView::Main), 3);
    form.control(u"Command8"_s)->click();
    EXPECT_EQ(box->text(), u"kept.cn"_s); // survives hiding
}

} // namespace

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
        table.SetUpColumns(ResultView::Main);
        const QStringList domains{u"abc"_s, u" spaced.cn "_s, u"xyz.com"_s};
        for (const QString &domain : domains)
            table.AppendRow(ResultView::Main, domain);
        table.SetCell(ResultView::Main, 1, ResultColumn::PageRank, u"3"_s);
        table.SetCell(ResultView::Main, 2, ResultColumn::RelatedWords, u"  你好 "_s);
        table.SetCell(ResultView::Main, 2, ResultColumn::PageRank, u" 4 "_s);
    }
    QString exported()
    {
        boxes.clear();
        form.control(u"Command7"_s)->click();
        EXPECT_EQ(boxes.shown().size(), 1);
        if (!boxes.shown().isEmpty()) {
            EXPECT_FALSE(boxes.shown()[0].isQuestion);
            EXPECT_EQ(boxes.shown()[0].text, u"全部复制成功，您可以粘贴到任意处！"_s);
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
    EXPECT_EQ(exported(), u"abc|3\r\n spaced.cn | 4 \r\nxyz.com|\r\n"_s);
    form.control(u"Option3_5"_s)->click(); // 百度词: domain and word trimmed
    EXPECT_EQ(exported(), u"abc|\r\nspaced.cn|你好\r\nxyz.com|\r\n"_s);

    form.control(u"Check4"_s)->click(); // unticking clears the option: nothing at all
    EXPECT_EQ(form.controls().chosenOption(u"Option3"_s), -1);
    EXPECT_EQ(exported(), QString());
    form.control(u"Option3_2"_s)->click(); // measure only
    EXPECT_EQ(exported(), u"3\r\n 4 \r\n\r\n"_s);
}

TEST_F(ExportImportTest, ExportReadsTheVisibleView)
{
    ResultTable &table = form.table();
    table.SetUpColumns(ResultView::Filtered);
    table.AppendCopiedRow(ResultView::Filtered, ResultView::Main, 3);
    table.ShowFilteredView();
    EXPECT_EQ(exported(), u"xyz.com\r\n"_s);
    table.ShowMainView();
    EXPECT_EQ(exported().count(u"\r\n"_s), 3);

    table.Clear(ResultView::Main);
    EXPECT_EQ(exported(), QString()); // the box still says all was copied
}

TEST_F(ExportImportTest, ImportReplacesTheMainView)
{
    struct Case
    {
        QString text;
        QStringList rows;
    };
    const Case cases[] = {
        {ExportImport::Hint, {u"一行一个地址"_s, u"如："_s, u"abc.com"_s, u"8888.cn"_s}},
        {u"a.cn\r\n\r\n\r\nb.cn"_s, {u"a.cn"_s, u"b.cn"_s}}, // no final CR LF
        {u"   \r\nc.cn\r\n"_s, {u"   "_s, u"c.cn"_s}}, // blanks are a name too
        {u"\r\n"_s, {}},
    };
    for (const Case &c : cases) {
        form.table().ShowFilteredView();
        form.control(u"Command8"_s)->click();
        EXPECT_TRUE(form.control(MainForm::ImportPanel)->isVisible());
        form.control(u"Text4"_s)->setText(c.text);
        form.control(u"Command14"_s)->click();
        QStringList rows;
        for (int row = 1; row <= form.table().RowCount(ResultView::Main); ++row)
            rows.append(form.table().Cell(ResultView::Main, row, ResultColumn::Domain));
        EXPECT_EQ(rows, c.rows);
        if (!rows.isEmpty()) {
            EXPECT_EQ(form.table().Cell(ResultView::Main, 1, ResultColumn::Number), u"0"_s);
        }
        EXPECT_FALSE(form.control(MainForm::ImportPanel)->isVisible());
        EXPECT_EQ(form.table().FilteredViewActive(), 0);
    }
}

TEST_F(ExportImportTest, HintGoesOnTheFirstClickClearAndCloseKeepTheTable)
{
    FormControl *box = form.control(u"Text4"_s);
    box->click();
    EXPECT_EQ(box->text(), QString());
    box->setText(u"a.cn"_s);
    box->click(); // no hint any more: the text stays
    EXPECT_EQ(box->text(), u"a.cn"_s);
    form.control(u"Command15"_s)->click();
    EXPECT_EQ(box->text(), QString());

    form.control(u"Command8"_s)->click();
    box->setText(u"kept.cn"_s);
    form.control(u"Command16"_s)->click();
    EXPECT_FALSE(form.control(MainForm::ImportPanel)->isVisible());
    EXPECT_EQ(form.table().RowCount(ResultView::Main), 3);
    form.control(u"Command8"_s)->click();
    EXPECT_EQ(box->text(), u"kept.cn"_s); // survives hiding
}

} // namespace

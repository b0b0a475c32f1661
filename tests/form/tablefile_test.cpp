/*
 * Covers TableFile's CSV and plain-text output, its reading of imported names, and FileTransfer's
 * export and import buttons on a MainForm. The TableFile tests build a ResultViewModel, show it
 * sorted through a ResultSortModel and check the exact bytes produced. They also check the quoting
 * and formula guarding of single fields, and how namesOf picks the domain column across encodings
 * and separators. The FileTransfer tests answer the file dialog in advance through
 * RecordingFileDialogs, then read what the form wrote or what it reported through
 * RecordingMessageBoxes.
 */
#include "form/filetransfer.h"
#include "form/mainform.h"
#include "form/tablefile.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(TableFile, CsvHasTheShownColumnsUnderTheirHeadersInTheShownOrder)
{
    ResultViewModel rows;
    rows.setUpColumns();
    rows.setHeaderText(ResultColumn::AlexaRank, u"Tranco排名"_s);
    rows.appendRow(u"0"_s, u"b.cn"_s);
    rows.setCell(1, ResultColumn::BaiduIndex, u"2"_s);
    rows.setCell(1, ResultColumn::RelatedWords, u"say \"hi\", ok"_s);
    rows.appendRow(u"1"_s, u"a.cn"_s);
    rows.setCell(2, ResultColumn::BaiduIndex, u"1"_s);
    rows.setValue(2, ResultColumn::AlexaRank, MeasureValue::failure(u"超时"_s));
    rows.setCell(2, ResultColumn::ArchiveCount, u"12"_s);
    rows.setCell(2, ResultColumn::Age, u"7"_s); // a hidden column's value stays out
    ResultSortModel shown(rows);
    // Sorting by BaiduIndex puts a.cn (1) before b.cn (2), so both the CSV and the domain list
    // follow the shown order, not the order of appending.
    shown.sortBy(ResultColumn::BaiduIndex, Qt::AscendingOrder);

    // The list passed in decides which columns are written: the ClassicCount leading columns,
    // followed by ArchiveCount.
    QList<int> columns;
    for (int column = 0; column < ResultColumn::ClassicCount; ++column)
        columns.append(column);
    columns.append(ResultColumn::ArchiveCount);
    const QByteArray file = TableFile::csv(shown, columns);
    ASSERT_TRUE(file.startsWith("\xEF\xBB\xBF"));
    // The failed Alexa cell is written as 失败 under the renamed header. The field holding a comma
    // and quotes is wrapped in quotes, with each inner quote doubled.
    EXPECT_EQ(QString::fromUtf8(file.mid(3)),
              u"号,查询域名,百度收录,百度反链,PR值,雅虎反链,Tranco排名,域名注册,域名备案,"
              u"百度相近词,存档数\r\n"
              "1,a.cn,1,,,,失败,,,,12\r\n"
              "0,b.cn,2,,,,,,,\"say \"\"hi\"\", ok\",\r\n"_s);
    EXPECT_EQ(TableFile::domains(shown), "a.cn\r\nb.cn\r\n");
}

TEST(TableFile, FieldsAreQuotedWhereNeededAndFormulasKeptAsText)
{
    struct Case
    {
        QString cell;
        bool failed;
        QString field;
    };
    // A leading =, + or @ gets an apostrophe. A leading minus gets one too, and the comma in
    // -cmd,x then makes the guarded text quoted as a whole. A minus inside the text, as in the ICP
    // number, is left alone. A failed cell becomes 失败 whatever its text.
    const Case cases[] = {
        {u"abc.com"_s, false, u"abc.com"_s},    {u"1,234"_s, false, u"\"1,234\""_s},
        {u"a\r\nb"_s, false, u"\"a\r\nb\""_s},  {u"=HYPERLINK(1)"_s, false, u"'=HYPERLINK(1)"_s},
        {u"+1+2"_s, false, u"'+1+2"_s},         {u"@x"_s, false, u"'@x"_s},
        {u"-cmd,x"_s, false, u"\"'-cmd,x\""_s}, {u"京ICP备123号-1"_s, false, u"京ICP备123号-1"_s},
        {u"anything"_s, true, u"失败"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TableFile::csvField(c.cell, c.failed), c.field) << c.cell.toStdString();
}

TEST(TableFile, NamesComeFromTheFirstColumnOrTheNamedDomainColumn)
{
    struct Case
    {
        QByteArray file;
        QStringList domains;
        int skipped;
    };
    // The last files check that GB18030 bytes and UTF-16 text with a byte order mark are both read
    // as text before names are sought.
    QStringEncoder gb("GB18030");
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
    // Skipped counts include both non-names and repeats: in the first case, not a name and the
    // second a.com make 2, while the blank line counts nothing. A header such as domain,price or
    // 查询域名 is neither added nor skipped. With a named column, as in the third case, names come
    // from that column, and the row with that column empty is skipped.
    const Case cases[] = {
        {"a.com\nb.cn\r\n\r\nnot a name\na.com\n", {u"a.com"_s, u"b.cn"_s}, 2},
        {"domain,price\nA.com,12\n\"b.cn\",3\n", {u"a.com"_s, u"b.cn"_s}, 0},
        {"\xEF\xBB\xBF号,查询域名,百度收录\r\n1,x.com,5\r\n2,,7\r\n", {u"x.com"_s}, 1},
        {"a.com;1\tx\nhttp://www.b.cn/path,2\n", {u"a.com"_s, u"www.b.cn"_s}, 0},
        {gb.encode(u"域名\r\n好.com\r\nc.net\r\n"_s), {u"好.com"_s, u"c.net"_s}, 0},
        {utf16.encode(u"domain\tPR\r\nd.org\t3\r\n"_s), {u"d.org"_s}, 0},
        {"12,34\nz.cn\n", {u"z.cn"_s}, 1}, // a first line of data is no header
    };
    for (const Case &c : cases) {
        const DomainLines names = TableFile::namesOf(c.file);
        EXPECT_EQ(names.domains(), c.domains) << c.file.toStdString();
        EXPECT_EQ(names.skipped(), c.skipped) << c.file.toStdString();
    }
}

class FileTransferTest : public ::testing::Test
{
protected:
    FileTransferTest()
    {
        form.table().SetUpColumns(ResultView::Main);
        // b.cn is added first, so a plain export lists it before a.cn.
        for (const QString &domain : {u"b.cn"_s, u"a.cn"_s})
            form.table().AppendRow(ResultView::Main, domain);
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir folder;
    RecordingMessageBoxes boxes;
    RecordingClipboard clipboard;
    RecordingUrlOpener opener;
    RecordingFileDialogs dialogs;
    MainForm form{Desktop{boxes, clipboard, opener, &dialogs}};
};

TEST_F(FileTransferTest, ExportWritesTheChosenKindAndSaysWhere)
{
    struct Case
    {
        QString answer;
        QString filter;
        QString written; // the file that must hold it
        QByteArray starts;
    };
    // An extension typed in the name decides the kind of file even against the chosen filter; a
    // name without one takes the filter's extension.
    const Case cases[] = {
        {u"list.csv"_s, FileTransfer::TextFilter, u"list.csv"_s, "\xEF\xBB\xBF号,"},
        {u"list.txt"_s, FileTransfer::CsvFilter, u"list.txt"_s, "b.cn\r\na.cn\r\n"},
        {u"plain"_s, FileTransfer::TextFilter, u"plain.txt"_s, "b.cn\r\n"},
        {u"sheet"_s, FileTransfer::CsvFilter, u"sheet.csv"_s, "\xEF\xBB\xBF"},
    };
    for (const Case &c : cases) {
        dialogs.setNextAnswer(folder.filePath(c.answer), c.filter);
        form.control(FileTransfer::ExportButton)->click();
        QFile file(folder.filePath(c.written));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.written.toStdString();
        EXPECT_TRUE(file.readAll().startsWith(c.starts)) << c.written.toStdString();
        EXPECT_TRUE(boxes.shown().last().text.startsWith(u"已导出 2 行到"_s));
    }
    const int shown = boxes.shown().size();
    form.control(FileTransfer::ExportButton)->click(); // cancelled: nothing said
    EXPECT_EQ(boxes.shown().size(), shown);

    // A path inside a folder that does not exist makes the write fail.
    dialogs.setNextAnswer(folder.filePath(u"missing/x.csv"_s));
    form.control(FileTransfer::ExportButton)->click();
    EXPECT_TRUE(boxes.shown().last().text.startsWith(u"无法写入文件"_s));
}

TEST_F(FileTransferTest, ImportReplacesTheMainViewAsTheBoxDoesAndRefusesHugeFiles)
{
    dialogs.setNextAnswer(write(u"names.csv"_s, "domain\nx.com\ny.com\nbad name\n"));
    form.control(FileTransfer::ImportButton)->click();
    // Import replaces the fixture's two rows: the header line is passed over and bad name is
    // skipped, which leaves x.com and y.com.
    ASSERT_EQ(form.table().RowCount(ResultView::Main), 2);
    EXPECT_EQ(form.table().Cell(ResultView::Main, 2, ResultColumn::Domain), u"y.com"_s);
    EXPECT_EQ(boxes.shown().last().text, u"已添加 2 个域名，跳过 1 行。"_s);

    // One byte past the limit is enough to refuse the file, and the table is left as it was.
    QByteArray huge(FileTransfer::MaxImportBytes + 1, 'a');
    form.fileTransfer().importFile(write(u"huge.txt"_s, huge));
    EXPECT_EQ(form.table().RowCount(ResultView::Main), 2);
    EXPECT_TRUE(boxes.shown().last().text.contains(u"超过 32 MB"_s));

    form.fileTransfer().importFile(folder.filePath(u"none.txt"_s));
    EXPECT_TRUE(boxes.shown().last().text.startsWith(u"无法读取文件"_s));
    EXPECT_EQ(form.table().RowCount(ResultView::Main), 2);
}

} // namespace

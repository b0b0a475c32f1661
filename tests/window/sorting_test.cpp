// Sorting through the real window: header clicks, and the row actions, the result filter and
// the file export after a sort, all acting on the rows the user sees.
#include "fetch/servicetable.h"
#include "loopbackserver.h"
#include "platform/recorders.h"
#include "window/form1.h"

#include <QFile>
#include <QHeaderView>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every test sorts on the Baidu index column.
constexpr int Index = ResultColumn::BaiduIndex;

class SortingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.hang("/DomainDel/"); // the look-up page never comes: the window stays idle
        server.start();
        // Every service points at the loopback server, so no request leaves the machine.
        ServiceTable::applyOverride(u"127.0.0.1:"_s + QString::number(server.port()));
        window.open(skinFolder.path());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        main = window.findChild<QTableView *>(u"ListView1"_s);
        ASSERT_NE(main, nullptr);

        ResultTable &table = form.table();
        // Seven rows with Baidu index cells of each kind: a failure, a 万 amount, empty text, a
        // letter, a number with a thousands comma, 无 and a plain number.
        const std::pair<QString, QString> rows[] = {
            {u"fail.cn"_s, u"!"_s}, {u"wan.cn"_s, u"2万"_s},   {u"empty.cn"_s, u""_s},
            {u"x.cn"_s, u"X"_s},    {u"big.cn"_s, u"9,000"_s}, {u"none.cn"_s, u"无"_s},
            {u"two.cn"_s, u"2"_s},
        };
        for (const auto &[domain, cell] : rows) {
            table.AppendRow(ResultView::Main, domain);
            const int row = table.RowCount(ResultView::Main);
            // The ! marker stands for a failed measure carrying an error message rather than cell
            // text.
            if (cell == u"!")
                table.setValue(ResultView::Main, row, Index, MeasureValue::failure(u"超时"_s));
            else
                table.SetCell(ResultView::Main, row, Index, cell);
        }
    }
    void TearDown() override { ServiceTable::reset(); }

    void clickHeader(QTableView *view, int column)
    {
        QHeaderView *header = view->horizontalHeader();
        // Clicks the centre of the section in viewport coordinates, which stay right when the
        // header is scrolled.
        const QPoint centre(header->sectionViewportPosition(column)
                                + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    }

    static QStringList shown(QTableView *view, int column = ResultColumn::Domain)
    {
        // Reads the display text of every row in the order the view shows it, through the view's
        // own model, which is the sorted one.
        QStringList cells;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            cells.append(view->model()->index(row, column).data().toString());
        return cells;
    }

    LoopbackServer server;
    QTemporaryDir skinFolder;
    RecordingMessageBoxes boxes;
    RecordingClipboard clipboard;
    RecordingUrlOpener opener;
    RecordingFileDialogs dialogs;
    MainForm form{Desktop{boxes, clipboard, opener, &dialogs}, [] { return QDate(2010, 3, 1); }};
    Form1 window{form};
    QTableView *main = nullptr;
};

TEST_F(SortingTest, HeaderClicksSortReverseAndRestoreWithTheIndicator)
{
    const QStringList own = shown(main);
    QHeaderView *header = main->horizontalHeader();
    struct Step
    {
        QStringList domains;
        bool indicator;
        Qt::SortOrder order;
    };
    const QStringList tail{u"x.cn"_s, u"none.cn"_s, u"empty.cn"_s, u"fail.cn"_s};
    // Ascending puts 2, 9,000 and 2万 first, so 2万 counts above 9,000; descending flips only those
    // three, and the four cells with no number stay last in the same order either way. The third
    // click restores the appended order with no indicator.
    const Step steps[] = {
        {QStringList{u"two.cn"_s, u"big.cn"_s, u"wan.cn"_s} + tail, true, Qt::AscendingOrder},
        {QStringList{u"wan.cn"_s, u"big.cn"_s, u"two.cn"_s} + tail, true, Qt::DescendingOrder},
        {own, false, Qt::AscendingOrder},
    };
    for (const Step &step : steps) {
        clickHeader(main, Index);
        EXPECT_EQ(shown(main), step.domains);
        EXPECT_EQ(header->isSortIndicatorShown(), step.indicator);
        if (step.indicator) {
            EXPECT_EQ(header->sortIndicatorSection(), Index);
            EXPECT_EQ(header->sortIndicatorOrder(), step.order);
        }
    }
    // Rows keep their numbers: the number column moves with its row.
    clickHeader(main, Index);
    // A fourth click sorts ascending again, putting two.cn first; its number is 6, the same it
    // carries in the export below.
    EXPECT_EQ(shown(main, ResultColumn::Number).first(), u"6"_s);
}

TEST_F(SortingTest, RowActionsFilterAndExportActOnTheRowsShown)
{
    clickHeader(main, Index);
    clickHeader(main, Index); // descending: wan.cn, big.cn, two.cn, ...
    // selectRow is zero-based, so this selects big.cn, the second row shown.
    main->selectRow(1);

    const QRect cell = main->visualRect(main->model()->index(1, Index));
    // Double-clicking the second row shown must act on big.cn, not on wan.cn, the second row
    // appended.
    QTest::mouseDClick(main->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(form.control(u"Text2"_s)->text(), u"big.cn"_s);
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_TRUE(opener.opened().last().toString().contains(u"big.cn"_s));

    // A value arriving from a run goes into its own row, shown where that row is.
    const int ownRow = form.sortedRows(ResultView::Main).sourceRow(3); // two.cn
    // sourceRow maps shown row 3, counted from one, to the table's own row number, so the write
    // lands on two.cn although the view shows it at zero-based index 2.
    form.table().SetCell(ResultView::Main, ownRow, ResultColumn::PageRank, u"7"_s);
    EXPECT_EQ(main->model()->index(2, ResultColumn::PageRank).data().toString(), u"7"_s);
    EXPECT_EQ(main->model()->index(2, ResultColumn::Domain).data().toString(), u"two.cn"_s);

    form.control(u"Text3"_s)->setText(u"5"_s);
    // With the bound 5, wan.cn (2万) and big.cn (9,000) pass and two.cn (2) does not; the filtered
    // view keeps the descending order.
    form.control(u"Command11"_s)->click(); // 百度收录大于 5
    QTableView *filtered = window.findChild<QTableView *>(u"ListView2"_s);
    ASSERT_TRUE(filtered->isVisible());
    EXPECT_EQ(shown(filtered), QStringList({u"wan.cn"_s, u"big.cn"_s}));

    form.control(u"Command12"_s)->click(); // back to the main view, still sorted
    // The file dialog answers with out.csv under the CSV filter, so the export writes there
    // without a prompt.
    dialogs.setNextAnswer(skinFolder.filePath(u"out.csv"_s), FileTransfer::CsvFilter);
    form.control(FileTransfer::ExportButton)->click();
    QFile file(skinFolder.filePath(u"out.csv"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first three bytes, written before the header line, are dropped; lines end in CRLF.
    const QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split(u"\r\n"_s);
    // The header, seven rows and the empty piece after the last CRLF.
    ASSERT_EQ(lines.size(), 1 + 7 + 1);
    EXPECT_EQ(lines[1], u"1,wan.cn,2万,,,,,,,"_s);
    // The number with a comma is quoted so it stays one field.
    EXPECT_EQ(lines[2], u"4,big.cn,\"9,000\",,,,,,,"_s);
    EXPECT_EQ(lines[3], u"6,two.cn,2,,7,,,,,"_s);
    // The failed cell exports as 失败 and its row sorts last.
    EXPECT_EQ(lines[7], u"0,fail.cn,失败,,,,,,,"_s);
}

TEST_F(SortingTest, AFileDroppedOnTheTableIsImported)
{
    clickHeader(main, Index);
    QFile list(skinFolder.filePath(u"names.txt"_s));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // One usable name, q.com; the result message reports one line skipped.
    list.write("domain\nq.com\nbad\n");
    list.close();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(list.fileName())});
    const QPoint at = main->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(main->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(main->viewport(), &drop);

    EXPECT_EQ(shown(main), QStringList({u"q.com"_s}));
    EXPECT_FALSE(main->horizontalHeader()->isSortIndicatorShown()); // a new list, own order
    EXPECT_EQ(boxes.shown().last().text, u"已添加 1 个域名，跳过 1 行。"_s);
}

} // namespace

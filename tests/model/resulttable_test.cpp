/*
 * Tests ResultTable, which holds a main and a filtered view of query results, each backed by a
 * ResultViewModel. Rows are addressed from 1 and cells by ResultColumn, and addresses out of range
 * are ignored. Each row also carries a RowId that keeps pointing at the same row while others are
 * removed. The tests cover numbering, cell storage, identity, copying between views, bulk removal
 * and the model signals it emits, view switching, headers and widths, the column hit test, and
 * adding rows in batches.
 */
#include "model/resulttable.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Reads one column from top to bottom; rows run from 1 to RowCount, so row 0 is never read.
QStringList column(const ResultTable &table, ResultView view, int col)
{
    QStringList cells;
    for (int row = 1; row <= table.RowCount(view); ++row)
        cells.append(table.Cell(view, row, col));
    return cells;
}

class ResultTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table.SetUpColumns(ResultView::Main);
        for (const QString &domain : {u"a.cn"_s, u"b.cn"_s, u"c.cn"_s, u"d.cn"_s})
            table.AppendRow(ResultView::Main, domain);
    }
    ResultTable table;
};

TEST_F(ResultTableTest, NumbersAreTheRowCountBeforeEachAppend)
{
    // Four appends to an empty view give the numbers 0 to 3.
    EXPECT_EQ(column(table, ResultView::Main, ResultColumn::Number),
              QStringList({u"0"_s, u"1"_s, u"2"_s, u"3"_s}));
    // Removing b.cn leaves three rows, so e.cn gets 3, the number d.cn already shows.
    table.RemoveRow(ResultView::Main, 2);
    table.AppendRow(ResultView::Main, u"e.cn"_s);
    // Not one more than the largest number shown: the count before the append.
    EXPECT_EQ(column(table, ResultView::Main, ResultColumn::Number),
              QStringList({u"0"_s, u"2"_s, u"3"_s, u"3"_s}));
    EXPECT_EQ(column(table, ResultView::Main, ResultColumn::Domain),
              QStringList({u"a.cn"_s, u"c.cn"_s, u"d.cn"_s, u"e.cn"_s}));
}

TEST_F(ResultTableTest, NewRowHasEmptyMeasuresAndCellsReadBackExactly)
{
    for (int col = ResultColumn::FirstMeasure; col < ResultColumn::Count; ++col)
        EXPECT_TRUE(table.Cell(ResultView::Main, 1, col).isEmpty()) << col;

    // Eight texts fill the measure columns from FirstMeasure onward. Empty, padded and tabbed
    // values must come back unchanged, not trimmed.
    const QStringList texts{u"1230000"_s, u""_s,       u" 3 "_s,         u"X"_s,
                            u"无"_s,      u"可注册"_s, u"京ICP备-1号"_s, u"  你好 世界\t"_s};
    for (int i = 0; i < texts.size(); ++i)
        table.SetCell(ResultView::Main, 2, ResultColumn::FirstMeasure + i, texts[i]);
    // Rewrite a middle cell longer and then shorter: the neighbours must not move.
    table.SetCell(ResultView::Main, 2, ResultColumn::PageRank, u"10000000000"_s);
    table.SetCell(ResultView::Main, 2, ResultColumn::PageRank, texts[2]);
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(table.Cell(ResultView::Main, 2, ResultColumn::FirstMeasure + i), texts[i]);
    EXPECT_EQ(table.Cell(ResultView::Main, 2, ResultColumn::Domain), u"b.cn"_s);
    // Writing measures leaves the number and domain columns as the append set them.
    EXPECT_EQ(table.Cell(ResultView::Main, 2, ResultColumn::Number), u"1"_s);
}

TEST_F(ResultTableTest, IndicesPastTheEndAreIgnored)
{
    struct Case
    {
        int row;
        int column;
    };
    // Rows 0 and 5 fall outside rows 1 to 4, and column Count is one past the last column.
    for (const Case c :
         {Case{0, 1}, Case{5, 1}, Case{-1, 2}, Case{1, ResultColumn::Count}, Case{1, -1}}) {
        table.SetCell(ResultView::Main, c.row, c.column, u"x"_s);
        EXPECT_EQ(table.Cell(ResultView::Main, c.row, c.column), QString());
    }
    // RemoveRow ignores the same out-of-range rows, so all four rows remain.
    for (int row : {0, 5, -1})
        table.RemoveRow(ResultView::Main, row);
    EXPECT_EQ(table.RowCount(ResultView::Main), 4);
    EXPECT_EQ(table.RowCount(ResultView::Filtered), 0);
    table.SetCell(ResultView::Filtered, 1, 2, u"x"_s); // an empty view ignores it too
}

TEST_F(ResultTableTest, RowIdentitySurvivesRemovalOfOtherRows)
{
    // third is c.cn and first is a.cn.
    const RowId third = table.rowId(ResultView::Main, 3);
    const RowId first = table.rowId(ResultView::Main, 1);
    table.RemoveRow(ResultView::Main, 2);
    // After b.cn is removed, c.cn has moved up to index 2, and its RowId still finds it.
    EXPECT_EQ(table.rowIndexOf(ResultView::Main, third), 2);
    EXPECT_TRUE(table.setCellOfRow(ResultView::Main, third, ResultColumn::BaiduIndex, u"7"_s));
    EXPECT_EQ(table.Cell(ResultView::Main, 2, ResultColumn::Domain), u"c.cn"_s);
    EXPECT_EQ(table.Cell(ResultView::Main, 2, ResultColumn::BaiduIndex), u"7"_s);

    table.RemoveRow(ResultView::Main, 1);
    // 0 is the answer for a row that is no longer in the view.
    EXPECT_EQ(table.rowIndexOf(ResultView::Main, first), 0);
    EXPECT_FALSE(table.setCellOfRow(ResultView::Main, first, ResultColumn::BaiduIndex, u"9"_s));

    // Identities are never reused, also after the view was cleared and refilled.
    table.Clear(ResultView::Main);
    const RowId fresh = table.AppendRow(ResultView::Main, u"a.cn"_s);
    EXPECT_NE(fresh, first);
    EXPECT_EQ(table.rowIndexOf(ResultView::Main, first), 0);
    EXPECT_EQ(table.rowIndexOf(ResultView::Main, fresh), 1);
    // The id belongs to the main view, so looking it up in the filtered view finds nothing.
    EXPECT_EQ(table.rowIndexOf(ResultView::Filtered, fresh), 0);
}

TEST_F(ResultTableTest, CopiedRowsKeepTheMainViewNumbers)
{
    table.SetCell(ResultView::Main, 4, ResultColumn::RelatedWords, u"你好"_s);
    table.SetUpColumns(ResultView::Filtered);
    for (int row : {1, 4})
        table.AppendCopiedRow(ResultView::Filtered, ResultView::Main, row);
    // Copies keep the main view's numbers, 0 and 3, instead of being renumbered 0 and 1, and they
    // take their other cells with them.
    EXPECT_EQ(column(table, ResultView::Filtered, ResultColumn::Number),
              QStringList({u"0"_s, u"3"_s}));
    EXPECT_EQ(table.Cell(ResultView::Filtered, 2, ResultColumn::RelatedWords), u"你好"_s);
    // Copying leaves the rows of the source view in place.
    EXPECT_EQ(table.RowCount(ResultView::Main), 4);

    // Setting up the columns again empties the view.
    table.SetUpColumns(ResultView::Filtered);
    EXPECT_EQ(table.RowCount(ResultView::Filtered), 0);
}

TEST(ResultTableBulkRemoval, RemovesTheChosenRowsInOnePassAndTellsTheViews)
{
    // Rows 1..20; the domain's number says which row it was.
    const auto filled = [] {
        // Each case gets a fresh table of twenty rows, whose domain is its own row number.
        auto table = std::make_unique<ResultTable>();
        table->SetUpColumns(ResultView::Main);
        for (int i = 1; i <= 20; ++i)
            table->AppendRow(ResultView::Main, QString::number(i));
        return table;
    };
    struct Case
    {
        const char *name;
        QList<int> doomed;
        int rowsRemovedSignals; // one per run of adjacent rows; 0 with a reset
        int resets;
    };
    QList<int> everyOther;
    for (int i = 2; i <= 20; i += 2)
        everyOther.append(i);
    // In the second case, rows 1 to 3, row 10 and rows 19 to 20 form three runs, hence three
    // rowsRemoved signals. Removing all twenty rows is one run. The ten even rows are ten separate
    // runs, and there the model resets instead of signalling each run.
    const Case cases[] = {
        {"none", {}, 0, 0},
        {"two runs and a single row", {1, 2, 3, 10, 19, 20}, 3, 0},
        {"all", everyOther + QList<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}, 1, 0},
        {"scattered", everyOther, 0, 1},
    };
    for (const Case &c : cases) {
        const auto table = filled();
        const ResultViewModel *model = table->model(ResultView::Main);
        QSignalSpy removedSpy(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resetSpy(model, &QAbstractItemModel::modelReset);
        QList<int> asked;
        const int removed = table->RemoveRowsWhere(ResultView::Main, [&](int row) {
            asked.append(row);
            // Judged on the view as it stood: the domain still names the original row.
            EXPECT_EQ(table->Cell(ResultView::Main, row, ResultColumn::Domain),
                      QString::number(row));
            return c.doomed.contains(row);
        });
        // The predicate is asked exactly once for each of the twenty rows.
        EXPECT_EQ(asked.size(), 20) << c.name;
        EXPECT_EQ(removed, c.doomed.size()) << c.name;

        QStringList expectedNumbers;
        // Survivors keep their numbers: row i showed i - 1 before the removal and still does after
        // it.
        for (int i = 1; i <= 20; ++i) {
            if (!c.doomed.contains(i))
                expectedNumbers.append(QString::number(i - 1));
        }
        EXPECT_EQ(column(*table, ResultView::Main, ResultColumn::Number), expectedNumbers)
            << c.name;
        EXPECT_EQ(model->rowCount(), expectedNumbers.size()) << c.name;
        EXPECT_EQ(removedSpy.size(), c.rowsRemovedSignals) << c.name;
        EXPECT_EQ(resetSpy.size(), c.resets) << c.name;
    }
}

TEST_F(ResultTableTest, ClearKeepsHeadersAndActiveViewFollowsTheFlag)
{
    // visibleViewChanged carries the view that is now shown.
    QSignalSpy shown(&table, &ResultTable::visibleViewChanged);
    EXPECT_EQ(table.FilteredViewActive(), 0);
    EXPECT_EQ(table.ActiveView(), ResultView::Main);
    table.ShowFilteredView();
    EXPECT_EQ(table.FilteredViewActive(), 1);
    EXPECT_EQ(table.ActiveView(), ResultView::Filtered);
    table.ShowMainView();
    EXPECT_EQ(table.ActiveView(), ResultView::Main);
    // Two switches give two signals, and the first names the filtered view.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(0).at(0).value<ResultView>(), ResultView::Filtered);

    table.Clear(ResultView::Main);
    const ResultViewModel *model = table.model(ResultView::Main);
    EXPECT_EQ(model->rowCount(), 0);
    ASSERT_EQ(model->columnCount(), ResultColumn::Count);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), u"查询域名"_s);
    // Cells of the view cannot be edited through the model.
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
}

TEST(ResultTableColumns, HeadersAndWidths)
{
    const QStringList texts{u"号"_s,       u"查询域名"_s,   u"百度收录"_s,  u"百度反链"_s,
                            u"PR值"_s,     u"雅虎反链"_s,   u"Alexa排名"_s, u"域名注册"_s,
                            u"域名备案"_s, u"百度相近词"_s, u"存档数"_s,    u"首存"_s,
                            u"末存"_s,     u"注册于"_s,     u"年龄"_s,      u"到期"_s};
    // There are sixteen headers and widths, one per column, in ResultColumn order.
    const QList<int> widths{30, 80, 65, 65, 40, 65, 70, 60, 60, 100, 55, 45, 45, 80, 40, 80};
    ResultTable table;
    // A new table's model has no columns until SetUpColumns is called.
    EXPECT_EQ(table.model(ResultView::Main)->columnCount(), 0); // no headers before set-up
    table.SetUpColumns(ResultView::Main);
    const ResultViewModel *model = table.model(ResultView::Main);
    for (int col = 0; col < ResultColumn::Count; ++col) {
        EXPECT_EQ(model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString(), texts[col]);
        EXPECT_EQ(model->columnWidth(col), widths[col]);
    }
}

TEST(ResultTableColumns, ColumnUnderXIsTheLastEdgeStrictlyLeftOfIt)
{
    // Edges are given in ascending order, one per column from 0 to 3.
    const QList<int> edges{0, 30, 110, 175};
    struct Case
    {
        int x;
        int column;
    };
    // x = 30 sits exactly on column 1's edge, which is not strictly left of it, so the answer is
    // 0, while x = 31 gives 1. Any x at or left of the first edge gives -1, and any x past the
    // last edge gives the last column.
    for (const Case c : {Case{-5, -1}, Case{0, -1}, Case{1, 0}, Case{30, 0}, Case{31, 1},
                         Case{110, 1}, Case{111, 2}, Case{500, 3}})
        EXPECT_EQ(ResultTable::columnAt(edges, c.x), c.column) << c.x;
}

} // namespace

// Rows packed away from the model come in numbered on from the rows there, with their failures,
// even when the batch was numbered for another place.
TEST(ResultViewModelBatch, RowsArriveNumberedOnWithTheirFailures)
{
    ResultViewModel rows;
    rows.setUpColumns();
    // With one row already present, the next number due is 1, which the first batch claims
    // correctly.
    rows.appendRow(u"0"_s, u"first.cn"_s);
    ResultViewModel::MeasureCells cells;
    cells[0] = MeasureValue::answer(u"12"_s);
    for (qsizetype firstNumber : {qsizetype(1), qsizetype(97)}) { // right, then wrong
        // The second batch claims to start at 97, yet its rows get 3 and 4 from the model's own
        // count.
        ResultViewModel::RowBatch batch(firstNumber);
        batch.add(u"a.cn", cells);
        // cells is changed between adds, and row 4 stays unfailed, which shows that add takes the
        // cells as they are at the time of the call.
        cells[1] = MeasureValue::failure(u"超时"_s);
        batch.add(u"b.cn", cells);
        cells[1] = MeasureValue();
        rows.appendRows(std::move(batch));
    }
    ASSERT_EQ(rows.rowCountOfView(), 5);
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(rows.cell(row, ResultColumn::Number), QString::number(row - 1));
    EXPECT_EQ(rows.cell(5, ResultColumn::Domain), u"b.cn"_s);
    // Slot 0 of MeasureCells lands in BaiduIndex, and slot 1 lands in BaiduLinks.
    EXPECT_EQ(rows.cell(4, ResultColumn::BaiduIndex), u"12"_s);
    EXPECT_EQ(rows.value(5, ResultColumn::BaiduLinks), MeasureValue::failure(u"超时"_s));
    EXPECT_FALSE(rows.isFailed(4, ResultColumn::BaiduLinks));
}

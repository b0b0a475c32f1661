/*
 * Tests ResultSortModel, a sorted view over a ResultViewModel whose source rows never move. The
 * view maps between shown positions and source rows. It orders index cells with numbers first,
 * then texts, then empty and failed cells in either direction, and cycles its order on header
 * clicks. It keeps a stale order while values arrive until it is sorted again. addRows appends one
 * row per domain and sets its index cell, turning "!" into a failure.
 */
#include "form/resultsortmodel.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int Index = ResultColumn::BaiduIndex;

class ResultSortModelTest : public ::testing::Test
{
protected:
    // Columns must exist before rows and cells are added.
    ResultSortModelTest() { rows.setUpColumns(); }

    // Rows named by their domain, with a Baidu index cell each; "!" stands for a failure.
    void addRows(const QList<std::pair<QString, QString>> &cells)
    {
        for (const auto &[domain, cell] : cells) {
            rows.appendRow(QString::number(rows.rowCountOfView()), domain);
            // The count read after appending is the new row's 1-based number.
            const int row = rows.rowCountOfView();
            if (cell == u"!")
                rows.setValue(row, Index, MeasureValue::failure(u"超时"_s));
            else
                rows.setCell(row, Index, cell);
        }
    }

    QStringList shownDomains() const
    {
        QStringList domains;
        // index() takes 0-based positions, unlike sourceRow and shownRow.
        for (int position = 0; position < shown.rowCount(); ++position)
            domains.append(shown.index(position, ResultColumn::Domain).data().toString());
        return domains;
    }

    ResultViewModel rows;
    ResultSortModel shown{rows};
};

TEST_F(ResultSortModelTest, NumbersFirstTextsNextThenNothingEmptyAndFailedInEitherDirection)
{
    addRows({{u"fail.cn"_s, u"!"_s},
             {u"wan.cn"_s, u"2万"_s},
             {u"empty.cn"_s, u""_s},
             {u"x.cn"_s, u"X"_s},
             {u"big.cn"_s, u"1亿2345万"_s},
             {u"comma.cn"_s, u"1,234"_s},
             {u"word.cn"_s, u"abc"_s},
             {u"none.cn"_s, u"无"_s},
             {u"nine.cn"_s, u"9"_s},
             {u"also9.cn"_s, u"9"_s}});

    struct Case
    {
        Qt::SortOrder order;
        QStringList expected;
    };
    // 1,234 is 1234, 2万 is 20000 and 1亿2345万 is 123450000. The two 9s keep their row order in both
    // directions. The texts abc, X and 无 follow in that order, then the empty cell, then the
    // failed one, and this tail is the same either way.
    const Case cases[] = {
        {Qt::AscendingOrder,
         {u"nine.cn"_s, u"also9.cn"_s, u"comma.cn"_s, u"wan.cn"_s, u"big.cn"_s, u"word.cn"_s,
          u"x.cn"_s, u"none.cn"_s, u"empty.cn"_s, u"fail.cn"_s}},
        {Qt::DescendingOrder,
         {u"big.cn"_s, u"wan.cn"_s, u"comma.cn"_s, u"nine.cn"_s, u"also9.cn"_s, u"word.cn"_s,
          u"x.cn"_s, u"none.cn"_s, u"empty.cn"_s, u"fail.cn"_s}},
    };
    for (const Case &c : cases) {
        shown.sortBy(Index, c.order);
        EXPECT_EQ(shownDomains(), c.expected) << int(c.order);
    }
    // The rows themselves never moved.
    EXPECT_EQ(rows.cell(1, ResultColumn::Domain), u"fail.cn"_s);
    // After the descending sort, position 1 shows big.cn, the fifth row added, so both maps are
    // 1-based.
    EXPECT_EQ(shown.sourceRow(1), 5);
    EXPECT_EQ(shown.shownRow(5), 1);
}

TEST_F(ResultSortModelTest, HeaderClicksCycleAscendingDescendingOwnOrder)
{
    addRows({{u"b.cn"_s, u"2"_s}, {u"c.cn"_s, u"3"_s}, {u"a.cn"_s, u"1"_s}});
    QSignalSpy changes(&shown, &ResultSortModel::sortChanged);
    shown.headerClicked(Index);
    EXPECT_EQ(shownDomains(), QStringList({u"a.cn"_s, u"b.cn"_s, u"c.cn"_s}));
    shown.headerClicked(Index);
    EXPECT_EQ(shownDomains(), QStringList({u"c.cn"_s, u"b.cn"_s, u"a.cn"_s}));
    shown.headerClicked(Index);
    // The third click drops the sort and shows the rows in source order.
    EXPECT_EQ(shownDomains(), QStringList({u"b.cn"_s, u"c.cn"_s, u"a.cn"_s}));
    EXPECT_EQ(shown.sortColumn(), -1);
    shown.headerClicked(ResultColumn::Domain); // another column starts ascending
    EXPECT_EQ(shownDomains(), QStringList({u"a.cn"_s, u"b.cn"_s, u"c.cn"_s}));
    // Four clicks give four signals, and the third carries column -1 for the source order.
    ASSERT_EQ(changes.size(), 4);
    EXPECT_EQ(changes[2][0].toInt(), -1);
}

TEST_F(ResultSortModelTest, ValuesArrivingKeepTheOrderAndMarkItStaleUntilSortedAgain)
{
    addRows({{u"a.cn"_s, u"1"_s}, {u"b.cn"_s, u"2"_s}, {u"c.cn"_s, u""_s}});
    shown.sortBy(Index, Qt::DescendingOrder);
    QSignalSpy cellSignals(&shown, &QAbstractItemModel::dataChanged);
    // c.cn was shown last because its cell was empty; it gets 5 but stays in place, and its shown
    // position is reported 0-based.
    rows.setCell(3, Index, u"5"_s);
    ASSERT_EQ(cellSignals.size(), 1);
    EXPECT_EQ(cellSignals[0][0].value<QModelIndex>().row(), 2); // where c.cn is shown
    EXPECT_EQ(shownDomains(), QStringList({u"b.cn"_s, u"a.cn"_s, u"c.cn"_s}));
    EXPECT_TRUE(shown.isStale());
    // While stale, the header carries " *".
    EXPECT_EQ(shown.headerData(Index, Qt::Horizontal, Qt::DisplayRole).toString(), u"百度收录 *"_s);

    rows.appendRow(u"3"_s, u"d.cn"_s); // a new row waits at the end
    EXPECT_EQ(shownDomains().last(), u"d.cn"_s);

    shown.headerClicked(Index); // a stale order is sorted afresh, same direction
    // 5, 2, 1 in descending order, with d.cn last because it has no value.
    EXPECT_EQ(shownDomains(), QStringList({u"c.cn"_s, u"b.cn"_s, u"a.cn"_s, u"d.cn"_s}));
    EXPECT_FALSE(shown.isStale());
    EXPECT_EQ(shown.sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(shown.headerData(Index, Qt::Horizontal, Qt::DisplayRole).toString(), u"百度收录"_s);
}

TEST_F(ResultSortModelTest, RemovedRowsLeaveTheOthersInPlaceAndTheSelectionOnItsRows)
{
    for (int i = 0; i < 40; ++i)
        addRows({{u"n%1.cn"_s.arg(i), QString::number((i * 7) % 40)}});
    shown.sortBy(Index, Qt::AscendingOrder);
    QItemSelectionModel selection(&shown);
    // n1.cn is source row 2 with value 7; shownRow is 1-based and index() is 0-based.
    selection.select(shown.index(shown.shownRow(2) - 1, 0),
                     QItemSelectionModel::Select | QItemSelectionModel::Rows); // n1.cn

    // A single row, a run, and rows scattered over the sorted view (the table then resets).
    const std::function<bool(int)> removals[] = {
        [](int row) { return row == 3; },
        [](int row) { return row >= 30 && row <= 33; },
        [](int row) { return row % 3 == 0; },
    };
    for (const auto &doomed : removals) {
        rows.removeRowsWhere(doomed);
        // -1 is below every cell value, since all values are at least 0.
        double last = -1;
        for (int position = 1; position <= shown.rowCount(); ++position) {
            const double value = rows.cell(shown.sourceRow(position), Index).toDouble();
            EXPECT_LT(last, value);
            last = value;
        }
        EXPECT_EQ(shown.rowCount(), rows.rowCountOfView());
        if (&doomed == &removals[1]) { // range signals: the selection stays on its row
            const QModelIndexList selected = selection.selectedRows(ResultColumn::Domain);
            ASSERT_EQ(selected.size(), 1);
            EXPECT_EQ(selected[0].data().toString(), u"n1.cn"_s);
        }
    }

    rows.clear(); // a new list starts in its own order
    // Clearing the rows drops the sort column, so rows added later keep source order.
    EXPECT_EQ(shown.sortColumn(), -1);
    addRows({{u"z.cn"_s, u"2"_s}, {u"y.cn"_s, u"1"_s}});
    EXPECT_EQ(shownDomains(), QStringList({u"z.cn"_s, u"y.cn"_s}));
}

} // namespace

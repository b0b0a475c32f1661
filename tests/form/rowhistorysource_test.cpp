/*
 * Drives a RowHistorySource over a two-row ResultTable and collects every history it emits through
 * its ready signal into told. The capture fetch is replaced by a lambda that answers at once,
 * counts its calls in fetches and reports a failure while archiveDown is true. Because of that,
 * the effect of ask or of a cell write can be checked right after the call returns.
 */
#include "form/rowhistorysource.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A selected row whose values arrive while it stays selected: the history follows its cells,
// and the captures are asked again only when the archive column has just been answered.
class RowHistorySourceTest : public ::testing::Test
{
protected:
    RowHistorySourceTest()
    {
        table.SetUpColumns(ResultView::Main);
        table.AppendRow(ResultView::Main, u"a.com"_s);
        table.AppendRow(ResultView::Main, u"b.com"_s);
        QObject::connect(&source, &RowHistorySource::ready,
                         [this](const RowHistory &history) { told.append(history); });
        // The fetch calls done before it returns, so the history it yields is already in told when
        // ask or setValue returns.
        source.setCaptureFetch([this](const QString &, RowHistorySource::CapturesDone done) {
            ++fetches;
            RowHistory captures;
            if (archiveDown) {
                captures.captures = RowHistory::Captures::Failed;
                captures.problem = u"超时"_s;
            } else {
                captures.captures = RowHistory::Captures::Known;
                captures.perYear = {{2009, 3}, {2011, 5}};
            }
            done(captures);
        });
    }

    void set(int row, int column, const MeasureValue &value)
    {
        table.setValue(ResultView::Main, row, column, value);
    }

    ResultTable table;
    RowHistorySource source{table};
    QList<RowHistory> told;
    int fetches = 0;
    // Starts true so that the first fetch, made by ask, reports a failed capture.
    bool archiveDown = true;
};

TEST_F(RowHistorySourceTest, FollowsTheSelectedRowsCellsAndAsksForCapturesOnceAnswered)
{
    source.ask(ResultView::Main, 1);
    ASSERT_EQ(fetches, 1);
    ASSERT_EQ(told.size(), 2); // asking, then failed
    EXPECT_EQ(told.last().captures, RowHistory::Captures::Failed);

    set(1, ResultColumn::RegisteredOn, MeasureValue::answer(u"2009-01-03"_s));
    ASSERT_EQ(told.size(), 3);
    EXPECT_EQ(told.last().registered, QDate(2009, 1, 3));
    EXPECT_EQ(told.last().captures, RowHistory::Captures::Failed); // kept, not asked again
    EXPECT_EQ(fetches, 1);

    set(2, ResultColumn::Expires, MeasureValue::answer(u"2030-01-01"_s)); // another row
    set(1, ResultColumn::ArchiveCount, MeasureValue::failure(u"超时"_s));
    // Neither the other row's write nor a failed archive answer leads to a fetch; only an answered
    // archive count does, as the next step shows.
    EXPECT_EQ(fetches, 1);

    archiveDown = false;
    set(1, ResultColumn::ArchiveCount, MeasureValue::answer(u"8"_s));
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(told.last().captures, RowHistory::Captures::Known);
    EXPECT_EQ(told.last().perYear, (QMap<int, int>{{2009, 3}, {2011, 5}}));
    EXPECT_EQ(told.last().registered, QDate(2009, 1, 3));

    set(1, ResultColumn::Registration, MeasureValue::answer(u"赎回期"_s));
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(told.last().stage, u"赎回期"_s);
    // lastYear is the last, and largest, year of perYear {2009: 3, 2011: 5}, which is 2011.
    EXPECT_EQ(told.last().lastYear, 2011);

    table.RemoveRow(ResultView::Main, 1); // the row is gone: nothing more is told of it
    const qsizetype before = told.size();
    set(1, ResultColumn::Age, MeasureValue::answer(u"3"_s));
    EXPECT_EQ(told.size(), before);
}

} // namespace

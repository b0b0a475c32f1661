#include "resultfilter.h"

#include "cellnumber.h"
#include "model/formmodel.h"
#include "model/resulttable.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

enum class Test {
    GreaterThan, // value of the cell > threshold
    RankBelow, // a whole-number rank < threshold
    Registrable, // the trimmed cell is "可注册"
    Filed, // the trimmed cell holds a filing number, which has a "-"
    HasRelatedWord, // at least two characters: a word, not "无"
    YearBefore, // a year (whole number) < threshold; "无" is no year
};

struct Condition
{
    QString text; // as listed in Combo4
    int column;
    Test test;
};

const Condition *findCondition(const QString &text)
{
    static const Condition conditions[] = {
        {u"百度收录大于"_s, ResultColumn::BaiduIndex, Test::GreaterThan},
        {u"百度反链大于"_s, ResultColumn::BaiduLinks, Test::GreaterThan},
        {u"PR值大于"_s, ResultColumn::PageRank, Test::GreaterThan},
        {u"雅虎反链大于"_s, ResultColumn::YahooLinks, Test::GreaterThan},
        {u"Alexa排名小于"_s, ResultColumn::AlexaRank, Test::RankBelow},
        {u"可以注册域名"_s, ResultColumn::Registration, Test::Registrable},
        {u"有备案的域名"_s, ResultColumn::IcpFiling, Test::Filed},
        {u"有中文词域名"_s, ResultColumn::RelatedWords, Test::HasRelatedWord},
        {u"存档数大于"_s, ResultColumn::ArchiveCount, Test::GreaterThan},
        {u"首存早于"_s, ResultColumn::ArchiveFirst, Test::YearBefore},
        {u"年龄大于"_s, ResultColumn::Age, Test::GreaterThan},
    };
    for (const Condition &condition : conditions) {
        if (condition.text == text)
            return &condition;
    }
    return nullptr;
}

// A threshold that is not a number fails every test that needs it, so no row is copied.
bool meets(Test test, std::optional<double> threshold, QStringView cell)
{
    const QStringView trimmed = CellNumber::trimSpaces(cell);
    switch (test) {
    case Test::GreaterThan: {
        // A count as the services print it ("2345万", "1,234") is read whole, as sorting reads
        // it; any other cell by its leading number.
        std::optional<double> value = CellNumber::cellCount(trimmed);
        if (!value)
            value = CellNumber::leadingNumber(trimmed);
        return threshold && value && *value > *threshold;
    }
    case Test::YearBefore:
    case Test::RankBelow: {
        // Any real rank or year counts, however short; "X", "无" and an empty cell are none.
        if (!threshold || !CellNumber::isWholeNumber(trimmed))
            return false;
        const std::optional<double> value = CellNumber::leadingNumber(trimmed);
        return value && *value < *threshold;
    }
    case Test::Registrable:
        return trimmed == u"可注册";
    case Test::Filed:
        return trimmed.contains(u'-');
    case Test::HasRelatedWord:
        return trimmed.size() >= 2;
    }
    return false;
}

} // namespace

ResultFilter::ResultFilter(FormModel &controls, ResultTable &table, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_table(table)
{ }

void ResultFilter::Command11_Click()
{
    m_table.ShowFilteredView();
    m_table.SetUpColumns(ResultView::Filtered);

    const Condition *condition = findCondition(m_controls.control(u"Combo4"_s)->text());
    const std::optional<double> threshold
        = CellNumber::threshold(m_controls.control(u"Text3"_s)->text());
    const ResultViewModel *rows = m_table.model(ResultView::Main);
    const int count = m_table.RowCount(ResultView::Main);
    for (int row = 1; row <= count; ++row) {
        // A failed cell meets no condition: "失败" is no count, rank or word.
        if (condition && rows->isFailed(row, condition->column))
            continue;
        if (!condition || meets(condition->test, threshold, rows->cellView(row, condition->column)))
            m_table.AppendCopiedRow(ResultView::Filtered, ResultView::Main, row);
    }
}

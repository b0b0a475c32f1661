/*
 * Pins down the exact text of the CSV and JSON lines that the measure command prints, including
 * quoting, failure cells and escaping.
 */
#include "cli/measureoutput.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A field is quoted only when it holds a comma, a quote or a newline, and inner quotes are
// doubled. A failure and a default-constructed value both print as 失败, and the failure's reason
// does not appear in the CSV.
TEST(MeasureOutput, CsvQuotesOnlyWhatNeedsIt)
{
    EXPECT_EQ(MeasureOutput::csvHeader({u"registration"_s, u"rank"_s}),
              u"domain,registration,rank\n"_s);
    EXPECT_EQ(MeasureOutput::csvLine(
                  u"abc.com"_s,
                  {MeasureValue::answer(u"1,234"_s), MeasureValue::answer(u"say \"hi\""_s),
                   MeasureValue::answer(u"a\nb"_s), MeasureValue::failure(u"超时"_s),
                   MeasureValue::answer(u"X"_s), MeasureValue{}}),
              u"abc.com,\"1,234\",\"say \"\"hi\"\"\",\"a\nb\",失败,X,失败\n"_s);
}

// Each measure becomes an object with value, state and reason. An answer has an empty reason, and
// a default value is reported as failed with the reason 未查询.
TEST(MeasureOutput, JsonKeepsStateAndReasonApart)
{
    const QString line = MeasureOutput::jsonLine(
        u"上海.cn"_s, {u"registration"_s, u"rank"_s, u"baidu_index"_s},
        {MeasureValue::answer(u"可注册"_s), MeasureValue::failure(u"HTTP 503"_s), MeasureValue{}});
    EXPECT_EQ(
        line,
        u"{\"domain\": \"上海.cn\", "
        "\"registration\": {\"value\": \"可注册\", \"state\": \"answer\", \"reason\": \"\"}, "
        "\"rank\": {\"value\": \"失败\", \"state\": \"failed\", \"reason\": \"HTTP 503\"}, "
        "\"baidu_index\": {\"value\": \"失败\", \"state\": \"failed\", \"reason\": \"未查询\"}}\n"_s);
    // Whatever a service sends stays one line of valid JSON.
    EXPECT_EQ(MeasureOutput::jsonLine(u"a\"b\\c\n\x01"_s, {}, {}),
              u"{\"domain\": \"a\\\"b\\\\c\\n\\u0001\"}\n"_s);
}

} // namespace

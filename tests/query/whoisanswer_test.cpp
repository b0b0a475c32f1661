/*
 * Tests WhoisAnswer::read, which turns WHOIS text into an Outcome of a RegistrationRecord.
 * No-match, reserved and prohibited texts and full records become answers, and cellText names the
 * state. The record's times are read as Beijing time and kept in UTC. Rate-limit texts and text it
 * does not recognise become failures with their cause.
 */
#include "query/whoisanswer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The first status line is always clientDeleteProhibited, so the cell text depends on the second
// status, filled from the argument.
QString record(const QString &status)
{
    return u"Domain Name: google.cn\r\n"
           u"ROID: 20030311s10001s00033735-cn\r\n"
           u"Domain Status: clientDeleteProhibited\r\n"
           u"Domain Status: %1\r\n"
           u"Registrant: 北京谷翔信息技术有限公司\r\n"
           u"Sponsoring Registrar: 厦门易名科技股份有限公司\r\n"
           u"Registration Time: 2003-03-17 12:20:05\r\n"
           u"Expiration Time: 2027-03-17 12:48:36\r\n"
           u"DNSSEC: unsigned\r\n"_s.arg(status);
}

TEST(WhoisAnswer, ReadsCnnicAnswers)
{
    struct Case
    {
        QString text;
        QString cell;
    };
    // No-match texts are matched without regard to case or line ending.
    const Case cases[] = {
        {u"no matching record.\r\n"_s, u"可注册"_s},
        {u"No Matching Record.\n"_s, u"可注册"_s},
        {u"No match for \"NOBODY.COM\".\r\n>>> Last update of whois database"_s, u"可注册"_s},
        {u"Sorry, The domain you requested is in the reserved list.\r\n"_s, u"保留"_s},
        {u"The domain you requested is prohibited.\r\n"_s, u"禁止注册"_s},
        {record(u"clientTransferProhibited"_s), u"已被注册"_s},
        {record(u"redemptionPeriod"_s), u"赎回期"_s},
        {record(u"pendingDelete"_s), u"待删除"_s},
    };
    for (const Case &c : cases) {
        // Shows the input text with any failure inside the loop.
        SCOPED_TRACE(c.text.toStdString());
        const Outcome<RegistrationRecord> answer = WhoisAnswer::read(c.text);
        // On a failure, prints the failure's detail.
        ASSERT_TRUE(answer.isAnswer()) << answer.failure().detail.toStdString();
        EXPECT_EQ(answer.value().cellText(), c.cell);
    }
}

TEST(WhoisAnswer, KeepsTheTimesInBeijingTime)
{
    const Outcome<RegistrationRecord> answer = WhoisAnswer::read(record(u"ok"_s));
    ASSERT_TRUE(answer.isAnswer());
    // 12:20:05 Beijing time, eight hours ahead of UTC, is kept as 04:20:05 UTC.
    EXPECT_EQ(answer.value().registeredAt, QDateTime(QDate(2003, 3, 17), QTime(4, 20, 5), Qt::UTC));
    EXPECT_EQ(answer.value().expiresAt, QDateTime(QDate(2027, 3, 17), QTime(4, 48, 36), Qt::UTC));
    // Statuses are kept in the order their lines appear.
    EXPECT_EQ(answer.value().statuses, (QStringList{u"clientDeleteProhibited"_s, u"ok"_s}));
}

TEST(WhoisAnswer, TooFastAndUnknownTextsAreFailures)
{
    struct Case
    {
        QString text;
        FailureCause cause;
    };
    // A bare "ok", an HTML page, and a "Domain Name:" line with nothing after it are all
    // unparsable.
    const Case cases[] = {
        {u"Queried interval is too short.\r\n"_s, FailureCause::RateLimited},
        {u"Your access is too fast,please try again later.\r\n"_s, FailureCause::RateLimited},
        {u"ok"_s, FailureCause::Unparsable},
        {u"<html><body>404 Not Found</body></html>"_s, FailureCause::Unparsable},
        {u"Invalid parameters\r\n"_s, FailureCause::Unparsable},
        {u"Domain Name:\r\n"_s, FailureCause::Unparsable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const Outcome<RegistrationRecord> answer = WhoisAnswer::read(c.text);
        ASSERT_TRUE(answer.isFailure());
        EXPECT_EQ(answer.failure().cause, c.cause);
    }
}

} // namespace

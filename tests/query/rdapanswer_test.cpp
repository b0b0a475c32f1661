/*
 * Feeds RdapAnswer::read an HTTP status and a body, and checks the RegistrationRecord or Failure
 * it returns. domain() wraps a list of status strings in a minimal RDAP domain object with
 * registration, expiration and last-changed events, so each case varies only the statuses. Answers
 * are judged by the record's cellText, and failures by their cause and the HTTP status they carry.
 */
#include "query/rdapanswer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray domain(const QByteArray &statuses)
{
    return R"({"objectClassName":"domain","ldhName":"EXAMPLE.COM","status":[)" + statuses
        + R"(],"events":[{"eventAction":"registration","eventDate":"1995-08-14T04:00:00Z"},
           {"eventAction":"expiration","eventDate":"2023-08-13T04:00:00.000Z"},
           {"eventAction":"last changed","eventDate":"2022-08-14T07:01:44Z"}]})";
}

TEST(RdapAnswer, ReadsRegistrationAndDropStage)
{
    struct Case
    {
        const char *what;
        int status;
        QByteArray body;
        QString cell;
    };
    // When redemption and pending delete appear together, redemption decides the cell. The EPP
    // camel-case words, and a word followed by a URL, count the same as the spaced forms. A 404
    // means a free name only when it carries an RDAP error object or no body at all.
    const Case cases[] = {
        {"registered", 200, domain(R"("client delete prohibited","client transfer prohibited")"),
         u"已被注册"_s},
        {"no status at all", 200, R"({"objectClassName":"domain","ldhName":"A.COM"})",
         u"已被注册"_s},
        {"redemption with pending delete", 200, domain(R"("redemption period","pending delete")"),
         u"赎回期"_s},
        {"pending delete alone", 200, domain(R"("pending delete")"), u"待删除"_s},
        {"EPP words with a URL", 200,
         domain(R"("pendingDelete https://icann.org/epp#pendingDelete")"), u"待删除"_s},
        {"EPP redemption", 200, domain(R"("RedemptionPeriod","pendingDelete")"), u"赎回期"_s},
        {"404 with an RDAP error", 404,
         R"({"errorCode":404,"title":"Object not found","description":["x"]})", u"可注册"_s},
        {"404 without a body", 404, "", u"可注册"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome<RegistrationRecord> record = RdapAnswer::read(c.status, c.body);
        // On an unexpected failure, its detail is printed to show why.
        ASSERT_TRUE(record.isAnswer()) << record.failure().detail.toStdString();
        EXPECT_EQ(record.value().cellText(), c.cell);
    }
}

TEST(RdapAnswer, KeepsTheDatesOfItsEvents)
{
    const Outcome<RegistrationRecord> record = RdapAnswer::read(200, domain(R"("active")"));
    ASSERT_TRUE(record.isAnswer());
    // Both eventDate forms, with and without fractional seconds, come back as UTC times.
    EXPECT_EQ(record.value().registeredAt, QDateTime(QDate(1995, 8, 14), QTime(4, 0), Qt::UTC));
    EXPECT_EQ(record.value().expiresAt, QDateTime(QDate(2023, 8, 13), QTime(4, 0), Qt::UTC));
    EXPECT_EQ(record.value().statuses, QStringList{u"active"_s});
}

TEST(RdapAnswer, AnythingElseIsAFailureWithItsCause)
{
    struct Case
    {
        const char *what;
        int status;
        QByteArray body;
        FailureCause cause;
        int httpStatus;
    };
    // Failures read from a 200 body carry httpStatus 0; only failures decided by the status keep
    // the code. A 404 carrying an HTML page is an HttpStatus failure, unlike the empty or
    // RDAP-error 404s that read as free.
    const Case cases[] = {
        {"garbled 200", 200, "\xff\xfe{not json", FailureCause::Unparsable, 0},
        {"JSON that is no domain", 200, R"({"errorCode":404})", FailureCause::Unparsable, 0},
        {"a JSON array", 200, "[]", FailureCause::Unparsable, 0},
        {"empty 200", 200, "", FailureCause::EmptyBody, 0},
        // A web server's page, not the registry saying the name is free.
        {"HTML 404", 404, "<html><body>404 Not Found</body></html>", FailureCause::HttpStatus, 404},
        {"429", 429, "", FailureCause::RateLimited, 429},
        {"redirect elsewhere", 302, "", FailureCause::HttpStatus, 302},
        {"503", 503, "", FailureCause::HttpStatus, 503},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome<RegistrationRecord> record = RdapAnswer::read(c.status, c.body);
        ASSERT_TRUE(record.isFailure());
        EXPECT_EQ(record.failure().cause, c.cause);
        EXPECT_EQ(record.failure().httpStatus, c.httpStatus);
    }
}

} // namespace

// The CDX server's yearly answer read into captures per year, and the text the store keeps.
#include "query/cdxanswer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Header is the field-list row the answer starts with; rows() appends rows that each begin with a
// comma and closes the outer array.
const QByteArray Header = R"([["timestamp","skipcount","endtimestamp"])";

QByteArray rows(const QByteArray &lines)
{
    return Header + lines + "]";
}

// `count` years of one capture each from 1996, as many rows.
QByteArray manyRows(int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += ",[\"" + QByteArray::number(1996 + i % 30) + "0601000000\",\"0\",\"-\"]";
    return rows(lines);
}

// A case with failure set expects that cause; a case without it expects an answer whose text
// starts with text.
struct Case
{
    const char *what;
    int status;
    QByteArray body;
    std::optional<FailureCause> failure; // none: an answer, as `text` says
    // text is matched as a prefix, so a case may give only the first and last times and leave out
    // the year list.
    QString text = {};
};

} // namespace

TEST(CdxAnswer, ReadsYearsOrFailsWithTheCause)
{
    // Each row counts itself plus its skipcount: 1997 with "12" gives 1997:13, and 2001 with "0"
    // gives 2001:1. The text reads first/last/year:count. Short times are padded, so "2003"
    // becomes 20030101000000. Two rows of one year add up: (1+1)+(2+1)=5. A 403 is Blocked only
    // when the body names an access-control exception. Any other failure comes from the time, the
    // skipcount or the row shape, or from being past a cap.
    const Case cases[] = {
        {"two years, skips counted",
         200,
         rows(R"(,["19970126045828","12","19971230120000"],)"
              "\n"
              R"(["20010304000000","0","20010304000000"])"),
         {},
         u"19970126045828/20010304000000/1997:13,2001:1"_s},
        {"no skipped captures: the end left out or \"-\"",
         200,
         rows(R"(,["2003","0","-"],["20040512","0"])"),
         {},
         u"20030101000000/20040512000000/2003:1,2004:1"_s},
        {"one year in two rows adds up",
         200,
         rows(
             R"(,["20050101000000","1","20050301000000"],["20050601000000","2","20051231235959"])"),
         {},
         u"20050101000000/20051231235959/2005:5"_s},
        {"no captures", 200, "[]\n", {}, u"-/-/"_s},
        {"header without rows", 200, Header + "]", {}, u"-/-/"_s},
        {"blocked by the archive", 403,
         "<p>org.archive.wayback.exception.AdministrativeAccessControlException: Blocked</p>",
         FailureCause::Blocked},
        {"blocked by robots.txt", 403, "RobotAccessControlException", FailureCause::Blocked},
        {"an error page that says nothing", 403, "Forbidden", FailureCause::HttpStatus},
        {"server trouble", 503, "", FailureCause::HttpStatus},
        {"a redirect", 302, "", FailureCause::HttpStatus},
        {"empty body", 200, "", FailureCause::EmptyBody},
        {"two bytes", 200, "ok", FailureCause::Unparsable},
        {"html", 200, "<html><body>Wayback</body></html>", FailureCause::Unparsable},
        {"an object", 200, R"({"timestamp":"1997"})", FailureCause::Unparsable},
        {"cut short", 200, Header + R"(,["1997)", FailureCause::Unparsable},
        {"other columns", 200, R"([["urlkey","timestamp","original"],["com,a)/","1997","a"]])",
         FailureCause::Unparsable},
        {"rows that are not rows", 200, rows(R"(,"19970126045828")"), FailureCause::Unparsable},
        {"a row of numbers", 200, rows(R"(,[19970126045828,12,19971230120000])"),
         FailureCause::Unparsable},
        {"letters in the time", 200, rows(R"(,["1997O126045828","1","-"])"),
         FailureCause::Unparsable},
        {"no such date", 200, rows(R"(,["19971340045828","1","-"])"), FailureCause::Unparsable},
        {"before the archive", 200, rows(R"(,["18991231000000","0","-"])"),
         FailureCause::Unparsable},
        {"far in the future", 200, rows(R"(,["29990101000000","0","-"])"),
         FailureCause::Unparsable},
        {"negative skips", 200, rows(R"(,["19970126045828","-3","-"])"), FailureCause::Unparsable},
        {"absurd skips", 200, rows(R"(,["19970126045828","99999999999","-"])"),
         FailureCause::Unparsable},
        {"ends before it starts", 200, rows(R"(,["19970126045828","1","19960101000000"])"),
         FailureCause::Unparsable},
        {"ends in another year", 200, rows(R"(,["19970126045828","1","19980101000000"])"),
         FailureCause::Unparsable},
        {"as many rows as the cap",
         200,
         manyRows(CdxAnswer::MaxRows),
         {},
         u"19960601000000/20250601000000/"_s},
        {"more rows than years can explain", 200, manyRows(CdxAnswer::MaxRows + 1),
         FailureCause::Unparsable},
        {"past the body cap", 200,
         rows(",[\"1997\",\"0\",\"-\"]" + QByteArray(CdxAnswer::MaxBytes, ' ')),
         FailureCause::BodyTooLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome<CaptureYears> got = CdxAnswer::parse(c.status, c.body);
        if (c.failure) {
            // If an answer comes back where a failure was expected, its text is printed to show
            // what was read.
            ASSERT_TRUE(got.isFailure()) << got.value().toText().toStdString();
            EXPECT_EQ(got.failure().cause, *c.failure) << got.failure().text().toStdString();
            continue;
        }
        ASSERT_TRUE(got.isAnswer())
            << got.failure().text().toStdString() << " " << got.failure().detail.toStdString();
        EXPECT_TRUE(got.value().toText().startsWith(c.text)) << got.value().toText().toStdString();
    }
}

TEST(CdxAnswer, TotalsAndEndsOfTheYears)
{
    // 1999 counts 4 skipped captures plus the row itself, 5 in all, and 2012 counts 1, so the
    // total is 6. first is the first row's time, and last is the second row's own time because its
    // end is "-".
    const Outcome<CaptureYears> got = CdxAnswer::parse(
        200, rows(R"(,["19990704101010","4","19991111000000"],["20120101000001","0","-"])"));
    ASSERT_TRUE(got.isAnswer());
    EXPECT_EQ(got.value().total(), 6);
    EXPECT_EQ(got.value().perYear, (QMap<int, int>{{1999, 5}, {2012, 1}}));
    EXPECT_EQ(got.value().first, QDateTime(QDate(1999, 7, 4), QTime(10, 10, 10), Qt::UTC));
    EXPECT_EQ(got.value().last, QDateTime(QDate(2012, 1, 1), QTime(0, 0, 1), Qt::UTC));
}

TEST(CdxAnswer, StoredTextComesBackOrIsRefused)
{
    const Outcome<CaptureYears> parsed = CdxAnswer::parse(
        200, rows(R"(,["19970126045828","12","19971230120000"],["20010304000000","0","-"])"));
    ASSERT_TRUE(parsed.isAnswer());
    // The empty CaptureYears{} must round-trip as well as a parsed value.
    for (const CaptureYears &years : {parsed.value(), CaptureYears{}})
        EXPECT_EQ(CaptureYears::fromText(years.toText()), years) << years.toText().toStdString();

    // Each text must be refused, including a trailing comma, an extra field, a duplicated year and
    // a 20000-character tail.
    const QString bad[] = {
        u""_s,
        u"-/-"_s,
        u"garbage"_s,
        u"19970126045828/20010304000000/"_s, // years missing
        u"19970126045828/20010304000000/1997:13,2001"_s,
        u"19970126045828/20010304000000/1997:0,2001:1"_s, // a year without captures
        u"19970126045828/20010304000000/1997:-1,2001:1"_s,
        u"19970126045828/20010304000000/1997:13,1997:2,2001:1"_s,
        u"19970126045828/20010304000000/1998:13,2001:1"_s, // first year is not the first's
        u"20010304000000/19970126045828/1997:13,2001:1"_s, // last before first
        u"18970126045828/20010304000000/1897:13,2001:1"_s,
        u"19970126045828/20010304000000/1997:13,2001:1,"_s,
        u"1997012604582x/20010304000000/1997:13,2001:1"_s,
        u"19970126045828/20010304000000/1997:13,2001:1/x"_s,
        u"-/-/"_s + QString(20000, u'1'),
    };
    for (const QString &text : bad)
        EXPECT_FALSE(CaptureYears::fromText(text).has_value()) << text.left(80).toStdString();
}

/*
 * Checks the drop-list parsers and the zip entry reader by running tables of cases. Each case
 * pairs raw bytes with the names, days or failure cause expected back. zipOf builds archives in
 * memory with QuaZip, so ZipEntry::read sees real zip bytes without any file on disk. Registry
 * text decoding, line-by-line reading of the pool list, header-led column finding in the Dynadot
 * CSV, screening of dated names and the capped entry read are each checked separately, with
 * failing inputs kept beside good ones.
 */
#include "sources/droplists.h"
#include "sources/zipentry.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QBuffer>
#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using DropLists::DatedName;

namespace {

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions returning
// void; a failed open is reported and the bytes are still returned.
QByteArray zipOf(const QList<std::pair<QString, QByteArray>> &entries)
{
    QBuffer buffer;
    QuaZip zip(&buffer);
    EXPECT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto &[name, content] : entries) {
        QuaZipFile file(&zip);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
        file.write(content);
        file.close();
    }
    // Closing the archive writes its central directory at the end, so reading the buffer before
    // this would give an incomplete archive.
    zip.close();
    return buffer.data();
}

TEST(RegistryFile, UtfEightOrGbAndBracketedNames)
{
    // One text holds the registry's header line, a bracketed name and a Chinese name, so every
    // good encoding must decode to exactly this string.
    const QString text = u"中国互联网络信息中心 今日删除域名\r\n[abcd.cn]\r\n中文名.cn\r\n"_s;
    QStringEncoder gb("GB18030");
    const struct
    {
        QByteArray bytes;
        std::optional<QString> decoded;
    } cases[] = {
        {text.toUtf8(), text},
        {"\xEF\xBB\xBF" + text.toUtf8(), text}, // a byte-order mark is dropped
        {QByteArray(gb.encode(text)), text},
        {QByteArray("\x81\x20\xFF\x80 broken"), std::nullopt},
    };
    // The hex of the input identifies the failing case, since the bytes themselves may not print.
    for (const auto &c : cases)
        EXPECT_EQ(DropLists::decodeRegistryFile(c.bytes), c.decoded) << c.bytes.toHex().constData();
}

TEST(PoolList, DomainAndDayOfEachLine)
{
    // The first case shows names lowercased, CR-LF and LF both ending lines, extra columns ignored
    // and dates read month first: 3/2/2011 becomes 2 March 2011. The second drops a header, a name
    // without a dot and an impossible date while the list still succeeds. Empty input is an empty
    // list; only text with no readable line fails.
    const struct
    {
        QByteArray text;
        QList<DatedName> names; // empty with `fails`: Unparsable
        bool fails = false;
    } cases[] = {
        {"ABC.com,3/2/2011 12:00:00 AM,\r\nxyz.net,12/31/2011 12:00:00 AM,x,y\n"
         "q.com,8/19/2011 12:00:00 AM\n",
         {{u"abc.com"_s, {2011, 3, 2}},
          {u"xyz.net"_s, {2011, 12, 31}},
          {u"q.com"_s, {2011, 8, 19}}}},
        {"Domain,Date\nabc.com,3/2/2011 12:00:00 AM\nnodot,3/2/2011\nbad.com,31/31/2011\n",
         {{u"abc.com"_s, {2011, 3, 2}}}},
        {"", {}},
        {"<html><body>Access denied</body></html>\n", {}, true},
        {"just some words\nand more\n", {}, true},
    };
    for (const auto &c : cases) {
        const auto names = DropLists::poolNames(c.text);
        // ASSERT ends the case before value() or failure() could be read from the wrong side of
        // the outcome.
        ASSERT_EQ(names.isFailure(), c.fails) << c.text.constData();
        if (c.fails)
            EXPECT_EQ(names.failure().cause, FailureCause::Unparsable);
        else
            EXPECT_EQ(names.value(), c.names) << c.text.constData();
    }
}

TEST(DynadotList, ColumnsFoundByTheirHeaders)
{
    // Header names pick the columns: Domain or Domain Name, Drop Date or End Date. The quoted
    // "1,200" stays one field, and the row with an empty date is dropped. A header-only file is an
    // empty list, but, unlike the pool list, empty input fails, as does a file without those
    // headers.
    const struct
    {
        QByteArray csv;
        QList<DatedName> names;
        bool fails = false;
    } cases[] = {
        {"Domain,Drop Date,Backorders\r\nabc.com,2011-03-02,3\r\nxyz.net,2011-03-03,0\r\n",
         {{u"abc.com"_s, {2011, 3, 2}}, {u"xyz.net"_s, {2011, 3, 3}}}},
        // Columns in another order, quoted fields, a time after the date, other date shapes.
        {"\"Backorders\",\"End Date\",\"Domain Name\"\n\"1,200\",\"2011/3/2 08:00\",\"ABC.COM\"\n"
         "2,3/4/2011,q.net\n3,,empty.com\n",
         {{u"abc.com"_s, {2011, 3, 2}}, {u"q.net"_s, {2011, 3, 4}}}},
        {"Domain,Drop Date\n", {}},
        {"name,price\nabc.com,3\n", {}, true},
        {"", {}, true},
    };
    for (const auto &c : cases) {
        const auto names = DropLists::dynadotNames(c.csv);
        ASSERT_EQ(names.isFailure(), c.fails) << c.csv.constData();
        if (!c.fails) {
            EXPECT_EQ(names.value(), c.names) << c.csv.constData();
        }
    }
}

TEST(DropScreen, DaySuffixLengthTypeAndKeyword)
{
    const QDate day(2011, 3, 2);
    const QList<DatedName> names{
        {u"abcd.com"_s, day},  {u"1234.com"_s, day},    {u"ab12.com"_s, day},
        {u"abcd.net"_s, day},  {u"abcde.com"_s, day},   {u"abcd.com"_s, day.addDays(1)},
        {u"ab-cd.com"_s, day}, {u"shopabc.com"_s, day}, {u"abcd.com"_s, day}, // listed twice
    };
    // Screen's fields run day, suffix, length (0 for any), two type flags, keyword. Traced from
    // the cases: at length 4 with only the first flag, only abcd.com stays; with only the second
    // flag, only the all-digit 1234.com stays; with neither, nothing does. SHOP matches shopabc
    // regardless of case, and abcd.com, listed twice for the day, comes back once.
    const struct
    {
        DropLists::Screen screen;
        QStringList kept;
    } cases[] = {
        {{day, u"com"_s, 0, true, true, {}},
         {u"abcd.com"_s, u"1234.com"_s, u"ab12.com"_s, u"abcde.com"_s, u"ab-cd.com"_s,
          u"shopabc.com"_s}},
        {{day, u"com"_s, 4, true, true, {}}, {u"abcd.com"_s, u"1234.com"_s, u"ab12.com"_s}},
        {{day, u"com"_s, 4, true, false, {}}, {u"abcd.com"_s}},
        {{day, u"com"_s, 0, false, true, {}}, {u"1234.com"_s}},
        {{day, u"com"_s, 0, false, false, {}}, {}},
        {{day, u"net"_s, 0, true, true, {}}, {u"abcd.net"_s}},
        {{day, u"com"_s, 0, true, true, u"SHOP"_s}, {u"shopabc.com"_s}},
        {{day.addDays(1), u"com"_s, 0, true, true, {}}, {u"abcd.com"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DropLists::screened(names, c.screen), c.kept);
}

TEST(ZipEntry, OnlyTheExpectedEntryWithinItsCap)
{
    const QByteArray list = "abc.com,3/2/2011 12:00:00 AM\n";
    // readme.txt comes first, so the wanted entry must be found by name, not by position.
    const QByteArray good
        = zipOf({{u"readme.txt"_s, "hello"}, {u"PoolDeletingDomainsList.txt"_s, list}});
    // 200,000 bytes against a cap of 100,000 must give BodyTooLarge, not a shortened entry.
    const QByteArray big = zipOf({{u"PoolDeletingDomainsList.txt"_s, QByteArray(200'000, 'a')}});
    const struct
    {
        const char *what;
        QByteArray archive;
        qint64 cap;
        std::optional<FailureCause> cause; // none: the entry comes back whole
    } cases[] = {
        {"good", good, 1024, std::nullopt},
        {"entry over the cap", big, 100'000, FailureCause::BodyTooLarge},
        {"no such entry", zipOf({{u"other.txt"_s, list}}), 1024, FailureCause::Unparsable},
        {"not a zip", "<html>Please verify you are human</html>", 1024, FailureCause::Unparsable},
        {"cut short", good.left(good.size() / 2), 1024, FailureCause::Unparsable},
    };
    for (const auto &c : cases) {
        const Outcome<QByteArray> entry
            = ZipEntry::read(c.archive, u"PoolDeletingDomainsList.txt"_s, c.cap);
        if (!c.cause) {
            ASSERT_TRUE(entry.isAnswer()) << c.what;
            EXPECT_EQ(entry.value(), list);
        } else {
            ASSERT_TRUE(entry.isFailure()) << c.what;
            EXPECT_EQ(entry.failure().cause, *c.cause) << c.what;
        }
    }
}

} // namespace

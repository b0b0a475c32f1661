/*
 * Checks the pieces of the toolbar PageRank look-up: 32-bit logical shifts, the checksum sent with
 * each query, the host-name shape test and LookupPageRank itself. The checksum is compared against
 * referenceHash, a rotation-based restatement of the same hash, so the shift-based code must agree
 * bit for bit over texts both shorter and longer than the key. LookupPageRank runs against a
 * LoopbackServer that the fixture registers as the toolbarpr service. The server's handler records
 * the parameters it was asked with and replies with whatever body the test last set.
 */
#include "fetch/servicetable.h"
#include "loopbackserver.h"
#include "query/przhihuoqu.h"

#include <gtest/gtest.h>

#include <bit>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace przhihuoqu;

namespace {

// The hash written as a rotation, to check the shift-based one against.
quint32 referenceHash(const QByteArray &text)
{
    // Each text byte is paired with the key byte at the same index modulo the key size, so texts
    // longer than the key reuse it from its first byte.
    static const QByteArray key = "Wtzp uqkkgd iwb ueh bdpn eeve dotdhext fajdyxq; any fixed text "
                                  "of this exact size works";
    quint32 h = 0x01020345;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Both bytes pass through quint8 before widening, so bytes above 0x7f are not
        // sign-extended into the upper 24 bits of h.
        h ^= quint32(quint8(key[i % key.size()])) ^ quint32(quint8(text[i]));
        // A left rotation by 9 equals (h << 9) | (h >> 23), which the shift-based version has to
        // reproduce using logical shifts only.
        h = std::rotl(h, 9);
    }
    return h;
}

TEST(Shift32, LogicalShiftsOverTheWholeRange)
{
    struct Case
    {
        quint32 value;
        int n;
        quint32 left;
        quint32 right;
    };
    // Shifts by 0 and by 31 bound the range. 0xf0000000 >> 4 giving 0x0f000000 shows that the
    // right shift fills with zeros even when the top bit is set.
    const Case cases[] = {
        {0x80000001u, 0, 0x80000001u, 0x80000001u},
        {0x80000001u, 31, 0x80000000u, 1u},
        {0x7ffffffeu, 31, 0u, 0u},
        {0xf0000000u, 4, 0u, 0x0f000000u}, // no sign bits come in from the top
        {0x0000000fu, 30, 0xc0000000u, 0u},
        {0xffffffffu, 9, 0xfffffe00u, 0x007fffffu},
        {0x12345678u, 16, 0x56780000u, 0x00001234u},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ShiftLeft32(c.value, c.n), c.left) << std::hex << c.value << " << " << c.n;
        EXPECT_EQ(ShiftRight32(c.value, c.n), c.right) << std::hex << c.value << " >> " << c.n;
    }
}

TEST(PageRankChecksum, EmptyTextGivesTheSeed)
{
    // With no bytes the loop never runs, so h stays 0x01020345. The checksum is "8" followed by
    // its hex digits, which gives "81020345".
    EXPECT_EQ(PageRankChecksum(QString()), u"81020345"_s);
}

TEST(PageRankChecksum, AgreesWithTheRotationAcrossTheKeyLength)
{
    // Texts longer than the key wrap around to its first character.
    const QByteArray longName = QByteArray(60, 'a') + '.' + QByteArray(60, 'b') + ".com";
    for (const QByteArray &text :
         {QByteArray("a"), QByteArray("www.abc.com"), QByteArray("abc.com:8080/"), longName}) {
        EXPECT_EQ(PageRankChecksum(QString::fromLatin1(text)),
                  QString(u"8"_s + QString::number(referenceHash(text), 16)))
            << text.constData();
    }
    // A single changed byte must change the result.
    EXPECT_NE(PageRankChecksum(u"abc.com"_s), PageRankChecksum(u"abd.com"_s));
}

TEST(PageRankChecksum, HashBelowTopNibbleHasNoLeadingZero)
{
    QByteArray name;
    for (int n = 0; n < 10000; ++n) {
        const QByteArray candidate = "n" + QByteArray::number(n) + ".com";
        // A hash below 0x10000000 has at most seven hex digits, so the checksum must print it
        // without zero padding and stay shorter than nine characters.
        if (referenceHash(candidate) < 0x10000000u) {
            name = candidate;
            break;
        }
    }
    // Fails, rather than passing vacuously, if none of the 10000 candidates qualifies.
    ASSERT_FALSE(name.isEmpty());
    const QString sum = PageRankChecksum(QString::fromLatin1(name));
    EXPECT_LT(sum.size(), 9);
    EXPECT_NE(sum.at(1), u'0');
    EXPECT_EQ(sum, QString(u"8"_s + QString::number(referenceHash(name), 16)));
}

TEST(IsHostName, ShapeOfAHostWithOptionalPortAndSlash)
{
    // Accepted forms: an optional port (even an empty one), one trailing slash, upper case
    // letters, and underscores or hyphens inside a label.
    const QStringList hosts
        = {u"www.abc.com"_s, u"abc.com:8080"_s, u"abc.com/"_s, u"ABC.Com"_s,
           u"a_b.c-d.cn"_s,  u"abc.com:"_s,     u"1.2"_s,      u"abc.com:80/"_s};
    for (const QString &text : hosts)
        EXPECT_TRUE(IsHostName(text)) << text.toStdString();

    // Refused forms: a single label, an empty label, a label that starts with a hyphen, underscore
    // or dot, a path, a doubled slash or port, whitespace, and non-ASCII characters.
    const QStringList others
        = {u"abc"_s,          u"abc..com"_s,      u"-abc.com"_s,  u"abc.com/index"_s, QString(),
           u"abc.com\n"_s,    u".abc.com"_s,      u"abc.com//"_s, u"abc.com:80:80"_s, u"abc.com "_s,
           u"www.中文.com"_s, u"\u212Aabc.com"_s, u"_abc.com"_s,  u"abc.-com"_s};
    for (const QString &text : others)
        EXPECT_FALSE(IsHostName(text)) << text.toStdString();
}

class LookupPageRankTest : public ::testing::Test
{
protected:
    LookupPageRankTest()
    {
        // The handler runs on the server's side, so the recorded parameters and the reply are read
        // and written under the mutex.
        server.get("/search", [this](const httplib::Request &request, httplib::Response &response) {
            std::lock_guard lock(mutex);
            query = request.get_param_value("q");
            checksum = request.get_param_value("ch");
            client = request.get_param_value("client");
            response.set_content(reply, "text/plain");
        });
        server.start();
        // Points the toolbarpr service at the loopback port so that LookupPageRank asks this
        // server. The destructor resets the table so later tests see the defaults.
        ServiceTable::applyOverride(u"toolbarpr=127.0.0.1:%1"_s.arg(server.port()));
    }
    ~LookupPageRankTest() override { ServiceTable::reset(); }

    Outcome<QString> lookUp(const std::string &body, const QString &domain = u"abc.com"_s)
    {
        {
            std::lock_guard lock(mutex);
            reply = body;
        }
        // LookupPageRank returns its Outcome directly, so whatever the handler recorded can be
        // checked right after this returns.
        return LookupPageRank(domain);
    }

    LoopbackServer server;
    std::mutex mutex;
    std::string reply, query, checksum, client;
};

TEST_F(LookupPageRankTest, RankByReplyShape)
{
    struct Case
    {
        std::string reply;
        std::optional<QString> rank; // none: a failure, never a rank of 0
    };
    // A rank reply is accepted only at 11 or 12 characters, counted as characters rather than
    // bytes, and including its trailing newline. The text after the second colon, trimmed, is the
    // rank, so one or two digits pass and three digits fail.
    const Case cases[] = {
        {"Rank_1:1:5\n", u"5"_s}, // 11 characters
        {"Rank_1:2:10\n", u"10"_s}, // 12
        {"Rank_1:1: \n", u""_s}, // no number: the caller makes it 0
        {"Rank_1:2: 7\n", u"7"_s}, // spaces trimmed
        {"", std::nullopt}, // empty body: as likely a dropped relay as "no rank"
        {"Rank_1:3:100\n", std::nullopt}, // 13
        {"Rank_1:1:5", std::nullopt}, // 10
        {"排名_1:1:5\n", std::nullopt}, // 11 bytes are not 11 characters
        {"<html>not found</html>", std::nullopt}, // an error page
    };
    for (const Case &c : cases) {
        const Outcome<QString> found = lookUp(c.reply);
        ASSERT_EQ(found.isAnswer(), c.rank.has_value()) << c.reply;
        if (c.rank)
            EXPECT_EQ(found.value(), *c.rank) << c.reply;
        else
            EXPECT_EQ(found.failure().cause, c.reply.empty() ? FailureCause::EmptyBody
                                                             : FailureCause::Unparsable)
                << c.reply;
    }
}

TEST_F(LookupPageRankTest, AsksForTheDomainWithItsChecksum)
{
    lookUp("Rank_1:1:5\n", u"www.abc.com:8080/"_s);
    std::lock_guard lock(mutex);
    EXPECT_EQ(client, "navclient-auto");
    // The query carries the domain exactly as given, with www, port and slash kept, and the
    // checksum is computed over that same text.
    EXPECT_EQ(query, "info:www.abc.com:8080/");
    EXPECT_EQ(QString::fromStdString(checksum), PageRankChecksum(u"www.abc.com:8080/"_s));
}

} // namespace

// The simulator's generated data, fetched over loopback as the program fetches them.
#include "simdata.h"
#include "simserver.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

// Checks the generated deletion lists, the version file and the fallback pages as served over
// loopback. It also checks that SimData alone yields the same bytes the server sends. startSim
// sets the simulated today to 2011-05-20 when the config leaves it invalid. fetch returns the raw
// body and, if asked, the status. decodeGb2312 fails the test on any byte GB2312 cannot decode.
// The five list files are tied to days around today, so moving today by one day moves each day's
// content to a neighbouring file name.
const QDate day(2011, 5, 20);

// An invalid today in the config is how a default config asks for the fixed day.
std::unique_ptr<SimServer> startSim(SimConfig config = {})
{
    if (!config.today.isValid())
        config.today = day;
    auto sim = std::make_unique<SimServer>(std::move(config));
    EXPECT_TRUE(sim->start(0));
    return sim;
}

std::string fetch(SimServer &sim, const std::string &target, int *status = nullptr)
{
    httplib::Client client(sim.bindAddress(), sim.port());
    auto result = client.Get(target);
    EXPECT_TRUE(result) << target << ": " << httplib::to_string(result.error());
    if (!result)
        return {};
    // The status is written only when a response arrived; callers start it at 0.
    if (status)
        *status = result->status;
    return result->body;
}

QString decodeGb2312(const std::string &bytes)
{
    QStringDecoder decoder("GB2312");
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    EXPECT_FALSE(decoder.hasError());
    return text;
}

// Keeps each line containing a dot, brackets included, and drops blank and dotless lines.
QSet<QString> namesOf(const QString &file)
{
    QSet<QString> names;
    for (const QString &line : file.split(u'\n'))
        if (line.contains(u'.'))
            names.insert(line);
    return names;
}

} // namespace

TEST(SimData, FiveDeletionFilesAreGb2312ListsOfTheirDays)
{
    auto sim = startSim();
    // Each file paired with its day's offset from today: 1 is today, 2 and 3 are the two days
    // before, and future1 and future2 are the two days after.
    const std::pair<const char *, int> files[] = {{"1todayDel.txt", 0},
                                                  {"2todayDel.txt", -1},
                                                  {"3todayDel.txt", -2},
                                                  {"future1todayDel.txt", 1},
                                                  {"future2todayDel.txt", 2}};
    // An optional bracket pair around a label of 1 to 12 characters with no dot, bracket or space,
    // followed by one or two lowercase dotted suffixes, such as [abc.com.cn].
    const QRegularExpression domain(u"^\\[?[^.\\[\\]\\s]{1,12}(\\.[a-z]+){1,2}\\]?$"_s);
    const QRegularExpression digitsOnly(u"^\\d+$"_s);
    const QRegularExpression chinese(u"^[\\x{4e00}-\\x{9fa5}]+$"_s);

    for (const auto &[file, offset] : files) {
        SCOPED_TRACE(file);
        int status = 0;
        const std::string bytes
            = fetch(*sim, std::string("/download/registar_list/") + file, &status);
        EXPECT_EQ(status, 200);
        // The default body uses LF line ends only; CRLF is tested separately.
        EXPECT_EQ(bytes.find('\r'), std::string::npos);
        const QStringList lines = decodeGb2312(bytes).split(u'\n');

        // Header, then the date line of the file's own day.
        ASSERT_GT(lines.size(), 4);
        // The first two lines are the header, and the third is the date line for the file's own
        // day.
        EXPECT_EQ(lines[2], u"删除日期："_s + day.addDays(offset).toString(u"yyyy-MM-dd"_s));

        int names = 0, bracketed = 0, blank = 0, comCn = 0, plainCn = 0, otherCn = 0,
            digitNames = 0, hyphened = 0, chineseNames = 0;
        int shortest = 99, longest = 0;
        // Name lines start after the date line. Blank lines are counted rather than matched
        // against the pattern.
        for (qsizetype i = 3; i < lines.size(); ++i) {
            const QString &line = lines[i];
            if (line.isEmpty()) {
                ++blank;
                continue;
            }
            ASSERT_TRUE(domain.match(line).hasMatch()) << line.toStdString();
            ++names;
            bracketed += line.startsWith(u'[') && line.endsWith(u']');
            QString name = line;
            // Brackets are stripped first. section(u'.', 1) keeps the whole suffix, so abc.com.cn
            // gives com.cn, not cn.
            name.remove(u'[').remove(u']');
            const QString part = name.section(u'.', 0, 0);
            const QString suffix = name.section(u'.', 1);
            comCn += suffix == u"com.cn";
            plainCn += suffix == u"cn";
            otherCn += suffix == u"net.cn" || suffix == u"org.cn" || suffix == u"bj.cn";
            digitNames += digitsOnly.match(part).hasMatch();
            hyphened += part.contains(u'-');
            chineseNames += chinese.match(part).hasMatch();
            shortest = std::min<int>(shortest, part.size());
            longest = std::max<int>(longest, part.size());
        }
        EXPECT_GE(names, 3000);
        EXPECT_LE(names, 8000);
        EXPECT_GT(bracketed, 0);
        EXPECT_GT(blank, 1);
        EXPECT_GT(plainCn, names / 3);
        EXPECT_GT(comCn, names / 6);
        EXPECT_GT(otherCn, names / 50);
        EXPECT_GT(digitNames, 0);
        EXPECT_GT(hyphened, 0);
        EXPECT_GT(chineseNames, 0);
        // Lengths are of the label alone, without brackets or suffix.
        EXPECT_EQ(shortest, 1);
        EXPECT_GE(longest, 10);
        EXPECT_LE(longest, 12);
    }
}

TEST(SimData, SameSeedAndDayGiveTheSameBytes)
{
    SimConfig config;
    config.seed = 7;
    auto first = startSim(config);
    // A day later, yesterday's file is the file that was today's.
    config.today = day.addDays(1);
    auto nextDay = startSim(config);

    const std::string today = fetch(*first, "/download/registar_list/1todayDel.txt");
    EXPECT_EQ(fetch(*nextDay, "/download/registar_list/2todayDel.txt"), today);
    EXPECT_EQ(fetch(*first, "/download/registar_list/future1todayDel.txt"),
              fetch(*nextDay, "/download/registar_list/1todayDel.txt"));
    // SimData built with the same seed yields the served file directly, without a server.
    EXPECT_EQ(*SimData(7).deletionFile(day), today);

    // Another day or another seed gives other names, not a shuffled copy.
    const QSet<QString> names = namesOf(decodeGb2312(today));
    for (const QString &other : {decodeGb2312(*SimData(7).deletionFile(day.addDays(5))),
                                 decodeGb2312(*SimData(8).deletionFile(day))}) {
        const QSet<QString> otherNames = namesOf(other);
        // Sharing under a tenth of the names shows the names themselves differ, whereas a
        // reordered copy would share all of them.
        EXPECT_LT(QSet<QString>(names).intersect(otherNames).size(), names.size() / 10);
    }
}

TEST(SimData, CrLfVariantDiffersOnlyInLineEnds)
{
    auto sim = startSim();
    const std::string lf = fetch(*sim, "/download/registar_list/1todayDel.txt");
    const std::string crlf = fetch(*sim, "/download/registar_list/1todayDel.txt?crlf=1");
    ASSERT_GT(crlf.size(), lf.size());
    std::string stripped;
    // Every \r must be followed by \n and every \n preceded by \r. Dropping the \r bytes must give
    // back the LF body exactly.
    for (std::size_t i = 0; i < crlf.size(); ++i) {
        if (crlf[i] == '\r') {
            ASSERT_EQ(crlf[i + 1], '\n');
            continue;
        }
        if (crlf[i] == '\n') {
            ASSERT_EQ(crlf[i - 1], '\r');
        }
        stripped += crlf[i];
    }
    EXPECT_EQ(stripped, lf);

    SimConfig config;
    config.crlf = true;
    auto crlfByDefault = startSim(config);
    // config.crlf flips the default, and ?crlf=0 still asks for LF.
    EXPECT_EQ(fetch(*crlfByDefault, "/download/registar_list/1todayDel.txt"), crlf);
    EXPECT_EQ(fetch(*crlfByDefault, "/download/registar_list/1todayDel.txt?crlf=0"), lf);
}

TEST(SimData, VersionFileAndDownloadPage)
{
    SimConfig config;
    config.versionText = "9.0";
    auto sim = startSim(config);
    // Only the first line of the CRLF-split version file is checked.
    auto firstLine
        = [&] { return decodeGb2312(fetch(*sim, "/quorvel/dediro.txt")).split(u"\r\n"_s).first(); };
    EXPECT_EQ(firstLine(), u"9.0");

    // The control endpoint sets the version text. %20 checks that a trailing space is kept rather
    // than trimmed.
    fetch(*sim, "/_sim/version?text=8.8%20");
    EXPECT_EQ(firstLine(), u"8.8 ");
    fetch(*sim, "/_sim/version?text=8.8");
    EXPECT_EQ(firstLine(), u"8.8");

    int status = 0;
    const QString page = decodeGb2312(fetch(*sim, "/quorvel/dediro.html", &status));
    EXPECT_EQ(status, 200);
    // The download page follows the version text set through the control endpoint.
    EXPECT_TRUE(page.contains(u"最新版本：8.8"));
}

TEST(SimData, UnknownPathsGetA404PageAndTodayCanMove)
{
    auto sim = startSim();
    // 4todayDel.txt lies beyond the five list files, so it is unknown like the other targets.
    for (const char *target :
         {"/", "/download/registar_list/4todayDel.txt", "/quorvel/x.txt", "/s?x=abc.cn"}) {
        int status = 0;
        const std::string page = fetch(*sim, target, &status);
        EXPECT_EQ(status, 404) << target;
        // Every 404 body must be between 400 and 600 bytes.
        EXPECT_GE(page.size(), 400u);
        EXPECT_LE(page.size(), 600u);
    }

    // The control endpoint moves today, and the served list then equals SimData's file for the new
    // day.
    fetch(*sim, "/_sim/date?day=2012-2-29");
    EXPECT_EQ(sim->data().today(), QDate(2012, 2, 29));
    EXPECT_EQ(fetch(*sim, "/download/registar_list/1todayDel.txt"),
              *sim->data().deletionFile(QDate(2012, 2, 29)));
    // day=today moves the simulated day back to the machine's current date.
    fetch(*sim, "/_sim/date?day=today");
    EXPECT_EQ(sim->data().today(), QDate::currentDate());
}

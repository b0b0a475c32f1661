// The program itself, run as a script would run it, against the simulator in this process.
#include "simserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// lines() skips empty parts, so the trailing newline and any blank output lines do not count as
// lines.
struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
    QStringList lines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
};

// One simulator per test, started on port 0 so it takes any free port. The counters record which
// services the program actually reached; they are atomic so the observer can bump them while the
// test reads them.
class QuorvelCli : public ::testing::Test
{
protected:
    explicit QuorvelCli(SimConfig config = {})
        : m_sim(std::move(config))
    { }

    void SetUp() override
    {
        // Requests are sorted by path fragment: paths with "/domain/" count as registry requests
        // and paths with "/cdx/search/cdx" as archive requests.
        m_sim.setRequestObserver([this](const std::string &path) {
            if (path.find("/domain/") != std::string::npos)
                ++m_registryRequests;
            if (path.find("/cdx/search/cdx") != std::string::npos)
                ++m_archiveRequests;
        });
        ASSERT_TRUE(m_sim.start(0));
    }

    // Every service at the simulator, WHOIS at its own port; the user's folders in a
    // temporary one.
    CliRun run(const QStringList &arguments, const QByteArray &input = {}) const
    {
        // Closing the write channel gives the program end of input, so a measure run reading
        // standard input can finish.
        QProcess process;
        start(process, arguments);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(u' ').toStdString();
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    void start(QProcess &process, const QStringList &arguments) const
    {
        // HOME and the XDG folders point into the temporary directory, so runs never touch the
        // real user's settings or cache, and each test starts empty. The settings file written by
        // the archive test lands here too.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, m_home.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
        environment.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
        process.setProcessEnvironment(environment);
        // Every run gets the simulator as the host for all services, a separate WHOIS override and
        // a database in the temporary folder. The test's own arguments come after these, so a case
        // can add a further --service-host of its own.
        const QString sim = u"127.0.0.1:%1"_s.arg(m_sim.port());
        process.start(QStringLiteral(QUORVEL_CLI_PATH),
                      QStringList{u"--service-host"_s, sim, u"--service-host"_s,
                                  u"whois=127.0.0.1:%1"_s.arg(m_sim.whoisPort()), u"--db"_s,
                                  m_home.filePath(u"quorvel.sqlite"_s)}
                          + arguments);
    }

    SimServer m_sim;
    QTemporaryDir m_home;
    std::atomic<int> m_registryRequests{0};
    std::atomic<int> m_archiveRequests{0};
};

TEST_F(QuorvelCli, ListPrintsTheDaysNamesAndOnlyThem)
{
    // Over 100 lines shows a real day's list came through, and every line must carry the .cn
    // suffix.
    const CliRun all = run({u"list"_s, u"--suffix"_s, u"cn"_s});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    ASSERT_GT(all.lines().size(), 100);
    for (const QString &name : all.lines())
        EXPECT_TRUE(name.endsWith(u".cn"_s)) << name.toStdString();

    const CliRun five
        = run({u"list"_s, u"--suffix"_s, u"cn"_s, u"--length"_s, u"5"_s, u"--no-digits"_s});
    ASSERT_EQ(five.exitCode, 0) << five.err.toStdString();
    ASSERT_FALSE(five.lines().isEmpty());
    for (const QString &name : five.lines()) {
        // Five name characters plus the three characters of ".cn" make 8. Each filtered name must
        // also appear in the unfiltered list.
        EXPECT_EQ(name.size(), 5 + 3) << name.toStdString();
        EXPECT_TRUE(all.lines().contains(name)) << name.toStdString();
    }
    EXPECT_TRUE(all.err.contains(u"listed"_s)); // progress and the end go to standard error
}

TEST_F(QuorvelCli, MeasureCsvAndJsonAgreeAndAnswerEveryCell)
{
    // The input holds a repeat, spaces around a name and a blank line. The expected output is a
    // header plus abcd.com, qq.com (trimmed) and example.net, which is why qq.com is at index 2.
    const QByteArray names = "abcd.com\n  qq.com  \n\nabcd.com\nexample.net\n";
    const QStringList measures = {u"measure"_s, u"--measures"_s, u"registration,rank"_s};
    const CliRun csv = run(measures, names);
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    const QStringList lines = csv.lines();
    ASSERT_EQ(lines.size(), 4) << csv.out.toStdString(); // the repeat and the blank are dropped
    EXPECT_EQ(lines[0], u"domain,registration,rank"_s);
    EXPECT_TRUE(lines[2].startsWith(u"qq.com,"_s));

    const CliRun json = run(measures + QStringList{u"--format"_s, u"json"_s}, names);
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    // JSON has no header line, so JSON line i pairs with CSV line i + 1. Splitting the CSV on
    // commas assumes none of these cells needs quoting.
    ASSERT_EQ(json.lines().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject row = QJsonDocument::fromJson(json.lines()[i].toUtf8()).object();
        const QStringList cells = lines[i + 1].split(u',');
        EXPECT_EQ(row[u"domain"_s].toString(), cells[0]);
        for (const auto &[key, column] : {std::pair{u"registration"_s, 1}, {u"rank"_s, 2}}) {
            const QJsonObject cell = row[key].toObject();
            EXPECT_EQ(cell[u"state"_s].toString(), u"answer"_s)
                << cell[u"reason"_s].toString().toStdString();
            EXPECT_EQ(cell[u"value"_s].toString(), cells[column]);
            EXPECT_FALSE(cells[column].isEmpty());
        }
    }
}

TEST_F(QuorvelCli, ExitStatusSaysWhatHappened)
{
    // Opening for write creates the empty file that the "no names" case reads.
    const QString empty = m_home.filePath(u"empty.txt"_s);
    QFile(empty).open(QIODevice::WriteOnly);
    struct Case
    {
        const char *what;
        QStringList arguments;
        int exitCode;
    };
    // Usage and setup errors exit with 2, including an unknown provider, a host without a port and
    // a day with no list. A run that has nothing to measure or cannot read its file exits with 1.
    const Case cases[] = {
        {"usage", {u"measure"_s, u"--measures"_s, u"alexa"_s}, 2},
        {"unknown provider", {u"--provider"_s, u"rank=alexa"_s, u"measure"_s, empty}, 2},
        {"bad host", {u"--service-host"_s, u"rdap=nohost"_s, u"measure"_s, empty}, 2},
        {"no names", {u"measure"_s, empty}, 1},
        {"unreadable file", {u"measure"_s, m_home.filePath(u"missing.txt"_s)}, 1},
        {"a day without a list",
         {u"list"_s, u"--suffix"_s, u"cn"_s, u"--date"_s, u"2001-01-01"_s},
         2},
    };
    for (const Case &c : cases) {
        const CliRun result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what << ": " << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << c.what;
        // Every case must print nothing on standard output and exactly one line of error.
        EXPECT_EQ(result.err.trimmed().count(u'\n'), 0)
            << c.what << ": " << result.err.toStdString();
    }
}

// What runs list and measure is kept: history prints it back, and a second run takes the
// answers from the store instead of asking again.
TEST_F(QuorvelCli, HistoryKeepsListsAndValuesAndTheCacheSparesRequests)
{
    const CliRun listed = run({u"list"_s, u"--suffix"_s, u"cn"_s, u"--length"_s, u"4"_s});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QStringList names = {u"abcd.com"_s, u"qq.com"_s, u"example.net"_s};
    const CliRun measured
        = run({u"measure"_s, u"--measures"_s, u"registration"_s}, names.join(u'\n').toUtf8());
    ASSERT_EQ(measured.exitCode, 0) << measured.err.toStdString();
    // Three names cost three registry requests, one each.
    EXPECT_EQ(m_registryRequests, 3);

    const CliRun again
        = run({u"measure"_s, u"--measures"_s, u"registration"_s}, names.join(u'\n').toUtf8());
    EXPECT_EQ(again.out, measured.out);
    // The second run must print the same output without a single new registry request.
    EXPECT_EQ(m_registryRequests, 3); // every answer came from the store

    const CliRun history = run({u"history"_s});
    ASSERT_EQ(history.exitCode, 0) << history.err.toStdString();
    const QStringList lines = history.lines();
    // Rows from the list carry the list cnnic, and the measured names carry import. For those,
    // cell 7 is the registration value, checked as "name,value" in the measure output.
    EXPECT_TRUE(lines[0].startsWith(u"domain,list,baidu_index,"_s));
    int fromList = 0;
    for (const QString &line : lines.mid(1)) {
        const QStringList cells = line.split(u',');
        fromList += cells[1] == u"cnnic"_s;
        if (cells[1] == u"import"_s) {
            EXPECT_TRUE(names.contains(cells[0])) << line.toStdString();
            EXPECT_TRUE(measured.out.contains(cells[0] + u',' + cells[7])) << line.toStdString();
        }
    }
    // Every name the list printed must be in history under that list.
    EXPECT_EQ(fromList, listed.lines().size());
    // A date with nothing stored makes history exit with 1.
    EXPECT_EQ(run({u"history"_s, u"--date"_s, u"2001-01-01"_s}).exitCode, 1);
}

// The archive and date keys print their cells; one archive and one registry request a name serve
// all six, and a second run over the same names asks nothing.
TEST_F(QuorvelCli, ArchiveAndDatesCostOneRequestEachAndNothingTheSecondTime)
{
    { // the user's pacing for the archive, so the run takes no minutes
        // Written before any run, into the config folder that run() points XDG_CONFIG_HOME at. The
        // block ends the QSettings object, which writes the file to disk.
        QSettings settings(m_home.filePath(u"config/quorvel/quorvel.ini"_s), QSettings::IniFormat);
        settings.setValue(u"pacing/wayback/inFlight"_s, 4);
        settings.setValue(u"pacing/wayback/perWindow"_s, 100);
        settings.setValue(u"pacing/wayback/windowMs"_s, 1000);
    }
    // Takes the first six names of a .com list as the names to measure.
    const QStringList names = run({u"list"_s, u"--suffix"_s, u"com"_s}).lines().mid(0, 6);
    ASSERT_EQ(names.size(), 6);
    const QStringList measure
        = {u"measure"_s, u"--measures"_s,
           u"archive_count,archive_first,archive_last,registered,age,expires"_s};
    const CliRun first = run(measure, names.join(u'\n').toUtf8());
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QStringList lines = first.lines();
    ASSERT_EQ(lines.size(), 7) << first.out.toStdString();
    EXPECT_EQ(lines[0],
              u"domain,archive_count,archive_first,archive_last,registered,age,expires"_s);
    // Refused archive lookups are counted so the second run can allow for them.
    int refused = 0; // a site the archive refuses is a failure, and failures are not kept
    for (const QString &line : lines.mid(1)) {
        const QStringList cells = line.split(u',');
        ASSERT_EQ(cells.size(), 7) << line.toStdString();
        for (const QString &cell : cells)
            EXPECT_FALSE(cell.isEmpty()) << line.toStdString();
        refused += cells[1] == u"失败"_s;
    }
    EXPECT_EQ(m_archiveRequests, 6);
    // The three date keys share a single registry request per name, so six names cost six
    // requests.
    EXPECT_EQ(m_registryRequests, 6);

    const CliRun again = run(measure, names.join(u'\n').toUtf8());
    EXPECT_EQ(again.out, first.out);
    // Failures are not stored, so only the refused archive lookups are asked again.
    EXPECT_EQ(m_archiveRequests, 6 + refused); // every answer came from the store
    EXPECT_EQ(m_registryRequests, 6);
}

// A run killed halfway keeps every value that arrived more than a second before.
TEST_F(QuorvelCli, AKilledRunKeepsWhatArrived)
{
    QStringList names;
    // 200 names at the stated 10 a second take about 20 seconds, which leaves time to kill the run
    // partway through.
    for (int i = 0; i < 200; ++i)
        names.append(u"kept%1.com"_s.arg(i));
    QProcess process;
    start(process, {u"measure"_s, u"--measures"_s, u"registration"_s}); // paced: 10 a second
    process.write(names.join(u'\n').toUtf8());
    process.closeWriteChannel();
    QString progress;
    // Waits, up to 20 seconds, until at least three progress lines naming measured have arrived on
    // standard error.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            progress += QString::fromUtf8(process.readAllStandardError());
            return progress.count(u"measured"_s) >= 3;
        },
        20000));
    ::kill(pid_t(process.processId()), SIGKILL);
    process.waitForFinished();
    progress += QString::fromUtf8(process.readAllStandardError());
    const QStringList said = progress.split(u'\n', Qt::SkipEmptyParts);
    // Takes the second word of the last progress line and the number before its slash; a line "x
    // 37/200" gives 37.
    const int doneBeforeKill = said.last().section(u' ', 1, 1).section(u'/', 0, 0).toInt();

    const CliRun history = run({u"history"_s, u"--format"_s, u"json"_s});
    ASSERT_EQ(history.exitCode, 0) << history.err.toStdString();
    // Every one of the 200 names is in history, whether it was measured or not.
    EXPECT_EQ(history.lines().size(), names.size()); // every name, listed as it came in
    const int kept = int(history.out.count(u"\"registration\""_s));
    // A margin of 10 is one second's worth at the paced rate of 10 a second, matching the promise
    // that values older than a second are kept.
    EXPECT_GE(kept, doneBeforeKill - 10) << said.last().toStdString();
    EXPECT_GT(kept, 0);
}

// Faults: a measure's failures are data (exit 0, "失败" with the cause); a list that did not
// come whole is not a day's list (exit 1).
class FaultyQuorvelCli : public QuorvelCli
{
protected:
    // Faults answer not found on any path containing /com/ or /NMediaFile/.
    FaultyQuorvelCli()
        : QuorvelCli([] {
            SimConfig config;
            config.faults = {FaultRule::parse("notfound,path=/com/").value(),
                             FaultRule::parse("notfound,path=/NMediaFile/").value()};
            return config;
        }())
    { }
};

TEST_F(FaultyQuorvelCli, FailuresAreDataButAnIncompleteListIsNot)
{
    // abcd.com meets the /com/ fault, so its registration cell fails with the reason HTTP 404, yet
    // the run still exits 0.
    const CliRun json = run(
        {u"measure"_s, u"--measures"_s, u"registration"_s, u"--format"_s, u"json"_s}, "abcd.com\n");
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject cell
        = QJsonDocument::fromJson(json.out.toUtf8()).object()[u"registration"_s].toObject();
    EXPECT_EQ(cell[u"state"_s].toString(), u"failed"_s);
    EXPECT_EQ(cell[u"value"_s].toString(), u"失败"_s);
    EXPECT_EQ(cell[u"reason"_s].toString(), u"HTTP 404"_s);

    // With the faults in place, the list run exits 1, prints no partial list and explains the
    // failure on standard error.
    const CliRun list = run({u"list"_s, u"--suffix"_s, u"cn"_s});
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_TRUE(list.out.isEmpty());
    EXPECT_TRUE(list.err.contains(u"列表获取失败"_s)) << list.err.toStdString();
}

} // namespace

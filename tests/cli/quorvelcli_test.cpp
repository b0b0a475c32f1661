// The program itself, run as a script would run it, against the simulator in this process.
#include "simserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
    QStringList lines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
};

class QuorvelCli : public ::testing::Test
{
protected:
    explicit QuorvelCli(SimConfig config = {})
        : m_sim(std::move(config))
    { }

    void SetUp() override { ASSERT_TRUE(m_sim.start(0)); }

    // Every service at the simulator, WHOIS at its own port; the user's folders in a
    // temporary one.
    CliRun run(const QStringList &arguments, const QByteArray &input = {}) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, m_home.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
        environment.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
        process.setProcessEnvironment(environment);
        const QString sim = u"127.0.0.1:%1"_s.arg(m_sim.port());
        process.start(QStringLiteral(QUORVEL_CLI_PATH),
                      QStringList{u"--service-host"_s, sim, u"--service-host"_s,
                                  u"whois=127.0.0.1:%1"_s.arg(m_sim.whoisPort())}
                          + arguments);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(u' ').toStdString();
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    SimServer m_sim;
    QTemporaryDir m_home;
};

TEST_F(QuorvelCli, ListPrintsTheDaysNamesAndOnlyThem)
{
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
        EXPECT_EQ(name.size(), 5 + 3) << name.toStdString();
        EXPECT_TRUE(all.lines().contains(name)) << name.toStdString();
    }
    EXPECT_TRUE(all.err.contains(u"listed"_s)); // progress and the end go to standard error
}

TEST_F(QuorvelCli, MeasureCsvAndJsonAgreeAndAnswerEveryCell)
{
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
    const QString empty = m_home.filePath(u"empty.txt"_s);
    QFile(empty).open(QIODevice::WriteOnly);
    struct Case
    {
        const char *what;
        QStringList arguments;
        int exitCode;
    };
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
        EXPECT_EQ(result.err.trimmed().count(u'\n'), 0)
            << c.what << ": " << result.err.toStdString();
    }
}

// Faults: a measure's failures are data (exit 0, "失败" with the cause); a list that did not
// come whole is not a day's list (exit 1).
class FaultyQuorvelCli : public QuorvelCli
{
protected:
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
    const CliRun json = run(
        {u"measure"_s, u"--measures"_s, u"registration"_s, u"--format"_s, u"json"_s}, "abcd.com\n");
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject cell
        = QJsonDocument::fromJson(json.out.toUtf8()).object()[u"registration"_s].toObject();
    EXPECT_EQ(cell[u"state"_s].toString(), u"failed"_s);
    EXPECT_EQ(cell[u"value"_s].toString(), u"失败"_s);
    EXPECT_EQ(cell[u"reason"_s].toString(), u"HTTP 404"_s);

    const CliRun list = run({u"list"_s, u"--suffix"_s, u"cn"_s});
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_TRUE(list.out.isEmpty());
    EXPECT_TRUE(list.err.contains(u"列表获取失败"_s)) << list.err.toStdString();
}

} // namespace

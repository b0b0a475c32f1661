// The date columns (注册于, 年龄, 到期): their cells from a record, and the four registry
// columns side by side against the simulator, one request a name.
#include "query/registrationdatesprovider.h"
#include "query/registrationprovider.h"
#include "simregistration.h"
#include "simulatedservices.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

using Part = RegistrationDatesProvider::Part;
using State = RegistrationRecord::State;

// A failure is shown as the 失败: prefix plus its reason, so one expected string covers both
// answered and failed cells.
QString cellText(const MeasureValue &value)
{
    return value.failed ? u"失败:"_s + value.reason : value.text;
}

// The ISO strings used here end in Z, so the parsed times are in UTC.
QDateTime utc(const QString &iso)
{
    return QDateTime::fromString(iso, Qt::ISODate);
}

// A record with only its state and two dates set; a default QDateTime stands for a date the
// registry did not give.
RegistrationRecord record(State state, QDateTime registered, QDateTime expires = {})
{
    RegistrationRecord r;
    r.state = state;
    r.registeredAt = std::move(registered);
    r.expiresAt = std::move(expires);
    return r;
}

TEST(RegistrationDatesCells, FromRecords)
{
    struct Case
    {
        const char *what;
        Outcome<RegistrationRecord> outcome;
        QDate today;
        QString registered, age, expires;
    };
    // 1 June 2024 is "today" for most cases, and ages are counted against it.
    const QDate day(2024, 6, 1);
    // CNNIC's 2003-03-17 05:20:05 Beijing time is the 16th in UTC.
    QDateTime beijing(QDate(2003, 3, 17), QTime(5, 20, 5));
    // At +8 hours, 05:20:05 on the 17th is 21:20:05 on the 16th in UTC. Both date cells therefore
    // show the 16th, because dates are shown as UTC days.
    beijing.setOffsetFromUtc(8 * 3600);
    // Age is whole years completed. Registered 1995-08-14 gives 28 on 2024-06-01, and registered
    // 2010-06-02 stays at 13 until the next day. A 29 February registration completes its year on
    // 1 March of a non-leap year. One day ahead of today gives 0, while years ahead fails. Free,
    // reserved and prohibited names get 无. Missing dates show 未公开. A failure fills all three
    // columns, using its detail as the reason when present.
    const Case cases[] = {
        {"rdap",
         record(State::Registered, utc(u"1995-08-14T04:00:00Z"_s), utc(u"2025-08-13T04:00:00Z"_s)),
         day, u"1995-08-14"_s, u"28"_s, u"2025-08-13"_s},
        {"whois in Beijing time", record(State::Registered, beijing, beijing.addYears(24)), day,
         u"2003-03-16"_s, u"21"_s, u"2027-03-16"_s},
        {"the day before the anniversary",
         record(State::Registered, utc(u"2010-06-02T23:59:59Z"_s), utc(u"2030-01-01T00:00:00Z"_s)),
         day, u"2010-06-02"_s, u"13"_s, u"2030-01-01"_s},
        {"the anniversary", record(State::Registered, utc(u"2010-06-01T00:00:00Z"_s)), day,
         u"2010-06-01"_s, u"14"_s, u"未公开"_s},
        {"registered this year", record(State::Registered, utc(u"2024-01-01T00:00:00Z"_s)), day,
         u"2024-01-01"_s, u"0"_s, u"未公开"_s},
        {"leap day, on 28 February", record(State::Registered, utc(u"2004-02-29T10:00:00Z"_s)),
         QDate(2005, 2, 28), u"2004-02-29"_s, u"0"_s, u"未公开"_s},
        {"leap day, on 1 March", record(State::Registered, utc(u"2004-02-29T10:00:00Z"_s)),
         QDate(2005, 3, 1), u"2004-02-29"_s, u"1"_s, u"未公开"_s},
        {"leap day, in a leap year", record(State::Registered, utc(u"2004-02-29T10:00:00Z"_s)),
         QDate(2008, 2, 29), u"2004-02-29"_s, u"4"_s, u"未公开"_s},
        {"in redemption",
         record(State::Redemption, utc(u"2001-01-01T00:00:00Z"_s), utc(u"2024-05-01T00:00:00Z"_s)),
         day, u"2001-01-01"_s, u"23"_s, u"2024-05-01"_s},
        {"no dates", record(State::PendingDelete, {}), day, u"未公开"_s, u"未公开"_s, u"未公开"_s},
        {"registered tomorrow by the registry's clock",
         record(State::Registered, utc(u"2024-06-02T01:00:00Z"_s)), day, u"2024-06-02"_s, u"0"_s,
         u"未公开"_s},
        {"registered years ahead", record(State::Registered, utc(u"2099-01-01T00:00:00Z"_s)), day,
         u"2099-01-01"_s, u"失败:无法解析的回答"_s, u"未公开"_s},
        {"free", RegistrationRecord{}, day, u"无"_s, u"无"_s, u"无"_s},
        {"reserved", record(State::Reserved, {}), day, u"无"_s, u"无"_s, u"无"_s},
        {"prohibited", record(State::Prohibited, {}), day, u"无"_s, u"无"_s, u"无"_s},
        {"timeout", Failure{FailureCause::Timeout, 0, {}}, day, u"失败:超时"_s, u"失败:超时"_s,
         u"失败:超时"_s},
        {"no server", Failure{FailureCause::NotConfigured, 0, u"无RDAP/WHOIS"_s}, day,
         u"失败:无RDAP/WHOIS"_s, u"失败:无RDAP/WHOIS"_s, u"失败:无RDAP/WHOIS"_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(
            cellText(RegistrationDatesProvider::cellValue(Part::Registered, c.outcome, c.today)),
            c.registered)
            << c.what;
        EXPECT_EQ(cellText(RegistrationDatesProvider::cellValue(Part::Age, c.outcome, c.today)),
                  c.age)
            << c.what;
        EXPECT_EQ(cellText(RegistrationDatesProvider::cellValue(Part::Expires, c.outcome, c.today)),
                  c.expires)
            << c.what;
    }
}

// One fixed day feeds both the simulator's config and every dates provider's setToday, so expected
// ages do not depend on the clock.
const QDate Today(2011, 8, 20);

// Names of the simulator's data: registered ones (some in their drop stages) and free ones.
QStringList simNames(const QString &stem, const QString &suffix, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(stem + QString::number(i) + u'.' + suffix);
    return names;
}

// The four registry columns over one list, as the engine runs them: all prepared, then every
// batch asked at once.
class RegistryColumnsTest : public ::testing::Test
{
protected:
    // The observer counts only paths containing /domain/, which are the RDAP domain look-ups.
    void SetUp() override
    {
        SimConfig config;
        config.today = Today;
        m_services
            = std::make_unique<SimulatedServices>(QStringList{u"rdap"_s, u"whois"_s}, config);
        m_services->sim().setRequestObserver([this](const std::string &path) {
            if (path.find("/domain/") != std::string::npos)
                ++m_domainRequests;
        });
        ASSERT_TRUE(m_services->start());
        ASSERT_TRUE(m_cache.isValid());
        // All three date columns share this one RegistrationProvider. The 1000 ms timeout is what
        // turns the hang fault into a timeout failure within the 20 s wait.
        m_registry = std::make_shared<RegistrationProvider>();
        m_registry->setCacheFolder(m_cache.path());
        m_registry->setTimeoutMs(1000);
        for (Part part : {Part::Registered, Part::Age, Part::Expires}) {
            auto dates = std::make_unique<RegistrationDatesProvider>(part, m_registry);
            dates->setToday([] { return Today; });
            m_dates.push_back(std::move(dates));
        }
    }
    void TearDown() override
    {
        // The date providers hold the shared registry, so they are released first, then the
        // registry, then the simulator it talks to.
        m_dates.clear();
        m_registry.reset();
        m_services.reset();
    }

    // Cells per column: 域名注册, 注册于, 年龄, 到期; each name in a batch of its own.
    std::array<QStringList, 4> runSideBySide(const QStringList &names)
    {
        // The column order (registry, registered, age, expires) matches the indices of cells.
        std::vector<MeasureProvider *> columns{m_registry.get()};
        for (const auto &dates : m_dates)
            columns.push_back(dates.get());
        std::array<QStringList, 4> cells;
        for (QStringList &column : cells)
            column = QStringList(names.size());
        // Each column answers each name once, so the loop ends after columns times names
        // callbacks.
        int left = int(columns.size() * names.size());
        QEventLoop loop;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // Every column is prepared before any is measured, as the engine does.
            columns[c]->prepare([](std::optional<Failure> failure) { EXPECT_FALSE(failure); });
        }
        for (qsizetype i = 0; i < names.size(); ++i) {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                // c and i are captured by value because the loop variables move on before the
                // callback runs; cells, left and loop are captured by reference.
                columns[c]->measure({names[i]}, [&, c, i](MeasureProvider::Values values) {
                    cells[c][i] = cellText(values.value(0));
                    if (--left == 0)
                        loop.quit();
                });
            }
        }
        // If every callback has already run, the loop is skipped, since exec would otherwise wait
        // out the full 20 s timer.
        if (left > 0) {
            QTimer::singleShot(20000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        EXPECT_EQ(left, 0) << "cells still empty after 20 s";
        return cells;
    }

    void fault(const std::string &rule)
    {
        const auto parsed = FaultRule::parse(rule);
        ASSERT_TRUE(parsed) << rule;
        // add, unlike set, keeps the faults from earlier calls in force, so every case's fault
        // holds together.
        m_services->sim().faults().add(*parsed);
    }

    std::unique_ptr<SimulatedServices> m_services;
    QTemporaryDir m_cache;
    std::shared_ptr<RegistrationProvider> m_registry;
    std::vector<std::unique_ptr<RegistrationDatesProvider>> m_dates;
    std::atomic<int> m_domainRequests{0};
};

TEST_F(RegistryColumnsTest, OneRequestANameFillsEveryColumn)
{
    QStringList names = simNames(u"once"_s, u"com"_s, 30) + simNames(u"yici"_s, u"cn"_s, 10);
    names.append(u"www."_s + names.first()); // the same registrable name again
    const auto cells = runSideBySide(names);

    // RDAP's look-ups are counted at the simulator: the .com names, the repeated one aside.
    EXPECT_EQ(m_domainRequests.load(), 30);
    const QRegularExpression isoDate(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
    int registered = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = names[i].mid(names[i].startsWith(u"www."_s) ? 4 : 0);
        const SimRegistration sim = SimRegistration::of(2011, name, Today);
        const QString why = names[i] + u" "_s + cells[0][i];
        if (!sim.registered) {
            EXPECT_EQ(cells[0][i], u"可注册"_s) << why.toStdString();
            for (int c = 1; c < 4; ++c)
                EXPECT_EQ(cells[c][i], u"无"_s) << why.toStdString();
            continue;
        }
        ++registered;
        EXPECT_NE(cells[0][i], u"可注册"_s) << why.toStdString();
        // Dates are compared as UTC days, which is how the date columns show them.
        EXPECT_EQ(cells[1][i], sim.created.toUTC().date().toString(Qt::ISODate))
            << why.toStdString();
        EXPECT_EQ(cells[2][i],
                  QString::number(
                      RegistrationDatesProvider::yearsCompleted(sim.created.toUTC().date(), Today)))
            << why.toStdString();
        EXPECT_EQ(cells[3][i], sim.expires.toUTC().date().toString(Qt::ISODate))
            << why.toStdString();
        EXPECT_TRUE(isoDate.match(cells[1][i]).hasMatch()) << why.toStdString();
    }

    // Guards against a list that is all registered or all free, which would exercise only one
    // branch of the loop above.
    EXPECT_GT(registered, 5) << "the names should hold registered and free ones";
    EXPECT_LT(registered, int(names.size()) - 5);

    // A second pass within the kept time costs nothing.
    EXPECT_EQ(runSideBySide(names), cells);
    // The repeat pass sends nothing new to /domain/: every cell came from kept answers.
    EXPECT_EQ(m_domainRequests.load(), 30);
}

TEST_F(RegistryColumnsTest, FaultsFailEveryColumnWithTheirCauseAndAreAskedAgain)
{
    struct Case
    {
        std::string mode;
        QString name;
        QString cause;
    };
    // Each fault applies only to its case's name, and all four columns must show the same failure.
    // The .com rate-limit cell names the status 429, while the .cn one does not.
    const Case cases[] = {
        {"ratelimit", u"fast1.com"_s, u"失败:请求过快 (429)"_s},
        {"hang", u"hang1.com"_s, u"失败:超时"_s},
        {"garbled", u"garble1.net"_s, u"失败:无法解析的回答"_s},
        {"reset", u"reset1.org"_s, u"失败:连接失败"_s},
        {"empty", u"empty1.com"_s, u"失败:回答为空"_s},
        {"twobytes", u"two1.com"_s, u"失败:无法解析的回答"_s},
        {"notfound", u"nf1.com"_s, u"失败:HTTP 404"_s},
        {"ratelimit", u"kuai1.cn"_s, u"失败:请求过快"_s},
        {"garbled", u"luan1.cn"_s, u"失败:无法解析的回答"_s},
    };
    QStringList names;
    for (const Case &c : cases) {
        fault(c.mode + ",names=" + c.name.toStdString());
        names.append(c.name);
    }
    const auto cells = runSideBySide(names);
    for (qsizetype i = 0; i < names.size(); ++i) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(cells[c][i], cases[i].cause) << names[i].toStdString() << " column " << c;
    }

    // A failure is not kept: once the registry answers, the next pass asks and fills the cells.
    m_services->sim().faults().clear();
    const int before = m_domainRequests.load();
    const auto again = runSideBySide(names);
    // Nine names minus the two .cn ones leave 7 /domain/ look-ups. This shows each failed name was
    // asked again, because its failure was not kept.
    EXPECT_EQ(m_domainRequests.load() - before, 7);
    for (qsizetype i = 0; i < names.size(); ++i) {
        for (int c = 0; c < 4; ++c)
            EXPECT_FALSE(again[c][i].startsWith(u"失败"_s))
                << names[i].toStdString() << " column " << c << " " << again[c][i].toStdString();
    }
}

TEST_F(RegistryColumnsTest, AnswersAreKeptForAWhileAndUpToACount)
{
    struct Case
    {
        int maxCount, lifeMs;
        int requestsForABA; // asking for a, b, then a again
    };
    // With {100, 600000}, a is still kept on its second ask, so 2 requests. With {1, 600000}, b
    // pushes a out, so 3. With {100, 1}, a's 1 ms life lapses during the 5 ms wait, so 3.
    const Case cases[] = {{100, 600000, 2}, {1, 600000, 3}, {100, 1, 3}};
    int stem = 0;
    for (const Case &c : cases) {
        m_registry->setKeptAnswers(c.maxCount, c.lifeMs);
        // A fresh pair of names for each case keeps answers kept by earlier cases from being
        // counted.
        const QString a = u"kept%1a.com"_s.arg(stem), b = u"kept%1b.com"_s.arg(stem);
        ++stem;
        const int before = m_domainRequests.load();
        for (const QString &name : {a, b, a}) {
            QTest::qWait(5); // longer than the shortest life
            const MeasureProvider::Values values = measureNow(*m_registry, {name}, 5000);
            EXPECT_FALSE(values.value(0).failed) << name.toStdString();
        }
        EXPECT_EQ(m_domainRequests.load() - before, c.requestsForABA)
            << c.maxCount << " kept for " << c.lifeMs << " ms";
    }
}

} // namespace

// The three archive columns end to end: one shared client over loopback against the
// simulator's CDX server, with its faults and the store as a cache.
#include "query/archiveprovider.h"
#include "simulatedservices.h"
#include "store/resultstore.h"
#include "waybackcdx.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

using Part = ArchiveProvider::Part;
// A fixed date and seed make the simulator's answers reproducible, so nameWhere and expectedCells
// can predict them through WaybackCdx::of.
const QDate Today(2024, 5, 1);
constexpr std::uint64_t Seed = 2011;

enum class Kind { Lived, Free, Blocked };

// The first name `stem`N.com the simulator's data give that kind.
QString nameWhere(const QString &stem, Kind kind)
{
    for (int i = 0; i < 100000; ++i) {
        const QString name = stem + QString::number(i) + u".com"_s;
        const WaybackCdx::Captures c = WaybackCdx::of(Seed, name, Today);
        const Kind is = c.blocked ? Kind::Blocked : c.years.isEmpty() ? Kind::Free : Kind::Lived;
        // A Lived name must have at least three years of captures; the other kinds take the first
        // match.
        if (is == kind && (kind != Kind::Lived || c.years.size() >= 3))
            return name;
    }
    ADD_FAILURE() << "no such name";
    return {};
}

// The three cells the simulator's data call for.
QStringList expectedCells(const QString &name)
{
    const WaybackCdx::Captures c = WaybackCdx::of(Seed, name, Today);
    // A blocked name fails all three cells with the same cause, and a name with no captures gives
    // 0 and 无 twice. Otherwise the cells are the sum of yearly captures, the year of the first
    // year's first capture and the year of the last year's last capture.
    if (c.blocked)
        return QStringList(3, u"失败:服务拒绝查询"_s);
    if (c.years.isEmpty())
        return {u"0"_s, u"无"_s, u"无"_s};
    int total = 0;
    for (const WaybackCdx::Year &year : c.years)
        total += year.captures;
    return {QString::number(total), QString::number(c.years.first().first.date().year()),
            QString::number(c.years.last().last.date().year())};
}

QString cellText(const MeasureValue &value)
{
    // A failed value is shown as 失败: and its reason, the form that expectedCells uses.
    return value.failed ? u"失败:"_s + value.reason : value.text;
}

class ArchiveProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SimConfig config;
        config.today = Today;
        config.seed = Seed;
        m_services = std::make_unique<SimulatedServices>(QStringList{u"wayback"_s}, config);
        // Only CDX queries are counted, so tests can show that each name is asked once.
        m_services->sim().setRequestObserver([this](const std::string &path) {
            if (path == "/cdx/search/cdx")
                ++m_cdxRequests;
        });
        ASSERT_TRUE(m_services->start());
    }
    void TearDown() override { m_services.reset(); }

    static std::shared_ptr<WaybackArchive> archive()
    {
        auto a = std::make_shared<WaybackArchive>();
        // A 1000 ms timeout makes the hang fault fail well inside measureAll's 10 s wait.
        a->setTimeoutMs(1000);
        return a;
    }

    // The three columns for `cells`, asked at once as the engine's three passes do; per cell
    // its three texts.
    static QList<QStringList> measureAll(const std::shared_ptr<WaybackArchive> &shared,
                                         const QStringList &cells)
    {
        // All three providers share one archive, which is what lets a single request per name feed
        // three columns.
        std::array<std::unique_ptr<ArchiveProvider>, 3> providers{
            std::make_unique<ArchiveProvider>(Part::Count, shared),
            std::make_unique<ArchiveProvider>(Part::First, shared),
            std::make_unique<ArchiveProvider>(Part::Last, shared)};
        // texts[i][p] is cell i in part p, in the order Count, First, Last.
        QList<QStringList> texts(cells.size(), QStringList(3));
        int pending = 3;
        QEventLoop loop;
        for (int p = 0; p < 3; ++p) {
            providers[p]->measure(cells, [&, p](MeasureProvider::Values values) {
                for (qsizetype i = 0; i < values.size(); ++i)
                    texts[i][p] = cellText(values[i]);
                if (--pending == 0)
                    loop.quit();
            });
        }
        // If all three callbacks already ran before measure returned, the loop is skipped.
        // Otherwise it runs until the third callback quits it or 10 s pass.
        if (pending > 0) {
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        EXPECT_EQ(pending, 0) << "not every column answered within 10 s";
        return texts;
    }

    void fault(const std::string &rule)
    {
        const auto parsed = FaultRule::parse(rule);
        ASSERT_TRUE(parsed) << rule;
        // Replaces the simulator's fault set with this single rule.
        m_services->sim().faults().set({*parsed});
    }

    std::unique_ptr<SimulatedServices> m_services;
    std::atomic<int> m_cdxRequests{0};
};

TEST_F(ArchiveProviderTest, ThreeColumnsFromOneRequestPerName)
{
    const QString lived = nameWhere(u"lived"_s, Kind::Lived);
    const QString free = nameWhere(u"free"_s, Kind::Free);
    const QString blocked = nameWhere(u"blk"_s, Kind::Blocked);
    // The second cell is the same name written as an upper-case URL, so it must share the first
    // cell's request. "not a name" fails without any request.
    const QStringList cells{lived, u"http://www."_s + lived.toUpper() + u"/index.html"_s, free,
                            blocked, u"not a name"_s};
    const QList<QStringList> expected{expectedCells(lived), expectedCells(lived),
                                      expectedCells(free), expectedCells(blocked),
                                      QStringList(3, u"失败:无法发出请求"_s)};

    const auto shared = archive();
    EXPECT_EQ(measureAll(shared, cells), expected);
    EXPECT_EQ(m_cdxRequests, 3) << "one request for each of the three names";
    EXPECT_EQ(shared->requestsSent(), 3);

    // Later in the run (a pass that lagged, the history chart) the answers are at hand.
    EXPECT_EQ(measureAll(shared, cells), expected);
    // The second round is answered from the shared archive without a new CDX request.
    EXPECT_EQ(m_cdxRequests, 3);
}

TEST_F(ArchiveProviderTest, AStoredAnswerSparesTheRequestOfALaterRun)
{
    QTemporaryDir folder;
    ResultStore store;
    ASSERT_TRUE(store.open(folder.filePath(u"store.sqlite"_s)));
    const QStringList cells{nameWhere(u"one"_s, Kind::Lived), nameWhere(u"two"_s, Kind::Lived),
                            nameWhere(u"none"_s, Kind::Free), nameWhere(u"no"_s, Kind::Blocked)};

    QList<QStringList> first;
    {
        // The archive dies at the end of this block, so in the second run only the store can
        // answer.
        const auto shared = archive();
        shared->setStore(&store, 7);
        first = measureAll(shared, cells);
    }
    // Four names give four requests, the blocked one included.
    EXPECT_EQ(m_cdxRequests, 4);
    // Flushes so that the second archive reads what the first one wrote.
    store.flush();

    const auto again = archive();
    again->setStore(&store, 7);
    const QList<QStringList> second = measureAll(again, cells);
    // Only the three answered names are compared, since the blocked one is asked again.
    EXPECT_EQ(second.mid(0, 3), first.mid(0, 3));
    // A failure is never stored: the blocked name alone is asked again.
    EXPECT_EQ(m_cdxRequests, 5);

    // The store holds the counts per year, as the chart reads them.
    const auto stored = store.cachedAnswer(cells[0], WaybackArchive::storeMeasure(),
                                           WaybackArchive::providerName(), 7);
    ASSERT_TRUE(stored);
    const auto years = CaptureYears::fromText(stored->text);
    ASSERT_TRUE(years);
    // The stored text parses as capture years whose total equals the first run's count cell.
    EXPECT_EQ(QString::number(years->total()), first[0][0]);

    // No cache days: asked anew.
    const auto uncached = archive();
    uncached->setStore(&store, 0);
    measureAll(uncached, cells.mid(0, 1));
    EXPECT_EQ(m_cdxRequests, 6);
}

TEST_F(ArchiveProviderTest, FaultsGiveFailedCellsWithTheirCause)
{
    const QString lived = nameWhere(u"fault"_s, Kind::Lived);
    struct Case
    {
        std::string rule;
        QString reason;
    };
    // Each fault rule is paired with the cause that every cell of the name must show.
    const Case cases[] = {
        {"empty", u"回答为空"_s},         {"twobytes", u"无法解析的回答"_s},
        {"garbled", u"无法解析的回答"_s}, {"notfound", u"HTTP 404"_s},
        {"reset", u"连接失败"_s},         {"hang", u"超时"_s},
        {"huge,bytes=2M", u"回答过大"_s}, {"ratelimit", u"请求过快 (429)"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule);
        fault(c.rule);
        const QList<QStringList> got = measureAll(archive(), {lived});
        // value(0) gives an empty list if nothing came back, so the check fails instead of
        // indexing out of range.
        EXPECT_EQ(got.value(0), QStringList(3, u"失败:"_s + c.reason));
    }
    // Once the archive answers again, so do the cells.
    m_services->sim().faults().clear();
    EXPECT_EQ(measureAll(archive(), {lived}).value(0), expectedCells(lived));
}

TEST(WaybackArchivePacing, KeepsToTheArchivesLimitUnlessTheUserChoseOther)
{
    const Pacer::Limits published{1, 1, 2500};
    EXPECT_EQ(WaybackArchive::defaultLimits(), published);
    WaybackArchive archive;
    // Constructing a WaybackArchive leaves the shared pacer for its key at the published limits
    // when none were chosen.
    EXPECT_EQ(Pacer::forKey(WaybackArchive::pacerKey()).limits(), published);

    const Pacer::Limits chosen{1, 2, 6000};
    Pacer::setChosenLimits(WaybackArchive::pacerKey(), chosen);
    WaybackArchive another;
    EXPECT_EQ(Pacer::forKey(WaybackArchive::pacerKey()).limits(), chosen);
    // The pacer for this key is shared, so the chosen limits are reset for later tests.
    Pacer::setChosenLimits(WaybackArchive::pacerKey(), published);
}

} // namespace

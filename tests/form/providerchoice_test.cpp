/*
 * Checks ProviderChoice end to end against a simulator serving rdap, tranco, baidu, registry and
 * whois endpoints. ProviderChoice reads and writes provider settings, renames columns, and unticks
 * measures that have no host. The query run that Command5 starts must then fill every row. The
 * fixture turns on Qt's test mode for standard paths and counts simulator requests whose path
 * contains /domain/ as RDAP look-ups. It also keeps a temporary folder for the settings file. Each
 * test applies settings through a ProviderChoice built over the form's engine, table, controls and
 * search, then clicks Command5 and waits for chaxun to stop querying.
 */
#include "form/mainform.h"
#include "form/providerchoice.h"
#include "model/measureboxes.h"
#include "platform/recorders.h"
#include "simulatedservices.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// The live defaults, end to end: settings choose RDAP/WHOIS and Tranco, the engine runs them
// against the simulator, and every row gets an answer in the renamed columns.
class ProviderChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Test mode sends QStandardPaths to test locations, away from the user's own folders.
        QStandardPaths::setTestModeEnabled(true);
        // Any request path containing /domain/ counts as one RDAP look-up; the second test
        // compares the count before and after each run.
        m_services.sim().setRequestObserver([this](const std::string &path) {
            if (path.find("/domain/") != std::string::npos)
                ++m_rdapLookUps;
        });
        ASSERT_TRUE(m_services.start());
    }

    // Runs the ticked measures over `names` in a cleared table and waits for the end.
    void run(const QStringList &names)
    {
        // Clearing and setting up the columns again gives each run the current column headers and
        // no leftover rows.
        m_form.table().Clear(ResultView::Main);
        m_form.table().SetUpColumns(ResultView::Main);
        for (const QString &name : names)
            m_form.table().AppendRow(ResultView::Main, name);
        m_form.control(u"Command5"_s)->click();
        // Gives the run up to 20 seconds to finish before the test fails.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_form.chaxun().isQuerying(); }, 20000));
    }

    SimulatedServices m_services{{u"rdap"_s, u"tranco"_s, u"baidu"_s, u"registry"_s, u"whois"_s}};
    QTemporaryDir m_folder;
    RecordingMessageBoxes m_boxes;
    // Declared after m_boxes, which it takes, so the boxes exist first.
    MainForm m_form{m_boxes};
    std::atomic<int> m_rdapLookUps{0};
};

TEST_F(ProviderChoiceTest, LiveDefaultsFillRegistrationAndRankForEveryRow)
{
    // The file sits in this fixture's fresh temporary folder, so apply starts without stored
    // choices and the reads below show what it wrote.
    QSettings settings(m_folder.filePath(u"quorvel.ini"_s), QSettings::IniFormat);
    ProviderChoice providers(m_form.chaxun(), m_form.table(), m_form.controls(), m_form.search());
    providers.apply(settings);

    EXPECT_EQ(settings.value(u"providers/registration"_s).toString(), u"rdap"_s);
    EXPECT_EQ(settings.value(u"providers/baidu_index"_s).toString(), u"baidu"_s);
    EXPECT_EQ(settings.value(u"providers/rank"_s).toString(), u"tranco"_s);
    EXPECT_EQ(settings.value(u"providers/pagerank"_s).toString(), u"classic"_s); // no key
    const ResultViewModel *rows = m_form.table().model(ResultView::Main);
    EXPECT_EQ(rows->headerText(ResultColumn::Registration), u"域名注册"_s);
    EXPECT_EQ(rows->headerText(ResultColumn::AlexaRank), u"Tranco排名"_s);
    // Yahoo's links and the ICP look-up have no host here: unticked, and the box says why.
    for (int measure : {3, 6}) {
        EXPECT_EQ(m_form.control(u"Check2"_s, measure)->value(), 0) << measure;
        EXPECT_TRUE(m_form.control(u"Check2"_s, measure)->toolTip().contains(u"--service-host"_s));
    }

    m_form.table().SetUpColumns(ResultView::Main);
    const QStringList names = {u"abcd.com"_s, u"qq.cn"_s, u"www.example.net"_s, u"zz9.com.cn"_s};
    for (const QString &name : names)
        m_form.table().AppendRow(ResultView::Main, name);
    // Only measures 4 and 5 are ticked; the bool becomes 1 or 0.
    for (int measure = 0; measure < 8; ++measure)
        m_form.control(u"Check2"_s, measure)->setValue(measure == 4 || measure == 5);
    m_form.control(u"Command5"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_form.chaxun().isQuerying(); }, 20000));

    // Table rows are 1-based.
    for (int row = 1; row <= int(names.size()); ++row) {
        for (int column : {ResultColumn::AlexaRank, ResultColumn::Registration}) {
            const MeasureValue value = m_form.table().value(ResultView::Main, row, column);
            EXPECT_FALSE(value.failed) << row << ":" << column << " " << value.reason.toStdString();
            EXPECT_FALSE(value.text.isEmpty()) << row << ":" << column;
        }
    }
}

// 域名注册 and the three date columns ask once a name between them, whichever protocols they
// were given; every cell gets an answer.
TEST_F(ProviderChoiceTest, RegistryColumnsAskOnceANameBetweenThem)
{
    struct Case
    {
        QString registration, dates;
        int rdapLookUpsPerName; // the others go to the WHOIS server
    };
    // Every mix except whois/whois sends exactly one RDAP look-up per name, so the four columns
    // share one look-up whichever protocols they use.
    const Case cases[] = {
        {u"rdap"_s, u"rdap"_s, 1},  {u"classic"_s, u"rdap"_s, 1}, {u"whois"_s, u"rdap"_s, 1},
        {u"rdap"_s, u"whois"_s, 1}, {u"whois"_s, u"whois"_s, 0},
    };
    const int registration = int(MeasureKey::All.indexOf(u"registration"_s));
    const int registered = int(MeasureKey::All.indexOf(u"registered"_s));
    // Ticks registration plus three measures starting at registered; everything else is cleared.
    for (int measure = 0; measure < ResultColumn::MeasureCount; ++measure)
        measureBox(m_form.controls(), measure)
            ->setValue(measure == registration
                       || (measure >= registered && measure < registered + 3));
    // stem gives every case its own names, for example dates0x0.com to dates0x11.com in the first
    // case and dates1x0.com onward in the next.
    int stem = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.registration + u"/"_s + c.dates).toStdString());
        // Each case reuses the same file and overwrites the keys it needs.
        QSettings settings(m_folder.filePath(u"quorvel.ini"_s), QSettings::IniFormat);
        settings.setValue(u"providers/registration"_s, c.registration);
        for (const QString &key : {u"registered"_s, u"age"_s, u"expires"_s})
            settings.setValue(u"providers/"_s + key, c.dates);
        ProviderChoice providers(m_form.chaxun(), m_form.table(), m_form.controls(),
                                 m_form.search());
        providers.apply(settings);
        const ResultViewModel *rows = m_form.table().model(ResultView::Main);
        EXPECT_EQ(rows->headerText(ResultColumn::RegisteredOn), u"注册于"_s);
        EXPECT_EQ(rows->headerText(ResultColumn::Age), u"年龄"_s);
        EXPECT_EQ(rows->headerText(ResultColumn::Expires), u"到期"_s);
        // The date measures report the provider the case wrote for them.
        EXPECT_EQ(providers.providerOf(registered), c.dates);

        QStringList names;
        for (int i = 0; i < 12; ++i)
            names.append(u"dates%1x%2.com"_s.arg(stem).arg(i));
        ++stem;
        const int before = m_rdapLookUps.load();
        run(names);
        // With twelve names, each case with one look-up per name expects 12 more RDAP requests,
        // and whois/whois expects none.
        EXPECT_EQ(m_rdapLookUps.load() - before, c.rdapLookUpsPerName * int(names.size()));
        QList<int> columns = {ResultColumn::RegisteredOn, ResultColumn::Age, ResultColumn::Expires};
        if (c.registration != u"classic"_s) // the classic service is not served here
            columns.append(ResultColumn::Registration);
        for (int row = 1; row <= int(names.size()); ++row) {
            for (int column : columns) {
                const MeasureValue value = m_form.table().value(ResultView::Main, row, column);
                EXPECT_FALSE(value.failed)
                    << row << ":" << column << " " << value.reason.toStdString();
                EXPECT_FALSE(value.text.isEmpty()) << row << ":" << column;
            }
        }
    }
}

} // namespace

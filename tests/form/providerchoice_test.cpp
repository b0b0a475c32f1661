#include "form/mainform.h"
#include "form/providerchoice.h"
#include "platform/recorders.h"
#include "simulatedservices.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The live defaults, end to end: settings choose RDAP/WHOIS and Tranco, the engine runs them
// against the simulator, and every row gets an answer in the renamed columns.
class ProviderChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_services.start());
    }

    SimulatedServices m_services{
        {u"rdap"_s, u"tranco"_s, u"baidu"_s, u"registry"_s, u"whois"_s}};
    QTemporaryDir m_folder;
    RecordingMessageBoxes m_boxes;
    MainForm m_form{m_boxes};
};

TEST_F(ProviderChoiceTest, LiveDefaultsFillRegistrationAndRankForEveryRow)
{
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
    for (int measure = 0; measure < 8; ++measure)
        m_form.control(u"Check2"_s, measure)->setValue(measure == 4 || measure == 5);
    m_form.control(u"Command5"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_form.chaxun().isQuerying(); }, 20000));

    for (int row = 1; row <= int(names.size()); ++row) {
        for (int column : {ResultColumn::AlexaRank, ResultColumn::Registration}) {
            const MeasureValue value = m_form.table().value(ResultView::Main, row, column);
            EXPECT_FALSE(value.failed) << row << ":" << column << " " << value.reason.toStdString();
            EXPECT_FALSE(value.text.isEmpty()) << row << ":" << column;
        }
    }
}

} // namespace

// Every fault mode of the simulator against a whole query run, classic and live providers
// alike: a cell either fails with its cause or holds the answer a faultless run gives, and
// "重查失败" with the fault gone fills exactly the failed cells.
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

using Cells = QList<MeasureValue>; // row by row, the eight measures of each

class RetryFailedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_services.start());
        // Every classic service too, so that no measure is left without a host.
        ASSERT_TRUE(ServiceTable::applyOverride(u"127.0.0.1:%1"_s.arg(m_services.sim().port())));
        ASSERT_TRUE(ServiceTable::applyOverride(
            u"whois=127.0.0.1:%1"_s.arg(m_services.sim().whoisPort())));
        QSettings settings(m_folder.filePath(u"quorvel.ini"_s), QSettings::IniFormat);
        m_providers.apply(settings);
        for (int measure = 0; measure < 9; ++measure)
            m_form.control(u"Check2"_s, measure)->setValue(measure < 8);
    }

    void freshRows()
    {
        ResultTable &table = m_form.table();
        table.SetUpColumns(ResultView::Main);
        table.Clear(ResultView::Main);
        for (const QString &name : Names)
            table.AppendRow(ResultView::Main, name);
    }
    void clickAndWait(const QString &button)
    {
        m_form.control(button)->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_form.chaxun().isQuerying(); }, 60000));
    }
    Cells cells() const
    {
        Cells all;
        const ResultTable &table = const_cast<MainForm &>(m_form).table();
        for (int row = 1; row <= int(Names.size()); ++row) {
            for (int measure = 0; measure < 8; ++measure)
                all.append(table.value(ResultView::Main, row, ResultColumn::FirstMeasure + measure));
        }
        return all;
    }

    static inline const QStringList Names = {
        u"abcd.com"_s, u"qq.com"_s, u"shanghai.cn"_s, u"example.net"_s, u"zz9.com.cn"_s,
        u"hao123.com"_s, u"nihao.cn"_s, u"fandangao.cn"_s, u"word.org"_s, u"ab-c.cc"_s,
    };

    SimulatedServices m_services{
        {u"rdap"_s, u"tranco"_s, u"baidu"_s, u"registry"_s, u"whois"_s}};
    QTemporaryDir m_folder;
    RecordingMessageBoxes m_boxes;
    MainForm m_form{m_boxes};
    ProviderChoice m_providers{m_form.chaxun(), m_form.table(), m_form.controls(),
                               m_form.search()};
};

TEST_F(RetryFailedTest, EveryFaultModeFailsCellsWithACauseAndRetryFillsThem)
{
    freshRows();
    clickAndWait(u"Command5"_s);
    const Cells answers = cells();
    // The toolbar PageRank answers an unranked name with an empty body, which no client can
    // tell from a dropped reply: that cell fails even without a fault.
    for (qsizetype i = 0; i < answers.size(); ++i) {
        if (i % 8 == 2 && answers[i] == MeasureValue::failure(u"回答为空"_s))
            continue;
        ASSERT_FALSE(answers[i].failed || answers[i].text.isEmpty())
            << Names[i / 8].toStdString() << " measure " << i % 8 << ": "
            << answers[i].reason.toStdString();
    }

    // "hang" and "slow" past the limit only add the time limit's wait to what "reset" shows.
    for (const char *mode : {"empty", "twobytes", "notfound", "reset", "garbled",
                             "huge,bytes=9M", "botcheck", "ratelimit"}) {
        SCOPED_TRACE(mode);
        m_services.sim().faults().add(FaultRule::parse(std::string(mode) + ",share=0.4").value());
        freshRows();
        clickAndWait(u"Command5"_s);
        const Cells faulty = cells();
        int failed = 0;
        for (qsizetype i = 0; i < answers.size(); ++i) {
            const QString where = u"%1 measure %2: "_s.arg(Names[i / 8]).arg(i % 8);
            if (faulty[i].failed) {
                ++failed;
                EXPECT_EQ(faulty[i].text, u"失败"_s);
                EXPECT_FALSE(faulty[i].reason.isEmpty()) << where.toStdString();
            } else {
                // Not failed: then it is the answer, never a failure dressed as X, 0 or 无.
                EXPECT_EQ(faulty[i].text, answers[i].text)
                    << where.toStdString() << faulty[i].text.toStdString();
            }
        }
        EXPECT_GT(failed, 0);

        m_services.sim().faults().clear();
        clickAndWait(MainForm::RetryFailedButton);
        const Cells retried = cells();
        for (qsizetype i = 0; i < answers.size(); ++i) {
            EXPECT_EQ(retried[i], answers[i]) << Names[i / 8].toStdString() << " measure "
                                              << i % 8 << ": " << retried[i].text.toStdString()
                                              << " " << retried[i].reason.toStdString();
        }
    }
}

} // namespace

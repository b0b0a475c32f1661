// The road of one domain through the real window, against the simulator: a .cn search of
// 5-character names deleted today, a query run of all eight measures, the result filter
// "百度收录大于 100", and the export of the kept domains to the clipboard.
#include "domainmeasures.h"
#include "simserver.h"

#include "fetch/servicetable.h"
#include "platform/recorders.h"
#include "window/form1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QDate Today(2011, 8, 19);

// What the day's file holds that the road must end with, worked out from the simulator's data:
// each name.cn line with a 5-character name part and a Baidu index count above 100.
QString expectedExport(SimServer &sim, std::uint64_t seed)
{
    QString lines;
    for (QString line : sim.data().deletionLines(Today)) {
        line.remove(u'[').remove(u']');
        const QStringList parts = line.split(u'.');
        if (parts.size() != 2 || parts[1] != u"cn"_s || parts[0].size() != 5)
            continue;
        if (DomainMeasures::of(seed, line).baiduIndex > 100)
            lines += line + u"\r\n"_s;
    }
    return lines;
}

class RoadTest : public ::testing::Test
{
protected:
    RoadTest()
    {
        SimConfig config;
        config.seed = Seed;
        config.today = Today;
        sim = std::make_unique<SimServer>(config);
        EXPECT_TRUE(sim->start(0));
        ServiceTable::applyOverride(u"127.0.0.1:"_s + QString::number(sim->port()));
    }
    ~RoadTest() override
    {
        ServiceTable::reset();
        sim->stop();
    }

    template<typename T> T *widget(const QString &name)
    {
        T *found = window.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << qPrintable(name);
        return found;
    }
    void click(const QString &name)
    {
        QTest::mouseClick(widget<QAbstractButton>(name), Qt::LeftButton);
    }
    bool everyMeasureIn()
    {
        ResultTable &table = form.table();
        for (int row = 1; row <= table.RowCount(ResultView::Main); ++row) {
            for (int col = ResultColumn::FirstMeasure; col < ResultColumn::ClassicCount; ++col) {
                if (table.Cell(ResultView::Main, row, col).isEmpty())
                    return false;
            }
        }
        return true;
    }

    static constexpr std::uint64_t Seed = 77;
    std::unique_ptr<SimServer> sim;
    QTemporaryDir folder;
    RecordingMessageBoxes boxes;
    RecordingClipboard clipboard;
    RecordingUrlOpener opener;
    MainForm form{Desktop{boxes, clipboard, opener}, [] { return Today; }};
    Form1 window{form};
};

TEST_F(RoadTest, SearchQueryFilterExport)
{
    window.open(folder.path());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    click(u"Option2_4"_s); // .cn
    click(u"Option1_1"_s); // 5位
    EXPECT_EQ(widget<QComboBox>(u"Combo1"_s)->currentText(), u"今天删除"_s);
    click(u"command1"_s);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return widget<QLabel>(u"Label3"_s)->text() == u"1"_s; }, 10000));
    const int listed = form.table().RowCount(ResultView::Main);
    ASSERT_GT(listed, 20);
    EXPECT_EQ(widget<QLabel>(u"Label5"_s)->text(), QString::number(listed));

    click(u"Command5"_s); // 开始查询, all eight measures
    ASSERT_TRUE(QTest::qWaitFor([&] { return everyMeasureIn(); }, 120000));

    QLineEdit *threshold = widget<QLineEdit>(u"Text3"_s);
    threshold->selectAll();
    QTest::keyClicks(threshold, u"100"_s);
    EXPECT_EQ(widget<QComboBox>(u"Combo4"_s)->currentText(), u"百度收录大于"_s);
    click(u"Command11"_s);
    EXPECT_TRUE(widget<QWidget>(u"ListView2"_s)->isVisible());

    click(u"Command7"_s); // 确认导出 with 域名
    const QString expected = expectedExport(*sim, Seed);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(clipboard.text(), expected);
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().last().text, u"全部复制成功，您可以粘贴到任意处！"_s);

    boxes.setNextAnswer(MessageBoxes::Answer::Ok);
    window.close();
}

} // namespace

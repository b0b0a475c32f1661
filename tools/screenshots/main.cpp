// Takes the README's screenshots: the window on the offscreen platform against an in-process
// simulator, one picture per step of the usual work.
//   quorvel-screenshots OUTPUT_FOLDER [SKIN_FOLDER] [--dark]
// Scale with QT_SCALE_FACTOR=1.5 in the environment.
#include "simserver.h"

#include "fetch/pacer.h"
#include "fetch/servicetable.h"
#include "form/providerchoice.h"
#include "form/resultsortmodel.h"
#include "platform/recorders.h"
#include "query/measureprovider.h"
#include "window/form1.h"
#include "window/historypanel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPalette>
#include <QStyleFactory>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

bool waitFor(const std::function<bool()> &done, int msecs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > msecs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// A dark desktop palette, as a dark theme hands it to Qt programs.
void useDarkPalette()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 47, 51));
    dark.setColor(QPalette::WindowText, QColor(225, 228, 232));
    dark.setColor(QPalette::Base, QColor(30, 32, 35));
    dark.setColor(QPalette::AlternateBase, QColor(40, 42, 46));
    dark.setColor(QPalette::Text, QColor(225, 228, 232));
    dark.setColor(QPalette::Button, QColor(55, 58, 63));
    dark.setColor(QPalette::ButtonText, QColor(225, 228, 232));
    dark.setColor(QPalette::Highlight, QColor(61, 127, 193));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, QColor(110, 170, 235));
    dark.setColor(QPalette::Mid, QColor(95, 99, 106));
    dark.setColor(QPalette::Midlight, QColor(70, 74, 80));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 124, 130));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 124, 130));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 124, 130));
    QApplication::setPalette(dark);
}

void settle(int msecs)
{
    waitFor([] { return false; }, msecs);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quorvel-screenshots OUTPUT_FOLDER [SKIN_FOLDER]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QDir output(QString::fromLocal8Bit(argv[1]));
    const QString skinFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (argc > 3 && QByteArray(argv[3]) == "--dark")
        useDarkPalette();

    const QDate today(2011, 8, 19);
    SimConfig config;
    config.today = today;
    SimServer sim(config);
    if (!sim.start(0))
        return 1;
    ServiceTable::applyOverride(u"127.0.0.1:"_s + QString::number(sim.port()));

    RecordingMessageBoxes boxes;
    RecordingClipboard clipboard;
    RecordingUrlOpener opener;
    MainForm form(Desktop{boxes, clipboard, opener}, [today] { return today; });
    Form1 window(form);
    window.open(skinFolder);
    const auto shoot = [&](const char *name) {
        settle(300);
        const QString path = output.filePath(QString::fromLatin1(name));
        if (!window.grab().save(path))
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        else
            std::printf("%s\n", qPrintable(path));
    };
    waitFor([&] { return form.control(u"Command2"_s)->isEnabled(); }, 5000);

    // 1. Search: today's .com drops (the live drop list holds the days to come).
    form.control(u"Combo1"_s)->setText(u"即将删除"_s);
    form.control(u"command1"_s)->click();
    waitFor([&] { return !form.search().isSearching(); }, 60000);
    shoot("step1-search.png");

    // 2. Query the eight measures.
    form.control(u"Command5"_s)->click();
    waitFor(
        [&] { return !form.table().Cell(ResultView::Main, 40, ResultColumn::PageRank).isEmpty(); },
        60000);
    shoot("step2-query.png");

    // 3. Keep the names Baidu knows more than 100 pages of.
    form.control(u"Text3"_s)->setText(u"100"_s);
    form.control(u"Command11"_s)->click();
    shoot("step3-filter.png");

    // 4. Look up one name's deletion date.
    form.control(u"Text2"_s)
        ->setText(form.table().Cell(ResultView::Filtered, 1, ResultColumn::Domain));
    form.control(u"Command2"_s)->click();
    waitFor([&] { return form.control(u"Label9_0"_s)->text() != u"查询中"_s; }, 10000);
    shoot("step4-lookup.png");

    // 5. The import panel.
    form.control(u"Command6"_s)->click();
    form.control(u"Command8"_s)->click();
    shoot("step5-import.png");

    // 6. The query again with a third of the answers faulty: failed cells stand apart.
    form.control(u"Command16"_s)->click();
    sim.faults().set({*FaultRule::parse("reset,share=0.3")});
    form.control(u"Command5"_s)->click();
    waitFor([&] { return !form.chaxun().isQuerying(); }, 120000);
    shoot("step6-failures.png");
    sim.faults().clear();

    // 7. Archive history and registration dates ticked, and the history of a name that has
    // captures in the panel under the table.
    // The classic columns keep their classic services; the archive columns ask the simulator's
    // CDX service and the dates its RDAP servers, unpaced so the shot does not wait an hour.
    form.table().ShowMainView();
    ProviderChoice providers(form.chaxun(), form.table(), form.controls(), form.search());
    ProviderSettings chosen;
    for (int measure = 0; measure < ResultColumn::MeasureCount; ++measure)
        chosen.measures[measure] = ProviderChoice::choices(MeasureKey::All[measure], false).first();
    for (int measure = 0; measure < ResultColumn::ClassicMeasureCount; ++measure)
        chosen.measures[measure] = u"classic"_s;
    providers.apply(chosen);
    providers.serveCaptures(form.rowHistory());
    Pacer::setPacingEnabled(false);
    for (int box = 0; box < 6; ++box)
        form.control(u"Check6"_s, box)->setValue(1);
    form.control(u"Command5"_s)->click();
    waitFor([&] { return !form.chaxun().isQuerying(); }, 120000);
    ResultTable &table = form.table();
    int lived = 0;
    for (int row = 1; row <= table.RowCount(ResultView::Main) && !lived; ++row) {
        if (!table.isFailed(ResultView::Main, row, ResultColumn::ArchiveCount)
            && table.Cell(ResultView::Main, row, ResultColumn::ArchiveCount).toInt() > 0)
            lived = row;
    }
    if (!lived)
        std::fprintf(stderr, "no row has captures; the panel shows the first row\n");
    window.setHistoryPanelShown(true);
    if (auto *view = window.findChild<QTableView *>(u"ListView1"_s)) {
        const int shown = form.sortedRows(ResultView::Main).shownRow(lived ? lived : 1);
        view->selectRow(shown - 1);
        view->scrollTo(view->model()->index(shown - 1, ResultColumn::Expires));
    }
    auto *panel = window.findChild<HistoryPanel *>(u"HistoryPanel"_s);
    waitFor([&] { return panel && panel->history().captures != RowHistory::Captures::Asking; },
            30000);
    shoot("step7-history.png");

    boxes.setNextAnswer(MessageBoxes::Answer::Ok);
    window.close();
    return 0;
}

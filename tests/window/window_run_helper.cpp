// The program's window, offscreen, doing the day's work against the simulator (on the port
// given) with a store at the path given: searches today's .com drops, then measures their
// registration. Says "listed N" once the list is in and "values N" as values arrive, until it
// is killed.
#include "fetch/servicetable.h"
#include "form/localstore.h"
#include "form/providerchoice.h"
#include "platform/recorders.h"
#include "sources/datelists.h"
#include "window/form1.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString store = QString::fromLocal8Bit(argv[1]);
    ServiceTable::applyOverride(u"127.0.0.1:"_s + QString::fromLocal8Bit(argv[2]));

    RecordingMessageBoxes boxes;
    RecordingClipboard clipboard;
    RecordingUrlOpener opener;
    MainForm form(Desktop{boxes, clipboard, opener});
    QTemporaryDir folder;
    QSettings settings(folder.filePath(u"quorvel.ini"_s), QSettings::IniFormat);
    ProviderChoice providers(form.chaxun(), form.table(), form.controls(), form.search());
    providers.apply(settings);
    LocalStore local;
    if (!local.open(store))
        return 1;
    local.attach(form, 0);
    Form1 window(form);
    window.open({});

    int values = 0;
    QObject::connect(&form.chaxun(), &Chaxun::measured, [&] { ++values; });
    form.control(u"Option2"_s, 0)->click();
    form.control(u"Combo1"_s)->setText(DateLists::formatDate(QDate::currentDate()));
    form.control(u"command1"_s)->click();

    QTimer tick;
    bool querying = false;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!querying && !form.search().isSearching()) {
            querying = true;
            std::printf("listed %d\n", form.table().RowCount(ResultView::Main));
            for (int measure = 0; measure < 9; ++measure)
                form.control(u"Check2"_s, measure)->setValue(measure == 5);
            form.control(u"Command5"_s)->click();
        } else if (querying) {
            std::printf("values %d\n", values);
        }
        std::fflush(stdout);
    });
    tick.start(100);
    return app.exec();
}

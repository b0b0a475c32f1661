// The quorvel program: the main window, on the configured service hosts.
#include "fetch/servicetable.h"
#include "fetch/simulatorprocess.h"
#include "form/appsettings.h"
#include "form/localstore.h"
#include "form/mainform.h"
#include "form/providerchoice.h"
#include "window/desktopservices.h"
#include "window/form1.h"
#include "window/historypicker.h"
#include "window/qttranslations.h"
#include "window/settingscommand.h"
#include "window/settingsdialog.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSettings>

#include <cstdio>
#include <cstring>

namespace {

// The --db path. Without it, the store opens at LocalStore::defaultPath, whose choice depends on
// --simulator.
const QCommandLineOption DatabaseOption(
    QStringLiteral("db"),
    QStringLiteral("The local store of lists and values (default: quorvel.sqlite in the user's "
                   "data folder; quorvel-simulator.sqlite with --simulator)."),
    QStringLiteral("path"));

// Takes no value. When set, the simulator starts before any settings are read, its routes lead
// this run's hosts, and the settings file and store use the simulator's own names.
const QCommandLineOption SimulatorOption(
    QStringLiteral("simulator"),
    QStringLiteral("Start the bundled service simulator (quorvel-sim, beside the program) and "
                   "point every service at it; it stops with the program."));

// The key of each service, in ServiceTable's order, joined by spaces for the help text.
QString serviceKeys()
{
    QStringList keys;
    for (Service service : ServiceTable::services())
        keys.append(ServiceTable::key(service));
    return keys.join(u' ');
}

// Both branches of main call this, so the help printed without a display describes the same
// options as the one the window's parser knows.
void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        MainForm::TitlePrefix
        + QStringLiteral("\nLists the domain names deleted on a day, measures them against "
                         "eight web services and filters them.\n"
                         "Service keys for --service-host: ")
        + serviceKeys());
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(ServiceTable::commandLineOption());
    parser.addOption(SimulatorOption);
    parser.addOption(DatabaseOption);
}

// --help and --version answer without a display.
bool asksForInformation(int argc, char *argv[])
{
    // Only arguments exactly equal to one of these five count. The scan starts at 1 to skip the
    // program's name.
    for (int i = 1; i < argc; ++i) {
        for (const char *option : {"-h", "--help", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

void setNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("quorvel"));
    QCoreApplication::setApplicationVersion(MainForm::CurrentVersion);
}

// The message goes to standard error with the program's name in front, and main returns the 2 as
// its exit status.
int fail(const QString &error)
{
    std::fprintf(stderr, "quorvel: %s\n", qPrintable(error));
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // A QCoreApplication is enough here because nothing is shown. setNames must run before
    // describe so that --version reports MainForm::CurrentVersion.
    if (asksForInformation(argc, argv)) {
        QCoreApplication app(argc, argv);
        setNames();
        QCommandLineParser parser;
        describe(parser);
        parser.process(app); // prints and exits
        return 0;
    }

    // From here on a display is needed; translations are installed before the parser and any
    // window are built.
    QApplication app(argc, argv);
    setNames();
    installQtTranslations();
    QCommandLineParser parser;
    describe(parser);
    parser.process(app);

    QString error;
    // The simulator is started only with --simulator. If it fails to start, main ends with status
    // 2 before any settings are read.
    SimulatorProcess simulator;
    if (parser.isSet(SimulatorOption) && !simulator.startAndRouteServices(&error))
        return fail(error);
    // The user's settings, remembered across runs; the simulator's runs keep their own file so
    // they never mix with real ones. Hosts named on the command line (and the simulator's) win
    // over the saved ones for this run.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quorvel"),
                       ProviderChoice::settingsName(parser.isSet(SimulatorOption)));
    // The simulator's routes come first, then the --service-host values in command-line order. The
    // same list is also handed to SettingsCommand below.
    const QStringList runHosts
        = simulator.routes() + parser.values(ServiceTable::commandLineOption());
    const AppSettings saved = AppSettings::read(settings);
    // A bad host, saved or given on the command line, ends the program with status 2 before any
    // window is built.
    if (!saved.apply(runHosts, &error))
        return fail(error);

    DialogMessageBoxes boxes;
    SystemClipboard clipboard;
    DesktopUrlOpener opener;
    // The boxes, clipboard and opener are declared before the form, so they are destroyed after
    // it.
    MainForm form(Desktop{boxes, clipboard, opener});
    form.setOnSimulator(parser.isSet(SimulatorOption));
    // The provider choice is wired to the form's chaxun, table, controls and search, then set from
    // the saved choices.
    ProviderChoice providers(form.chaxun(), form.table(), form.controls(), form.search());
    providers.apply(saved.providers);
    // Every list and value is kept; without a store the program still works, and says why.
    LocalStore store;
    // The result of open only picks the title of the message below. attach runs whether or not the
    // store opened.
    const bool stored = store.open(parser.isSet(DatabaseOption)
                                       ? parser.value(DatabaseOption)
                                       : LocalStore::defaultPath(parser.isSet(SimulatorOption)));
    store.attach(form, saved.cacheDays, &providers);
    providers.serveCaptures(form.rowHistory());
    store.reportWriteFailures(
        [&boxes](const QString &text) { boxes.information(QStringLiteral("本地记录"), text); });
    Form1 window(form);
    boxes.setParent(&window);
    SettingsCommand settingsCommand(window, settings, providers, runHosts);
    // Each time settings are applied, the store's cache age follows the newly chosen value.
    QObject::connect(
        &settingsCommand, &SettingsCommand::applied, &form,
        [&](const AppSettings &chosen) { store.setCacheDays(form, chosen.cacheDays); });
    HistoryPicker history(window, form, store);
    // The history chart stays open or closed as the user last left it.
    const QString chartKey = QStringLiteral("window/history_chart");
    // The default of false keeps the chart hidden on a first run. The lambda below writes every
    // change back under the same key.
    window.setHistoryPanelShown(settings.value(chartKey, false).toBool());
    QObject::connect(&window, &Form1::historyPanelShownChanged, &window,
                     [&settings, chartKey](bool shown) { settings.setValue(chartKey, shown); });
    window.open(QCoreApplication::applicationDirPath());
    // Store problems are shown only once the window is open. The title tells a store that could
    // not open apart from one that opened but reported a problem.
    if (!store.problem().isEmpty())
        boxes.information(stored ? QStringLiteral("本地记录") : QStringLiteral("本地记录无法打开"),
                          store.problem());
    // Everything built above lives on main's stack until the event loop returns.
    return app.exec();
}

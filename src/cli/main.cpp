// quorvel-cli: the day's deleted names and their measures, for cron jobs and scripts.
#include "clioptions.h"
#include "clisession.h"
#include "form/mainform.h"
#include "historycommand.h"
#include "listcommand.h"
#include "measurecommand.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The window's name: the two share their settings and cache folders (the Tranco list, the
    // RDAP bootstrap file).
    QCoreApplication::setApplicationName(u"quorvel"_s);
    QCoreApplication::setApplicationVersion(MainForm::CurrentVersion);

    QString error;
    QString information;
    const std::optional<CliOptions> options
        = parseCliOptions(QCoreApplication::arguments(), &error, &information);
    if (!options) {
        if (!information.isEmpty()) {
            std::fputs(information.toUtf8().constData(), stdout);
            return 0;
        }
        CliSession::tell(u"quorvel-cli: "_s + error);
        return 2;
    }

    CliSession session;
    bool usageError = false;
    if (!session.open(*options, &error, &usageError)) {
        CliSession::tell(u"quorvel-cli: "_s + error);
        return usageError ? 2 : 1;
    }
    switch (options->command) {
    case CliOptions::Command::List:
        return runListCommand(session, *options, stdout);
    case CliOptions::Command::Measure:
        return runMeasureCommand(session, *options, stdout);
    case CliOptions::Command::History:
        return runHistoryCommand(session, *options, stdout);
    }
    return 2;
}

// The quorvel program: the main window, on the configured service hosts.
#include "fetch/servicetable.h"
#include "ui/mainform.h"
#include "ui/window/desktopservices.h"
#include "ui/window/form1.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvel"));
    QApplication::setApplicationVersion(MainForm::CurrentVersion);

    QCommandLineParser parser;
    parser.setApplicationDescription(MainForm::TitlePrefix);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(ServiceTable::commandLineOption());
    parser.process(app);
    QString error;
    if (!ServiceTable::applyCommandLine(parser, &error)) {
        std::fprintf(stderr, "quorvel: %s\n", qPrintable(error));
        return 2;
    }

    DialogMessageBoxes boxes;
    SystemClipboard clipboard;
    DesktopUrlOpener opener;
    MainForm form(Desktop{boxes, clipboard, opener});
    Form1 window(form);
    boxes.setParent(&window);
    window.open(QCoreApplication::applicationDirPath());
    return app.exec();
}

// The quorvel program: the main window, on the configured service hosts.
#include "ui/mainform.h"
#include "ui/window/desktopservices.h"
#include "ui/window/form1.h"

#include <QApplication>
#include <QDate>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvel"));
    QApplication::setApplicationVersion(MainForm::CurrentVersion);

    DialogMessageBoxes boxes;
    MainForm form(boxes);
    Form1 window(form);
    boxes.setParent(&window);
    window.open(QCoreApplication::applicationDirPath(), QDate::currentDate());
    return app.exec();
}

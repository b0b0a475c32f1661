/*
 * Builds the form model's controls at construction and runs its start-up: startUp disables
 * Command2, hands the skin and lookup page to the hooks, fills the date combo and picks its
 * default entry, sets up the main result view, hides the import panel, then starts Timer2.
 * Timer2's first timeout stops it and emits startUpTaskDue.
 */
#include "mainform.h"

#include "platform/messageboxes.h"
#include "sources/datelists.h"

using namespace Qt::StringLiterals;

MainForm::MainForm(MessageBoxes &boxes, QObject *parent) : QObject(parent), m_boxes(boxes)
{
    createControls();

    m_timer1.setObjectName(u"Timer1"_s);
    m_timer1.setInterval(9000);
    m_timer2.setObjectName(u"Timer2"_s);
    // Timer2_Timer stops the timer on its first timeout, so it fires once, about 100 ms after
    // startUp, from the event loop.
    m_timer2.setInterval(100);
    connect(&m_timer2, &QTimer::timeout, this, &MainForm::Timer2_Timer);
}

QString MainForm::windowTitle() const
{
    return TitlePrefix + u"  —  Quorvel 团队出品，祝您抢到好米"_s;
}

void MainForm::startUp(StartUpHooks &hooks, const QString &programFolder, QDate today)
{
    control(u"Command2"_s)->setEnabled(false);
    hooks.applySkin(programFolder + SkinFileName);
    hooks.loadLookupPage(QUrl(u"/DomainDel/"_s));

    FormControl *dates = control(u"Combo1"_s);
    const QStringList international = DateLists::internationalDateList(today);
    dates->setItems(international);
    // The list must have more entries than InternationalDefaultIndex.
    dates->setText(international[DateLists::InternationalDefaultIndex]);

    m_table.SetUpColumns(ResultView::Main);
    m_table.ShowMainView();
    control(ImportPanel)->setVisible(false);

    m_timer2.start();
}

bool MainForm::confirmExit()
{
    // Only Ok confirms; any other answer keeps the program running.
    return m_boxes.question(u"退出"_s, u"真的退出吗?"_s) == MessageBoxes::Answer::Ok;
}

void MainForm::Timer2_Timer()
{
    m_timer2.stop();
    // The update check hangs off this one-shot start-up task.
    Q_EMIT startUpTaskDue();
}

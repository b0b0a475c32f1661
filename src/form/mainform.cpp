#include "mainform.h"

#include "model/measureboxes.h"
#include "platform/messageboxes.h"

using namespace Qt::StringLiterals;

// Not a delegating constructor: naming the recorders before any constructor of this object has
// begun is undefined; here they are already built when the references bind.
MainForm::MainForm(MessageBoxes &boxes, SearchRequest::Clock today, QObject *parent)
    : QObject(parent)
    , m_boxes(boxes)
    , m_clipboard(m_recordedClipboard)
    , m_opener(m_recordedOpener)
    , m_today(std::move(today))
{
    setUp();
}

MainForm::MainForm(const Desktop &desktop, SearchRequest::Clock today, QObject *parent)
    : QObject(parent)
    , m_boxes(desktop.boxes)
    , m_clipboard(desktop.clipboard)
    , m_opener(desktop.opener)
    , m_today(std::move(today))
{
    m_fileTransfer.setDialogs(desktop.fileDialogs);
    setUp();
}

void MainForm::setUp()
{
    createControls();
    connectCommands();
    m_fileTransfer.setColumnShown([this](int column) { return isColumnShown(m_controls, column); });
    m_statusLine.connectControls();

    m_timer1.setObjectName(u"Timer1"_s);
    m_timer1.setInterval(9000);
    m_timer2.setObjectName(u"Timer2"_s);
    m_timer2.setInterval(100);
    connect(&m_timer2, &QTimer::timeout, this, &MainForm::Timer2_Timer);
}

QString MainForm::windowTitle() const
{
    const QString title = TitlePrefix + u"  —  Quorvel 团队出品，祝您抢到好米"_s;
    return m_onSimulator ? title + u"  "_s + SimulatorMark : title;
}

void MainForm::connectCommands()
{
    for (int index = 0; index < 6; ++index) {
        connect(control(u"Option2"_s, index), &FormControl::clicked, &m_search,
                [this, index] { m_search.Option2_Click(index); });
    }
    connect(control(u"command1"_s), &FormControl::clicked, &m_search,
            &SearchRequest::command1_Click);
    connect(control(u"Command5"_s), &FormControl::clicked, this, &MainForm::Command5_Click);
    connect(control(u"Command6"_s), &FormControl::clicked, this, &MainForm::Command6_Click);
    connect(control(RetryFailedButton), &FormControl::clicked, this, [this] {
        m_table.ShowMainView();
        control(u"Check3"_s)->setValue(0);
        m_chaxun.retryFailed();
    });
    connect(control(u"Check5"_s), &FormControl::clicked, this, &MainForm::Check5_Click);

    const std::pair<QString, void (CompositionFilter::*)()> composition[] = {
        {u"Command9"_s, &CompositionFilter::Command9_Click},
        {u"Command10"_s, &CompositionFilter::Command10_Click},
        {u"Command12"_s, &CompositionFilter::Command12_Click},
        {u"Command13"_s, &CompositionFilter::Command13_Click},
    };
    for (const auto &[name, handler] : composition)
        connect(control(name), &FormControl::clicked, &m_compositionFilter, handler);
    connect(control(u"Command2"_s), &FormControl::clicked, &m_lookup, &Lookup::Command2_Click);
    // The labels beside the box tell about the domain they were looked up for, so another
    // domain in the box (a double-click on a row, or typed) must not stand beside them.
    connect(control(u"Text2"_s), &FormControl::textChanged, this, [this] {
        for (int i = 0; i < 5; ++i)
            control(u"Label9"_s, i)->setText(Lookup::Missing);
    });
    connect(control(u"Command11"_s), &FormControl::clicked, &m_resultFilter,
            &ResultFilter::Command11_Click);

    const std::pair<QString, void (ExportImport::*)()> exportImport[] = {
        {u"Command7"_s, &ExportImport::Command7_Click},
        {u"Check4"_s, &ExportImport::Check4_Click},
        {u"Command8"_s, &ExportImport::Command8_Click},
        {u"Text4"_s, &ExportImport::Text4_Click},
        {u"Command14"_s, &ExportImport::Command14_Click},
        {u"Command15"_s, &ExportImport::Command15_Click},
        {u"Command16"_s, &ExportImport::Command16_Click},
    };
    for (const auto &[name, handler] : exportImport)
        connect(control(name), &FormControl::clicked, &m_exportImport, handler);
    connect(control(FileTransfer::ExportButton), &FormControl::clicked, &m_fileTransfer,
            &FileTransfer::exportFile_Click);
    connect(control(FileTransfer::ImportButton), &FormControl::clicked, &m_fileTransfer,
            &FileTransfer::importFile_Click);
}

// The flag is cleared before the engine first reads it, and the engine writes the main view.
void MainForm::Command5_Click()
{
    m_table.ShowMainView();
    control(u"Check3"_s)->setValue(0);
    m_chaxun.command1();
}

// A query's requests in flight still complete; each chain ends at its next request. A search
// stops at once.
void MainForm::Command6_Click()
{
    control(u"Check3"_s)->setValue(1);
    m_search.stop();
}

// "全加www" is not a measure and keeps its state.
void MainForm::Check5_Click()
{
    const int all = control(u"Check5"_s)->value();
    for (int measure = 0; measure < ResultColumn::ClassicMeasureCount; ++measure)
        control(u"Check2"_s, measure)->setValue(all);
}

void MainForm::startUp(StartUpHooks &hooks, const QString &programFolder)
{
    control(u"Command2"_s)->setEnabled(false);
    hooks.applySkin(programFolder + SkinFileName);
    m_lookup.startUp();

    // The dates (and pinyin ticks) of the list source that serves the chosen suffix.
    m_search.Option2_Click(m_searchPanel.suffixChoice());

    m_table.SetUpColumns(ResultView::Main);
    m_table.ShowMainView();
    control(ImportPanel)->setVisible(false);

    m_timer2.start();
}

bool MainForm::confirmExit()
{
    return m_boxes.question(u"退出"_s, u"真的退出吗?"_s) == MessageBoxes::Answer::Ok;
}

void MainForm::Timer2_Timer()
{
    m_timer2.stop();
    Q_EMIT startUpTaskDue();
    m_updateCheck.CheckForUpdate();
}

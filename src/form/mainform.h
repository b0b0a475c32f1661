#pragma once

#include "exportimport.h"
#include "filetransfer.h"
#include "filters/compositionfilter.h"
#include "filters/resultfilter.h"
#include "model/formmodel.h"
#include "model/resulttable.h"
#include "platform/pageloader.h"
#include "platform/recorders.h"
#include "query/chaxun.h"
#include "resultsortmodel.h"
#include "rowactions.h"
#include "rowhistorysource.h"
#include "statusline.h"
#include "sources/guoji.h"
#include "sources/guonei.h"
#include "sources/lookup.h"
#include "sources/searchpanel.h"
#include "sources/searchrequest.h"
#include "updatecheck.h"

#include <QDate>
#include <QObject>
#include <QTimer>
#include <QUrl>

// The desktop services the main window uses.
struct Desktop
{
    MessageBoxes &boxes;
    Clipboard &clipboard;
    UrlOpener &opener;
    FileDialogs *fileDialogs = nullptr; // the window gives its own when this is null
};

// What start-up needs from the platform around the window.
class StartUpHooks
{
public:
    virtual ~StartUpHooks() = default;
    // The window's look; a missing or broken skin file changes nothing.
    virtual void applySkin(const QString &skinPath) = 0;
};

// The main window without its widgets: every control, the result table, the timers, start-up
// and the exit question. The window binds its widgets to this; tests drive it directly.
class MainForm : public QObject
{
    Q_OBJECT

public:
    static inline const QString CurrentVersion = QStringLiteral("8.8");
    static inline const QString TitlePrefix = QStringLiteral("Quorvel过期域名查询工具8.8");
    // Runs the ticked measures again for the cells that failed.
    static inline const QString RetryFailedButton = QStringLiteral("RetryFailed");
    static inline const QString SimulatorMark = QStringLiteral("【模拟数据】");

    // The services are the bundled simulator's: the title says so, so that nobody takes its
    // figures for real ones.
    void setOnSimulator(bool on) { m_onSimulator = on; }
    bool onSimulator() const { return m_onSimulator; }
    static inline const QString SkinFileName = QStringLiteral("/DivIvezEzAvo.she");
    static inline const QString ImportPanel = QStringLiteral("ImportPanel");
    // Puts a list kept in the local store back into the table.
    static inline const QString HistoryButton = QStringLiteral("History");

    // `today` gives the local date wherever the program needs it.
    explicit MainForm(const Desktop &desktop, SearchRequest::Clock today = &QDate::currentDate,
                      QObject *parent = nullptr);
    // Without a desktop the clipboard and the browser are only recorded.
    explicit MainForm(MessageBoxes &boxes, SearchRequest::Clock today = &QDate::currentDate,
                      QObject *parent = nullptr);

    FormModel &controls() { return m_controls; }
    const FormModel &controls() const { return m_controls; }
    FormControl *control(const QString &name) const { return m_controls.control(name); }
    FormControl *control(const QString &array, int index) const
    {
        return m_controls.control(array, index);
    }
    ResultTable &table() { return m_table; }
    Guoji &guoji() { return m_guoji; }
    Guonei &guonei() { return m_guonei; }
    // The search command and the choice of list source per suffix group.
    SearchRequest &search() { return m_search; }
    Chaxun &chaxun() { return m_chaxun; }
    MessageBoxes &messageBoxes() { return m_boxes; }
    Clipboard &clipboard() { return m_clipboard; }
    UrlOpener &urlOpener() { return m_opener; }
    ExportImport &exportImport() { return m_exportImport; }
    RowActions &rowActions() { return m_rowActions; }
    StatusLine &statusLine() { return m_statusLine; }
    // What the history panel draws for a row.
    RowHistorySource &rowHistory() { return m_rowHistory; }
    FileTransfer &fileTransfer() { return m_fileTransfer; }
    // The order in which a view shows its rows; the rows themselves never move.
    ResultSortModel &sortedRows(ResultView view)
    {
        return view == ResultView::Main ? m_sortedMain : m_sortedFiltered;
    }

    QString windowTitle() const;
    QTimer &timer1() { return m_timer1; }
    QTimer &timer2() { return m_timer2; }
    // The headless browser that holds the deletion look-up page.
    PageLoader &browser() { return m_browser; }

    // Runs the start-up steps in order; `programFolder` holds the skin file.
    void startUp(StartUpHooks &hooks, const QString &programFolder);

    // Asks "真的退出吗?"; true when the user confirmed.
    bool confirmExit();

Q_SIGNALS:
    void startUpTaskDue();

private:
    void setUp();
    void createControls();
    void connectCommands();
    void Timer2_Timer();
    void Command5_Click();
    void Command6_Click();
    void Check5_Click();

    RecordingClipboard m_recordedClipboard;
    RecordingUrlOpener m_recordedOpener;
    MessageBoxes &m_boxes;
    Clipboard &m_clipboard;
    UrlOpener &m_opener;
    FormModel m_controls;
    ResultTable m_table;
    SearchRequest::Clock m_today;
    SearchPanel m_searchPanel{m_controls};
    Guoji m_guoji{m_searchPanel, m_table};
    Guonei m_guonei{m_searchPanel, m_table};
    SearchRequest m_search{m_controls, m_searchPanel, m_table, m_guoji, m_guonei, m_today};
    Chaxun m_chaxun{m_controls, m_table};
    CompositionFilter m_compositionFilter{m_controls, m_table, m_boxes, this};
    ResultFilter m_resultFilter{m_controls, m_table};
    ExportImport m_exportImport{m_controls, m_table, m_clipboard, m_boxes};
    RowActions m_rowActions{m_controls, m_table, m_opener};
    RowHistorySource m_rowHistory{m_table};
    ResultSortModel m_sortedMain{*m_table.model(ResultView::Main)};
    ResultSortModel m_sortedFiltered{*m_table.model(ResultView::Filtered)};
    FileTransfer m_fileTransfer{
        m_table, [this](ResultView view) -> const ResultSortModel & { return sortedRows(view); },
        m_exportImport, m_boxes};
    UpdateCheck m_updateCheck{m_boxes, m_opener};
    QTimer m_timer1;
    QTimer m_timer2;
    PageLoader m_browser;
    Lookup m_lookup{m_controls, m_boxes, m_browser, m_timer1};
    StatusLine m_statusLine{m_controls, m_table, m_chaxun, m_search};
    bool m_onSimulator = false;
};

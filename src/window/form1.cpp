/*
 * Builds the main window from the MainForm model. Each widget is created without a parent, bound
 * to its named control, then placed in grouped rows, so clicks and text flow into the model and
 * back. Two result views share a stacked layout that follows the table's visible view. A history
 * panel sits in a vertical splitter and grows the window when it is shown. A floating import panel
 * is kept centred on every resize. open runs the model's start-up with this window as its hooks,
 * then centres and shows the window; closeEvent asks the model before closing.
 */
#include "form1.h"

#include "controlbinding.h"
#include "form/appsettings.h"
#include "historypanel.h"
#include "model/measureboxes.h"
#include "resulttableview.h"
#include "skin.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace ControlBinding;

namespace {
QVBoxLayout *panelRows(QGroupBox *panel)
{
    // Created on the group box, so the box owns the layout.
    auto *rows = new QVBoxLayout(panel);
    rows->setContentsMargins(6, 2, 6, 3);
    rows->setSpacing(1);
    return rows;
}

QHBoxLayout *row(int spacing = 4)
{
    // Created without a parent; whichever layout adds it with addLayout takes it over.
    auto *layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}
} // namespace

Form1::Form1(MainForm &form, QWidget *parent)
    : QWidget(parent)
    , m_form(form)
{
    setObjectName(u"Form1"_s);
    setWindowTitle(form.windowTitle());
    // Dialogs that the file transfer already has are kept; this window's dialogs are installed
    // only when there are none.
    if (!form.fileTransfer().dialogs())
        form.fileTransfer().setDialogs(&m_fileDialogs);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(3);
    layout->addWidget(buildCriteriaPanels());
    layout->addWidget(buildQueryPanel());
    layout->addWidget(buildResultArea(), 1);
    layout->addWidget(buildLookupPanel());

    auto *hint
        = new QLabel(u"基本使用步骤： ①勾选查询条件  ②点（搜索）按钮  ③点（开始查询）按钮 "_s);
    hint->setObjectName(u"UsageHint"_s);
    // The search's failed pages or failed list, on the hint's line so it is seen at once.
    QLabel *searchStatus = boundLabel(SearchPanel::StatusControl);
    // The text uses the colour the result views use for failure.
    searchStatus->setStyleSheet(u"color: "_s + ResultTableView::failureColour().name() + u';');
    // Progress of a run or a search, and the rows listed: a status bar's line, sharing the
    // hint's row so the window keeps its size; its tooltip has each measure's progress.
    QLabel *statusLine = boundLabel(StatusLine::Control);
    statusLine->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The horizontal Ignored policy keeps a long status text from widening the window. The line
    // takes whatever room the hint and search status leave and is clipped there.
    statusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *bottom = row();
    bottom->addWidget(hint);
    bottom->addWidget(searchStatus);
    bottom->addWidget(statusLine, 1);
    layout->addLayout(bottom);

    // Not part of the layout: the panel is a raised child positioned by placeImportPanel.
    m_importPanel = buildImportPanel();
    resize(ClientSize);
}

QAbstractButton *Form1::button(const QString &name)
{
    auto *widget = new QPushButton;
    bindButton(widget, m_form.control(name));
    return widget;
}

QAbstractButton *Form1::smallButton(const QString &name)
{
    QAbstractButton *widget = button(name);
    // The width is the text's advance plus 22 px for frame and padding, so text 40 px wide gives a
    // 62 px button. It is fixed from the text at build time, so a later text change keeps the old
    // width.
    widget->setFixedWidth(widget->fontMetrics().horizontalAdvance(widget->text()) + 22);
    return widget;
}

QAbstractButton *Form1::checkBox(const QString &name)
{
    auto *widget = new QCheckBox;
    bindButton(widget, m_form.control(name));
    return widget;
}

QAbstractButton *Form1::option(const QString &name)
{
    auto *widget = new QRadioButton;
    bindButton(widget, m_form.control(name));
    return widget;
}

QLineEdit *Form1::lineEdit(const QString &name)
{
    auto *widget = new QLineEdit;
    bindLineEdit(widget, m_form.control(name));
    return widget;
}

void Form1::pressOnEnter(QLineEdit *box, const QString &button)
{
    // As a click: a disabled button ignores it.
    FormControl *control = m_form.control(button);
    // Enter clicks the control in the model, not the widget, so the model decides what happens.
    connect(box, &QLineEdit::returnPressed, control, &FormControl::click);
}

QComboBox *Form1::comboBox(const QString &name)
{
    auto *widget = new QComboBox;
    bindComboBox(widget, m_form.control(name));
    return widget;
}

QLabel *Form1::boundLabel(const QString &name)
{
    auto *widget = new QLabel;
    bindLabel(widget, m_form.control(name));
    return widget;
}

QLabel *Form1::caption(const QString &text)
{
    return new QLabel(text);
}

// Creates array_0 to array_{count-1} with the given widget maker. For example, "Option1" with 6
// gives Option1_0 to Option1_5, in order, each bound to its control.
void Form1::addArray(QBoxLayout *target, const QString &array, int count,
                     QAbstractButton *(Form1::*make)(const QString &))
{
    for (int index = 0; index < count; ++index)
        target->addWidget((this->*make)(array + u'_' + QString::number(index)));
}

QWidget *Form1::buildCriteriaPanels()
{
    auto *criteria = new QGroupBox(u"查询条件"_s);
    criteria->setObjectName(u"FrameCriteria"_s);
    auto *criteriaRows = panelRows(criteria);
    auto *lengths = row();
    lengths->addWidget(caption(u"长度："_s));
    addArray(lengths, u"Option1"_s, 6, &Form1::option);
    lengths->addStretch();
    auto *kinds = row();
    kinds->addWidget(caption(u"类型："_s));
    addArray(kinds, u"Check1"_s, 2, &Form1::checkBox);
    kinds->addStretch();
    auto *pinyin = row();
    pinyin->addWidget(caption(u"拼音："_s));
    // Continues the Check1 array from index 2, because the kinds row took Check1_0 and Check1_1.
    for (int index = 2; index < 5; ++index)
        pinyin->addWidget(checkBox(u"Check1_"_s + QString::number(index)));
    pinyin->addStretch();
    criteriaRows->addLayout(lengths);
    criteriaRows->addLayout(kinds);
    criteriaRows->addLayout(pinyin);

    auto *search = new QGroupBox(u"删除域名搜索"_s);
    search->setObjectName(u"FrameSearch"_s);
    auto *searchRows = panelRows(search);
    auto *suffixes = row(4);
    suffixes->addWidget(caption(u"选后缀："_s));
    addArray(suffixes, u"Option2"_s, 6, &Form1::option);
    suffixes->addStretch();
    auto *date = row();
    date->addWidget(caption(u"日期："_s));
    QComboBox *dates = comboBox(u"Combo1"_s);
    dates->setMinimumWidth(110);
    date->addWidget(dates, 1);
    date->addWidget(smallButton(u"command1"_s));
    auto *keyword = row();
    keyword->addWidget(caption(u"关键词："_s));
    QLineEdit *words = lineEdit(u"Text1"_s);
    // Enter in the keyword box clicks command1, the button on the date line.
    pressOnEnter(words, u"command1"_s);
    keyword->addWidget(words, 1);
    // Lists searched before, kept in the local store, under the search button.
    keyword->addWidget(smallButton(MainForm::HistoryButton));
    searchRows->addLayout(suffixes);
    searchRows->addLayout(date);
    searchRows->addLayout(keyword);

    auto *panels = new QWidget;
    auto *layout = row();
    panels->setLayout(layout);
    layout->addWidget(criteria, 1);
    layout->addWidget(search, 1);
    return panels;
}

QWidget *Form1::buildQueryPanel()
{
    auto *panel = new QGroupBox(u"查询与筛选"_s);
    panel->setObjectName(u"FrameQuery"_s);
    auto *rows = panelRows(panel);

    auto *measures = row(4);
    // Check2_0 to Check2_8 sit on the left; Check5 is pushed to the right edge by the stretch.
    addArray(measures, u"Check2"_s, 9, &Form1::checkBox);
    measures->addStretch();
    measures->addWidget(checkBox(u"Check5"_s));

    auto *filters = row();
    filters->addWidget(caption(u"结果筛选："_s));
    QComboBox *condition = comboBox(u"Combo4"_s);
    condition->setMinimumWidth(118);
    filters->addWidget(condition);
    QLineEdit *threshold = lineEdit(u"Text3"_s);
    threshold->setFixedWidth(64);
    filters->addWidget(threshold);
    filters->addWidget(smallButton(u"Command11"_s));
    filters->addWidget(smallButton(u"Command12"_s));
    filters->addSpacing(16);
    filters->addWidget(caption(u"查询筛选："_s));
    QComboBox *composition = comboBox(u"Combo3"_s);
    composition->setMinimumWidth(110);
    filters->addWidget(composition);
    filters->addWidget(smallButton(u"Command10"_s));
    filters->addWidget(smallButton(u"Command13"_s));
    filters->addStretch();
    filters->addWidget(smallButton(AppSettings::Button));

    auto *exports = row(4);
    exports->addWidget(caption(u"导出选择："_s));
    exports->addWidget(checkBox(u"Check4"_s));
    exports->addSpacing(8);
    addArray(exports, u"Option3"_s, 6, &Form1::option);
    exports->addStretch();
    // Files, on the line of the export choice (the clipboard's export sits beside the table).
    exports->addWidget(smallButton(FileTransfer::ExportButton));
    exports->addWidget(smallButton(FileTransfer::ImportButton));

    rows->addLayout(measures);
    rows->addLayout(filters);
    rows->addLayout(exports);
    return panel;
}

QWidget *Form1::buildResultArea()
{
    ResultTable &table = m_form.table();
    // Both views show the same table, each with the model's row order for its own view.
    m_mainView = new ResultTableView(table, m_form.sortedRows(ResultView::Main), ResultView::Main);
    m_filteredView
        = new ResultTableView(table, m_form.sortedRows(ResultView::Filtered), ResultView::Filtered);
    auto *views = new QWidget;
    // The stacked layout shows one view at a time; visibleViewChanged picks which.
    m_views = new QStackedLayout(views);
    m_views->addWidget(m_mainView);
    m_views->addWidget(m_filteredView);
    // The boxes of the columns after the classic ten, over the table alone: the action column
    // beside sets the area's height, so they cost the window none.
    auto *history = row(4);
    history->addWidget(caption(u"存档与注册："_s));
    addArray(history, u"Check6"_s, 6, &Form1::checkBox);
    history->addStretch();
    m_historyToggle = new QPushButton(u"存档图"_s);
    m_historyToggle->setObjectName(HistoryToggle);
    m_historyToggle->setCheckable(true);
    m_historyToggle->setToolTip(u"在列表下显示所选域名的存档历史"_s);
    m_historyToggle->setFixedWidth(
        m_historyToggle->fontMetrics().horizontalAdvance(m_historyToggle->text()) + 22);
    history->addWidget(m_historyToggle);

    m_historyPanel = new HistoryPanel;
    m_historyPanel->hide();
    // The panel cannot be squeezed below two thirds of its standard height.
    // setChildrenCollapsible(false) also stops either side from collapsing to nothing.
    m_historyPanel->setMinimumHeight(HistoryPanelHeight * 2 / 3);
    auto *split = new QSplitter(Qt::Vertical);
    m_historySplit = split;
    split->setChildrenCollapsible(false);
    split->addWidget(views);
    split->addWidget(m_historyPanel);
    // When the window is resized, extra height goes to the table and the panel keeps its own.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    connect(&m_form.rowHistory(), &RowHistorySource::ready, m_historyPanel,
            &HistoryPanel::showHistory);
    connect(m_historyToggle, &QAbstractButton::toggled, this, &Form1::setHistoryPanelShown);
    for (ResultTableView *view : {m_mainView, m_filteredView}) {
        const ResultView which = view == m_mainView ? ResultView::Main : ResultView::Filtered;
        // Each view asks the model's controls whether a column is shown; showChosenColumns makes
        // both views ask again.
        view->setColumnShown(
            [this](int column) { return isColumnShown(m_form.controls(), column); });
        // A row change in the hidden view asks for nothing; only the active view drives the
        // history.
        connect(view, &ResultTableView::currentTableRowChanged, this, [this, which] {
            if (m_form.table().ActiveView() == which)
                askHistory();
        });
        connect(view, &ResultTableView::doubleClickedAt, this, [this, which](QPoint point) {
            m_form.rowActions().ListView_DblClick(which, point);
        });
        connect(view, &ResultTableView::fileDropped, &m_form.fileTransfer(),
                &FileTransfer::importFile);
    }
    // Switching views also refreshes the history for the current row of the newly shown view.
    connect(&table, &ResultTable::visibleViewChanged, this, [this](ResultView visible) {
        m_views->setCurrentWidget(visible == ResultView::Main ? m_mainView : m_filteredView);
        askHistory();
    });
    // One Check6 box per column past the classic ones. A change in any of them updates the columns
    // shown in both views.
    for (int box = 0; box < ResultColumn::Count - ResultColumn::ClassicCount; ++box) {
        connect(m_form.controls().control(u"Check6"_s, box), &FormControl::valueChanged, this,
                &Form1::showChosenColumns);
    }

    auto *actions = new QVBoxLayout;
    actions->setSpacing(2);
    for (const QString &name :
         {u"Command5"_s, u"Command6"_s, u"Command7"_s, u"Command8"_s, u"Command9"_s}) {
        QAbstractButton *action = button(name);
        action->setMinimumWidth(92);
        actions->addWidget(action);
        // Beside "开始查询": asks again only where a measure failed.
        if (name == u"Command5"_s) {
            QAbstractButton *retry = button(MainForm::RetryFailedButton);
            retry->setMinimumWidth(92);
            retry->setToolTip(u"只重新查询显示「失败」的单元格"_s);
            actions->addWidget(retry);
        }
    }
    actions->addSpacing(2);
    // Each counter row is a caption, the bound value right-aligned in the spare width, and a unit
    // caption.
    const auto addCounter = [&](const QString &before, const QString &name, const QString &unit) {
        auto *counter = row(2);
        counter->addWidget(caption(before));
        QLabel *value = boundLabel(name);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        counter->addWidget(value, 1);
        counter->addWidget(caption(unit));
        actions->addLayout(counter);
    };
    addCounter(u"共有："_s, u"Label3"_s, u"段"_s);
    addCounter(u"完成："_s, u"Label4"_s, u"段"_s);
    addCounter(u"数量："_s, u"Label5"_s, u"个"_s);
    // The run's stop flag is not for the user to operate.
    QAbstractButton *stopFlag = checkBox(u"Check3"_s);
    // Bound and then hidden; a later visibleChanged from its control would still show it.
    stopFlag->hide();
    actions->addWidget(stopFlag);
    actions->addStretch();

    auto *area = new QWidget;
    auto *layout = row();
    area->setLayout(layout);
    auto *tableSide = new QVBoxLayout;
    tableSide->setSpacing(2);
    tableSide->addLayout(history);
    tableSide->addWidget(split, 1);
    layout->addLayout(tableSide, 1);
    layout->addLayout(actions);
    return area;
}

QWidget *Form1::buildLookupPanel()
{
    auto *panel = new QGroupBox(u"域名删除时间查询"_s);
    panel->setObjectName(u"FrameLookup"_s);
    auto *rows = panelRows(panel);
    const QStringList captions{u"域名年龄："_s, u"创建时间："_s, u"到期时间："_s, u"删除时间："_s,
                               u"删除倒计时："_s};

    auto *first = row();
    first->addWidget(caption(u"域名："_s));
    QLineEdit *domain = lineEdit(u"Text2"_s);
    domain->setFixedWidth(130);
    pressOnEnter(domain, u"Command2"_s);
    first->addWidget(domain);
    first->addWidget(smallButton(u"Command2"_s));
    first->addSpacing(10);
    auto *second = row();
    for (int index = 0; index < captions.size(); ++index) {
        // Entries 0 to 2 follow the domain box on the first row and entries 3 and 4 start the
        // second row. Entry 0 gets a minimum of 44 px and the others 72 px.
        QBoxLayout *target = index < 3 ? first : second;
        target->addWidget(caption(captions[index]));
        QLabel *value = boundLabel(u"Label9_"_s + QString::number(index));
        value->setMinimumWidth(index == 0 ? 44 : 72);
        target->addWidget(value);
        if (target == first)
            target->addSpacing(6);
    }
    first->addStretch();
    second->addStretch();
    auto *note = new QLabel(
        u".com .net等国际域名通常在凌晨2点30左右删除. 国内域名通常在凌晨4：30会删除."_s);
    note->setObjectName(u"LookupNote"_s);
    second->addWidget(note);
    rows->addLayout(first);
    rows->addLayout(second);
    return panel;
}

QFrame *Form1::buildImportPanel()
{
    auto *panel = new QFrame(this);
    // Its visibility follows the ImportPanel control, which the model's startUp hides.
    bindPanel(panel, m_form.control(MainForm::ImportPanel));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(caption(u"手动导入域名（一行一个）"_s));
    auto *text = new QPlainTextEdit;
    bindPlainTextEdit(text, m_form.control(u"Text4"_s));
    layout->addWidget(text, 1);
    auto *buttons = row();
    buttons->addWidget(button(u"Command14"_s));
    buttons->addWidget(button(u"Command15"_s));
    buttons->addWidget(button(u"Command16"_s));
    layout->addLayout(buttons);
    // Raised above the siblings laid out before it, so it floats over them when shown.
    panel->raise();
    return panel;
}

void Form1::placeImportPanel()
{
    // The panel has a fixed size and is centred in the window: a 900x600 window puts it at (290,
    // 160). In a window smaller than the panel the offsets go negative.
    const QSize size(320, 280);
    m_importPanel->setGeometry(
        QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void Form1::showChosenColumns()
{
    m_mainView->updateShownColumns();
    m_filteredView->updateShownColumns();
}

bool Form1::isHistoryPanelShown() const
{
    return !m_historyPanel->isHidden();
}

void Form1::setHistoryPanelShown(bool shown)
{
    // Returning on no change also ends the loop this method would otherwise start: setChecked on
    // the toggle emits toggled, which calls here again with the same state.
    if (shown == isHistoryPanelShown())
        return;
    m_historyPanel->setVisible(shown);
    m_historyToggle->setChecked(shown);
    if (shown) {
        // Before the window has been shown it has no place on screen yet; open makes the room
        // afterwards.
        if (isVisible())
            makeRoomForHistory();
        askHistory();
    } else if (m_grownBy > 0) {
        resize(width(), height() - m_grownBy);
        m_grownBy = 0;
    }
    Q_EMIT historyPanelShownChanged(shown);
}

void Form1::makeRoomForHistory()
{
    // The panel gets room of its own where the screen has it, so the table keeps its rows.
    int grow = HistoryPanelHeight;
    // The growth is limited to the room below the frame on the screen. Say the standard height
    // were 200 with 120 px free below the frame: the window grows by 120. A frame already past the
    // bottom gives a negative value, which is clamped to 0.
    if (const QScreen *screen = this->screen())
        grow = std::min(grow, screen->availableGeometry().bottom() - frameGeometry().bottom());
    m_grownBy = std::max(0, grow);
    if (m_grownBy > 0)
        resize(width(), height() + m_grownBy);
    // Applies the resize now, so the splitter's height is current before the sizes are split.
    layout()->activate();
    // The panel gets its standard height and the table gets the rest of the splitter.
    m_historySplit->setSizes({m_historySplit->height() - HistoryPanelHeight, HistoryPanelHeight});
}

void Form1::askHistory()
{
    // Nothing is asked while the panel is hidden; showing it calls here again.
    if (!isHistoryPanelShown())
        return;
    const ResultView visible = m_form.table().ActiveView();
    const ResultTableView *view = visible == ResultView::Main ? m_mainView : m_filteredView;
    // The answer arrives later through RowHistorySource::ready, which is connected to
    // HistoryPanel::showHistory.
    m_form.rowHistory().ask(visible, view->currentTableRow());
}

void Form1::resizeEvent(QResizeEvent *event)
{
    // The import panel is centred again on every size change.
    QWidget::resizeEvent(event);
    placeImportPanel();
}

void Form1::open(const QString &programFolder)
{
    // The model's start-up runs first, with this window serving as its hooks.
    m_form.startUp(*this, programFolder);
    resize(ClientSize);
    if (const QScreen *screen = this->screen()) {
        QRect frame(QPoint(), ClientSize);
        // Centres a frame of ClientSize on the screen's available area and moves the window there.
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    // Shown before the window was (a remembered state): its room now that the window has a place.
    if (isHistoryPanelShown() && m_grownBy == 0)
        makeRoomForHistory();
}

void Form1::applySkin(const QString &skinPath)
{
    Skin::applySkinFile(skinPath, this);
}

void Form1::closeEvent(QCloseEvent *event)
{
    // The window closes only when the model's confirmation returns true; otherwise the close is
    // ignored and the window stays.
    if (m_form.confirmExit())
        event->accept();
    else
        event->ignore();
}

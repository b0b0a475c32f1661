#pragma once

#include "desktopfiledialogs.h"
#include "form/mainform.h"

#include <QUrl>
#include <QWidget>

class QAbstractButton;
class QBoxLayout;
class QComboBox;
class QFrame;
class HistoryPanel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QStackedLayout;
class ResultTableView;

// The main window: the widgets of every panel, bound to the controls of a MainForm.
class Form1 : public QWidget, private StartUpHooks
{
    Q_OBJECT

public:
    static constexpr QSize ClientSize{776, 556};

    explicit Form1(MainForm &form, QWidget *parent = nullptr);

    // Runs the start-up steps, then shows the window centred on the screen.
    void open(const QString &programFolder);

    MainForm &form() { return m_form; }

    // The archive history of the current row, under the table; hidden at first. While it is
    // hidden no history is asked for.
    static inline const QString HistoryToggle = QStringLiteral("HistoryToggle");
    static constexpr int HistoryPanelHeight = 190;
    bool isHistoryPanelShown() const;
    void setHistoryPanelShown(bool shown);

Q_SIGNALS:
    // For whoever keeps the window's state between runs.
    void historyPanelShownChanged(bool shown);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // StartUpHooks
    void applySkin(const QString &skinPath) override;

    QWidget *buildCriteriaPanels();
    QWidget *buildQueryPanel();
    QWidget *buildResultArea();
    QWidget *buildLookupPanel();
    QFrame *buildImportPanel();
    void placeImportPanel();
    void showChosenColumns();
    void makeRoomForHistory();
    // Asks for the history of the visible view's current row, when the panel is shown.
    void askHistory();

    QAbstractButton *button(const QString &name);
    QAbstractButton *smallButton(const QString &name);
    QAbstractButton *checkBox(const QString &name);
    QAbstractButton *option(const QString &name);
    QLineEdit *lineEdit(const QString &name);
    // Enter in the box presses the button, as the box's own command.
    void pressOnEnter(QLineEdit *box, const QString &button);
    QComboBox *comboBox(const QString &name);
    QLabel *boundLabel(const QString &name);
    static QLabel *caption(const QString &text);
    void addArray(QBoxLayout *row, const QString &array, int count,
                  QAbstractButton *(Form1::*make)(const QString &));

    MainForm &m_form;
    ResultTableView *m_mainView = nullptr;
    ResultTableView *m_filteredView = nullptr;
    QStackedLayout *m_views = nullptr;
    QFrame *m_importPanel = nullptr;
    HistoryPanel *m_historyPanel = nullptr;
    QAbstractButton *m_historyToggle = nullptr;
    QSplitter *m_historySplit = nullptr;
    // How much opening the panel made the window taller, taken back when it closes.
    int m_grownBy = 0;
    DesktopFileDialogs m_fileDialogs{this};
};

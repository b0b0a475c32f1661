#pragma once

#include <QObject>

class LocalStore;
class MainForm;
class QWidget;

// "历史…": a list of the lists the local store holds; the one picked goes back into the table
// with its values. Enables the button.
class HistoryPicker : public QObject
{
    Q_OBJECT

public:
    HistoryPicker(QWidget &window, MainForm &form, LocalStore &store);

    // Shows the choice; returns the rows loaded (0 when cancelled or nothing is kept).
    int pick();

private:
    QWidget &m_window;
    MainForm &m_form;
    LocalStore &m_store;
};

/*
 * Wires the history button and reopens a list that the local store keeps. The button is enabled
 * only when the store is open; its tooltip gives the store's path or a notice. pick lists each
 * stored day by its description, asks for one in a fixed choice, and has the store load that day
 * into the form.
 */
#include "historypicker.h"

#include "form/localstore.h"
#include "form/mainform.h"

#include <QInputDialog>
#include <QWidget>

using namespace Qt::StringLiterals;

HistoryPicker::HistoryPicker(QWidget &window, MainForm &form, LocalStore &store)
    : QObject(&window)
    , m_window(window)
    , m_form(form)
    , m_store(store)
{
    FormControl *button = form.control(MainForm::HistoryButton);
    button->setEnabled(store.store().isOpen());
    button->setToolTip(store.store().isOpen() ? store.store().path() : u"本地记录没有打开"_s);
    connect(button, &FormControl::clicked, this, &HistoryPicker::pick);
}

int HistoryPicker::pick()
{
    const QList<StoredDay> days = m_store.days();
    if (days.isEmpty()) {
        m_form.messageBoxes().information(u"历史"_s, u"本地记录中还没有列表。"_s);
        return 0;
    }
    QStringList items;
    for (const StoredDay &day : days)
        items.append(LocalStore::describe(day));
    QInputDialog dialog(&m_window);
    dialog.setObjectName(u"HistoryDialog"_s);
    dialog.setWindowTitle(u"历史"_s);
    dialog.setLabelText(u"选择要打开的列表（日期、来源、域名数）："_s);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    // The choice comes back as text, so it is matched to a day by its place in items. If two days
    // share a description, the first of them is loaded.
    const qsizetype chosen = items.indexOf(dialog.textValue());
    return chosen < 0 ? 0 : m_store.loadDay(m_form, days[chosen]);
}

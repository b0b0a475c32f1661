/*
 * Holds one control's state and emits a change signal only when a setter really changes a value,
 * so a widget that writes back what it was just sent gets no second signal.
 */
#include "formcontrol.h"

FormControl::FormControl(Kind kind, const QString &name, const QString &text, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_text(text)
{
    setObjectName(name);
}

void FormControl::setText(const QString &text)
{
    // A list-only box keeps its old text, with no signal, when given text outside its items.
    if (text == m_text || (m_listOnly && !m_items.contains(text)))
        return;
    m_text = text;
    Q_EMIT textChanged(m_text);
}

void FormControl::setValue(int value)
{
    // Any nonzero value is stored as 1, so setValue(5) after setValue(1) emits nothing.
    value = value != 0 ? 1 : 0;
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged(m_value);
}

void FormControl::setItems(const QStringList &items)
{
    if (items == m_items)
        return;
    m_items = items;
    Q_EMIT itemsChanged(m_items);
    if (m_listOnly)
        keepTextListed();
}

void FormControl::setListOnly(bool listOnly)
{
    m_listOnly = listOnly;
    if (m_listOnly)
        keepTextListed();
}

void FormControl::keepTextListed()
{
    if (m_items.contains(m_text))
        return;
    // With no items, value(0) gives an empty string, and the text becomes empty.
    m_text = m_items.value(0);
    Q_EMIT textChanged(m_text);
}

void FormControl::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged(m_enabled);
}

void FormControl::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged(m_visible);
}

void FormControl::click()
{
    if (!m_enabled)
        return;
    if (m_kind == Kind::CheckBox)
        setValue(m_value == 0 ? 1 : 0);
    else if (m_kind == Kind::OptionButton)
        setValue(1);
    Q_EMIT clicked();
}

void FormControl::setToolTip(const QString &toolTip)
{
    if (m_toolTip == toolTip)
        return;
    m_toolTip = toolTip;
    Q_EMIT toolTipChanged(m_toolTip);
}

#pragma once

#include <QObject>
#include <QStringList>

// One control of the main window as the program's logic sees it: its text, value, list items
// and flags. The window's widget follows it and reports the user's changes back; workers and
// tests read and drive controls only through this object, never through a widget.
class FormControl : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Button, CheckBox, OptionButton, TextBox, ComboBox, Label, Panel };

    FormControl(Kind kind, const QString &name, const QString &text, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    QString name() const { return objectName(); }

    // Caption of a button, check box, option or label; content of a text or combo box.
    QString text() const { return m_text; }
    void setText(const QString &text);

    // 1 when a check box is ticked or an option chosen, else 0.
    int value() const { return m_value; }
    void setValue(int value);
    bool isOn() const { return m_value != 0; }

    QStringList items() const { return m_items; }
    void setItems(const QStringList &items);
    // A box that chooses among its items only: any other text is refused, and items that no
    // longer hold the text put the first item in its place.
    void setListOnly(bool listOnly);
    bool isListOnly() const { return m_listOnly; }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    // Why a control is as it is (a measure's source, or why it is off).
    QString toolTip() const { return m_toolTip; }
    void setToolTip(const QString &toolTip);

    // What a click of the user does: a check box toggles, an option becomes the chosen one of
    // its group, a button is pressed. A disabled control ignores it.
    void click();

Q_SIGNALS:
    void textChanged(const QString &text);
    void valueChanged(int value);
    void itemsChanged(const QStringList &items);
    void enabledChanged(bool enabled);
    void visibleChanged(bool visible);
    void toolTipChanged(const QString &toolTip);
    void clicked();

private:
    void keepTextListed();

    Kind m_kind;
    QString m_text;
    int m_value = 0;
    QStringList m_items;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_listOnly = false;
    QString m_toolTip;
};

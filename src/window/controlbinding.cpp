/*
 * Binds widgets to FormControl objects in both directions. bindFlags copies the name, enabled
 * state, visibility and tooltip and follows later changes; each bind function adds text or check
 * state on top. What the user does goes into the control through click or setText. Changes coming
 * back from the control are compared with the widget first or applied under a QSignalBlocker, so
 * they do not echo back. The plain text binding converts between the widget's LF line ends and the
 * control's CR LF.
 */
#include "controlbinding.h"

#include "model/formcontrol.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace ControlBinding {
namespace {

using namespace Qt::StringLiterals;

void bindFlags(QWidget *widget, FormControl *control)
{
    widget->setObjectName(control->name());
    widget->setEnabled(control->isEnabled());
    // Only hidden here. Calling show on a widget that has no parent yet would open it as a window
    // of its own; a later visibleChanged still shows or hides it.
    if (!control->isVisible())
        widget->hide();
    QObject::connect(control, &FormControl::enabledChanged, widget, &QWidget::setEnabled);
    QObject::connect(control, &FormControl::visibleChanged, widget, &QWidget::setVisible);
    // An empty tooltip leaves whatever the widget already had. A later change replaces it, even
    // when the new tooltip is empty.
    if (!control->toolTip().isEmpty())
        widget->setToolTip(control->toolTip());
    QObject::connect(control, &FormControl::toolTipChanged, widget, &QWidget::setToolTip);
}

// Text boxes report a mouse press as a click of their control.
class PressToClick : public QObject
{
public:
    PressToClick(FormControl *control, QObject *parent)
        : QObject(parent)
        , m_control(control)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The base result lets the press through to the widget, so focus and the caret still work
        // after the control's click.
        if (event->type() == QEvent::MouseButtonPress)
            m_control->click();
        return QObject::eventFilter(watched, event);
    }

private:
    FormControl *m_control;
};

} // namespace

// Built piece by piece: QString::replace moves the rest of the text for every block of
// matches, which took seconds per keystroke once a paste had put a million lines in the box.
QString toCrLf(QStringView text)
{
    QString crlf;
    // Each LF grows by one character. For example, "a\nb" (3) reserves 4 for "a\r\nb".
    crlf.reserve(text.size() + text.count(u'\n'));
    qsizetype from = 0;
    // For each LF found at `at`, the text before it is copied, CR LF is appended, and the search
    // resumes just past it.
    for (qsizetype at; (at = text.indexOf(u'\n', from)) >= 0; from = at + 1) {
        crlf += text.mid(from, at - from);
        crlf += u"\r\n";
    }
    crlf += text.mid(from);
    return crlf;
}

QString fromCrLf(QStringView text)
{
    QString lf;
    lf.reserve(text.size());
    qsizetype from = 0;
    // Only the pair CR LF becomes LF; a lone CR or LF is kept, so "a\r\nb\rc" gives "a\nb\rc". The
    // output is never longer than the input, which is why text.size() is enough to reserve.
    for (qsizetype at; (at = text.indexOf(u"\r\n", from)) >= 0; from = at + 2) {
        lf += text.mid(from, at - from);
        lf += u'\n';
    }
    lf += text.mid(from);
    return lf;
}

void bindButton(QAbstractButton *widget, FormControl *control)
{
    bindFlags(widget, control);
    widget->setText(control->text());
    // Every kind except Button is checkable, which covers check boxes and options.
    const bool checkable = control->kind() != FormControl::Kind::Button;
    widget->setCheckable(checkable);
    widget->setAutoExclusive(false); // the model keeps option groups exclusive
    widget->setChecked(control->isOn());
    QObject::connect(control, &FormControl::textChanged, widget, &QAbstractButton::setText);
    QObject::connect(control, &FormControl::valueChanged, widget, [widget](int value) {
        // The blocker keeps the widget from emitting toggled for a change the model made.
        const QSignalBlocker blocker(widget);
        widget->setChecked(value != 0);
    });
    // The widget always ends in the model's state. A chosen option clicked again unchecks itself
    // (auto-exclusive is off), and is set back to checked here.
    QObject::connect(widget, &QAbstractButton::clicked, control, [widget, control] {
        control->click();
        // A chosen option clicked again stays chosen, whatever the widget toggled to.
        const QSignalBlocker blocker(widget);
        widget->setChecked(control->isOn());
    });
}

void bindLineEdit(QLineEdit *widget, FormControl *control)
{
    bindFlags(widget, control);
    widget->setText(control->text());
    QObject::connect(control, &FormControl::textChanged, widget, [widget](const QString &text) {
        // Skipped when the text is equal, as when it came from typing here. Otherwise setText
        // would move the cursor to the end and clear the undo history.
        if (widget->text() != text)
            widget->setText(text);
    });
    // textEdited fires only for user edits, never for setText, so the model's updates do not loop
    // back.
    QObject::connect(widget, &QLineEdit::textEdited, control, &FormControl::setText);
    // The filter is parented to the widget and is deleted with it.
    widget->installEventFilter(new PressToClick(control, widget));
}

void bindPlainTextEdit(QPlainTextEdit *widget, FormControl *control)
{
    bindFlags(widget, control);
    widget->setPlainText(fromCrLf(control->text()));
    QObject::connect(control, &FormControl::textChanged, widget, [widget](const QString &text) {
        // Compared in the control's CR LF form, so a change that started in this widget does not
        // reset the document along with its cursor and undo history.
        if (toCrLf(widget->toPlainText()) == text)
            return;
        // QPlainTextEdit::textChanged also fires on setPlainText, so the update is blocked to keep
        // it from being written back to the control.
        const QSignalBlocker blocker(widget);
        widget->setPlainText(fromCrLf(text));
    });
    QObject::connect(widget, &QPlainTextEdit::textChanged, control,
                     [widget, control] { control->setText(toCrLf(widget->toPlainText())); });
    // Mouse presses on a scroll area reach its viewport, not the widget itself.
    widget->viewport()->installEventFilter(new PressToClick(control, widget));
}

void bindComboBox(QComboBox *widget, FormControl *control)
{
    bindFlags(widget, control);
    // A box that chooses from its list takes no typing at all.
    const bool editable = !control->isListOnly();
    widget->setEditable(editable);
    // Pressing Enter in an editable box adds nothing to the list; the items stay exactly as the
    // control gives them.
    widget->setInsertPolicy(QComboBox::NoInsert);
    const auto showText = [widget, editable](const QString &text) {
        if (editable)
            widget->setEditText(text);
        else
            widget->setCurrentIndex(widget->findText(text));
    };
    const auto showItems = [widget, control, showText](const QStringList &items) {
        // clear and addItems would emit text changes that overwrite the control's text; showText
        // restores the control's text after the rebuild.
        const QSignalBlocker blocker(widget);
        widget->clear();
        widget->addItems(items);
        showText(control->text());
    };
    showItems(control->items());
    QObject::connect(control, &FormControl::itemsChanged, widget, showItems);
    QObject::connect(control, &FormControl::textChanged, widget,
                     [widget, showText](const QString &text) {
                         if (widget->currentText() == text)
                             return;
                         const QSignalBlocker blocker(widget);
                         showText(text);
                     });
    // An editable box reports every keystroke; a list-only box reports each change of selection.
    if (editable)
        QObject::connect(widget, &QComboBox::editTextChanged, control, &FormControl::setText);
    else
        QObject::connect(widget, &QComboBox::currentTextChanged, control, &FormControl::setText);
    // textActivated also reports a user picking the item already shown, which the change signals
    // above do not.
    QObject::connect(widget, &QComboBox::textActivated, control, &FormControl::setText);
}

void bindLabel(QLabel *widget, FormControl *control)
{
    bindFlags(widget, control);
    widget->setText(control->text());
    // The control's text is shown as written, never rendered as rich text or links.
    widget->setTextFormat(Qt::PlainText);
    QObject::connect(control, &FormControl::textChanged, widget, &QLabel::setText);
}

void bindPanel(QWidget *widget, FormControl *control)
{
    // A panel gets only the name, enabled state, visibility and tooltip.
    bindFlags(widget, control);
}

} // namespace ControlBinding

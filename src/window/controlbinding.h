#pragma once

#include <QString>

class FormControl;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Ties a widget to its control in the form model: the widget shows what the control holds,
// and what the user does to the widget goes into the control. Both directions guard against
// echoing a change back.
namespace ControlBinding {

void bindButton(QAbstractButton *widget, FormControl *control);
void bindLineEdit(QLineEdit *widget, FormControl *control);
// The control holds CR LF line ends, as the program's text handling expects.
void bindPlainTextEdit(QPlainTextEdit *widget, FormControl *control);
// The conversions of that binding: the widget's LF line ends and the control's CR LF.
QString toCrLf(QStringView text);
QString fromCrLf(QStringView text);
void bindComboBox(QComboBox *widget, FormControl *control);
void bindLabel(QLabel *widget, FormControl *control);
void bindPanel(QWidget *widget, FormControl *control);

} // namespace ControlBinding

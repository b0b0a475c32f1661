/*
 * Owns each FormControl as a child and keeps them in a hash for lookup and in a list in insertion
 * order. Options are grouped by the part of their name before the last underscore. Each option's
 * valueChanged is watched, so turning one on sets the group's other options to 0.
 */
#include "formmodel.h"

namespace {
QString arrayName(const QString &name)
{
    const qsizetype underscore = name.lastIndexOf(u'_');
    // Only the last underscore splits: "Opt_a_2" is in group "Opt_a", and a name without one is a
    // group by itself.
    return underscore < 0 ? name : name.left(underscore);
}

QString memberName(const QString &array, int index)
{
    return array + u'_' + QString::number(index);
}
} // namespace

FormModel::FormModel(QObject *parent)
    : QObject(parent)
{ }

FormControl *FormModel::add(FormControl::Kind kind, const QString &name, const QString &text)
{
    // Names must be unique; only this assert checks it.
    Q_ASSERT_X(!m_controls.contains(name), "FormModel::add", qPrintable(name));
    auto *control = new FormControl(kind, name, text, this);
    m_controls.insert(name, control);
    m_ordered.append(control);
    if (kind == FormControl::Kind::OptionButton) {
        connect(control, &FormControl::valueChanged, this, [this, control](int value) {
            if (value != 0)
                keepGroupExclusive(control);
        });
    }
    return control;
}

void FormModel::addArray(FormControl::Kind kind, const QString &name, const QStringList &texts)
{
    for (int index = 0; index < texts.size(); ++index)
        add(kind, memberName(name, index), texts[index]);
}

FormControl *FormModel::control(const QString &name) const
{
    FormControl *found = m_controls.value(name);
    Q_ASSERT_X(found, "FormModel::control", qPrintable(name));
    return found;
}

FormControl *FormModel::control(const QString &array, int index) const
{
    return control(memberName(array, index));
}

int FormModel::chosenOption(const QString &group) const
{
    // Scans from _0 upward and stops at the first missing index, so options after a gap in the
    // numbering are never found.
    for (int index = 0;; ++index) {
        FormControl *option = m_controls.value(memberName(group, index));
        if (!option)
            return -1;
        if (option->isOn())
            return index;
    }
}

void FormModel::keepGroupExclusive(FormControl *chosen)
{
    const QString group = arrayName(chosen->name());
    for (FormControl *other : std::as_const(m_ordered)) {
        // Setting the others to 0 does not recurse, because the handler acts only on a value
        // turned on.
        if (other != chosen && other->kind() == FormControl::Kind::OptionButton
            && arrayName(other->name()) == group)
            other->setValue(0);
    }
}

#pragma once

#include "formcontrol.h"

#include <QHash>
#include <QObject>

// The controls of the main window by name ("Check2_3" for member 3 of the array Check2).
// Options whose names share the part before "_" form one group: choosing one clears the rest.
class FormModel : public QObject
{
    Q_OBJECT

public:
    explicit FormModel(QObject *parent = nullptr);

    FormControl *add(FormControl::Kind kind, const QString &name, const QString &text = {});
    // Adds members name_0, name_1, … with the given texts.
    void addArray(FormControl::Kind kind, const QString &name, const QStringList &texts);

    // The named control; asking for a name that does not exist is a programming error.
    FormControl *control(const QString &name) const;
    FormControl *control(const QString &array, int index) const;
    bool contains(const QString &name) const { return m_controls.contains(name); }
    QList<FormControl *> controls() const { return m_ordered; }

    // Index of the chosen option of a group, or -1.
    int chosenOption(const QString &group) const;

private:
    void keepGroupExclusive(FormControl *chosen);

    QHash<QString, FormControl *> m_controls;
    QList<FormControl *> m_ordered;
};

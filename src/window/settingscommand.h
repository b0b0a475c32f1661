#pragma once

#include "form/appsettings.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class Form1;
class ProviderChoice;
class QSettings;
class SettingsDialog;

// The main window's 设置 button: opens the dialog on the settings file. OK writes the file,
// applies the settings (this run's own hosts on top, as they came from the command line) and
// installs the chosen providers; Cancel changes nothing.
class SettingsCommand : public QObject
{
    Q_OBJECT

public:
    SettingsCommand(Form1 &window, QSettings &file, ProviderChoice &providers, QStringList runHosts,
                    QObject *parent = nullptr);

    // The dialog while it is open.
    SettingsDialog *dialog() const { return m_dialog; }

Q_SIGNALS:
    // After OK, once everything is applied (the cache reads its age from here or the file).
    void applied(const AppSettings &settings);

private:
    void open();
    void accepted();

    Form1 &m_window;
    QSettings &m_file;
    ProviderChoice &m_providers;
    QStringList m_runHosts;
    QPointer<SettingsDialog> m_dialog;
};

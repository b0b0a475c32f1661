/*
 * Opens the settings dialog from the settings button and applies what the user accepts. Pressing
 * again while a dialog is open raises it instead of making a second one. Acceptance saves the
 * chosen settings first, then applies the run hosts and the providers, and only then announces
 * them.
 */
#include "settingscommand.h"

#include "form/providerchoice.h"
#include "form1.h"
#include "settingsdialog.h"

#include <QSettings>

SettingsCommand::SettingsCommand(Form1 &window, QSettings &file, ProviderChoice &providers,
                                 QStringList runHosts, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_file(file)
    , m_providers(providers)
    , m_runHosts(std::move(runHosts))
{
    FormControl *button = window.form().control(AppSettings::Button);
    button->setEnabled(true);
    connect(button, &FormControl::clicked, this, &SettingsCommand::open);
}

void SettingsCommand::open()
{
    if (m_dialog) {
        m_dialog->raise();
        return;
    }
    m_dialog = new SettingsDialog(AppSettings::read(m_file), &m_window);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dialog, &QDialog::accepted, this, &SettingsCommand::accepted);
    // open() is window-modal and returns at once; the rest happens in accepted().
    m_dialog->open();
}

void SettingsCommand::accepted()
{
    const AppSettings chosen = m_dialog->settings();
    // The settings are saved before being applied, so the file holds them even before any listener
    // reacts.
    chosen.write(m_file);
    chosen.apply(m_runHosts);
    m_providers.apply(chosen.providers);
    Q_EMIT applied(chosen);
}

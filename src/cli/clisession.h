#pragma once

#include "clioptions.h"
#include "fetch/simulatorprocess.h"
#include "form/localstore.h"
#include "form/mainform.h"
#include "form/providerchoice.h"
#include "platform/messageboxes.h"

#include <QSettings>

#include <functional>
#include <memory>

// What a message box would say goes to standard error; a question is declined.
class StandardErrorMessageBoxes : public MessageBoxes
{
public:
    void information(const QString &title, const QString &text) override;
    Answer question(const QString &title, const QString &text) override;
};

// The main window's logic without its widgets, on the hosts and providers of the command line
// and the user's settings (the simulator's runs use the simulator's settings file). Choices
// given with --provider hold for this run only: they are not written to the settings.
class CliSession
{
public:
    CliSession() = default;

    // Starts the simulator when asked, applies --service-host and the providers. False with
    // `error` set when the simulator could not start (nothing can run) or when a host or a
    // provider is wrong (`usageError` then tells which).
    bool open(const CliOptions &options, QString *error, bool *usageError);

    MainForm &form() { return *m_form; }
    // The local store every run writes to, or nullptr when none could be opened.
    ResultStore *store() { return m_store.store().isOpen() ? &m_store.store() : nullptr; }
    ProviderChoice &providers() { return *m_providers; }

    // Writes a line to standard error at once (progress and warnings).
    static void tell(const QString &line);
    // Runs the event loop until `done` says so (checked every 50 ms), telling `progress()` at
    // most once a second meanwhile.
    static void waitUntil(const std::function<bool()> &done,
                          const std::function<QString()> &progress);

private:
    SimulatorProcess m_simulator;
    StandardErrorMessageBoxes m_boxes;
    std::unique_ptr<MainForm> m_form;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<ProviderChoice> m_providers;
    LocalStore m_store; // goes first, writing what is queued
};

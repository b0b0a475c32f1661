/*
 * Runs quorvel-cli without a window. Message boxes write to standard error and decline every
 * question, waitUntil polls a condition inside a local event loop, and open builds the settings,
 * form, providers and store the window uses. open must succeed before the form or store is used.
 * Its usageError flag is true only for failures while the hosts and provider choices are applied.
 */
#include "clisession.h"

#include "fetch/servicetable.h"
#include "form/appsettings.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

void StandardErrorMessageBoxes::information(const QString &title, const QString &text)
{
    CliSession::tell(title + u": "_s + text);
}

// Every question is answered Cancel, and the line says so, so a run never stops to wait for input.
MessageBoxes::Answer StandardErrorMessageBoxes::question(const QString &title, const QString &text)
{
    CliSession::tell(title + u": "_s + text + u" (declined)"_s);
    return Answer::Cancel;
}

void CliSession::tell(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

// done is checked every 50 ms, and a progress line is printed at most once a second. It is also
// checked once before the loop, so an already finished task returns without running the loop.
void CliSession::waitUntil(const std::function<bool()> &done,
                           const std::function<QString()> &progress)
{
    QEventLoop loop;
    QTimer check;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    check.setInterval(50);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
            return;
        }
        if (sinceProgress.elapsed() < 1000)
            return;
        sinceProgress.restart();
        tell(progress());
    });
    check.start();
    if (!done())
        loop.exec();
}

bool CliSession::open(const CliOptions &options, QString *error, bool *usageError)
{
    *usageError = false;
    if (options.simulator && !m_simulator.startAndRouteServices(error))
        return false;
    // The window's settings (hosts, proxy, pacing, time limit, cache age, providers); hosts
    // named on the command line, and the simulator's, win over the saved ones for this run.
    m_settings
        = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, u"quorvel"_s,
                                      ProviderChoice::settingsName(options.simulator));
    const AppSettings saved = AppSettings::read(*m_settings);
    *usageError = true;
    if (!saved.apply(m_simulator.routes() + options.serviceHosts, error))
        return false;

    m_form = std::make_unique<MainForm>(m_boxes);
    m_form->setOnSimulator(options.simulator);
    ProviderSettings chosen = saved.providers;
    for (const auto &[key, name] : options.providers) {
        if (!chosen.set(key, name, error))
            return false;
    }
    m_providers = std::make_unique<ProviderChoice>(m_form->chaxun(), m_form->table(),
                                                   m_form->controls(), m_form->search());
    m_providers->apply(chosen);
    *usageError = false;

    // Lists and values are kept as in the window; a run goes on without a store, and says so.
    const bool stored = m_store.open(
        options.database.isEmpty() ? LocalStore::defaultPath(options.simulator) : options.database);
    if (!m_store.problem().isEmpty())
        tell(u"quorvel-cli: "_s + m_store.problem());
    // Unlike the window, the form is attached to the store only when the store opened.
    if (stored) {
        m_store.attach(*m_form, saved.cacheDays, m_providers.get());
        m_store.reportWriteFailures([](const QString &text) { tell(u"quorvel-cli: "_s + text); });
    }
    return true;
}

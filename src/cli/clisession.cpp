#include "clisession.h"

#include "fetch/servicetable.h"

#include <cstdio>

using namespace Qt::StringLiterals;

void StandardErrorMessageBoxes::information(const QString &title, const QString &text)
{
    CliSession::tell(title + u": "_s + text);
}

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

bool CliSession::open(const CliOptions &options, QString *error, bool *usageError)
{
    *usageError = false;
    if (options.simulator && !m_simulator.startAndRouteServices(error))
        return false;
    // Hosts named on the command line win over the simulator's.
    *usageError = true;
    if (!ServiceTable::applyOverrides(options.serviceHosts, error))
        return false;

    m_form = std::make_unique<MainForm>(m_boxes);
    m_form->setOnSimulator(options.simulator);
    m_settings
        = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, u"quorvel"_s,
                                      ProviderChoice::settingsName(options.simulator));
    ProviderSettings chosen = ProviderChoice::read(*m_settings);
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
    if (stored)
        m_store.attach(*m_form, LocalStore::cacheDays(*m_settings));
    return true;
}

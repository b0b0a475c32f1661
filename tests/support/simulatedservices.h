#pragma once

// The in-process simulator for tests of live providers: the named services pointed at it,
// pacing off while it stands (a test about pacing switches it on itself), everything put back
// when it goes. Header-only: link quorvel_simcore and the provider's library.

#include "fetch/pacer.h"
#include "fetch/servicetable.h"
#include "platform/httprequest.h"
#include "query/measureprovider.h"
#include "simserver.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

class SimulatedServices
{
public:
    SimulatedServices(QStringList serviceKeys, const SimConfig &config = {})
        : m_sim(config)
        , m_keys(std::move(serviceKeys))
    { }

    ~SimulatedServices()
    {
        // Idle connections the client opened ahead would hold the server's workers until
        // their keep-alive time runs out.
        HttpRequest::networkAccessManager()->clearConnectionCache();
        m_sim.stop();
        ServiceTable::reset();
        Pacer::setPacingEnabled(true);
    }

    // Starts the simulator on a free port and points the services at it ("whois" at its
    // WHOIS port); false when either fails.
    bool start()
    {
        if (!m_sim.start(0))
            return false;
        QStringList overrides;
        for (const QString &key : m_keys) {
            const int port = key == QLatin1StringView("whois") ? m_sim.whoisPort() : m_sim.port();
            overrides.append(key + QStringLiteral("=127.0.0.1:") + QString::number(port));
        }
        Pacer::setPacingEnabled(false);
        return ServiceTable::applyOverrides(overrides);
    }

    SimServer &sim() { return m_sim; }

private:
    SimServer m_sim;
    QStringList m_keys;
};

// Runs one batch of a provider and waits for its single answer; a value per name that is
// neither answer nor failure (and a test failure) when none comes within the time.
inline MeasureProvider::Values measureNow(MeasureProvider &provider, const QStringList &names,
                                          int timeoutMs = 30000)
{
    std::optional<MeasureProvider::Values> values;
    QEventLoop loop;
    provider.measure(names, [&](MeasureProvider::Values got) {
        values = std::move(got);
        loop.quit();
    });
    if (!values) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_TRUE(values.has_value()) << "no answer within " << timeoutMs << " ms";
    return values.value_or(MeasureProvider::Values(names.size()));
}

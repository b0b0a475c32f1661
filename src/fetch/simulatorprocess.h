#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The bundled service simulator as a child of the program: started on a free loopback port,
// stopped when the program ends.
class SimulatorProcess
{
public:
    ~SimulatorProcess();

    // The simulator's file name; the programs find it beside themselves.
    static inline const QString ProgramName = QStringLiteral("quorvel-sim");

    // Starts `program` and waits for it to say where it listens. Returns "127.0.0.1:PORT", or
    // an empty text with `error` set.
    QString start(const QString &program, QString *error);
    // Where its WHOIS listener is, "127.0.0.1:PORT", once start() succeeded: the value of
    // the "whois" service's override.
    QString whoisAddress() const { return m_whoisAddress; }

    // Starts the simulator beside the running program and points every service at it, the
    // WHOIS service at its own port. False with `error` set when it could not start.
    bool startAndRouteServices(QString *error);
    // The --service-host values that routing applied, for whoever re-applies the hosts later.
    QStringList routes() const { return m_routes; }

private:
    QProcess m_process;
    QString m_whoisAddress;
    QStringList m_routes;
};

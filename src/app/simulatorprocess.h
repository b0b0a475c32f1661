#pragma once

#include <QProcess>
#include <QString>

// The bundled service simulator as a child of the program: started on a free loopback port,
// stopped when the program ends.
class SimulatorProcess
{
public:
    ~SimulatorProcess();

    // Starts `program` and waits for it to say where it listens. Returns "127.0.0.1:PORT", or
    // an empty text with `error` set.
    QString start(const QString &program, QString *error);
    // Where its WHOIS listener is, "127.0.0.1:PORT", once start() succeeded: the value of
    // the "whois" service's override.
    QString whoisAddress() const { return m_whoisAddress; }

private:
    QProcess m_process;
    QString m_whoisAddress;
};

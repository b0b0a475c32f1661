/*
 * Runs the simulator as a child process. start() launches it on port 0 and reads its standard
 * output until it announces its web and WHOIS addresses. startAndRouteServices() then turns those
 * addresses into ServiceTable overrides. The destructor asks a running child to stop and kills it
 * after three seconds.
 */
#include "simulatorprocess.h"

#include "servicetable.h"

#include <QCoreApplication>

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

SimulatorProcess::~SimulatorProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The child first gets a polite termination request and is killed only if it has not finished
    // within 3 s.
    m_process.terminate();
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished(1000);
}

QString SimulatorProcess::start(const QString &program, QString *error)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Should the program die without closing its window, the simulator goes with it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(program, {u"--port"_s, u"0"_s});
    if (!m_process.waitForStarted(5000)) {
        *error = u"cannot start "_s + program + u": "_s + m_process.errorString();
        return {};
    }
    // Two lines: the web services' address, then the WHOIS listener's.
    static const QRegularExpression announce(u"listening on (\\S+)\\s+.*whois on (\\S+)\\r?\\n"_s);
    QByteArray said;
    const QDeadlineTimer deadline(10000);
    // The loop ends after 10 s or when the child stops running. A read that times out simply loops
    // back to those tests.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        if (m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            said += m_process.readAllStandardOutput();
            const auto match = announce.match(QString::fromUtf8(said));
            if (match.hasMatch()) {
                m_whoisAddress = match.captured(2);
                return match.captured(1);
            }
        }
    }
    *error = u"the simulator did not say where it listens"_s;
    return {};
}

bool SimulatorProcess::startAndRouteServices(QString *error)
{
    const QString address
        = start(QCoreApplication::applicationDirPath() + u'/' + ProgramName, error);
    // An empty address means start() failed and has already set the error.
    if (address.isEmpty())
        return false;
    QStringList routes{address};
    // WHOIS is plain TCP: the simulator listens for it on a port of its own.
    if (!m_whoisAddress.isEmpty())
        routes.append(u"whois="_s + m_whoisAddress);
    if (!ServiceTable::applyOverrides(routes, error))
        return false;
    // Stored only once the overrides were taken, so routes() stays empty after any failure.
    m_routes = routes;
    return true;
}

// The window killed in the middle of a run: opened again, its store holds the day's list and
// every value that arrived more than a second before the kill.
#include "simserver.h"
#include "store/resultstore.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

TEST(WindowKillTest, AKilledWindowKeepsTheListAndTheValuesThatArrived)
{
    SimServer sim;
    ASSERT_TRUE(sim.start(0));
    QTemporaryDir folder;
    const QString path = folder.filePath(u"quorvel.sqlite"_s);
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"XDG_CACHE_HOME"_s, folder.filePath(u"cache"_s));
    window.setProcessEnvironment(environment);
    window.start(QStringLiteral(WINDOW_RUN_HELPER), {path, QString::number(sim.port())});

    int listed = -1;
    int values = 0;
    QString said;
    // RDAP goes ten names a second by default: after three seconds of values, kill.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += QString::fromUtf8(window.readAllStandardOutput());
            const QStringList lines = said.split(u'\n', Qt::SkipEmptyParts);
            for (const QString &line : lines) {
                if (line.startsWith(u"listed "_s))
                    listed = line.mid(7).toInt();
            }
            if (!lines.isEmpty() && lines.last().startsWith(u"values "_s))
                values = lines.last().mid(7).toInt();
            return values >= 30;
        },
        60000))
        << said.toStdString() << window.readAllStandardError().toStdString();
    ::kill(pid_t(window.processId()), SIGKILL);
    window.waitForFinished();
    ASSERT_GT(listed, 100);

    ResultStore store;
    ASSERT_TRUE(store.open(path)) << store.problem().toStdString();
    EXPECT_TRUE(store.problem().isEmpty());
    const QList<StoredRow> rows = store.rowsOf(QDate::currentDate(), u"pool"_s);
    EXPECT_EQ(rows.size(), listed);
    int kept = 0;
    for (const StoredRow &row : rows) {
        for (const StoredValue &value : row.values)
            kept += value.measure == u"registration"_s && !value.value.failed;
    }
    // A second's worth (ten values) may be lost, no more.
    EXPECT_GE(kept, values - 10) << "values seen before the kill: " << values;
}

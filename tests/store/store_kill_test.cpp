#include "store/resultstore.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

// A process killed while it writes loses at most its last second: every value queued more
// than a second before the kill is in the store, none is missing in between, and the file
// opens without being set aside.
TEST(StoreKillTest, AKilledWriterLosesAtMostTheLastSecond)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"store.sqlite"_s);
    QProcess writer;
    writer.start(QStringLiteral(STORE_WRITER_HELPER), {path});
    ASSERT_TRUE(writer.waitForStarted());
    ASSERT_TRUE(writer.waitForReadyRead(10'000)) << writer.readAllStandardError().toStdString();
    ASSERT_EQ(writer.readAllStandardOutput().trimmed(), "writing");
    QThread::msleep(1500);
    const qint64 killedAt = QDateTime::currentMSecsSinceEpoch();
    writer.kill(); // SIGKILL: no destructor, no flush
    ASSERT_TRUE(writer.waitForFinished());
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit);

    ResultStore store;
    ASSERT_TRUE(store.open(path)) << store.problem().toStdString();
    EXPECT_TRUE(store.problem().isEmpty()) << store.problem().toStdString();
    const QList<StoredRow> rows = store.rowsOf(QDate(2024, 5, 1), u"cnnic"_s);
    ASSERT_EQ(rows.size(), 5000);

    // Each name got one value; every number up to the highest is there.
    qint64 lastAt = 0;
    int highest = -1;
    int measured = 0;
    for (const StoredRow &row : rows) {
        if (row.values.isEmpty())
            continue;
        ++measured;
        lastAt = std::max(lastAt, row.values.first().atMs);
        highest = std::max(highest, row.values.first().value.text.toInt());
    }
    ASSERT_GT(highest, 0);
    ASSERT_LT(highest, 4999) << "the names wrapped round";
    EXPECT_EQ(measured, highest + 1) << "a gap in what was written";
    EXPECT_GE(lastAt, killedAt - 1000) << "more than the last second was lost";
}

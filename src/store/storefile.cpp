#include "storefile.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>

using namespace Qt::StringLiterals;

namespace StoreFile {

namespace {

// SQLite's primary result codes that say something about the place, not the file's content.
enum SqliteCode {
    Busy = 5,
    Locked = 6,
    NoMem = 7,
    ReadOnly = 8,
    IoErr = 10,
    Full = 13,
};

} // namespace

QString newConnectionName(const QString &role)
{
    static QAtomicInt counter;
    return u"quorvel-store-%1-%2"_s.arg(role).arg(counter.fetchAndAddRelaxed(1));
}

bool open(const QString &name, const QString &path, QSqlError *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
    db.setDatabaseName(path);
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
    if (db.open())
        return true;
    *error = db.lastError();
    return false;
}

void close(const QString &name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool isTransient(const QSqlError &error)
{
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case Busy:
    case Locked:
    case NoMem:
    case ReadOnly:
    case IoErr:
    case Full:
        return true;
    default:
        return false;
    }
}

bool isBadFile(const QSqlError &error)
{
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber);
    return isNumber && code != 0 && !isTransient(error);
}

QString setAside(const QString &path, QString *error)
{
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString target = u"%1.corrupt-%2"_s.arg(path, stamp);
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = u"%1.corrupt-%2-%3"_s.arg(path, stamp).arg(n);
    // A log left at the old name would be read into the new store: it moves with the file,
    // and when it cannot, it must not stay.
    if (!QFile::rename(path, target)) {
        *error = QFile(path).errorString();
        return {};
    }
    for (const QString &companion : {u"-wal"_s, u"-shm"_s}) {
        if (QFileInfo::exists(path + companion)
            && !QFile::rename(path + companion, target + companion)) {
            *error = QFile(path + companion).errorString();
            QFile::remove(path + companion);
        }
    }
    return target;
}

} // namespace StoreFile

#pragma once

#include <QString>

class QSqlError;

// The store's file and its SQLite connections, one per thread, each known by its name.
namespace StoreFile {

// A connection name no other store of this process uses; `role` tells readers from writers.
QString newConnectionName(const QString &role);

// Opens `path` under `name` for the calling thread, waiting up to a few seconds for another
// connection's write lock. False with `error` set when SQLite refuses the file.
bool open(const QString &name, const QString &path, QSqlError *error);
// Closes and forgets the connection; every query on it must be gone.
void close(const QString &name);

// True when the error says the place is in the way for now (busy, locked, the disk full or
// read-only, out of memory): what failed may work when tried again.
bool isTransient(const QSqlError &error);

// True when the error says the file is no store this program can use (not a database,
// damaged, a folder, an unknown layout) rather than that it is busy, read-only or the disk full:
// only such a file may be set aside.
bool isBadFile(const QSqlError &error);

// Renames the file, and its log and shared-memory files, to "<path>.corrupt-<time>": nothing is
// deleted, and SQLite can still open the renamed file with its log. The new path, or an empty
// one with `error` set.
QString setAside(const QString &path, QString *error);

} // namespace StoreFile

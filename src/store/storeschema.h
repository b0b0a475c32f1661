#pragma once

#include <QString>

class QSqlDatabase;
class QSqlError;

// The tables of the store and the steps that bring an older file up to date. The version sits
// in the file's user_version; 0 is a new, empty file.
namespace StoreSchema {

inline constexpr int Version = 1;

// Settings every connection needs: write-ahead log, a wait instead of a failure when another
// connection holds the write lock. False with `error` set when the file refuses them.
bool configure(QSqlDatabase &db, QSqlError *error);

// The file's user_version, or -1 with `error` set when it cannot be read or holds another
// program's tables.
int version(QSqlDatabase &db, QSqlError *error);

// Runs the steps from `from` up to Version in one transaction; on failure nothing changes.
bool migrate(QSqlDatabase &db, int from, QSqlError *error);

} // namespace StoreSchema

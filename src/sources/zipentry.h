#pragma once

#include "fetch/outcome.h"

#include <QByteArray>
#include <QString>

// One named file out of a downloaded zip archive, read within a size cap whatever the archive's
// own headers claim. Not a zip, no such entry, a damaged entry: Unparsable; over the cap:
// BodyTooLarge.
namespace ZipEntry {

inline constexpr qint64 DefaultMaxBytes = qint64(64) * 1024 * 1024;

Outcome<QByteArray> read(const QByteArray &archive, const QString &entryName,
                         qint64 maxBytes = DefaultMaxBytes);

} // namespace ZipEntry

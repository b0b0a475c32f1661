/*
 * Extracts one entry from a zip held in memory, by running QuaZip over a QBuffer, and returns its
 * bytes or a Failure. The entry name is matched case-insensitively. The cap is checked twice:
 * against the size the entry declares before opening it, and against the bytes actually read.
 */
#include "zipentry.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <QBuffer>

using namespace Qt::StringLiterals;

namespace ZipEntry {

Outcome<QByteArray> read(const QByteArray &archive, const QString &entryName, qint64 maxBytes)
{
    QBuffer buffer;
    buffer.setData(archive);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return Failure{FailureCause::Unparsable, 0, u"not a zip archive"_s};
    if (!zip.setCurrentFile(entryName, QuaZip::csInsensitive))
        return Failure{FailureCause::Unparsable, 0, u"no "_s + entryName + u" in the archive"_s};

    QuaZipFile file(&zip);
    QuaZipFileInfo64 info;
    // When the entry info cannot be read, this early check is skipped and only the read loop's cap
    // applies.
    if (file.getFileInfo(&info) && qint64(info.uncompressedSize) > maxBytes)
        return Failure{FailureCause::BodyTooLarge, 0, {}};
    if (!file.open(QIODevice::ReadOnly))
        return Failure{FailureCause::Unparsable, 0, u"entry cannot be opened"_s};

    // The header's size may lie: read in pieces and stop at the cap.
    QByteArray content;
    // Each read is at most 64 KiB, so the cap is crossed at most one chunk late and caught before
    // that chunk is kept.
    char chunk[64 * 1024];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0)
            return Failure{FailureCause::Unparsable, 0, u"damaged entry"_s};
        if (got == 0)
            break;
        // Checked before appending, so content never holds more than maxBytes; an entry of exactly
        // maxBytes passes.
        if (content.size() + got > maxBytes)
            return Failure{FailureCause::BodyTooLarge, 0, {}};
        content.append(chunk, got);
    }
    file.close();
    // The CRC check happens at close.
    if (file.getZipError() != 0)
        return Failure{FailureCause::Unparsable, 0, u"damaged entry"_s};
    return content;
}

} // namespace ZipEntry

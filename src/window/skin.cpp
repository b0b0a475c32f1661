/*
 * Reads a style sheet file under a size cap with strict UTF-8 decoding, and applies it only when
 * the text holds something other than whitespace.
 */
#include "skin.h"

#include <QFile>
#include <QStringDecoder>
#include <QWidget>

namespace Skin {
namespace {
constexpr qint64 MaxSkinBytes = 1 << 20;
}

QString readSkinFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxSkinBytes)
        return {};
    const QByteArray bytes = file.read(MaxSkinBytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Invalid UTF-8 or an embedded NUL makes the file unusable, so an empty string comes back.
    if (utf8.hasError() || text.contains(QChar(0)))
        return {};
    return text;
}

void applySkinFile(const QString &path, QWidget *window)
{
    const QString styleSheet = readSkinFile(path);
    if (!styleSheet.trimmed().isEmpty())
        window->setStyleSheet(styleSheet);
}

} // namespace Skin

#include "platform/charsetconverter.h"

#include "platform/runtimeerror.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

QByteArray decoderName(const QString &charset)
{
    const QString name = charset.trimmed().toLower();
    // ICU's own "gb2312" rejects GBK-only bytes such as e9 46.
    if (name == u"gb2312" || name == u"gbk" || name == u"cp936" || name == u"x-gbk")
        return QByteArrayLiteral("GB18030");
    return name.toLatin1();
}

} // namespace

QString CharsetConverter::toText(const QByteArray &bytes, const QString &charset)
{
    QStringDecoder decoder(decoderName(charset).constData());
    if (charset.trimmed().isEmpty() || !decoder.isValid())
        throw RuntimeError(RuntimeError::UnknownCharset, u"未知的字符集: "_s + charset);
    return decoder.decode(bytes);
}

bool CharsetConverter::isKnown(const QString &charset)
{
    return !charset.trimmed().isEmpty()
        && QStringDecoder(decoderName(charset).constData()).isValid();
}

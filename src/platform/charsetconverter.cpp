/*
 * Maps charset names onto Qt's string codecs and uses them to decode bytes into text, to test
 * whether a name is usable, and to percent-encode form fields in a charset. Every entry point goes
 * through codecName, so a name is trimmed, lowercased and folded the same way wherever it is
 * looked up.
 */
#include "platform/charsetconverter.h"

#include "platform/runtimeerror.h"

#include <QStringDecoder>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace {

QByteArray codecName(const QString &charset)
{
    // Trimming and lowercasing here let " GBK " and "gbk" reach the same codec.
    const QString name = charset.trimmed().toLower();
    // ICU's own "gb2312" rejects GBK-only bytes such as e9 46.
    if (name == u"gb2312" || name == u"gbk" || name == u"cp936" || name == u"x-gbk")
        return QByteArrayLiteral("GB18030");
    return name.toLatin1();
}

} // namespace

QString CharsetConverter::toText(const QByteArray &bytes, const QString &charset)
{
    QStringDecoder decoder(codecName(charset).constData());
    // A blank name is refused here even if the decoder accepted it.
    if (charset.trimmed().isEmpty() || !decoder.isValid())
        throw RuntimeError(RuntimeError::UnknownCharset, u"未知的字符集: "_s + charset);
    return decoder.decode(bytes);
}

bool CharsetConverter::isKnown(const QString &charset)
{
    return !charset.trimmed().isEmpty() && QStringDecoder(codecName(charset).constData()).isValid();
}

QByteArray CharsetConverter::formEncode(const QString &text, const QString &charset)
{
    QStringEncoder encoder(codecName(charset).constData());
    if (!encoder.isValid())
        encoder = QStringEncoder(QStringEncoder::Utf8);
    const QByteArray bytes = encoder.encode(text);
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
            || (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.'
            || byte == '_') {
            out += c;
        } else if (byte == ' ') {
            out += '+';
        } else {
            out += '%';
            // The high nibble and then the low nibble each pick an upper-case hex digit. For
            // example, 'é' in UTF-8 is C3 A9 and is written as %C3%A9.
            out += "0123456789ABCDEF"[byte >> 4];
            out += "0123456789ABCDEF"[byte & 0xf];
        }
    }
    return out;
}

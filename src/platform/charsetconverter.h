#pragma once

#include <QByteArray>
#include <QString>

// Turns bytes in a named charset into text. Names are matched without regard to case.
// "gb2312" (and "GBK") decode as GB18030, the superset the original converter used, so
// characters that only GBK has still come out right.
class CharsetConverter
{
public:
    // Throws RuntimeError when the charset name is unknown. Bytes that are not valid in the
    // charset become replacement characters; they are not an error.
    static QString toText(const QByteArray &bytes, const QString &charset);
    static bool isKnown(const QString &charset);

    // The text as a browser's form sends it (application/x-www-form-urlencoded) in the named
    // charset: bytes outside the unreserved ASCII set as %XX, a blank as "+". An unknown
    // charset encodes as UTF-8.
    static QByteArray formEncode(const QString &text, const QString &charset);
};

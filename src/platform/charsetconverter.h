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
};

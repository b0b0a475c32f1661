#pragma once

#include "platform/charsetconverter.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every target shares: an application object for the parts that need one, and the input
// turned into text the way the program turns a fetched page into text.
namespace FuzzSupport {

inline void makeApplication()
{
    static int argc = 1;
    static char name[] = "quorvel-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString page(const uint8_t *data, size_t size, const QString &charset)
{
    return CharsetConverter::toText(bytes(data, size), charset);
}

} // namespace FuzzSupport

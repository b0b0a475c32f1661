#pragma once

#include <QStringView>

#include <string>

// Text helpers shared by the simulated services.
namespace SimText {

// The bytes of a text in the GB2312 family. GB18030 is the superset the program decodes
// "gb2312" as, so GBK-only characters in a page survive the round trip.
std::string toGb(QStringView text);
std::string toUtf8(QStringView text);

// The plain 404 page every unknown path gets, about 500 bytes like a stock web server's.
const std::string &notFoundPage();

// Bytes no GB18030 or UTF-8 decoder accepts, wrapped in page-like text.
const std::string &undecodablePage();

} // namespace SimText

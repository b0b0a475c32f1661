#pragma once

#include <QString>
#include <QStringView>

#include <string>

struct SimReply;

// Text helpers shared by the simulated services.
namespace SimText {

// The bytes of a text in the GB2312 family. GB18030 is the superset the program decodes
// "gb2312" as, so GBK-only characters in a page survive the round trip.
std::string toGb(QStringView text);
std::string toUtf8(QStringView text);
QString fromGb(const std::string &bytes);
// Query values arrive as the program sends them (UTF-8 escapes) or as a GB2312 page's form
// sends them; bytes that are not UTF-8 are read as GB.
QString fromUtf8OrGb(const std::string &bytes);

// A count with thousands separators, 1,230,000, as search engines print them.
QString grouped(qint64 number);
// Bytes as a form in a GB2312 page sends them: %XX, "+" for a blank.
QString gbFormEncoded(QStringView text);

// A page of the GB2312 services: the bytes and the content type that declares them.
void setGbPage(SimReply &reply, QStringView html);
void setUtf8Page(SimReply &reply, QStringView html, const char *type = "text/html");

// The plain 404 page every unknown path gets, about 500 bytes like a stock web server's.
const std::string &notFoundPage();

// Bytes no GB18030 or UTF-8 decoder accepts, wrapped in page-like text.
const std::string &undecodablePage();

} // namespace SimText

/*
 * Converts between QString and the bytes the simulated services speak: GB18030 for the
 * GB2312-family pages and UTF-8 otherwise. The page setters fill a SimReply's body and content
 * type together, so the declared charset matches the bytes. The two fixed error pages are each
 * built once in a function-local static and returned by reference.
 */
#include "simtext.h"

#include "simservice.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace SimText {

std::string toGb(QStringView text)
{
    QStringEncoder encoder("GB18030");
    const QByteArray bytes = encoder.encode(text);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string toUtf8(QStringView text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString fromGb(const std::string &bytes)
{
    QStringDecoder decoder("GB18030");
    return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

QString fromUtf8OrGb(const std::string &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    // The error flag is read after the whole buffer is decoded, so one bad sequence anywhere sends
    // the whole value to GB; plain ASCII reads the same either way.
    return decoder.hasError() ? fromGb(bytes) : text;
}

QString grouped(qint64 number)
{
    QString digits = QString::number(number);
    // Commas go in from the right every three digits, stopping before the first digit or the sign.
    // For example, 1230000 gets commas at 4 and then 1, giving 1,230,000. For -123456, a comma
    // goes in at 4, giving -123,456; position 1 is not past the sign, so no comma follows the
    // minus.
    for (qsizetype at = digits.size() - 3; at > (number < 0 ? 1 : 0); at -= 3)
        digits.insert(at, u',');
    return digits;
}

QString gbFormEncoded(QStringView text)
{
    const std::string bytes = toGb(text);
    QString encoded;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        // Letters, digits and "-_." pass unchanged. Every other byte, including each byte of a
        // two-byte GB character, becomes upper-case hex padded to two digits, so byte 0x0A gives
        // %0A.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '_' || c == '.')
            encoded += QLatin1Char(char(c));
        else if (c == ' ')
            encoded += u'+';
        else
            encoded += u'%' + QString::number(c, 16).toUpper().rightJustified(2, u'0');
    }
    return encoded;
}

void setGbPage(SimReply &reply, QStringView html)
{
    reply.contentType = "text/html; charset=gb2312";
    reply.body = toGb(html);
}

void setUtf8Page(SimReply &reply, QStringView html, const char *type)
{
    reply.contentType = std::string(type) + "; charset=utf-8";
    reply.body = toUtf8(html);
}

const std::string &notFoundPage()
{
    static const std::string page = [] {
        std::string html = "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\r\n"
                           "<html><head>\r\n"
                           "<title>404 Not Found</title>\r\n"
                           "</head><body>\r\n"
                           "<h1>Not Found</h1>\r\n"
                           "<p>The requested URL was not found on this server.</p>\r\n"
                           "<p>Additionally, a 404 Not Found error was encountered while "
                           "trying to use an ErrorDocument to handle the request.</p>\r\n"
                           "<hr>\r\n"
                           "<address>Apache Server at localhost Port 80</address>\r\n"
                           "</body></html>\r\n";
        // Padding as some servers add, so the page is a steady 512 bytes.
        const std::string pad = "<!-- padding to defeat friendly error pages -->\r\n";
        // Whole padding lines are added while they fit in 512 bytes, then blanks fill the rest.
        // The base text must stay at or under 512 bytes for the final count to be non-negative.
        while (html.size() + pad.size() <= 512)
            html += pad;
        html.append(512 - html.size(), ' ');
        return html;
    }();
    return page;
}

const std::string &undecodablePage()
{
    static const std::string page = [] {
        // 0xFF starts nothing in GB18030 or UTF-8; 0x81 followed by a space is a broken GB
        // pair; 0xC3 followed by ASCII is a broken UTF-8 pair.
        std::string body = "<html><body>\xFF\xFE\x81 \xC3(";
        for (int i = 0; i < 64; ++i)
            body += "\x81\x20\xFF\x80\xC3\x28 garbled \xFE\xFF";
        body += "</body></html>\n";
        return body;
    }();
    return page;
}

} // namespace SimText

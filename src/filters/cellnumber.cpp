#include "cellnumber.h"

#include <QVarLengthArray>

#include <charconv>

namespace CellNumber {

namespace {

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

struct Scan
{
    QVarLengthArray<char, 32> ascii; // what std::from_chars reads: no "+", no blanks
    qsizetype end = 0; // first character not part of the number
    bool hasDigits = false;
};

// The longest number at the start of `text`.
Scan scanNumber(QStringView text)
{
    Scan scan;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            scan.ascii.append('-');
        ++i;
    }
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (isDigit(c)) {
            scan.hasDigits = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
        scan.ascii.append(char(c));
    }
    scan.end = i;
    if (!scan.hasDigits || i >= n || (text[i] != u'e' && text[i] != u'E'))
        return scan;

    // An exponent counts only with digits: "5e" is 5 followed by a letter.
    qsizetype j = i + 1;
    QVarLengthArray<char, 8> exponent{'e'};
    if (j < n && (text[j] == u'+' || text[j] == u'-'))
        exponent.append(char(text[j++].unicode()));
    const qsizetype digitsFrom = j;
    while (j < n && isDigit(text[j].unicode()))
        exponent.append(char(text[j++].unicode()));
    if (j > digitsFrom) {
        scan.ascii.append(exponent.constData(), exponent.size());
        scan.end = j;
    }
    return scan;
}

std::optional<double> toDouble(const Scan &scan)
{
    double value = 0;
    const char *first = scan.ascii.constData();
    const char *last = first + scan.ascii.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin].unicode()))
        ++begin;
    while (end > begin && isBlank(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace

std::optional<double> threshold(QStringView text)
{
    const QStringView number = trimBlanks(text);
    const Scan scan = scanNumber(number);
    if (!scan.hasDigits || scan.end != number.size())
        return std::nullopt;
    return toDouble(scan);
}

std::optional<double> leadingNumber(QStringView text)
{
    QVarLengthArray<char16_t, 32> packed;
    for (QChar c : text) {
        if (!isBlank(c.unicode()))
            packed.append(c.unicode());
    }
    const Scan scan = scanNumber(QStringView(packed.constData(), packed.size()));
    if (!scan.hasDigits)
        return 0.0;
    return toDouble(scan);
}

QStringView trimSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.sliced(begin, end - begin);
}

bool isWholeNumber(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!isDigit(c.unicode()))
            return false;
    }
    return true;
}

} // namespace CellNumber

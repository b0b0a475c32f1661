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
    // from_chars accepts a leading "-" but not "+", so a "+" is consumed and never copied.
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
    // A text with no digits, such as "-" or ".", takes no exponent, and its end covers only what
    // was read; callers reject it through hasDigits.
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
    // With no exponent digits ("5e" or "5e+"), the e and its sign stay outside the number, and end
    // stays at the e.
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
    // An out-of-range value such as "1e999" gives an error, and end != last rejects a buffer that
    // from_chars read only in part; either way the result is empty.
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
    // A cell that does not start with digits, "-x" included, reads as 0 rather than as empty.
    if (!scan.hasDigits)
        return 0.0;
    return toDouble(scan);
}

std::optional<double> cellCount(QStringView text)
{
    const QStringView cell = trimBlanks(text);
    // Units descend: an amount of 亿, then of 万, then ones; each amount may group its digits
    // with commas and carry a decimal part.
    double total = 0;
    qsizetype i = 0;
    bool any = false;
    int lastUnit = 3; // 2: 亿, 1: 万, 0: ones
    while (i < cell.size()) {
        QVarLengthArray<char, 32> digits;
        bool point = false;
        bool groupedWell = true;
        // Holds the digits since the last comma, or -1 before any comma. Worked example "1,234.5":
        // "1" leaves -1, the comma sets 0, "234" makes it 3, and the point then finds the group
        // well formed.
        qsizetype sinceComma = -1;
        for (; i < cell.size(); ++i) {
            const char16_t c = cell[i].unicode();
            if (isDigit(c)) {
                digits.append(char(c));
                // Digits after the point do not count toward a group.
                if (sinceComma >= 0 && !point)
                    ++sinceComma;
            } else if (c == u',' && !point && !digits.isEmpty()
                       && (sinceComma < 0 || sinceComma == 3)) {
                sinceComma = 0;
            } else if (c == u'.' && !point && !digits.isEmpty()) {
                groupedWell = sinceComma < 0 || sinceComma == 3;
                point = true;
                digits.append('.');
            } else {
                break;
            }
        }
        // A last group with no point must also have three digits: "1,23" fails here.
        if (sinceComma >= 0 && !point && sinceComma != 3)
            groupedWell = false;
        // A trailing point is rejected, so "8888.cn" fails once the scan stops at "c" after
        // "8888.".
        if (digits.isEmpty() || digits.back() == '.' || !groupedWell)
            return std::nullopt;
        double amount = 0;
        const auto [end, error]
            = std::from_chars(digits.constData(), digits.constData() + digits.size(), amount);
        if (error != std::errc() || end != digits.constData() + digits.size())
            return std::nullopt;
        int unit = 0;
        if (i < cell.size()) {
            // Any character other than 亿 or 万 after an amount fails the cell, as in "12abc".
            unit = cell[i] == u'亿' ? 2 : cell[i] == u'万' ? 1 : -1;
            if (unit < 0)
                return std::nullopt;
            ++i;
        }
        // Units must strictly descend. For "1亿2345万", 1 × 1e8 plus 2345 × 1e4 gives 123450000, but
        // "1万2亿" fails at 亿 because 2 >= 1.
        if (unit >= lastUnit)
            return std::nullopt;
        lastUnit = unit;
        total += amount * (unit == 2 ? 1e8 : unit == 1 ? 1e4 : 1);
        any = true;
        if (unit == 0)
            break;
    }
    if (!any || i != cell.size())
        return std::nullopt;
    return total;
}

QStringView trimSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only U+0020 is trimmed, unlike trimBlanks, which also takes tabs and newlines.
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

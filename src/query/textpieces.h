#pragma once

#include <QString>

#include <optional>

// The elementary cuts the page parsers are built from.
namespace TextPieces {

// Piece k (from 0) of text cut at every occurrence of separator: piece 0 is all of text when
// the separator does not occur; nothing when there are not k + 1 pieces.
inline std::optional<QString> piece(const QString &text, const QString &separator, int k)
{
    qsizetype from = 0;
    for (int skipped = 0; skipped < k; ++skipped) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0)
            return std::nullopt;
        from = at + separator.size();
    }
    const qsizetype end = text.indexOf(separator, from);
    return text.mid(from, end < 0 ? -1 : end - from);
}

// Leading and trailing spaces removed; other white space stays.
inline QString withoutOuterSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace TextPieces

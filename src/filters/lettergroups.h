#pragma once

#include <QStringList>
#include <QStringView>

#include <vector>

// A fixed table of short groups of lower-case letters, and the one question the pinyin screen
// asks of it: does a text hold any of its groups as a contiguous substring. The answer is the
// same as scanning the table entry by entry, without the cost of doing so for every name.
class LetterGroups
{
public:
    explicit LetterGroups(const QStringList &entries);
    // The entries of a literal text split at every ",".
    static LetterGroups fromText(QStringView text);

    const QStringList &entries() const { return m_entries; }
    bool occursIn(QStringView text) const;

private:
    static constexpr int MaxLength = 6; // 27^6 still fits a 32-bit code

    QStringList m_entries;
    std::vector<quint32> m_codes; // sorted
    quint32 m_lengths = 0; // bit n set when some entry has n letters
};

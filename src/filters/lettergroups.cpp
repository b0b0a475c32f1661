/*
 * Encodes each group of one to six lower-case letters as a base-27 number, sorts the codes and
 * records which lengths occur. occursIn extends a code one letter at a time from each start
 * position. It binary-searches the code only when its length is present, so each character costs
 * at most six lookups instead of a pass over the table.
 */
#include "lettergroups.h"

#include <algorithm>

namespace {

// Letters count 1 to 26 so that groups of different lengths never share a code.
bool addLetter(quint32 &code, QChar c)
{
    const char16_t u = c.unicode();
    if (u < u'a' || u > u'z')
        return false;
    // For example, "ab" codes as 1*27+2 = 29 and "b" as 2; no digit is ever zero, so codes of
    // different lengths stay distinct.
    code = code * 27 + quint32(u - u'a' + 1);
    return true;
}

} // namespace

LetterGroups::LetterGroups(const QStringList &entries)
    : m_entries(entries)
{
    m_codes.reserve(entries.size());
    for (const QString &entry : entries) {
        quint32 code = 0;
        bool letters = !entry.isEmpty() && entry.size() <= MaxLength;
        for (qsizetype i = 0; letters && i < entry.size(); ++i)
            letters = addLetter(code, entry[i]);
        Q_ASSERT_X(letters, "LetterGroups", "entries are one to six lower-case letters");
        // Where the assertion is compiled out, an invalid entry is skipped and never matches.
        if (!letters)
            continue;
        m_codes.push_back(code);
        m_lengths |= 1u << entry.size();
    }
    std::sort(m_codes.begin(), m_codes.end());
}

LetterGroups LetterGroups::fromText(QStringView text)
{
    QStringList entries;
    for (QStringView entry : text.split(u','))
        entries.append(entry.toString());
    return LetterGroups(entries);
}

bool LetterGroups::occursIn(QStringView text) const
{
    for (qsizetype start = 0; start < text.size(); ++start) {
        quint32 code = 0;
        for (int length = 1; length <= MaxLength && start + length <= text.size(); ++length) {
            if (!addLetter(code, text[start + length - 1]))
                break; // no group holds anything but letters
            if ((m_lengths >> length & 1u)
                && std::binary_search(m_codes.begin(), m_codes.end(), code))
                return true;
        }
    }
    return false;
}

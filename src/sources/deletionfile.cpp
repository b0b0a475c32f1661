#include "deletionfile.h"

#include "searchpanel.h"

#include <QStringTokenizer>

#include <algorithm>
#include <iterator>
#include <optional>

namespace DeletionFile {
namespace {

constexpr int ShortestUsefulLine = 4;

// A name and the two parts the screen reads: before the first dot, and between it and the next
// dot or the end (none without a dot). Found in one look at each character: a name is a few
// characters, so a plain loop beats a library search set up for each.
struct SplitName
{
    QStringView name;
    QStringView namePart;
    QStringView secondPart;

    explicit SplitName(QStringView whole)
        : name(whole)
        , namePart(whole)
    {
        const qsizetype size = whole.size();
        qsizetype firstDot = 0;
        while (firstDot < size && whole[firstDot] != u'.')
            ++firstDot;
        if (firstDot == size)
            return;
        qsizetype nextDot = firstDot + 1;
        while (nextDot < size && whole[nextDot] != u'.')
            ++nextDot;
        namePart = whole.first(firstDot);
        secondPart = whole.sliced(firstDot + 1, nextDot - firstDot - 1);
    }

    // ".com.cn" anywhere in the name.
    bool hasComCn() const
    {
        static constexpr QStringView ComCn = u".com.cn";
        for (qsizetype dot = namePart.size(); dot + ComCn.size() <= name.size(); ++dot) {
            if (name[dot] == u'.' && name.sliced(dot, ComCn.size()) == ComCn)
                return true;
        }
        return false;
    }
};

bool isBracket(QChar c)
{
    return c == u'[' || c == u']';
}

// The name on one line of the file if it is a candidate, brackets removed. The usual bracketed
// line is a view into it; a bracket anywhere else makes a copy in `buffer`, reused line to line.
std::optional<SplitName> candidateOn(QStringView line, QString &buffer)
{
    if (line.endsWith(u'\r'))
        line.chop(1);
    if (line.size() < ShortestUsefulLine || line.trimmed().size() < ShortestUsefulLine)
        return std::nullopt;
    QStringView name = line;
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.sliced(1, name.size() - 2);
    if (std::any_of(name.begin(), name.end(), isBracket)) {
        buffer.resize(0);
        std::copy_if(line.begin(), line.end(), std::back_inserter(buffer),
                     [](QChar c) { return !isBracket(c); });
        name = buffer;
    }
    const SplitName split(name);
    if (split.secondPart == u"cn" || split.hasComCn())
        return split;
    return std::nullopt;
}

// Calls visit(line) for each line of the file, without a list of them: a list of every line
// would cost 16 bytes a line, far more than the file itself when it is mostly line ends.
template<typename Visit> void forEachLine(QStringView file, Visit visit)
{
    for (QStringView line : qTokenize(file, u'\n'))
        visit(line);
}

// The panel's type, suffix and length choices, read once for a whole file.
class NameScreen
{
public:
    explicit NameScreen(const SearchPanel &panel)
    {
        m_letters = panel.letters();
        m_digits = panel.digits();
        switch (panel.suffixChoice()) {
        case SearchPanel::Cn:
            m_wantedSuffix = u"cn";
            break;
        case SearchPanel::ComCn:
            m_wantedSuffix = u"com";
            break;
        default: // an international suffix was chosen while the file loaded
            m_letters = m_digits = false;
        }
        const int length = panel.lengthChoice();
        m_exactLength = length >= 0 && length < SearchPanel::AllLengths ? length + 4 : 0;
    }

    bool passesAny() const { return m_letters || m_digits; }

    bool passes(const SplitName &candidate) const
    {
        if (m_letters != m_digits && isNumeric(candidate.namePart) != m_digits)
            return false;
        if (candidate.secondPart != m_wantedSuffix)
            return false;
        const qsizetype characters = characterCount(candidate.namePart);
        return m_exactLength ? characters == m_exactLength : characters > 1;
    }

private:
    bool m_letters = false;
    bool m_digits = false;
    QStringView m_wantedSuffix;
    qsizetype m_exactLength = 0;
};

} // namespace

QStringList collectCandidates(const QString &file)
{
    QStringList candidates;
    QString buffer;
    forEachLine(file, [&](QStringView line) {
        if (const std::optional<SplitName> candidate = candidateOn(line, buffer))
            candidates.append(candidate->name.toString());
    });
    return candidates;
}

bool isNumeric(QStringView namePart)
{
    if (namePart.isEmpty())
        return false;
    for (QChar c : namePart) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    for (QChar c : text) {
        if (!c.isLowSurrogate())
            ++count;
    }
    return count;
}

QStringList screen(const QStringList &candidates, const SearchPanel &panel)
{
    QStringList kept;
    const NameScreen screen(panel);
    if (!screen.passesAny())
        return kept;
    for (const QString &candidate : candidates) {
        if (screen.passes(SplitName(candidate)))
            kept.append(candidate);
    }
    return kept;
}

qsizetype screenFile(QStringView file, const SearchPanel &panel,
                     const std::function<void(QStringView name)> &keep)
{
    const NameScreen screen(panel);
    const bool passesAny = screen.passesAny();
    qsizetype candidates = 0;
    QString buffer;
    forEachLine(file, [&](QStringView line) {
        if (const std::optional<SplitName> candidate = candidateOn(line, buffer)) {
            ++candidates;
            if (passesAny && screen.passes(*candidate))
                keep(candidate->name);
        }
    });
    return candidates;
}

} // namespace DeletionFile

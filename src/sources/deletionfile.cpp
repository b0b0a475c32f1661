#include "deletionfile.h"

#include "searchpanel.h"

#include <QStringTokenizer>

using namespace Qt::StringLiterals;

namespace DeletionFile {
namespace {

constexpr int ShortestUsefulLine = 4;

QStringView secondPart(QStringView name)
{
    const qsizetype firstDot = name.indexOf(u'.');
    if (firstDot < 0)
        return {};
    const QStringView rest = name.mid(firstDot + 1);
    const qsizetype nextDot = rest.indexOf(u'.');
    return nextDot < 0 ? rest : rest.left(nextDot);
}

QStringView namePart(QStringView name)
{
    const qsizetype firstDot = name.indexOf(u'.');
    return firstDot < 0 ? name : name.left(firstDot);
}

} // namespace

QStringList collectCandidates(const QString &file)
{
    QStringList candidates;
    // Lines one at a time: a list of every line would cost 16 bytes a line, far more than
    // the file itself when it is mostly line ends.
    for (QStringView line : qTokenize(QStringView(file), u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().size() < ShortestUsefulLine)
            continue;
        QString name = line.toString();
        name.remove(u'[').remove(u']');
        const QStringView view(name);
        if (view.contains(u".com.cn"_s) || secondPart(view) == u"cn")
            candidates.append(std::move(name));
    }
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
    const bool letters = panel.letters();
    const bool digits = panel.digits();
    if (!letters && !digits)
        return kept;
    QStringView wantedSuffix;
    switch (panel.suffixChoice()) {
    case SearchPanel::Cn:
        wantedSuffix = u"cn";
        break;
    case SearchPanel::ComCn:
        wantedSuffix = u"com";
        break;
    default: // an international suffix was chosen while the file loaded
        return kept;
    }
    const int length = panel.lengthChoice();
    const qsizetype exactLength = length >= 0 && length < SearchPanel::AllLengths ? length + 4 : 0;

    for (const QString &candidate : candidates) {
        const QStringView name = namePart(candidate);
        if (letters != digits && isNumeric(name) != digits)
            continue;
        if (secondPart(candidate) != wantedSuffix)
            continue;
        const qsizetype characters = characterCount(name);
        if (exactLength ? characters != exactLength : characters <= 1)
            continue;
        kept.append(candidate);
    }
    return kept;
}

} // namespace DeletionFile

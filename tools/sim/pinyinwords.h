#pragma once

#include <QString>
#include <QStringView>

class SimRandom;

// Pinyin name parts and the Chinese words they stand for, shared by the services that show a
// word for a name (the backorder site's list, Baidu's suggestion), so both show the same one.
namespace PinyinWords {

// The Chinese word a label spells and its number of syllables; an empty word and 0 when the
// label is not wholly pinyin. Common words come out as written; other labels are split into
// the fewest syllables, each shown as one character.
QString chineseFor(QStringView label, int *syllables = nullptr);

// A pinyin name part of about this many syllables: a common word where one fits, otherwise
// random syllables.
QString make(SimRandom &random, int syllables);

} // namespace PinyinWords

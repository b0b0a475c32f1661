#pragma once

#include "lettergroups.h"

#include <QString>

// The fixed tables of the pinyin screen, built once for the whole program.
class PinyinTables
{
public:
    static const PinyinTables &instance();

    bool containsBannedChar(QStringView text) const;

    const LetterGroups DoubledLetters; // "aa" … "zz"
    const QString BannedChars; // the ten digits, "v" and "-", one entry a character
    const LetterGroups StartPairs;
    const LetterGroups BadEndings;
    const LetterGroups BadClusters;
    const LetterGroups Syllables;

private:
    PinyinTables();
};

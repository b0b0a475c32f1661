#pragma once

#include <QString>

#include <vector>

class SimRandom;

// One name of the international deletions as the backorder site lists it.
struct DropName
{
    QString part; // the name without suffix: letters, digits, hyphens
    QString ext; // com, net, org or cc
    QString word; // the Chinese word the site shows for it; often empty
    int syllables = 0; // for pinyin names, their syllable count; 0 for the others
    int price = 69; // yuan

    QString domain() const { return part + u'.' + ext; }
};

// A day of .com, .net, .org and .cc deletions: some thousands of names, about half of them
// .com, in the site's order (shortest first, then alphabetical).
class DropList
{
public:
    static std::vector<DropName> make(SimRandom &random);
    // The word the site shows for a name part, the same for every day it is listed.
    static QString wordFor(QStringView part, int *syllables = nullptr);
};

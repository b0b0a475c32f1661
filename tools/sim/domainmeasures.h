#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

// What the outside services know of one domain. Drawn from the seed and the domain alone, so a
// name gets the same figures on every run and from every service (a name Baidu knows well also
// has links, a rank and a PageRank), and most names, like most deleted names, have none.
struct DomainMeasures
{
    // Baidu states a count in one of two phrasings.
    enum class Phrasing { Results, Pages };

    qint64 baiduIndex = 0; // 0: Baidu finds nothing
    qint64 baiduLinks = 0;
    Phrasing phrasing = Phrasing::Results;
    qint64 yahooLinks = -1; // -1: Yahoo's page without a count
    int alexaRank = 0; // 0: unranked
    bool registered = false;
    QString filing; // the ICP filing number; empty: no record
    int pageRank = -1; // -1: the toolbar service answers nothing

    static DomainMeasures of(std::uint64_t seed, QStringView domain);
    // The form measures are kept under: lower case, without "http://", "www." or a final "/".
    static QString key(QStringView domain);
};

/*
 * Derives a domain's outside-service figures from the seed and the name alone. key normalises the
 * name, and of seeds one SimRandom from that key and draws a tier, then counts, ranks and a filing
 * number in a fixed order. Every figure comes from that one sequence, so adding, removing or
 * reordering a draw changes the figures of every name for a seed.
 */
#include "domainmeasures.h"

#include "simrandom.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr std::uint64_t measuresSalt = 0x6d6561737572ULL; // "measur"

const char16_t *const provinces[] = {u"京", u"沪", u"粤", u"浙", u"苏", u"闽", u"鲁", u"川",
                                     u"鄂", u"湘", u"豫", u"冀", u"辽", u"津", u"渝", u"皖"};

// Draws log-uniformly, so each order of magnitude is about equally likely: for 100..9999 a unit of
// 0.5 gives 100·e^(0.5·ln 99.99) ≈ 1000. low must be above zero for the logarithm, and the clamp
// keeps rounding inside the bounds.
qint64 within(SimRandom &random, qint64 low, qint64 high)
{
    // Spread over orders of magnitude, as counts of pages are.
    const double span = std::log(double(high) / double(low));
    return std::clamp(qint64(double(low) * std::exp(random.unit() * span)), low, high);
}

} // namespace

QString DomainMeasures::key(QStringView domain)
{
    QString text = domain.trimmed().toString().toLower();
    if (text.startsWith(u"http://"_s))
        text.remove(0, 7);
    if (text.startsWith(u"www."_s))
        text.remove(0, 4);
    if (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

DomainMeasures DomainMeasures::of(std::uint64_t seed, QStringView domain)
{
    const QString name = key(domain);
    SimRandom random(SimRandom::hash(name, seed ^ measuresSalt));
    DomainMeasures m;
    // Rolls 0–54 leave baiduIndex at 0; 55–79 give level 0, 80–91 level 1, 92–97 level 2 and 98–99
    // level 3.
    const int tier = random.between(0, 99);
    m.phrasing = random.chance(0.5) ? Phrasing::Results : Phrasing::Pages;
    if (tier < 55) {
        m.baiduLinks = random.chance(0.2) ? random.between(1, 20) : 0;
        m.yahooLinks = random.chance(0.6) ? -1 : random.between(0, 5);
        m.registered = random.chance(0.5);
        m.pageRank = random.chance(0.5) ? -1 : 0;
    } else {
        static const qint64 bounds[][2]
            = {{1, 99}, {100, 9999}, {10000, 999999}, {1000000, 60000000}};
        const int level = tier < 80 ? 0 : tier < 92 ? 1 : tier < 98 ? 2 : 3;
        m.baiduIndex = within(random, bounds[level][0], bounds[level][1]);
        m.baiduLinks = qint64(double(m.baiduIndex) * random.unit() * 0.6);
        m.yahooLinks = qint64(double(m.baiduLinks) * (0.5 + random.unit() * 3.0));
        if (level >= 2)
            m.alexaRank = int(within(random, level == 3 ? 50 : 5000, level == 3 ? 20000 : 900000));
        else if (level == 1 && random.chance(0.5))
            m.alexaRank = int(within(random, 200000, 9000000));
        m.registered = random.chance(0.9);
        static const int ranks[][2] = {{0, 2}, {1, 4}, {3, 7}, {5, 9}};
        m.pageRank = random.between(ranks[level][0], ranks[level][1]);
        if (level == 3 && random.chance(0.35))
            m.pageRank = 10;
    }
    const bool cn = name.endsWith(u".cn"_s);
    if (m.registered && random.chance(cn ? 0.5 : 0.25)) {
        const QString province = QString::fromUtf16(random.pick(provinces));
        // About 15% get the licence form, five digits times ten so it ends in 0; the rest get an
        // eight-digit zero-padded 备 number, and only that form can take the "-N" suffix below.
        if (random.chance(0.15))
            m.filing = province + u"ICP证"_s + QString::number(random.between(10000, 99999) * 10)
                + u'号';
        else
            m.filing = province + u"ICP备"_s
                + QString::number(random.between(5000000, 11999999)).rightJustified(8, u'0')
                + u'号';
        if (!m.filing.contains(u'证') && random.chance(0.75))
            m.filing += u'-' + QString::number(random.between(1, 12));
    }
    return m;
}

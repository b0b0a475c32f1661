/*
 * Generates a day's deletion list of made-up names with the Chinese word shown beside each. make
 * draws a count for each suffix, fills it with distinct parts from namePart, gets each part's word
 * from wordFor and sorts the whole list. wordFor depends only on the part, so it can also be
 * called on its own for names from any day.
 */
#include "droplist.h"

#include "pinyinwords.h"
#include "simrandom.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct English
{
    const char *word;
    const char16_t *chinese;
};

const English englishWords[]
    = {{"shop", u"商店"},  {"home", u"家"},     {"love", u"爱"},    {"game", u"游戏"},
       {"tech", u"科技"},  {"web", u"网"},      {"star", u"星"},    {"blue", u"蓝"},
       {"best", u"最好"},  {"online", u"在线"}, {"china", u"中国"}, {"music", u"音乐"},
       {"car", u"汽车"},   {"travel", u"旅游"}, {"news", u"新闻"},  {"media", u"传媒"},
       {"cloud", u"云"},   {"hotel", u"酒店"},  {"food", u"美食"},  {"city", u"城市"},
       {"smart", u"智能"}, {"green", u"绿色"},  {"my", u""},        {"the", u""},
       {"net", u"网"},     {"soft", u"软件"},   {"data", u"数据"},  {"link", u"链接"}};

struct Lucky
{
    const char *digits;
    const char16_t *chinese;
};

// Numbers read for their sound; the site shows what they say.
const Lucky luckyNumbers[]
    = {{"520", u"我爱你"}, {"1314", u"一生一世"}, {"5201314", u"我爱你一生一世"},
       {"168", u"一路发"}, {"518", u"我要发"},    {"8888", u"发发发发"},
       {"365", u"全年"},   {"114", u"查号"},      {"666", u"六六六"},
       {"888", u"发发发"}, {"51", u"我要"},       {"58", u"我发"}};

// One to five syllables, weighted 10, 45, 28, 14 and 3 out of 100.
int pinyinSyllables(SimRandom &random)
{
    const int roll = random.between(0, 99);
    if (roll < 10)
        return 1;
    if (roll < 55)
        return 2;
    if (roll < 83)
        return 3;
    return roll < 97 ? 4 : 5;
}

QString namePart(SimRandom &random)
{
    // The roll picks the shape out of 100: 35 pinyin, 20 plain letters, 10 two English words, 10
    // digits (a quarter of them lucky numbers), 12 letters and digits joined, 13 two pieces around
    // a hyphen.
    const int roll = random.between(0, 99);
    if (roll < 35)
        return PinyinWords::make(random, pinyinSyllables(random));
    if (roll < 55)
        return random.letters(random.chance(0.1) ? random.between(2, 3) : random.between(4, 9));
    if (roll < 65) {
        QString text = QLatin1StringView(random.pick(englishWords).word);
        return text + QLatin1StringView(random.pick(englishWords).word);
    }
    if (roll < 75)
        return random.chance(0.25) ? QString(QLatin1StringView(random.pick(luckyNumbers).digits))
                                   : random.digits(random.between(3, 8));
    if (roll < 87) {
        const QString head = random.letters(random.between(1, 4));
        const QString tail = random.digits(random.between(1, 4));
        return random.chance(0.5) ? head + tail : tail + head;
    }
    QString left = random.chance(0.5) ? PinyinWords::make(random, random.between(1, 2))
                                      : random.letters(random.between(2, 5));
    QString right = random.chance(0.3) ? random.digits(random.between(1, 3))
                                       : random.letters(random.between(2, 5));
    return left + u'-' + right;
}

} // namespace

QString DropList::wordFor(QStringView part, int *syllables)
{
    // Tried in order: a pinyin reading, an exact lucky number, then a pair of English words, and
    // the first non-empty answer wins. In the English step a pair whose entries have empty
    // Chinese, such as "mythe", yields an empty word, the same as no match.
    QString word = PinyinWords::chineseFor(part, syllables);
    if (!word.isEmpty())
        return word;
    for (const Lucky &lucky : luckyNumbers)
        if (part == QLatin1StringView(lucky.digits))
            return QString::fromUtf16(lucky.chinese);
    for (const English &a : englishWords) {
        if (!part.startsWith(QLatin1StringView(a.word)))
            continue;
        for (const English &b : englishWords)
            if (part == QString(QLatin1StringView(a.word) + QLatin1StringView(b.word)))
                return QString::fromUtf16(a.chinese) + QString::fromUtf16(b.chinese);
    }
    return {};
}

std::vector<DropName> DropList::make(SimRandom &random)
{
    struct Share
    {
        const char *ext;
        int low, high, price;
    };
    static const Share shares[] = {{"com", 2500, 5000, 69},
                                   {"net", 500, 1200, 69},
                                   {"org", 300, 700, 79},
                                   {"cc", 80, 250, 99}};

    std::vector<DropName> names;
    for (const Share &share : shares) {
        const int count = random.between(share.low, share.high);
        // seen is kept per suffix, so one part may appear under several suffixes but only once
        // under each.
        QSet<QString> seen;
        seen.reserve(count);
        while (seen.size() < count) {
            DropName name;
            name.part = namePart(random);
            // Parts outside 3–20 characters or already drawn are dropped without counting, and the
            // loop keeps drawing until count distinct parts pass; a two-letter draw from namePart
            // is one such reject.
            if (name.part.size() < 3 || name.part.size() > 20 || seen.contains(name.part))
                continue;
            seen.insert(name.part);
            name.ext = QLatin1StringView(share.ext);
            name.word = wordFor(name.part, &name.syllables);
            // Short names and lucky numbers fetch more at auction.
            name.price = name.part.size() <= 3 ? share.price * 10 : share.price;
            names.push_back(std::move(name));
        }
    }
    // Length, then text, then suffix: abc.cc sorts before abc.com, which comes before abcd.com.
    std::sort(names.begin(), names.end(), [](const DropName &a, const DropName &b) {
        if (a.part.size() != b.part.size())
            return a.part.size() < b.part.size();
        if (a.part != b.part)
            return a.part < b.part;
        return a.ext < b.ext;
    });
    return names;
}

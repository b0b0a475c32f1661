/*
 * Generates the simulated registry's data from a seed and a day. randomFor seeds a SimRandom from
 * both plus a salt for each kind of data, and makeNamePart and the helpers below draw names from
 * weighted cases and word tables. deletionLines assembles one day's list. deletionFile and
 * dropNames cache their results by Julian day under m_mutex, while m_makingMutex lets only one
 * thread build at a time, so requests arriving together build a day once. today() and setToday
 * share m_mutex with the caches, so a control request can move the calendar while services read
 * it.
 */
#include "simdata.h"

#include "droplist.h"
#include "simrandom.h"
#include "simtext.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

constexpr std::uint64_t deletionSalt = 0x636e64656cULL; // "cndel"
constexpr std::uint64_t dropSalt = 0x64726f70ULL; // "drop"
// Each cache holds at most sixteen days; when full, the lowest Julian day is dropped to make room.
constexpr std::size_t cachedFiles = 16;

const char *const syllables[] = {
    "a",     "ai",   "an",    "ang",  "ba",    "bai",   "ban",   "bao",   "bei",   "ben",   "bi",
    "bian",  "bo",   "bu",    "cai",  "chang", "chao",  "chen",  "cheng", "chi",   "chong", "chu",
    "chun",  "da",   "dai",   "dan",  "dao",   "de",    "di",    "dian",  "ding",  "dong",  "du",
    "duo",   "fa",   "fan",   "fang", "fei",   "feng",  "fu",    "gao",   "ge",    "gong",  "gou",
    "gu",    "guan", "guang", "gui",  "guo",   "hai",   "han",   "hao",   "he",    "hong",  "hu",
    "hua",   "huan", "hui",   "ji",   "jia",   "jian",  "jiang", "jin",   "jing",  "jiu",   "kai",
    "kang",  "ke",   "kuai",  "lai",  "lan",   "lao",   "le",    "li",    "lian",  "liang", "lin",
    "ling",  "long", "lu",    "ma",   "mai",   "mao",   "mei",   "men",   "mi",    "ming",  "nan",
    "ni",    "niu",  "pin",   "qi",   "qian",  "qing",  "qiu",   "ren",   "shan",  "shang", "shen",
    "sheng", "shi",  "shou",  "shu",  "shui",  "si",    "song",  "tai",   "tian",  "tong",  "wan",
    "wang",  "wei",  "wen",   "wo",   "wu",    "xi",    "xia",   "xian",  "xiang", "xiao",  "xin",
    "xing",  "xue",  "ya",    "yan",  "yang",  "yao",   "ye",    "yi",    "yin",   "ying",  "you",
    "yu",    "yuan", "yue",   "yun",  "zai",   "zhang", "zhao",  "zhen",  "zheng", "zhi",   "zhong",
    "zhou",  "zhu",  "zi"};

const char *const words[]
    = {"nihao",    "woaini",  "zhongguo", "beijing",    "shanghai", "shenzhen", "tianxia",
       "aiqing",   "kuaile",  "xingfu",   "meili",      "jiankang", "lvyou",    "qiche",
       "fangchan", "youxi",   "yinyue",   "dianying",   "meishi",   "shouji",   "diannao",
       "wangluo",  "keji",    "zaixian",  "shangcheng", "jiaoyu",   "zhaopin",  "xinwen",
       "gouwu",    "jiudian", "hunqing",  "zhuangxiu",  "jiaju",    "fuzhuang", "xianhua",
       "chongwu",  "muying",  "gupiao",   "jijin",      "huangjin", "zhubao",   "zhongyi"};

const char16_t *const chineseWords[]
    = {u"中国", u"中国人", u"北京", u"上海", u"深圳", u"广州", u"网络", u"科技", u"在线", u"商城",
       u"旅游", u"汽车",   u"房产", u"音乐", u"电影", u"游戏", u"美食", u"健康", u"教育", u"招聘",
       u"天气", u"新闻",   u"购物", u"手机", u"电脑", u"软件", u"茶叶", u"酒店", u"婚庆", u"装修",
       u"家具", u"服装",   u"鲜花", u"宠物", u"母婴", u"股票", u"基金", u"黄金", u"珠宝", u"中医",
       u"武术", u"书法",   u"长城", u"熊猫", u"龙",   u"福",   u"天下", u"第一"};

const char *const digitWords[]
    = {"8888", "6666", "168", "1688", "518", "5201314", "520", "1314", "888",  "999",
       "9999", "114",  "365", "51",   "58",  "123",     "8",   "100",  "2008", "2011"};

// Shares of the suffixes the registry deletes; the program keeps only .cn and .com.cn, the
// rest are there because the real file holds them too.
struct Suffix
{
    const char *text;
    int weight;
};
const Suffix suffixes[]
    = {{".cn", 50},   {".com.cn", 28}, {".net.cn", 7}, {".org.cn", 4}, {".bj.cn", 3}, {".sh.cn", 2},
       {".gd.cn", 2}, {".zj.cn", 1},   {".js.cn", 1},  {".ac.cn", 1},  {".gov.cn", 1}};

// Mostly 3 to 8 characters, with the odd 1, 2 and 9 to 12, as the registry's lists run.
int partLength(SimRandom &random)
{
    // A roll of 0 to 3 (4%) gives 1 or 2 characters, 4 to 89 (86%) gives 3 to 8, and 90 to 99
    // (10%) gives 9 to 12.
    const int roll = random.between(0, 99);
    if (roll < 4)
        return random.between(1, 2);
    if (roll < 90)
        return random.between(3, 8);
    return random.between(9, 12);
}

QString pinyin(SimRandom &random)
{
    QString text;
    const int count = random.between(1, 3);
    for (int i = 0; i < count; ++i) {
        const QString syllable = QLatin1StringView(random.pick(syllables));
        // The first syllable is always kept, and a later one that would pass 12 characters ends
        // the loop: "sheng" + "zhong" + "chang" (15) stops at "shengzhong".
        if (!text.isEmpty() && text.size() + syllable.size() > 12)
            break;
        text += syllable;
    }
    return text;
}

const char *pickSuffix(SimRandom &random)
{
    int total = 0;
    for (const Suffix &s : suffixes)
        total += s.weight;
    // The weights add up to 100, so the roll is 0 to 99. Subtracting each weight in turn walks
    // cumulative ranges: 0 to 49 give .cn, 50 to 77 give .com.cn, and 78 to 84 give .net.cn.
    int roll = random.between(0, total - 1);
    for (const Suffix &s : suffixes) {
        if (roll < s.weight)
            return s.text;
        roll -= s.weight;
    }
    return suffixes[0].text;
}

} // namespace

SimData::SimData(std::uint64_t seed)
    : m_seed(seed)
{ }

QDate SimData::today() const
{
    std::lock_guard lock(m_mutex);
    return m_today.isValid() ? m_today : QDate::currentDate();
}

void SimData::setToday(QDate day)
{
    std::lock_guard lock(m_mutex);
    m_today = day;
}

SimRandom SimData::randomFor(QDate day, std::uint64_t salt) const
{
    // The salt is mixed, xored with the seed and mixed again, and then the Julian day is xored in.
    // Days one apart therefore start from states that differ in their low bits, which next()
    // spreads through its mix.
    return SimRandom(SimRandom::mix(m_seed ^ SimRandom::mix(salt))
                     ^ static_cast<std::uint64_t>(day.toJulianDay()));
}

QString SimData::makeNamePart(SimRandom &random)
{
    // A roll of 0 to 99 picks the form: 0 to 24 random letters, 25 to 52 pinyin, 53 to 60 a listed
    // word, 61 to 69 digits, 70 to 79 letters mixed with digits, 80 to 91 a hyphenated pair, and
    // 92 to 99 one or two Chinese words.
    const int roll = random.between(0, 99);
    if (roll < 25)
        return random.letters(partLength(random));
    if (roll < 53)
        return pinyin(random);
    if (roll < 61)
        return QLatin1StringView(random.pick(words));
    if (roll < 70)
        return random.chance(0.4) ? QString(QLatin1StringView(random.pick(digitWords)))
                                  : random.digits(random.between(1, 8));
    if (roll < 80) {
        // Letters and digits mixed, like a8888 or 51job.
        const QString head = random.letters(random.between(1, 5));
        const QString tail = random.digits(random.between(1, 4));
        return random.chance(0.5) ? head + tail : tail + head;
    }
    if (roll < 92) {
        QString left = random.chance(0.5) ? pinyin(random) : random.letters(random.between(1, 5));
        QString right = random.chance(0.3) ? random.digits(random.between(1, 4))
                                           : random.letters(random.between(1, 5));
        // Pinyin of up to 12 characters, a hyphen and 5 more could reach 18, so the result is cut
        // to 12: "shengzhong-abcde" becomes "shengzhong-a".
        return QString(left + u'-' + right).left(12);
    }
    QString chinese = QString::fromUtf16(random.pick(chineseWords));
    if (random.chance(0.3))
        chinese += QString::fromUtf16(random.pick(chineseWords));
    return chinese;
}

QStringList SimData::deletionLines(QDate day) const
{
    SimRandom random = randomFor(day, deletionSalt);
    // Each day lists 3000 to 7999 distinct names. All draws come from this one generator in a
    // fixed order, so the same seed and day give the same count and the same names.
    const int count = random.between(3000, 7999);

    QStringList lines;
    // The reserve leaves room for the names, about one blank line per 200 names, the four header
    // lines and the closing blank.
    lines.reserve(count + count / 100 + 8);
    lines << u"中国互联网络信息中心 CN域名删除列表"_s
          << u"以下域名将于%1年%2月%3日删除，删除后即可重新注册。"_s.arg(day.year())
                 .arg(day.month())
                 .arg(day.day())
          << u"删除日期：%1"_s.arg(day.toString(u"yyyy-MM-dd"_s)) << QString();

    QSet<QString> seen;
    seen.reserve(count);
    // A duplicate is dropped but has still used up draws, so the loop keeps drawing until count
    // distinct names exist.
    while (seen.size() < count) {
        const QString name = makeNamePart(random) + QLatin1StringView(pickSuffix(random));
        if (seen.contains(name))
            continue;
        seen.insert(name);
        // About 4% of names are written in square brackets, and about 0.5% are followed by a blank
        // line; a bracketed name still counts once.
        lines << (random.chance(0.04) ? u'[' + name + u']' : name);
        if (random.chance(0.005))
            lines << QString();
    }
    // The closing empty line makes the joined text end with a line break.
    lines << QString();
    return lines;
}

std::shared_ptr<const std::string> SimData::deletionFile(QDate day) const
{
    // One thread makes a missing file while the others asking for it wait, rather than all
    // making it at once when the program's requests arrive together.
    std::lock_guard making(m_makingMutex);
    {
        // m_mutex is held only for the lookup and the insert, so today() and setToday are not
        // blocked while a file is built.
        std::lock_guard lock(m_mutex);
        if (auto it = m_files.find(day.toJulianDay()); it != m_files.end())
            return it->second;
    }
    // The lines are joined with LF and converted to GB2312. The shared_ptr keeps a caller's file
    // alive even after the cache drops it.
    auto file = std::make_shared<const std::string>(SimText::toGb(deletionLines(day).join(u'\n')));
    std::lock_guard lock(m_mutex);
    // std::map orders its keys by Julian day, so begin() is the earliest day cached, not the one
    // used least recently.
    if (m_files.size() >= cachedFiles)
        m_files.erase(m_files.begin());
    m_files.emplace(day.toJulianDay(), file);
    return file;
}

std::shared_ptr<const std::vector<DropName>> SimData::dropNames(QDate day) const
{
    std::lock_guard making(m_makingMutex);
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_drops.find(day.toJulianDay()); it != m_drops.end())
            return it->second;
    }
    // This follows deletionFile's pattern, with its own salt so that a day's drop list does not
    // repeat the deletion list's draws.
    SimRandom random = randomFor(day, dropSalt);
    auto names = std::make_shared<const std::vector<DropName>>(DropList::make(random));
    std::lock_guard lock(m_mutex);
    if (m_drops.size() >= cachedFiles)
        m_drops.erase(m_drops.begin());
    m_drops.emplace(day.toJulianDay(), names);
    return names;
}

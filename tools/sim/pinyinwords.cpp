/*
 * Maps pinyin labels to Chinese text and generates pinyin name parts. Two static tables, one
 * character per syllable and whole common words, are turned into hash lookups by tables().
 * tables() also groups the words by character count, and both public functions call it first.
 * chineseFor tries a whole-word match, then the shortest split into syllables by dynamic
 * programming. make returns a known word of the asked length half the time when one exists,
 * otherwise a string of random syllables.
 */
#include "pinyinwords.h"

#include "simrandom.h"

#include <QHash>

#include <vector>

namespace {

// An ASCII pinyin spelling paired with a single UTF-16 character to show for it.
struct Syllable
{
    const char *pinyin;
    const char16_t *character;
};

// One character per syllable, a common one, enough to make a plausible word of any split.
const Syllable syllables[]
    = {{"a", u"阿"},     {"ai", u"爱"},     {"an", u"安"},     {"ang", u"昂"},   {"ao", u"奥"},
       {"ba", u"八"},    {"bai", u"百"},    {"ban", u"班"},    {"bang", u"帮"},  {"bao", u"宝"},
       {"bei", u"北"},   {"ben", u"本"},    {"bi", u"必"},     {"bian", u"边"},  {"biao", u"标"},
       {"bing", u"冰"},  {"bo", u"博"},     {"bu", u"步"},     {"cai", u"财"},   {"can", u"餐"},
       {"cao", u"草"},   {"ce", u"策"},     {"chang", u"长"},  {"chao", u"超"},  {"che", u"车"},
       {"chen", u"晨"},  {"cheng", u"城"},  {"chi", u"驰"},    {"chong", u"冲"}, {"chu", u"出"},
       {"chuan", u"传"}, {"chuang", u"创"}, {"chun", u"春"},   {"ci", u"慈"},    {"cong", u"聪"},
       {"cui", u"翠"},   {"da", u"大"},     {"dai", u"代"},    {"dan", u"丹"},   {"dang", u"当"},
       {"dao", u"道"},   {"de", u"德"},     {"deng", u"灯"},   {"di", u"地"},    {"dian", u"电"},
       {"ding", u"鼎"},  {"dong", u"东"},   {"du", u"都"},     {"duan", u"端"},  {"dui", u"队"},
       {"duo", u"多"},   {"e", u"鹅"},      {"en", u"恩"},     {"er", u"尔"},    {"fa", u"发"},
       {"fan", u"帆"},   {"fang", u"方"},   {"fei", u"飞"},    {"fen", u"芬"},   {"feng", u"风"},
       {"fu", u"福"},    {"gai", u"改"},    {"gan", u"赶"},    {"gang", u"港"},  {"gao", u"高"},
       {"ge", u"歌"},    {"gong", u"工"},   {"gou", u"购"},    {"gu", u"谷"},    {"gua", u"瓜"},
       {"guan", u"冠"},  {"guang", u"光"},  {"gui", u"贵"},    {"guo", u"国"},   {"hai", u"海"},
       {"han", u"汉"},   {"hang", u"航"},   {"hao", u"好"},    {"he", u"和"},    {"hei", u"黑"},
       {"heng", u"恒"},  {"hong", u"红"},   {"hou", u"候"},    {"hu", u"湖"},    {"hua", u"华"},
       {"huai", u"怀"},  {"huan", u"欢"},   {"hui", u"惠"},    {"huo", u"火"},   {"ji", u"吉"},
       {"jia", u"家"},   {"jian", u"健"},   {"jiang", u"江"},  {"jiao", u"交"},  {"jie", u"杰"},
       {"jin", u"金"},   {"jing", u"京"},   {"jiu", u"九"},    {"ju", u"聚"},    {"jun", u"君"},
       {"ka", u"卡"},    {"kai", u"开"},    {"kang", u"康"},   {"ke", u"科"},    {"kong", u"空"},
       {"kou", u"口"},   {"ku", u"酷"},     {"kuai", u"快"},   {"lai", u"来"},   {"lan", u"蓝"},
       {"lang", u"浪"},  {"lao", u"老"},    {"le", u"乐"},     {"lei", u"雷"},   {"li", u"利"},
       {"lian", u"联"},  {"liang", u"良"},  {"lin", u"林"},    {"ling", u"灵"},  {"liu", u"流"},
       {"long", u"龙"},  {"lou", u"楼"},    {"lu", u"路"},     {"lv", u"绿"},    {"ma", u"马"},
       {"mai", u"麦"},   {"man", u"满"},    {"mao", u"猫"},    {"mei", u"美"},   {"men", u"门"},
       {"meng", u"梦"},  {"mi", u"米"},     {"mian", u"面"},   {"min", u"民"},   {"ming", u"明"},
       {"mo", u"墨"},    {"mu", u"木"},     {"na", u"纳"},     {"nan", u"南"},   {"neng", u"能"},
       {"ni", u"你"},    {"nian", u"年"},   {"niu", u"牛"},    {"nong", u"农"},  {"nv", u"女"},
       {"ou", u"欧"},    {"pai", u"派"},    {"pan", u"盘"},    {"pao", u"跑"},   {"pei", u"配"},
       {"peng", u"朋"},  {"pi", u"皮"},     {"pin", u"品"},    {"ping", u"平"},  {"pu", u"普"},
       {"qi", u"奇"},    {"qian", u"千"},   {"qiang", u"强"},  {"qiao", u"桥"},  {"qin", u"琴"},
       {"qing", u"青"},  {"qiu", u"秋"},    {"qu", u"趣"},     {"quan", u"全"},  {"ren", u"人"},
       {"ri", u"日"},    {"rong", u"荣"},   {"ru", u"如"},     {"rui", u"瑞"},   {"san", u"三"},
       {"sen", u"森"},   {"sha", u"沙"},    {"shan", u"山"},   {"shang", u"商"}, {"shao", u"少"},
       {"she", u"社"},   {"shen", u"深"},   {"sheng", u"生"},  {"shi", u"世"},   {"shou", u"手"},
       {"shu", u"书"},   {"shuang", u"双"}, {"shui", u"水"},   {"shun", u"顺"},  {"si", u"思"},
       {"song", u"松"},  {"su", u"苏"},     {"sui", u"岁"},    {"ta", u"塔"},    {"tai", u"太"},
       {"tan", u"谈"},   {"tang", u"唐"},   {"tao", u"桃"},    {"te", u"特"},    {"tian", u"天"},
       {"tie", u"铁"},   {"ting", u"听"},   {"tong", u"通"},   {"tou", u"投"},   {"tu", u"图"},
       {"tuan", u"团"},  {"wa", u"娃"},     {"wai", u"外"},    {"wan", u"万"},   {"wang", u"网"},
       {"wei", u"微"},   {"wen", u"文"},    {"wo", u"我"},     {"wu", u"无"},    {"xi", u"喜"},
       {"xia", u"夏"},   {"xian", u"先"},   {"xiang", u"香"},  {"xiao", u"小"},  {"xie", u"鞋"},
       {"xin", u"新"},   {"xing", u"星"},   {"xiong", u"熊"},  {"xiu", u"秀"},   {"xu", u"旭"},
       {"xuan", u"轩"},  {"xue", u"学"},    {"ya", u"雅"},     {"yan", u"言"},   {"yang", u"阳"},
       {"yao", u"耀"},   {"ye", u"叶"},     {"yi", u"一"},     {"yin", u"音"},   {"ying", u"英"},
       {"yong", u"永"},  {"you", u"友"},    {"yu", u"宇"},     {"yuan", u"元"},  {"yue", u"月"},
       {"yun", u"云"},   {"zai", u"在"},    {"zan", u"赞"},    {"zao", u"早"},   {"ze", u"泽"},
       {"zeng", u"增"},  {"zhan", u"站"},   {"zhang", u"张"},  {"zhao", u"招"},  {"zhe", u"哲"},
       {"zhen", u"真"},  {"zheng", u"正"},  {"zhi", u"智"},    {"zhong", u"中"}, {"zhou", u"周"},
       {"zhu", u"主"},   {"zhuan", u"专"},  {"zhuang", u"装"}, {"zhun", u"准"},  {"zi", u"紫"},
       {"zong", u"总"},  {"zou", u"走"},    {"zu", u"足"},     {"zui", u"最"},   {"zun", u"尊"},
       {"zuo", u"作"}};

// A whole word's pinyin with its own characters, used instead of per-syllable characters when a
// label matches exactly.
struct Word
{
    const char *pinyin;
    const char16_t *chinese;
};

// Words domain hunters look for, with their own characters; the character count is the
// syllable count.
const Word words[] = {{"nihao", u"你好"},
                      {"woaini", u"我爱你"},
                      {"zhongguo", u"中国"},
                      {"zhongguoren", u"中国人"},
                      {"beijing", u"北京"},
                      {"shanghai", u"上海"},
                      {"shenzhen", u"深圳"},
                      {"guangzhou", u"广州"},
                      {"tianxia", u"天下"},
                      {"aiqing", u"爱情"},
                      {"kuaile", u"快乐"},
                      {"xingfu", u"幸福"},
                      {"meili", u"美丽"},
                      {"jiankang", u"健康"},
                      {"lvyou", u"旅游"},
                      {"qiche", u"汽车"},
                      {"fangchan", u"房产"},
                      {"youxi", u"游戏"},
                      {"yinyue", u"音乐"},
                      {"dianying", u"电影"},
                      {"meishi", u"美食"},
                      {"shouji", u"手机"},
                      {"diannao", u"电脑"},
                      {"wangluo", u"网络"},
                      {"keji", u"科技"},
                      {"zaixian", u"在线"},
                      {"shangcheng", u"商城"},
                      {"jiaoyu", u"教育"},
                      {"zhaopin", u"招聘"},
                      {"xinwen", u"新闻"},
                      {"gouwu", u"购物"},
                      {"jiudian", u"酒店"},
                      {"hunqing", u"婚庆"},
                      {"zhuangxiu", u"装修"},
                      {"jiaju", u"家居"},
                      {"fuzhuang", u"服装"},
                      {"xianhua", u"鲜花"},
                      {"chongwu", u"宠物"},
                      {"gupiao", u"股票"},
                      {"huangjin", u"黄金"},
                      {"zhubao", u"珠宝"},
                      {"zhongyi", u"中医"},
                      {"tianqi", u"天气"},
                      {"wangzhan", u"网站"},
                      {"caifu", u"财富"},
                      {"haoyun", u"好运"},
                      {"kaixin", u"开心"},
                      {"pengyou", u"朋友"},
                      {"lvshi", u"律师"},
                      {"baoxian", u"保险"},
                      {"jinrong", u"金融"},
                      {"touzi", u"投资"},
                      {"licai", u"理财"},
                      {"chaye", u"茶叶"},
                      {"banjia", u"搬家"},
                      {"kuaidi", u"快递"},
                      {"wuliu", u"物流"},
                      {"taobao", u"淘宝"},
                      {"xiaomi", u"小米"},
                      {"shanghaitan", u"上海滩"},
                      {"zhongguowang", u"中国网"},
                      {"beijingkaoya", u"北京烤鸭"},
                      {"quanguozhaopin", u"全国招聘"},
                      {"zhongguoshangcheng", u"中国商城"},
                      {"zhongguowangluo", u"中国网络"},
                      {"shijieyoumingjingdian", u"世界有名经典"}};

// Lookup form of the static arrays, keyed by lowercase pinyin.
struct Tables
{
    QHash<QString, QString> syllables;
    QHash<QString, QString> words;
    // Index k lists the words whose Chinese has k characters; index 7 also takes any longer word,
    // and the pointers refer into the static words array.
    std::vector<const Word *> bySyllables[8];
};

const Tables &tables()
{
    // Built on the first call and shared afterwards; C++ guarantees a function-local static is
    // initialised once even with concurrent callers.
    static const Tables made = [] {
        Tables t;
        for (const Syllable &s : syllables)
            t.syllables.insert(QString::fromLatin1(s.pinyin), QString::fromUtf16(s.character));
        for (const Word &w : words) {
            const QString chinese = QString::fromUtf16(w.chinese);
            t.words.insert(QString::fromLatin1(w.pinyin), chinese);
            // Example: "shijieyoumingjingdian" has six characters and goes to bySyllables[6].
            t.bySyllables[std::min<qsizetype>(chinese.size(), 7)].push_back(&w);
        }
        return t;
    }();
    return made;
}

// Matches the longest spellings in the syllable table ("chuang", "shuang", "zhuang"), so the split
// never needs a longer slice.
constexpr int longestSyllable = 6;

} // namespace

namespace PinyinWords {

// count may be null; when given, it is reset to 0 first so every empty return also reports 0.
QString chineseFor(QStringView label, int *count)
{
    const Tables &t = tables();
    if (count)
        *count = 0;
    // Lowercasing makes the lookup case-insensitive, since both tables hold lowercase pinyin.
    const QString lower = label.toString().toLower();
    // An exact word wins over any split, and its count is its character count: "zhongguoren" gives
    // 中国人 and 3.
    if (const auto word = t.words.constFind(lower); word != t.words.cend()) {
        if (count)
            *count = int(word->size());
        return *word;
    }
    // fewest[i]: fewest syllables that spell lower[0, i); from[i]: where the last one starts.
    const int n = int(lower.size());
    // An empty label, or one longer than 63 characters, returns empty with count 0 without
    // building the tables.
    if (n == 0 || n > 63)
        return {};
    // n + 1 means "unreachable", since any complete split uses at most n syllables.
    std::vector<int> fewest(n + 1, n + 1), from(n + 1, -1);
    fewest[0] = 0;
    for (int end = 1; end <= n; ++end) {
        for (int length = 1; length <= longestSyllable && length <= end; ++length) {
            const int start = end - length;
            // The strict comparison keeps the first split found among equals, and shorter last
            // syllables are tried first. Example "xian": end 4 first gets 2 via "xi"+"an", then
            // the single syllable "xian" lowers it to 1, giving 先.
            if (fewest[start] + 1 < fewest[end]
                && t.syllables.contains(QStringView(lower).mid(start, length).toString())) {
                fewest[end] = fewest[start] + 1;
                from[end] = start;
            }
        }
    }
    // No complete split, as for a label containing a digit or hyphen, gives empty and count 0.
    if (from[n] < 0)
        return {};
    QString chinese;
    // Walks back along from and prepends, so the characters come out in reading order.
    for (int end = n; end > 0; end = from[end])
        chinese.prepend(t.syllables.value(lower.mid(from[end], end - from[end])));
    if (count)
        *count = fewest[n];
    return chinese;
}

QString make(SimRandom &random, int count)
{
    const Tables &t = tables();
    // The bucket index is clamped to 0..7, but the loop below uses the raw count, so zero or a
    // negative count yields an empty string unless a word is picked.
    const auto &known = t.bySyllables[std::clamp(count, 0, 7)];
    // The coin is drawn only when some word has this length, so how much of the random stream is
    // used depends on count.
    if (!known.empty() && random.chance(0.5))
        return QString::fromLatin1(known[random.below(std::uint32_t(known.size()))]->pinyin);
    QString text;
    while (count > 0) {
        // Lone vowels make names no one registers for their sound.
        const QLatin1StringView syllable(syllables[random.below(std::size(syllables))].pinyin);
        // A rejected draw does not decrement count, so the loop draws again until enough syllables
        // of two or more letters are taken.
        if (syllable.size() < 2)
            continue;
        text += syllable;
        --count;
    }
    return text;
}

} // namespace PinyinWords

/*
 * Builds the popularity list from the world's seed: an id stands for a day, and downloading it
 * gives `rank,domain` lines. Known names from the deletion and drop lists near that day sit at
 * their measured rank, and made-up fillers take every other rank. Placements and finished texts
 * are cached in maps guarded by m_mutex, three of each at most. m_makingMutex lets only one list
 * be built at a time.
 */
#include "trancoservice.h"

#include "domainmeasures.h"
#include "droplist.h"
#include "simdata.h"
#include "simrandom.h"

#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr std::uint64_t trancoSalt = 0x7472616e636fULL; // "tranco"
constexpr char idDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Four base-36 digits give 1,679,616 values, so ids repeat after that many days.
constexpr qint64 idRange = 36 * 36 * 36 * 36;
constexpr std::size_t cachedLists = 3;

// Filler names are syllables that spell a permutation of the rank, so no two are alike: a
// consonant and a vowel each, then a tail that starts with neither a consonant nor a letter
// of the syllables' kind, so the syllables can be read back unambiguously.
constexpr char consonants[] = "bcdfghjklmnprstvwxyz";
constexpr char vowels[] = "aeiou";
const char *const tails[] = {"",   "",  "",   "",    "",      "",    "app", "24", "-online",
                             "ia", "o", "er", "365", "-shop", "ify", "ex",  "us", "one"};
const char *const suffixes[]
    = {"com", "com", "com",   "com", "com", "com",  "com",    "net", "org", "cn", "com.cn", "de",
       "ru",  "io",  "co.uk", "jp",  "fr",  "info", "com.br", "nl",  "it",  "pl", "in",     "xyz"};

// Only digits and upper-case letters count; -1 marks any other character, which dayOf refuses.
int idValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return -1;
}

// The names of the simulated world's lists around a day: what the program will be asked about.
QStringList knownNames(const SimData &data, QDate day)
{
    QStringList names;
    // Today's names first: where two want one rank, the earlier keeps it.
    for (int offset : {0, 1, -1, 2, -2}) {
        for (QString line : data.deletionLines(day.addDays(offset))) {
            if (line.startsWith(u'[') && line.endsWith(u']'))
                line = line.mid(1, line.size() - 2);
            if (line.contains(u'.') && !line.contains(u' '))
                names << line;
        }
    }
    for (int offset : {0, 1, -1}) {
        for (const DropName &drop : *data.dropNames(day.addDays(offset)))
            names << drop.domain();
    }
    return names;
}

} // namespace

TrancoService::TrancoService(const SimData &data)
    : m_data(data)
{ }

std::string TrancoService::idFor(QDate day) const
{
    const std::uint64_t seed = SimRandom::mix(m_data.seed() ^ trancoSalt);
    // For example, with seed % idRange = 100 and Julian day 2,460,000, the value is 2,460,100 mod
    // 1,679,616 = 780,484. It is written as four base-36 digits, most significant first.
    qint64 value = (day.toJulianDay() + qint64(seed % idRange)) % idRange;
    std::string id(5, '0');
    // The leading letter depends only on the seed, not the day; dayOf skips it and relies on the
    // round-trip check.
    id[0] = char('A' + (seed >> 32) % 26);
    for (int i = 4; i >= 1; --i, value /= 36)
        id[std::size_t(i)] = idDigits[value % 36];
    return id;
}

std::optional<QDate> TrancoService::dayOf(const std::string &id) const
{
    if (id.size() != 5)
        return std::nullopt;
    qint64 value = 0;
    for (std::size_t i = 1; i < 5; ++i) {
        const int digit = idValue(id[i]);
        if (digit < 0)
            return std::nullopt;
        value = value * 36 + digit;
    }
    const std::uint64_t seed = SimRandom::mix(m_data.seed() ^ trancoSalt);
    // This takes the seed offset back out. The second modulo keeps the result in 0 .. idRange-1,
    // since % keeps the sign of a negative left side.
    const qint64 base = ((value - qint64(seed % idRange)) % idRange + idRange) % idRange;
    // The id holds the day modulo its range: the day nearest today.
    const qint64 today = m_data.today().toJulianDay();
    // Continuing the example: value 780,484 less offset 100 gives base 780,384. With today at
    // 2,460,005, the ratio is about 1.000003 and rounds to 1, which gives day 2,460,000.
    const qint64 day
        = base + idRange * qint64(std::llround(double(today - base) / double(idRange)));
    const QDate date = QDate::fromJulianDay(day);
    // Rebuilding the id checks the leading letter too, so the right digits with another letter are
    // refused, as is a day QDate cannot hold.
    if (!date.isValid() || idFor(date) != id)
        return std::nullopt;
    return date;
}

std::shared_ptr<const TrancoService::Placed> TrancoService::placedNames(QDate day) const
{
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_placed.find(day.toJulianDay()); it != m_placed.end())
            return it->second;
    }
    auto made = std::make_shared<Placed>();
    Placed &placed = *made;
    for (const QString &name : knownNames(m_data, day)) {
        // The list holds international names in their ASCII form.
        std::string ascii = QUrl::toAce(DomainMeasures::key(name)).toStdString();
        // An empty or repeated ASCII form is skipped, so the first occurrence keeps the place.
        if (ascii.empty() || !placed.names.insert(ascii).second)
            continue;
        // A rank already taken goes to the next free place, so every ranked name is listed.
        int rank = DomainMeasures::of(m_data.seed(), name).alexaRank;
        if (rank <= 0)
            continue;
        // Ranks are probed upward. If 40 and 41 are taken, a name measured at 40 lands at 42. A
        // name pushed past FullSize gets no rank but stays in names, so no filler copies it.
        while (placed.byRank.contains(rank))
            ++rank;
        if (rank <= FullSize)
            placed.byRank.emplace(rank, std::move(ascii));
    }
    std::lock_guard lock(m_mutex);
    // The smallest key, the earliest day, is dropped, whether or not it was used last.
    if (m_placed.size() >= cachedLists)
        m_placed.erase(m_placed.begin());
    m_placed.emplace(day.toJulianDay(), made);
    return made;
}

std::string TrancoService::fillerName(QDate day, int rank) const
{
    const std::uint64_t salt
        = SimRandom::mix(m_data.seed() ^ trancoSalt ^ quint64(day.toJulianDay()));
    // A permutation of 0 .. 999,999 (the factor is prime to 10^6), spelled in base 100.
    int value = int((qint64(rank - 1) * 387413 + qint64(salt % FullSize)) % FullSize);
    char syllables[8];
    int length = 0;
    do {
        const int syllable = value % 100;
        syllables[length++] = vowels[syllable % 5];
        syllables[length++] = consonants[syllable / 5];
        value /= 100;
    } while (value > 0);
    std::string name(syllables, std::size_t(length));
    std::reverse(name.begin(), name.end());
    const std::uint64_t h = SimRandom::mix(salt + std::uint64_t(rank));
    name += tails[h % std::size(tails)];
    name += '.';
    name += suffixes[(h >> 16) % std::size(suffixes)];
    return name;
}

std::shared_ptr<const std::string> TrancoService::list(QDate day, int lines) const
{
    const std::pair key{day.toJulianDay(), lines};
    // One thread makes a list while the others asking for it wait.
    std::lock_guard making(m_makingMutex);
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_lists.find(key); it != m_lists.end())
            return it->second;
    }
    const auto placedPointer = placedNames(day);
    const Placed &placed = *placedPointer;
    auto text = std::make_shared<std::string>();
    text->reserve(std::size_t(lines) * 22);
    char number[16];
    for (int rank = 1; rank <= lines; ++rank) {
        const int digits = std::snprintf(number, sizeof number, "%d,", rank);
        text->append(number, std::size_t(digits));
        if (auto it = placed.byRank.find(rank); it != placed.byRank.end()) {
            *text += it->second;
        } else {
            std::string name = fillerName(day, rank);
            if (placed.names.contains(name))
                name = "r" + std::to_string(rank) + "-" + name; // never a syllable's start
            *text += name;
        }
        *text += '\n';
    }
    std::shared_ptr<const std::string> made = std::move(text);
    std::lock_guard lock(m_mutex);
    if (m_lists.size() >= cachedLists)
        m_lists.erase(m_lists.begin());
    m_lists.emplace(key, made);
    return made;
}

bool TrancoService::answer(const httplib::Request &request, SimReply &reply)
{
    if (request.path == "/top-1m-id") {
        reply.contentType = "text/plain";
        reply.body = idFor(m_data.today());
        return true;
    }
    const std::string folder = "/download/";
    if (request.path.rfind(folder, 0) != 0)
        return false;
    const std::string rest = request.path.substr(folder.size());
    const std::size_t slash = rest.find('/');
    const std::string id = rest.substr(0, slash);
    if (id.empty() || id.size() > 16 || !std::all_of(id.begin(), id.end(), [](char c) {
            return std::isalnum((unsigned char)c);
        }))
        return false; // another service's file
    const std::optional<QDate> day = dayOf(id);
    if (!day) {
        reply.status = 404;
        reply.contentType = "text/plain";
        reply.body = "List not found\n";
        return true;
    }
    int lines = FullSize;
    if (slash != std::string::npos) {
        bool ok = false;
        // /download/{id}/1000 gives 1,000 lines. A missing count, a count that is not a number, or
        // 0 gives the full list; 2,000,000 is capped at FullSize.
        const int asked = QString::fromStdString(rest.substr(slash + 1)).toInt(&ok);
        if (ok && asked > 0)
            lines = std::min(asked, FullSize);
    }
    reply.contentType = "text/csv";
    reply.body = *list(*day, lines);
    return true;
}

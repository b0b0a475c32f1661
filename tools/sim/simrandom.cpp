/*
 * Implements SimRandom's repeatable generator. next() advances a 64-bit counter by a fixed odd
 * step and passes it through mix, and the bounded integers, unit doubles, letters and digits are
 * all built on next(). The static hash functions turn text into seeds, so the same name always
 * gives the same stream.
 */
#include "simrandom.h"

// splitmix64: tiny, fast and well mixed, enough for test data.
std::uint64_t SimRandom::mix(std::uint64_t value)
{
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

std::uint64_t SimRandom::next()
{
    m_state += 0x9e3779b97f4a7c15ULL;
    return mix(m_state);
}

std::uint32_t SimRandom::below(std::uint32_t bound)
{
    if (bound == 0)
        return 0;
    // The top 32 bits are multiplied by bound and the high 32 bits kept, which maps them onto [0,
    // bound) without division: for bound 10, top bits 0x80000000 give 5.
    return static_cast<std::uint32_t>((next() >> 32) * bound >> 32);
}

int SimRandom::between(int low, int high)
{
    return low + static_cast<int>(below(static_cast<std::uint32_t>(high - low + 1)));
}

double SimRandom::unit()
{
    // The top 53 bits scaled by 2^-53 give a double in [0, 1).
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

bool SimRandom::chance(double probability)
{
    return unit() < probability;
}

std::uint64_t SimRandom::hash(std::string_view bytes, std::uint64_t salt)
{
    std::uint64_t h = 0xcbf29ce484222325ULL ^ mix(salt);
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return mix(h);
}

std::uint64_t SimRandom::hash(QStringView text, std::uint64_t salt)
{
    // The UTF-16 code units are hashed as raw bytes in host byte order.
    return hash(std::string_view(reinterpret_cast<const char *>(text.utf16()),
                                 static_cast<std::size_t>(text.size()) * sizeof(char16_t)),
                salt);
}

QString SimRandom::letters(int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(char('a' + below(26)));
    return text;
}

QString SimRandom::digits(int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(char('0' + below(10)));
    return text;
}

#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <string_view>

// A small seeded generator of our own: the simulator's data must be the same on every run and
// every compiler, which the standard library's distributions do not promise.
class SimRandom
{
public:
    explicit SimRandom(std::uint64_t seed)
        : m_state(seed)
    { }

    std::uint64_t next();
    // Uniform in [0, bound); bound 0 gives 0.
    std::uint32_t below(std::uint32_t bound);
    // Uniform in [low, high].
    int between(int low, int high);
    // True with the given probability.
    bool chance(double probability);
    double unit();
    // `length` random lower-case letters, or digits.
    QString letters(int length);
    QString digits(int length);

    template<typename T, std::size_t N> const T &pick(const T (&items)[N])
    {
        return items[below(N)];
    }

    static std::uint64_t mix(std::uint64_t value);
    static std::uint64_t hash(std::string_view bytes, std::uint64_t salt = 0);
    static std::uint64_t hash(QStringView text, std::uint64_t salt = 0);

private:
    std::uint64_t m_state;
};

#pragma once

#include <QDate>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SimRandom;
struct DropName;

// The simulated world: a seed and a calendar from which every service draws its data, so the
// same seed and day give the same pages on every run. Safe to use from the server's threads.
class SimData
{
public:
    explicit SimData(std::uint64_t seed = 2011);

    std::uint64_t seed() const { return m_seed; }

    // Today as the services see it: a fixed day, or the local clock when none is set.
    QDate today() const;
    void setToday(QDate day);

    // A generator for one day of one kind of data; each kind passes its own salt so kinds do not
    // mirror each other.
    SimRandom randomFor(QDate day, std::uint64_t salt) const;

    // A name part as people register them: letters, pinyin, digits, mixes, hyphens or Chinese.
    static QString makeNamePart(SimRandom &random);

    // The lines of the registry's deletion file for a day, decoded and without line ends:
    // header, date line, a blank line, then the names (some bracketed, some blank lines).
    QStringList deletionLines(QDate day) const;
    // The same file as the registry serves it: GB2312 bytes, LF line ends.
    std::shared_ptr<const std::string> deletionFile(QDate day) const;

    // The .com, .net, .org and .cc names the backorder site lists as deleted on a day.
    std::shared_ptr<const std::vector<DropName>> dropNames(QDate day) const;

private:
    std::uint64_t m_seed;
    QDate m_today;
    mutable std::mutex m_mutex;
    mutable std::mutex m_makingMutex;
    mutable std::map<qint64, std::shared_ptr<const std::string>> m_files;
    mutable std::map<qint64, std::shared_ptr<const std::vector<DropName>>> m_drops;
};

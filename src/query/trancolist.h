#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <string_view>
#include <vector>

// A popularity list of `rank,domain` lines (LF or CR LF, no header), looked up locally. It keeps
// the file's bytes as they came and an open-addressing table of offsets into them, so a million
// names cost the file and 12 bytes a slot, and no string per line.
class TrancoList
{
public:
    static constexpr qint64 MaxBytes = qint64(64) * 1024 * 1024;
    static constexpr int MaxLines = 2'000'000;
    static constexpr int MaxNameLength = 253;

    // Replaces the list with the lines of `bytes`. A line that is not `rank,domain` is skipped
    // (counted by skipped()); a name listed twice keeps its best rank. Data over the bounds are
    // refused whole: false, the list left empty and *error saying why.
    bool load(QByteArray bytes, QString *error = nullptr);
    bool loadFile(const QString &path, QString *error = nullptr);
    void clear();

    bool isEmpty() const { return m_count == 0; }
    int size() const { return m_count; } // names listed
    int skipped() const { return m_skipped; } // lines that were not `rank,domain`
    // The list as loaded (names in lower case), for writing it out again.
    const QByteArray &bytes() const { return m_bytes; }

    // The rank of a name as it stands in a domain cell: "WWW.Example.com/", "http://a.cn",
    // "中文.cn"; 0 when the list does not hold it.
    int rank(QStringView domain) const;
    // The rank of a name already in the list's form (lower-case ASCII); 0 when not listed.
    int rankOfKey(std::string_view key) const;

    // The list's form of a name: trimmed, lower case, without "http://" (or "https://"),
    // "www." and a final "/", international names in their ASCII (xn--) form. Empty when
    // nothing is left. `withWww` keeps a leading "www.", for lists that hold such names.
    static QByteArray key(QStringView domain, bool withWww = false);

private:
    struct Slot
    {
        quint32 offset = 0;
        quint32 rank = 0; // 0: empty slot
        quint32 check = 0; // the name's length in the low byte, bits of its hash above it
    };

    std::size_t hashOf(const char *data, std::size_t length) const;
    void insert(quint32 offset, quint32 length, quint32 rank);

    QByteArray m_bytes;
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_seed = 0;
    int m_count = 0;
    int m_skipped = 0;
};

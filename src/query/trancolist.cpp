#include "query/trancolist.h"

#include <QFile>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <bit>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr std::string_view Schemes[] = {"http://", "https://"};

// Ranks of up to nine digits, no sign, no leading zero.
constexpr int MaxRankDigits = 9;

bool isNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

// The name without scheme, "www." (unless kept) and final "/"; `text` is lower case already.
std::string_view stripped(std::string_view text, bool withWww)
{
    for (std::string_view scheme : Schemes) {
        if (text.starts_with(scheme)) {
            text.remove_prefix(scheme.size());
            break;
        }
    }
    if (!withWww && text.starts_with("www."))
        text.remove_prefix(4);
    if (text.ends_with('/'))
        text.remove_suffix(1);
    return text;
}

} // namespace

void TrancoList::clear()
{
    m_bytes.clear();
    m_slots = {};
    m_mask = 0;
    m_count = 0;
    m_skipped = 0;
}

bool TrancoList::loadFile(const QString &path, QString *error)
{
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"无法读取 %1"_s.arg(path);
        return false;
    }
    // An oversized file is refused before anything is read.
    if (file.size() > MaxBytes) {
        if (error)
            *error = u"列表超过 %1 MB"_s.arg(MaxBytes >> 20);
        return false;
    }
    // One byte more than allowed, so a file that grew since size() is still caught.
    return load(file.read(MaxBytes + 1), error);
}

bool TrancoList::load(QByteArray bytes, QString *error)
{
    clear();
    if (bytes.size() > MaxBytes) {
        if (error)
            *error = u"列表超过 %1 MB"_s.arg(MaxBytes >> 20);
        return false;
    }
    // Counted first, so the table is sized once and a file of too many lines costs no index.
    const char *begin = bytes.constData();
    const char *const end = begin + bytes.size();
    qsizetype lines = 0;
    // Only counts: a final line without LF counts too, and the check fires when a line begins
    // after MaxLines have passed, so exactly MaxLines lines are accepted.
    for (const char *p = begin; p < end; ++lines) {
        const void *newline = std::memchr(p, '\n', std::size_t(end - p));
        p = newline ? static_cast<const char *>(newline) + 1 : end;
        if (lines >= MaxLines) {
            if (error)
                *error = u"列表超过 %1 行"_s.arg(MaxLines);
            return false;
        }
    }

    m_bytes = std::move(bytes);
    char *data = m_bytes.data(); // names are lower-cased in place
    // Twice the line count rounded up to a power of two, at least 16: 1,000,000 lines give
    // 2,097,152 slots. The table thus stays at most half full, every probe reaches an empty slot,
    // and the mask wraps an index with one AND.
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, std::size_t(lines) * 2));
    m_slots.assign(capacity, Slot{});
    m_mask = capacity - 1;
    // A seed of its own per list: a crafted file cannot aim its names at one chain.
    m_seed = std::size_t(QRandomGenerator::global()->generate64());

    const std::size_t size = std::size_t(m_bytes.size());
    std::size_t pos = 0;
    while (pos < size) {
        const void *newline = std::memchr(data + pos, '\n', size - pos);
        const std::size_t next
            = newline ? std::size_t(static_cast<const char *>(newline) - data) + 1 : size;
        std::size_t lineEnd = newline ? next - 1 : size;
        if (lineEnd > pos && data[lineEnd - 1] == '\r')
            --lineEnd;
        const std::size_t lineStart = pos;
        pos = next;
        if (lineEnd == lineStart)
            continue; // blank lines, the last line end
        std::size_t i = lineStart;
        quint32 rank = 0;
        // At most nine digits are read, so rank stays below 10^9; a tenth digit leaves i on a
        // digit, which then fails the comma test.
        while (i < lineEnd && i - lineStart < MaxRankDigits && data[i] >= '0' && data[i] <= '9')
            rank = rank * 10 + quint32(data[i++] - '0');
        const std::size_t nameStart = i + 1;
        // Kept only with a rank not starting with 0 (so never rank 0, the empty-slot mark), a
        // comma right after it, and a name of 1 to 253 bytes not starting or ending with a dot.
        // "12,Example.COM" stores "example.com" with rank 12; "012,a.cn", "5,.cn" and "5;a.cn" are
        // skipped.
        bool good = i > lineStart && data[lineStart] != '0' && i < lineEnd && data[i] == ','
            && lineEnd - nameStart >= 1 && lineEnd - nameStart <= MaxNameLength
            && data[nameStart] != '.' && data[lineEnd - 1] != '.';
        for (std::size_t j = nameStart; good && j < lineEnd; ++j) {
            char &c = data[j];
            // Lowered in the buffer itself, which is why bytes() holds lower-case names; the loop
            // stops at the first byte outside a–z, 0–9, '-', '.', '_'.
            if (c >= 'A' && c <= 'Z')
                c = char(c + ('a' - 'A'));
            good = isNameByte(c);
        }
        if (!good) {
            ++m_skipped;
            continue;
        }
        // Offsets and lengths fit quint32 because the data are at most MaxBytes.
        insert(quint32(nameStart), quint32(lineEnd - nameStart), rank);
    }
    return true;
}

std::size_t TrancoList::hashOf(const char *data, std::size_t length) const
{
    // Eight bytes a step through a 128-bit multiply, seeded per list: Qt's general hash is the
    // larger part of indexing a million short names.
    const auto fold = [](quint64 a, quint64 b) {
        const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
        return quint64(product) ^ quint64(product >> 64);
    };
    quint64 h = quint64(m_seed) ^ (quint64(length) * 0x9e3779b97f4a7c15ULL);
    while (length >= 8) {
        quint64 word;
        std::memcpy(&word, data, 8);
        h = fold(word ^ 0xa0761d6478bd642fULL, h ^ 0xe7037ed1a0b428dbULL);
        data += 8;
        length -= 8;
    }
    quint64 tail = 0;
    // The last 0 to 7 bytes go into a zeroed word; when the length is a multiple of 8, a zero word
    // is still folded in.
    std::memcpy(&tail, data, length);
    h = fold(tail ^ 0x8ebc6af09c88c6e3ULL, h ^ 0x589965cc75374cc3ULL);
    return std::size_t(fold(h, 0x1d8e4e27c47d124fULL));
}

void TrancoList::insert(quint32 offset, quint32 length, quint32 rank)
{
    const char *name = m_bytes.constData() + offset;
    const std::size_t hash = hashOf(name, length);
    // The length goes in the low 8 bits (names are at most 253 bytes), with 24 bits from the
    // hash's upper half above it, so most unequal names differ here without a byte compare.
    const quint32 check = quint32(hash >> 32) << 8 | length;
    for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
        Slot &slot = m_slots[i];
        // Rank 0 marks an empty slot, which is why load refuses a rank starting with 0.
        if (slot.rank == 0) {
            slot = {offset, rank, check};
            ++m_count;
            return;
        }
        if (slot.check == check
            && std::memcmp(m_bytes.constData() + slot.offset, name, length) == 0) {
            // A name listed twice keeps its smaller, better rank and is counted once.
            slot.rank = std::min(slot.rank, rank);
            return;
        }
    }
}

int TrancoList::rankOfKey(std::string_view key) const
{
    // Empty or over-long keys cannot be listed, and an empty list has no slots to probe.
    if (m_count == 0 || key.empty() || key.size() > std::size_t(MaxNameLength))
        return 0;
    const std::size_t hash = hashOf(key.data(), key.size());
    const quint32 check = quint32(hash >> 32) << 8 | quint32(key.size());
    // Same start and step as insert; an empty slot ends the search, and the half-full table
    // guarantees one.
    for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
        const Slot &slot = m_slots[i];
        if (slot.rank == 0)
            return 0;
        if (slot.check == check
            && std::memcmp(m_bytes.constData() + slot.offset, key.data(), key.size()) == 0)
            return int(slot.rank);
    }
}

int TrancoList::rank(QStringView domain) const
{
    if (m_count == 0)
        return 0;
    const QStringView text = domain.trimmed();
    // Plain ASCII names, nearly all of them, go through a buffer on the stack.
    char buffer[MaxNameLength + 16];
    // Text longer than the buffer, or with any character at 0x80 or above, takes the slower key()
    // path, which also turns international names into their xn-- form.
    bool ascii = std::size_t(text.size()) <= sizeof buffer;
    for (qsizetype i = 0; ascii && i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        ascii = c < 0x80;
        buffer[i] = c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : char(c);
    }
    if (!ascii) {
        if (const int found = rankOfKey(key(text).toStdString()))
            return found;
        return rankOfKey(key(text, true).toStdString());
    }
    const std::string_view lowered(buffer, std::size_t(text.size()));
    const std::string_view name = stripped(lowered, false);
    if (const int found = rankOfKey(name))
        return found;
    const std::string_view asIs = stripped(lowered, true);
    return asIs.size() != name.size() ? rankOfKey(asIs) : 0;
}

QByteArray TrancoList::key(QStringView domain, bool withWww)
{
    const QByteArray lowered = domain.trimmed().toString().toLower().toUtf8();
    const std::string_view name
        = stripped(std::string_view(lowered.constData(), std::size_t(lowered.size())), withWww);
    const QByteArray bytes(name.data(), qsizetype(name.size()));
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0; });
    // Bytes at 0x80 or above (negative as char) send the name through QUrl::toAce; plain ASCII
    // names pass unchanged.
    return ascii ? bytes : QUrl::toAce(QString::fromUtf8(bytes));
}

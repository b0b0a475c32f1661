#include "przhihuoqu.h"

#include "textpieces.h"

#include "fetch/servicetable.h"
#include "fetch/syncfetch.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace przhihuoqu {

namespace {

// The service checks the sum against this very key; only its character codes count.
constexpr char16_t Key[]
    = u"Wtzp uqkkgd iwb ueh bdpn eeve dotdhext fajdyxq; any fixed text of this exact size works";
constexpr int KeyLength = int(std::size(Key)) - 1;
static_assert(KeyLength == 87);

// The empty text sums to 81020345, the value the service expects for it.
constexpr quint32 Seed = 0x01020345;

} // namespace

quint32 ShiftLeft32(quint32 value, int n)
{
    return n <= 0 ? value : n >= 32 ? 0 : value << n;
}

quint32 ShiftRight32(quint32 value, int n)
{
    return n <= 0 ? value : n >= 32 ? 0 : value >> n;
}

QString PageRankChecksum(const QString &text)
{
    quint32 h = Seed;
    for (qsizetype i = 0; i < text.size(); ++i) {
        h ^= quint32(Key[i % KeyLength]) ^ quint32(text.at(i).unicode());
        h = (ShiftRight32(h, 23) & 511) | ShiftLeft32(h, 9);
    }
    return u"8"_s + QString::number(h, 16);
}

bool IsHostName(const QString &text)
{
    // \z rather than $: "$" would also accept a trailing line break.
    static const QRegularExpression host(
        uR"(^([A-Z0-9][A-Z0-9_-]*(?:\.[A-Z0-9][A-Z0-9_-]*)+):?(\d+)?\/?\z)"_s,
        QRegularExpression::CaseInsensitiveOption);
    // Caseless matching folds a few non-ASCII letters (the Kelvin sign) onto ASCII ones; the
    // checksum is defined over ASCII only.
    for (QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return host.match(text).hasMatch();
}

Outcome<QString> LookupPageRank(const QString &domain)
{
    const QString url = ServiceTable::baseUrl(Service::ToolbarPr)
        + u"/search?client=navclient-auto&features=Rank:&q=info:"_s + domain + u"&ch="_s
        + PageRankChecksum(domain);
    const Outcome<QString> fetched = FetchPageUtf8(url);
    if (fetched.isFailure())
        return fetched;
    const QString &reply = fetched.value();
    // One short line: the rank, one or two digits, starts at its 10th character.
    if (reply.size() == 11 && reply.startsWith(u"Rank_"_s))
        return TextPieces::withoutOuterSpaces(reply.mid(9, 1));
    if (reply.size() == 12 && reply.startsWith(u"Rank_"_s))
        return TextPieces::withoutOuterSpaces(reply.mid(9, 2));
    // An empty reply was the old service's way of saying "no rank", but it is also what a
    // dropped or overloaded relay gives: it cannot be told from a failure, so it is one.
    if (reply.trimmed().isEmpty())
        return Failure{FailureCause::EmptyBody, 0, {}};
    return Failure{FailureCause::Unparsable, 0, {}};
}

} // namespace przhihuoqu

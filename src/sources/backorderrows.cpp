/*
 * Reads the (domain, word) rows from one backorder result page. The page is cut into stretches,
 * one per CellOpening, each running to the next opening or the page end and shortened at the price
 * cell. The domain comes from the order link, the word from the text of the search-engine link.
 * One stretch missing either link empties the whole result, so a changed layout gives no rows
 * rather than wrong ones.
 */
#include "backorderrows.h"

using namespace Qt::StringLiterals;

namespace BackorderRows {
namespace {

constexpr QStringView PriceCellEnd = u"元</td>";
constexpr QStringView OrderLink = u"/order.asp?dn=";

// The text after the first `from`, up to the next `to` (or to the end); nullopt without `from`.
std::optional<QStringView> between(QStringView text, QStringView from, QStringView to)
{
    const qsizetype start = text.indexOf(from);
    if (start < 0)
        return std::nullopt;
    const QStringView rest = text.mid(start + from.size());
    const qsizetype end = rest.indexOf(to);
    // With no `to` after `from`, the rest of the text is returned.
    return end < 0 ? rest : rest.left(end);
}

} // namespace

QList<Record> parse(QStringView page)
{
    QList<Record> records;
    qsizetype cell = page.indexOf(CellOpening);
    while (cell >= 0) {
        const qsizetype body = cell + CellOpening.size();
        const qsizetype next = page.indexOf(CellOpening, body);
        // The last stretch runs to the page end.
        QStringView stretch = page.mid(body, next < 0 ? -1 : next - body);
        // Cutting at the price cell keeps the link searches inside this name's own columns.
        const qsizetype priceEnd = stretch.indexOf(PriceCellEnd);
        if (priceEnd >= 0)
            stretch = stretch.left(priceEnd);

        const auto link = between(stretch, OrderLink, u"\"");
        const auto afterMarker = between(stretch, BaiduMarker, u"img");
        // One bad stretch discards the records already gathered, not just this one.
        if (!link || !afterMarker)
            return {};
        // The first ">" after the marker closes the link's tag; the word runs from there to the
        // next "<", or to the stretch end.
        const qsizetype wordStart = afterMarker->indexOf(u'>');
        if (wordStart < 0)
            return {};
        const QStringView wordAndRest = afterMarker->mid(wordStart + 1);
        const qsizetype wordEnd = wordAndRest.indexOf(u'<');
        // Example: an order link "abc&ext=com" gives "abc.com".
        QString domain = link->toString().replace(u"&ext="_s, u"."_s).trimmed();
        records.append({std::move(domain),
                        (wordEnd < 0 ? wordAndRest : wordAndRest.left(wordEnd)).toString()});
        cell = next;
    }
    return records;
}

} // namespace BackorderRows

QString ParseBackorderRows(const QString &page)
{
    QString text;
    for (const BackorderRows::Record &record : BackorderRows::parse(page))
        text += record.domain + u"||"_s + record.word + u"\r\n"_s;
    return text;
}

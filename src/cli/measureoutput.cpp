/*
 * Formats one name's measures as a csv line or a json line, and the header for csv. Csv fields
 * pass through csvQuoted, and json strings are escaped by jsonString. A cell with no text that is
 * not failed is shown as the NotAsked failure. blankIsMissing bypasses that: csv writes the empty
 * text, and json leaves the key out.
 */
#include "measureoutput.h"

#include "model/csvfields.h"

using namespace Qt::StringLiterals;

namespace {

QString jsonString(const QString &text)
{
    QString out = u"\""_s;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += u"\\\""_s;
            break;
        case '\\':
            out += u"\\\\"_s;
            break;
        case '\n':
            out += u"\\n"_s;
            break;
        case '\r':
            out += u"\\r"_s;
            break;
        case '\t':
            out += u"\\t"_s;
            break;
        default:
            if (c.unicode() < 0x20)
                out += u"\\u"_s + QString::number(c.unicode(), 16).rightJustified(4, u'0');
            else
                out += c;
        }
    }
    return out + u'"';
}

MeasureValue shown(const MeasureValue &value)
{
    // Only an empty answer is replaced. A failed value keeps its own text and reason.
    if (!value.failed && value.text.isEmpty())
        return MeasureValue::failure(MeasureOutput::NotAsked);
    return value;
}

} // namespace

namespace MeasureOutput {

QString csvHeader(const QStringList &keys, const QStringList &leading)
{
    // Header names are not quoted. For example, keys {A, B} with leading {list} give
    // "domain,list,A,B\n".
    return QStringList(QStringList{u"domain"_s} + leading + keys).join(u',') + u'\n';
}

QString csvLine(const QString &domain, const QList<MeasureValue> &values,
                const QStringList &leading, bool blankIsMissing)
{
    QString line = csvQuoted(domain);
    for (const QString &field : leading)
        line += u',' + csvQuoted(field);
    for (const MeasureValue &value : values)
        line += u',' + csvQuoted(blankIsMissing ? value.text : shown(value).text);
    return line + u'\n';
}

QString jsonLine(const QString &domain, const QStringList &keys, const QList<MeasureValue> &values,
                 const QList<QPair<QString, QString>> &leading, bool blankIsMissing)
{
    QString line = u"{\"domain\": "_s + jsonString(domain);
    for (const auto &[key, text] : leading)
        line += u", "_s + jsonString(key) + u": "_s + jsonString(text);
    // Output stops at the shorter of keys and values, so any surplus on either side is ignored.
    for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i) {
        // A blank answer under blankIsMissing leaves no key at all. Without that flag, shown turns
        // it into NotAsked.
        if (blankIsMissing && !values.at(i).failed && values.at(i).text.isEmpty())
            continue;
        const MeasureValue value = shown(values.at(i));
        line += u", "_s + jsonString(keys.at(i)) + u": {\"value\": "_s + jsonString(value.text)
            + u", \"state\": "_s + (value.failed ? u"\"failed\""_s : u"\"answer\""_s)
            + u", \"reason\": "_s + jsonString(value.reason) + u'}';
    }
    return line + u"}\n"_s;
}

} // namespace MeasureOutput

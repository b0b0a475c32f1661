/*
 * Prints every name stored for one day, read from the session's local store, as csv or json lines.
 * The day comes from --date, or is today when that is empty. Each source with a list for that day
 * is used, and --source narrows them to one. For each stored row, the stored values are put into
 * the slot of their measure key. Measures never stored stay blank, because the lines are written
 * with blankIsMissing. Progress and errors go to standard error.
 */
#include "historycommand.h"

#include "clisession.h"
#include "measureoutput.h"
#include "query/measureprovider.h"
#include "store/resultstore.h"

using namespace Qt::StringLiterals;

int runHistoryCommand(CliSession &session, const CliOptions &options, std::FILE *out)
{
    ResultStore *store = session.store();
    if (!store) {
        CliSession::tell(u"quorvel-cli: no local store to read"_s);
        return 1;
    }
    // An empty --date resolves to today.
    const QDate day = dayOfDateOption(options.date, QDate::currentDate());
    QStringList sources;
    // Sources keep the store's order, and a source is taken only when its stored day matches.
    for (const StoredDay &stored : store->days()) {
        if (stored.day == day && (options.source.isEmpty() || stored.source == options.source))
            sources.append(stored.source);
    }
    if (sources.isEmpty()) {
        CliSession::tell(u"quorvel-cli: the store holds no list of %1"_s.arg(
            day.toString(Qt::ISODate)
            + (options.source.isEmpty() ? QString() : u" from "_s + options.source)));
        return 1;
    }

    const bool csv = options.format == CliOptions::Format::Csv;
    if (csv)
        std::fputs(MeasureOutput::csvHeader(MeasureKey::All, {u"list"_s}).toUtf8().constData(),
                   out);
    int rows = 0;
    for (const QString &source : sources) {
        for (const StoredRow &row : store->rowsOf(day, source)) {
            // Every slot starts with no value. A stored value whose measure key is not in
            // MeasureKey::All is dropped, because indexOf gives -1 for it.
            QList<MeasureValue> values(MeasureKey::All.size());
            for (const StoredValue &stored : row.values) {
                const qsizetype measure = MeasureKey::All.indexOf(stored.measure);
                if (measure >= 0)
                    values[measure] = stored.value;
            }
            // The source goes out as the leading "list" field in csv and as a "list" key in json.
            // The final true makes an unstored measure an empty field, or an absent key.
            const QString line = csv ? MeasureOutput::csvLine(row.domain, values, {source}, true)
                                     : MeasureOutput::jsonLine(row.domain, MeasureKey::All, values,
                                                               {{u"list"_s, source}}, true);
            std::fputs(line.toUtf8().constData(), out);
            ++rows;
        }
    }
    std::fflush(out);
    // For example, 12 rows from sources a and b read "12 names of <day> (a, b)".
    CliSession::tell(
        u"%1 names of %2 (%3)"_s.arg(rows).arg(day.toString(Qt::ISODate), sources.join(u", "_s)));
    return 0;
}

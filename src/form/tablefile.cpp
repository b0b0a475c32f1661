#include "tablefile.h"

#include "model/csvfields.h"

#include "filters/cellnumber.h"
#include "resultsortmodel.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace TableFile {

namespace {

// A spreadsheet runs a cell that starts with one of these as a formula. Values come from
// outside pages (a related word, a filing number), so such a text is kept as text.
bool looksLikeFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    const bool formulaStart = first == u'=' || first == u'+' || first == u'-' || first == u'@'
        || first == u'\t' || first == u'\r';
    return formulaStart && !CellNumber::cellCount(text);
}

QString decoded(const QByteArray &file)
{
    if (const std::optional<QStringConverter::Encoding> marked
        = QStringConverter::encodingForData(file)) {
        QStringDecoder decoder(*marked, QStringConverter::Flag::Stateless);
        return decoder.decode(file);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(file);
    if (!utf8.hasError())
        return text;
    QStringDecoder chinese("GB18030");
    return chinese.isValid() ? QString(chinese.decode(file)) : text;
}

bool isDomainHeader(const QString &field)
{
    const QString name = field.trimmed().toLower();
    return name == u"查询域名" || name == u"域名" || name == u"domain" || name == u"domains"
        || name == u"domain name" || name == u"name";
}

// A first line that names columns: no name in its first field, a known header in some field.
// Returns the column to read, or -1 when the line is data.
int headerColumn(const QList<QString> &fields)
{
    if (!DomainLines::domainOf(fields.front()).isEmpty())
        return -1;
    for (int column = 0; column < fields.size(); ++column) {
        if (isDomainHeader(fields[column]))
            return column;
    }
    return -1;
}

} // namespace

QString csvField(const QString &text, bool failed)
{
    QString value = failed ? u"失败"_s : text;
    if (looksLikeFormula(value))
        value.prepend(u'\'');
    return csvQuoted(value);
}

QByteArray csv(const ResultSortModel &shown, const QList<int> &columns)
{
    const ResultViewModel &rows = shown.rows();
    QString text;
    for (int column : columns) {
        if (column != columns.first())
            text += u',';
        text += csvField(rows.headerText(column), false);
    }
    text += u"\r\n"_s;
    for (int position = 1; position <= shown.rowCount(); ++position) {
        const int row = shown.sourceRow(position);
        for (int column : columns) {
            if (column != columns.first())
                text += u',';
            text += csvField(rows.cell(row, column), rows.isFailed(row, column));
        }
        text += u"\r\n"_s;
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray domains(const ResultSortModel &shown)
{
    const ResultViewModel &rows = shown.rows();
    QString text;
    for (int position = 1; position <= shown.rowCount(); ++position)
        text += rows.cell(shown.sourceRow(position), ResultColumn::Domain) + u"\r\n"_s;
    return text.toUtf8();
}

DomainLines namesOf(const QByteArray &file)
{
    const QString text = decoded(file);
    DomainLines names;
    int column = -1;
    bool first = true;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = csvFields(line, u",;\t");
        if (first) {
            first = false;
            column = headerColumn(fields);
            if (column >= 0)
                continue;
            column = 0;
        }
        // A line without that field still counts as one that brought no name.
        const QString field = column < fields.size() ? fields[column].trimmed() : QString();
        names.addLine(field.isEmpty() ? line : QStringView(field));
    }
    return names;
}

} // namespace TableFile

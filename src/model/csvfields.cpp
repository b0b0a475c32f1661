/*
 * Splits one CSV line into fields and quotes a single field for writing; a quoted field that spans
 * lines is not joined.
 */
#include "csvfields.h"

QStringList csvFields(QStringView line, QStringView separators)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.trimmed().isEmpty()) {
            // A quote after blanks opens a quoted field and drops those blanks; a quote later in a
            // field stays as text, so ab"c stays ab"c.
            field.clear();
            quoted = true;
        } else if (separators.contains(c)) {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is always appended, so "a," gives two fields and an empty line gives one
    // empty field.
    fields.append(field);
    return fields;
}

QString csvQuoted(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n')
        && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

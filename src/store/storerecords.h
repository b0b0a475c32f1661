#pragma once

#include "model/measurevalue.h"

#include <QDate>
#include <QList>
#include <QString>

// A name as a list gave it: which list ("cnnic", "pool", "classic", or "import" for names the
// user brought in), its suffix and the day of the list.
struct ListedName
{
    QString domain;
    QString source;
    QString suffix;
    QDate day;
};

// One measured value as it arrived: which measure ("rank", "registration", …), which provider
// answered or failed, and when (milliseconds since the epoch, UTC).
struct MeasuredValue
{
    QString domain;
    QString measure;
    QString provider;
    MeasureValue value;
    qint64 atMs = 0;
};

// A list the store holds: its day, its source and how many names it has.
struct StoredDay
{
    QDate day;
    QString source;
    int count = 0;
    bool operator==(const StoredDay &) const = default;
};

// The latest value of one measure of a name.
struct StoredValue
{
    QString measure;
    QString provider;
    MeasureValue value;
    qint64 atMs = 0;
};

// A name of a stored list with the latest value of each measure it has (in no fixed order).
struct StoredRow
{
    QString domain;
    QString suffix;
    QList<StoredValue> values;
};

// An answer the cache may give instead of asking the service again.
struct CachedAnswer
{
    QString text;
    qint64 atMs = 0;
};

// What follows the first label: "com.cn" of "abc.com.cn"; empty for a single label.
inline QString suffixOfDomain(const QString &domain)
{
    const qsizetype dot = domain.indexOf(u'.');
    return dot < 0 ? QString() : domain.mid(dot + 1);
}

#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The suffixes that share one choice of list source: .cn and .com.cn, or .com and .net.
// (.org and .cc come from the backorder site alone.)
enum class ListGroup { Domestic, International };

// One source of a day's deleted names: it reads the search panel when started, fills the main
// view of the result table, and writes the counters and the search status.
class ListProvider
{
public:
    // Keys of the providers, as settings store them.
    static inline const QString Classic = QStringLiteral("classic");
    static inline const QString Cnnic = QStringLiteral("cnnic");
    static inline const QString Pool = QStringLiteral("pool");
    static inline const QString Dynadot = QStringLiteral("dynadot");

    virtual ~ListProvider() = default;

    virtual QString key() const = 0;
    // The date choices it offers, and the one shown after a suffix click.
    virtual QStringList dateChoices(QDate today) const = 0;
    virtual int defaultDateChoice() const = 0;
    // Whether the pinyin ticks mean anything to it.
    virtual bool readsPinyinTicks() const = 0;

    virtual void start() = 0;
    // Drops what is in flight; nothing of it reaches the table.
    virtual void cancel() = 0;
    // Whether a request of its search is still in flight.
    virtual bool isSearching() const = 0;
};

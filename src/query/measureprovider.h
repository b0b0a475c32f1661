#pragma once

#include "fetch/outcome.h"
#include "model/measurevalue.h"
#include "model/resultcolumns.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The measures, by the keys the settings, the store and the command-line program use, in the
// order of their columns: the classic eight, then archive history and registration dates.
namespace MeasureKey {
inline const QStringList All = {
    QStringLiteral("baidu_index"),   QStringLiteral("baidu_links"),
    QStringLiteral("pagerank"),      QStringLiteral("yahoo_links"),
    QStringLiteral("rank"),          QStringLiteral("registration"),
    QStringLiteral("filing"),        QStringLiteral("related_word"),
    QStringLiteral("archive_count"), QStringLiteral("archive_first"),
    QStringLiteral("archive_last"),  QStringLiteral("registered"),
    QStringLiteral("age"),           QStringLiteral("expires"),
};
static_assert(ResultColumn::MeasureCount == 14, "a key per measure column");
} // namespace MeasureKey

// A live source of one measure's values. The engine asks for batches of names (at most
// batchSize()) and writes each value into the row it was asked for. Several batches may be in
// flight at once; the provider's pacer decides when each request really starts.
class MeasureProvider : public QObject
{
    Q_OBJECT

public:
    using Values = QList<MeasureValue>;

    explicit MeasureProvider(QObject *parent = nullptr)
        : QObject(parent)
    { }

    // "rdap", "tranco", "openpagerank", "baidu" …
    virtual QString name() const = 0;
    // What the column shows under this provider: "Tranco排名", "域名注册" …
    virtual QString columnHeader() const = 0;
    // False when the provider lacks a host, key or list it needs; why() says what.
    virtual bool isConfigured() const { return true; }
    virtual QString why() const { return {}; }
    virtual int batchSize() const { return 1; }
    // How many batches the engine may keep asked for at once (the pacer still paces them).
    virtual int maxBatchesInFlight() const { return 4; }

    // Gets ready to measure (a list to download, a bootstrap file to read); `done` gets the
    // failure that stops every name, or nothing. Called once per run, before any measure().
    virtual void prepare(std::function<void(std::optional<Failure>)> done) { done(std::nullopt); }

    // Measures `domains` (as they stand in the domain cells); `done` runs exactly once, with
    // one value per name in the same order, unless the provider is destroyed first.
    virtual void measure(const QStringList &domains, std::function<void(Values)> done) = 0;
};

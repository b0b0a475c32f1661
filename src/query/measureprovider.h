#pragma once

#include "fetch/outcome.h"
#include "model/measurevalue.h"
#include "model/resultcolumns.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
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

protected:
    using Give = std::function<void(MeasureValue)>;
    // For providers that ask name by name: `ask(i, domain, give)` asks for one name and calls
    // give once with its value, now or later; `done` gets the values together, in the names'
    // order, once every name has its.
    static void measureEach(const QStringList &domains, std::function<void(Values)> done,
                            const std::function<void(qsizetype, const QString &, Give)> &ask)
    {
        struct Batch
        {
            Values values;
            qsizetype left = 0;
            std::function<void(Values)> done;
        };
        if (domains.isEmpty()) {
            done({});
            return;
        }
        auto batch = std::make_shared<Batch>();
        batch->values.resize(domains.size());
        batch->left = domains.size();
        batch->done = std::move(done);
        for (qsizetype i = 0; i < domains.size(); ++i) {
            ask(i, domains.at(i), [batch, i](MeasureValue value) {
                batch->values[i] = std::move(value);
                if (--batch->left == 0)
                    batch->done(std::move(batch->values));
            });
        }
    }
};

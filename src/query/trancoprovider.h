#pragma once

#include "query/measureprovider.h"

class TrancoCache;

// The rank column from the Tranco popularity list: the list is made ready once per run (the
// day's copy from the cache folder, or a download), then every name is looked up locally.
// A name the list does not hold is an answer, "X"; without any list every cell fails.
class TrancoProvider : public MeasureProvider
{
    Q_OBJECT

public:
    explicit TrancoProvider(QObject *parent = nullptr);

    QString name() const override;
    QString columnHeader() const override;
    // Look-ups cost no request, so the engine may hand over many names at once.
    int batchSize() const override { return 1000; }
    void prepare(std::function<void(std::optional<Failure>)> done) override;
    void measure(const QStringList &domains, std::function<void(Values)> done) override;

    // Its folder and list size are set here.
    TrancoCache &cache() { return *m_cache; }
    QString statusText() const;

Q_SIGNALS:
    // Which list answers, or why none does (a failed download, an older list in its place).
    void statusChanged(const QString &text);

private:
    TrancoCache *m_cache;
    std::optional<Failure> m_failure; // of the last prepare()
};

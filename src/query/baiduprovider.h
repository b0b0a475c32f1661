#pragma once

#include "measureprovider.h"

#include "fetch/pacer.h"

#include <QUrl>

// Baidu's counts of a domain's pages (site:) and links (domain:), and the word Baidu suggests
// for the name's first label, from today's result pages over https. One instance per column;
// all three share the pacer "baidu". A bot check fails the name, fails every Baidu request
// still waiting, and pauses the pacer for BotCheckPauseMs; names asked during that pause fail
// at once instead of waiting for minutes.
class BaiduProvider : public MeasureProvider
{
    Q_OBJECT

public:
    enum class Kind { Index, Links, RelatedWord };

    static constexpr int BotCheckPauseMs = 5 * 60 * 1000;
    static constexpr qint64 MaxPageBytes = qint64(2) * 1024 * 1024;

    explicit BaiduProvider(Kind kind, QObject *parent = nullptr);

    QString name() const override;
    QString columnHeader() const override;
    void measure(const QStringList &domains, std::function<void(Values)> done) override;

    Kind kind() const { return m_kind; }
    // The public address asked for `domain`; an override of "baidu" sends it elsewhere.
    static QUrl requestUrl(Kind kind, const QString &domain);
    static QString pacerKey();
    // At most one request at a time, one a second. Set on the pacer when the first provider
    // is made; the user's lower limits, set later, stay.
    static Pacer::Limits defaultLimits();

private:
    Kind m_kind;
};

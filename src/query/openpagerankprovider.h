#pragma once

#include "measureprovider.h"

#include "fetch/pacer.h"

#include <QByteArray>
#include <QUrl>

// OpenPageRank's 0–10 rank of a domain, up to 100 names a request, with the user's API key.
// The column is headed "OPR值": the figure is OpenPageRank's, on the old PageRank scale, not
// Google's PageRank. A name OpenPageRank does not know ("Domain not found") is "X": it has no
// rank there, which is not a rank of 0. A refused key fails every name as NotConfigured.
class OpenPageRankProvider : public MeasureProvider
{
    Q_OBJECT

public:
    static constexpr int MaxNamesPerRequest = 100;

    explicit OpenPageRankProvider(QString apiKey, QObject *parent = nullptr);

    QString name() const override;
    QString columnHeader() const override;
    bool isConfigured() const override;
    QString why() const override;
    int batchSize() const override { return MaxNamesPerRequest; }
    void measure(const QStringList &domains, std::function<void(Values)> done) override;

    // The form a name is asked and matched in: lower case, without a scheme, "www." or a
    // final "/".
    static QString nameForm(const QString &domain);
    // The public address asking for `names` (at most MaxNamesPerRequest, in nameForm).
    static QUrl requestUrl(const QStringList &names);
    // One value per name of `names` (in nameForm) from an answer's JSON body, matched by the
    // domain each entry names.
    static QList<Outcome<QString>> readAnswer(const QByteArray &json, const QStringList &names);
    // Two requests at a time, five a second.
    static Pacer::Limits defaultLimits();

private:
    void measureChunk(const QStringList &names, std::function<void(QList<Outcome<QString>>)> done);

    QString m_apiKey;
};

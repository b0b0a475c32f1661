#pragma once

#include "droplists.h"
#include "fetch/livehttp.h"
#include "listprovider.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class ResultTable;
class SearchPanel;

// A deletion list that answers today, fetched whole over https and screened by the panel:
// the registry's current files (today, tomorrow, the day after), Pool.com's zipped list or
// Dynadot's CSV. A list that does not come, or comes in another shape, says
// "列表获取失败：<cause>" and lists nothing.
class LiveList : public QObject, public ListProvider
{
    Q_OBJECT

public:
    enum class Kind { Cnnic, Pool, Dynadot };

    static inline const QString PoolEntry = QStringLiteral("PoolDeletingDomainsList.txt");

    LiveList(Kind kind, SearchPanel &panel, ResultTable &table, QObject *parent = nullptr);
    ~LiveList() override;

    Kind kind() const { return m_kind; }
    QString key() const override;
    QStringList dateChoices(QDate today) const override;
    int defaultDateChoice() const override;
    bool readsPinyinTicks() const override { return false; }
    void start() override;
    void cancel() override;
    bool isSearching() const override { return !m_call.isNull(); }

    // The public address of the list for a date text of the panel; empty when it names no file.
    static QUrl listUrl(Kind kind, const QString &dateText);

Q_SIGNALS:
    // The search ended: rows and counters written, or the failure reported.
    void finished();

private:
    void received(const Outcome<HttpAnswer> &outcome);
    void addRows(const QByteArray &body);
    void finishWithout(const QList<DropLists::DatedName> &listed, QDate day);
    Outcome<QList<DropLists::DatedName>> datedNames(const QByteArray &body) const;
    void fail(const Failure &failure);

    Kind m_kind;
    SearchPanel &m_panel;
    ResultTable &m_table;
    // The request's context: dropping it drops the answer.
    QPointer<QObject> m_call;
};

#pragma once

#include "listprovider.h"

#include <QDate>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class FormModel;
class Guoji;
class Guonei;
class LiveList;
class ResultTable;
class SearchPanel;

// The search panel's two commands: a suffix click rebuilds the date choices, and "搜 索"
// starts a fresh list from the source chosen for the suffix's group (.cn/.com.cn: the
// registry's current files or its classic ones; .com/.net: Pool.com, Dynadot or the backorder
// site; .org/.cc: the backorder site).
class SearchRequest : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDate()>;

    SearchRequest(FormModel &controls, SearchPanel &panel, ResultTable &table, Guoji &guoji,
                  Guonei &guonei, Clock today, QObject *parent = nullptr);
    ~SearchRequest() override;

    void Option2_Click(int index);
    void command1_Click();
    // "停 止": drops every request of the search in flight; the names listed so far stay.
    void stop();
    // Whether any list source still has a search under way (the suffix chosen may have changed
    // since it began).
    bool isSearching() const;

    // The provider keys a group offers, the first being the default.
    static QStringList providerKeys(ListGroup group);
    // Chooses the group's provider; false (nothing changes) for a key the group does not offer.
    // When the chosen suffix is of that group, its date choices are rebuilt.
    bool setListProvider(ListGroup group, const QString &key);
    QString listProvider(ListGroup group) const;
    // The provider that serves a suffix choice (0..5).
    ListProvider &providerFor(int suffix) const;

    LiveList &cnnicList() { return *m_cnnic; }
    LiveList &poolList() { return *m_pool; }
    LiveList &dynadotList() { return *m_dynadot; }

private:
    ListProvider *providerByKey(ListGroup group, const QString &key) const;
    QList<ListProvider *> providers() const;
    void cancelAll();

    FormModel &m_controls;
    SearchPanel &m_panel;
    ResultTable &m_table;
    Guoji &m_guoji;
    Guonei &m_guonei;
    Clock m_today;
    std::unique_ptr<LiveList> m_cnnic;
    std::unique_ptr<LiveList> m_pool;
    std::unique_ptr<LiveList> m_dynadot;
    ListProvider *m_domestic = nullptr;
    ListProvider *m_international = nullptr;
};

#pragma once

#include <QDate>
#include <QObject>

#include <functional>

class FormModel;
class Guoji;
class Guonei;
class ResultTable;
class SearchPanel;

// The search panel's two commands: a suffix click rebuilds the date choices, and "搜 索"
// starts a fresh list from the source the suffix belongs to.
class SearchRequest : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDate()>;

    SearchRequest(FormModel &controls, SearchPanel &panel, ResultTable &table, Guoji &guoji,
                  Guonei &guonei, Clock today, QObject *parent = nullptr);

    void Option2_Click(int index);
    void command1_Click();

private:
    FormModel &m_controls;
    SearchPanel &m_panel;
    ResultTable &m_table;
    Guoji &m_guoji;
    Guonei &m_guonei;
    Clock m_today;
};

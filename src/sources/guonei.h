#pragma once

#include "listprovider.h"

#include <QObject>
#include <QStringList>

#include <memory>

class HTTPPage2;
class ResultTable;
class SearchPanel;

// The domestic source: the registry's deletion file for the chosen day, screened into the
// main view of the result table. A file that did not come says "列表获取失败：<cause>".
class Guonei : public QObject, public ListProvider
{
    Q_OBJECT

public:
    Guonei(SearchPanel &panel, ResultTable &table, QObject *parent = nullptr);
    ~Guonei() override;

    // The registry file for a date text of the domestic list, or an empty text for any other.
    static QString fileForDate(const QString &dateText);

    void fenx();
    // Drops the fetch in flight; its file never reaches the table.
    void cancel() override;
    bool isSearching() const override { return pr1 != nullptr; }

    QString key() const override { return Classic; }
    QStringList dateChoices(QDate today) const override;
    int defaultDateChoice() const override { return 0; }
    bool readsPinyinTicks() const override { return false; }
    void start() override { fenx(); }

    QString ListUrl;

private:
    void FetchDeletionList();
    void pr1_HttpEvent(QString &PageText);
    // Screens the file as it reads it: only the names that pass are ever held, as rows.
    void AddCandidateRows(QStringView file);

    SearchPanel &m_panel;
    ResultTable &m_table;
    std::shared_ptr<HTTPPage2> pr1;
};

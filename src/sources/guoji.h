#pragma once

#include "listprovider.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class HTTPPage2;
class ResultTable;
struct Failure;
class SearchPanel;

// The international source: the backorder site's result pages for the panel's search, fetched
// by four page workers side by side into the main view of the result table. A page that failed
// or is not one of the site's pages is counted and shown ("失败 N 段"); a failed summary ends the
// search with "列表获取失败：<cause>".
class Guoji : public QObject, public ListProvider
{
    Q_OBJECT

public:
    static constexpr int Workers = 4;

    Guoji(SearchPanel &panel, ResultTable &table, QObject *parent = nullptr);
    ~Guoji() override;

    void fenxi();
    // Drops every fetch of the search in flight; none of its pages reaches the table.
    void cancel() override;
    bool isSearching() const override;
    qint64 failedPages() const { return m_failedPages; }

    QString key() const override { return Classic; }
    QStringList dateChoices(QDate today) const override;
    int defaultDateChoice() const override;
    bool readsPinyinTicks() const override { return true; }
    void start() override { fenxi(); }

    QString QueryUrl;
    qint64 PageTotal = 0;
    std::array<qint64, Workers> PageNo{};

private:
    void FetchSummary();
    void FetchNextPage(int worker);
    void pr1_HttpEvent(QString &PageText);
    void pr2_HttpEvent(QString &PageText) { HandlePage(1, PageText); }
    void pr3_HttpEvent(QString &PageText) { HandlePage(2, PageText); }
    void pr4_HttpEvent(QString &PageText) { HandlePage(3, PageText); }
    void pr5_HttpEvent(QString &PageText) { HandlePage(4, PageText); }
    void HandlePage(int worker, const QString &PageText);
    void addRows(const QString &page);
    // Why a result page gives no rows, when it is not an answer: a failed fetch, an error
    // status, or a page without the site's count or with a malformed name cell.
    std::optional<Failure> pageFailure(const QString &page, int status) const;
    void countFailedPages(qint64 pages);
    // Ends the search once no request of it is in flight: the count and the button come back.
    void finishIfIdle();

    SearchPanel &m_panel;
    ResultTable &m_table;
    std::shared_ptr<HTTPPage2> pr1;
    std::array<std::shared_ptr<HTTPPage2>, Workers> m_pageFetchers; // pr2 .. pr5
    bool m_summaryInFlight = false;
    std::array<bool, Workers> m_pageInFlight{};
    qint64 m_failedPages = 0;
};

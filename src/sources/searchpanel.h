#pragma once

#include <QString>

class FormModel;
class FormControl;
struct Failure;

// The search criteria and counters of the main window, read and written by the list sources.
// A thin typed view on the form model: every read takes the control's current state.
class SearchPanel
{
public:
    enum Suffix { Com = 0, Net, Org, Cc, Cn, ComCn };
    static constexpr int AllLengths = 5; // "所有"; choices 0..4 are "4位".."8位"

    explicit SearchPanel(FormModel &controls)
        : m_controls(controls)
    { }

    // Chosen length option 0..5, or -1 when none is chosen.
    int lengthChoice() const;
    bool letters() const;
    bool digits() const;
    bool anyPinyinTick() const;
    bool pinyinTick(int index) const; // 2, 3 or 4
    // Chosen suffix option 0..5, or -1.
    int suffixChoice() const;
    QString dateText() const;
    void setDateText(const QString &text);
    QString keyword() const;

    FormControl *searchButton() const;
    void setCounters(qint64 pages, qint64 done, qint64 names);
    void setPageTotal(qint64 pages);
    void setNamesListed(qint64 names);
    qint64 pagesDone() const;
    void setPagesDone(qint64 page);

    // The line beside the counters that says what went wrong with the search (SearchStatus).
    static inline const QString StatusControl = QStringLiteral("SearchStatus");
    QString searchStatus() const;
    void setSearchStatus(const QString &text);
    // "失败 N 段"; cleared for 0.
    void setFailedPages(qint64 pages);
    // "列表获取失败：<cause>".
    void reportListFailure(const Failure &failure);

private:
    bool ticked(int index) const;

    FormModel &m_controls;
};

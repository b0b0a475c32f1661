/*
 * Maps the main window's search criteria and counters onto named controls of the form model, so
 * callers use typed values instead of control names. Each getter asks the model afresh, so a value
 * is whatever the control holds at the call. Counters are written into labels as decimal text and
 * read back by parsing it.
 */
#include "searchpanel.h"

#include "fetch/outcome.h"
#include "model/formmodel.h"

using namespace Qt::StringLiterals;

int SearchPanel::lengthChoice() const
{
    return m_controls.chosenOption(u"Option1"_s);
}

bool SearchPanel::ticked(int index) const
{
    // Check1 is an indexed control: 0 is letters, 1 digits, and 2 to 4 the pinyin ticks.
    return m_controls.control(u"Check1"_s, index)->isOn();
}

bool SearchPanel::letters() const
{
    return ticked(0);
}

bool SearchPanel::digits() const
{
    return ticked(1);
}

bool SearchPanel::pinyinTick(int index) const
{
    return ticked(index);
}

bool SearchPanel::anyPinyinTick() const
{
    return ticked(2) || ticked(3) || ticked(4);
}

int SearchPanel::suffixChoice() const
{
    return m_controls.chosenOption(u"Option2"_s);
}

QString SearchPanel::dateText() const
{
    return m_controls.control(u"Combo1"_s)->text();
}

void SearchPanel::setDateText(const QString &text)
{
    m_controls.control(u"Combo1"_s)->setText(text);
}

QString SearchPanel::keyword() const
{
    return m_controls.control(u"Text1"_s)->text();
}

FormControl *SearchPanel::searchButton() const
{
    return m_controls.control(u"command1"_s);
}

void SearchPanel::setCounters(qint64 pages, qint64 done, qint64 names)
{
    setPageTotal(pages);
    setPagesDone(done);
    setNamesListed(names);
}

void SearchPanel::setPageTotal(qint64 pages)
{
    m_controls.control(u"Label3"_s)->setText(QString::number(pages));
}

void SearchPanel::setNamesListed(qint64 names)
{
    m_controls.control(u"Label5"_s)->setText(QString::number(names));
}

qint64 SearchPanel::pagesDone() const
{
    // Text that does not parse as a number, such as an empty label, reads as 0.
    return m_controls.control(u"Label4"_s)->text().toLongLong();
}

void SearchPanel::setPagesDone(qint64 page)
{
    m_controls.control(u"Label4"_s)->setText(QString::number(page));
}

QString SearchPanel::searchStatus() const
{
    return m_controls.control(StatusControl)->text();
}

void SearchPanel::setSearchStatus(const QString &text)
{
    m_controls.control(StatusControl)->setText(text);
}

void SearchPanel::setFailedPages(qint64 pages)
{
    // Zero or a negative count blanks the line rather than showing "失败 0 段".
    setSearchStatus(pages > 0 ? u"失败 %1 段"_s.arg(pages) : QString());
}

void SearchPanel::reportListFailure(const Failure &failure)
{
    setSearchStatus(u"列表获取失败："_s + failure.text());
}

#include "searchrequest.h"

#include "datelists.h"
#include "guoji.h"
#include "guonei.h"
#include "searchpanel.h"
#include "model/formmodel.h"
#include "model/resulttable.h"

using namespace Qt::StringLiterals;

SearchRequest::SearchRequest(FormModel &controls, SearchPanel &panel, ResultTable &table,
                             Guoji &guoji, Guonei &guonei, Clock today, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_panel(panel)
    , m_table(table)
    , m_guoji(guoji)
    , m_guonei(guonei)
    , m_today(std::move(today))
{ }

void SearchRequest::Option2_Click(int index)
{
    FormControl *dates = m_controls.control(u"Combo1"_s);
    const bool domestic = index >= SearchPanel::Cn;
    if (domestic) {
        dates->setItems(DateLists::domesticDateList());
        dates->setText(u"今天删除"_s);
    } else {
        const QStringList international = DateLists::internationalDateList(m_today());
        dates->setItems(international);
        dates->setText(international[DateLists::InternationalDefaultIndex]);
    }
    // The domestic source ignores the pinyin ticks; they keep their state.
    for (int tick = 2; tick <= 4; ++tick)
        m_controls.control(u"Check1"_s, tick)->setEnabled(!domestic);
}

void SearchRequest::command1_Click()
{
    m_table.ShowMainView();
    m_panel.setCounters(0, 0, 0);
    // Nothing of an earlier search may land in the new list.
    m_guoji.cancel();
    m_guonei.cancel();
    m_table.Clear(ResultView::Main);

    const QString date = m_panel.dateText();
    if (date == u"已经删除"_s)
        m_panel.setDateText(DateLists::formatDate(m_today().addDays(-1)));
    else if (date == u"即将删除"_s)
        m_panel.setDateText(DateLists::formatDate(m_today()));

    const int suffix = m_panel.suffixChoice();
    if (suffix == SearchPanel::Cn || suffix == SearchPanel::ComCn)
        m_guonei.fenx();
    else
        m_guoji.fenxi();
}

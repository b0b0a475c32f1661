/*
 * Routes the panel's suffix choice to a list provider and starts searches from it. .cn and .com.cn
 * go to a switchable domestic provider, .com and .net to a switchable international one, and every
 * other choice to Guoji. The three live lists are owned here, while Guoji and Guonei are borrowed
 * from the caller. A suffix click refills Combo1 from the provider's date choices; the search
 * button clears the main view, cancels every provider and then starts the one for the chosen
 * suffix.
 */
#include "searchrequest.h"

#include "datelists.h"
#include "guoji.h"
#include "guonei.h"
#include "livelist.h"
#include "model/formmodel.h"
#include "model/resulttable.h"
#include "searchpanel.h"

using namespace Qt::StringLiterals;

// The starting providers match the first keys of providerKeys: Cnnic for the domestic group, Pool
// for the international one.
SearchRequest::SearchRequest(FormModel &controls, SearchPanel &panel, ResultTable &table,
                             Guoji &guoji, Guonei &guonei, Clock today, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_panel(panel)
    , m_table(table)
    , m_guoji(guoji)
    , m_guonei(guonei)
    , m_today(std::move(today))
    , m_cnnic(std::make_unique<LiveList>(LiveList::Kind::Cnnic, panel, table))
    , m_pool(std::make_unique<LiveList>(LiveList::Kind::Pool, panel, table))
    , m_dynadot(std::make_unique<LiveList>(LiveList::Kind::Dynadot, panel, table))
    , m_domestic(m_cnnic.get())
    , m_international(m_pool.get())
{ }

SearchRequest::~SearchRequest() = default;

QStringList SearchRequest::providerKeys(ListGroup group)
{
    if (group == ListGroup::Domestic)
        return {ListProvider::Cnnic, ListProvider::Classic};
    return {ListProvider::Pool, ListProvider::Dynadot, ListProvider::Classic};
}

ListProvider *SearchRequest::providerByKey(ListGroup group, const QString &key) const
{
    // Classic names a different provider per group: Guonei for domestic, Guoji for international.
    if (key == ListProvider::Classic)
        return group == ListGroup::Domestic ? static_cast<ListProvider *>(&m_guonei) : &m_guoji;
    if (group == ListGroup::Domestic)
        return key == ListProvider::Cnnic ? m_cnnic.get() : nullptr;
    if (key == ListProvider::Pool)
        return m_pool.get();
    return key == ListProvider::Dynadot ? m_dynadot.get() : nullptr;
}

bool SearchRequest::setListProvider(ListGroup group, const QString &key)
{
    ListProvider *provider = providerByKey(group, key);
    if (!provider)
        return false;
    (group == ListGroup::Domestic ? m_domestic : m_international) = provider;
    const int suffix = m_panel.suffixChoice();
    // The comparison uses the provider now in place, so the date list is rebuilt only when the
    // visible suffix is served by it; switching the international group while .cn is chosen leaves
    // Combo1 alone.
    if (suffix >= 0 && &providerFor(suffix) == provider)
        Option2_Click(suffix);
    return true;
}

QString SearchRequest::listProvider(ListGroup group) const
{
    return (group == ListGroup::Domestic ? m_domestic : m_international)->key();
}

ListProvider &SearchRequest::providerFor(int suffix) const
{
    if (suffix == SearchPanel::Cn || suffix == SearchPanel::ComCn)
        return *m_domestic;
    if (suffix == SearchPanel::Com || suffix == SearchPanel::Net)
        return *m_international;
    // .org, .cc and any other value, including -1 when no suffix is chosen, fall to Guoji.
    return m_guoji;
}

void SearchRequest::Option2_Click(int index)
{
    FormControl *dates = m_controls.control(u"Combo1"_s);
    const ListProvider &provider = providerFor(index);
    const QStringList choices = provider.dateChoices(m_today());
    dates->setItems(choices);
    // A default index outside the list gives an empty text, as QStringList::value returns an empty
    // string then.
    dates->setText(choices.value(provider.defaultDateChoice()));
    // A source that ignores the pinyin ticks greys them; they keep their state.
    for (int tick = 2; tick <= 4; ++tick)
        m_controls.control(u"Check1"_s, tick)->setEnabled(provider.readsPinyinTicks());
}

QList<ListProvider *> SearchRequest::providers() const
{
    return {&m_guoji, &m_guonei, m_cnnic.get(), m_pool.get(), m_dynadot.get()};
}

void SearchRequest::cancelAll()
{
    for (ListProvider *provider : providers())
        provider->cancel();
}

bool SearchRequest::isSearching() const
{
    const QList<ListProvider *> all = providers();
    return std::any_of(all.begin(), all.end(),
                       [](const ListProvider *p) { return p->isSearching(); });
}

void SearchRequest::stop()
{
    // Read before cancelling, since cancelling ends the searches; stopping when idle leaves the
    // panel untouched.
    const bool searching = isSearching();
    cancelAll();
    if (!searching)
        return;
    m_panel.setNamesListed(m_table.RowCount(ResultView::Main));
    m_panel.setSearchStatus(u"已停止"_s);
    m_panel.searchButton()->setEnabled(true);
}

void SearchRequest::command1_Click()
{
    m_table.ShowMainView();
    m_panel.setCounters(0, 0, 0);
    m_panel.setSearchStatus({});
    // Nothing of an earlier search may land in the new list.
    cancelAll();
    m_table.Clear(ResultView::Main);

    const QString date = m_panel.dateText();
    // The two word choices become a real date before the provider starts: "已经删除" turns into
    // yesterday and "即将删除" into today, in DateLists' date format.
    if (date == u"已经删除"_s)
        m_panel.setDateText(DateLists::formatDate(m_today().addDays(-1)));
    else if (date == u"即将删除"_s)
        m_panel.setDateText(DateLists::formatDate(m_today()));

    // With no suffix chosen (-1) this starts Guoji.
    providerFor(m_panel.suffixChoice()).start();
}

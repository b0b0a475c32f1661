#include "guonei.h"

#include "datelists.h"
#include "deletionfile.h"
#include "fetch/httppage2.h"
#include "fetch/pagefailure.h"
#include "fetch/servicetable.h"
#include "model/resulttable.h"
#include "searchpanel.h"

using namespace Qt::StringLiterals;

Guonei::Guonei(SearchPanel &panel, ResultTable &table, QObject *parent)
    : QObject(parent)
    , m_panel(panel)
    , m_table(table)
{
    setObjectName(u"guonei"_s);
}

Guonei::~Guonei() = default;

QString Guonei::fileForDate(const QString &dateText)
{
    static const QHash<QString, QString> files{
        {u"今天删除"_s, u"/download/registar_list/1todayDel.txt"_s},
        {u"昨天删除"_s, u"/download/registar_list/2todayDel.txt"_s},
        {u"前天删除"_s, u"/download/registar_list/3todayDel.txt"_s},
        {u"明天删除"_s, u"/download/registar_list/future1todayDel.txt"_s},
        {u"后天删除"_s, u"/download/registar_list/future2todayDel.txt"_s},
    };
    return files.value(dateText);
}

QStringList Guonei::dateChoices(QDate) const
{
    return DateLists::domesticDateList();
}

void Guonei::fenx()
{
    // A typed date names no file: fetch nothing rather than an earlier search's file.
    const QString path = fileForDate(m_panel.dateText());
    m_panel.setSearchStatus(path.isEmpty() ? u"没有这一天的删除列表"_s : QString());
    ListUrl = path.isEmpty() ? QString() : ServiceTable::baseUrl(Service::Registry) + path;
    FetchDeletionList();
}

void Guonei::cancel()
{
    pr1.reset();
}

void Guonei::FetchDeletionList()
{
    pr1 = HTTPPage2::create();
    connect(pr1.get(), &HTTPPage2::HttpEvent, this, &Guonei::pr1_HttpEvent);
    try {
        pr1->SubIniData(ListUrl, u"gb2312"_s, u"10"_s);
    } catch (const std::exception &error) {
        // A request that cannot be made lists nothing; the counters stay as the search set them.
        pr1.reset();
        m_panel.reportListFailure(
            {FailureCause::Connection, 0, QString::fromLocal8Bit(error.what())});
    }
}

void Guonei::pr1_HttpEvent(QString &PageText)
{
    // The fetcher keeps itself alive until its handler returns.
    const int status = pr1 ? pr1->lastStatus() : 0;
    pr1.reset();
    // A file that did not come is not an empty day: the counters stay as the search set them.
    if (const std::optional<Failure> failure = pageFailure(PageText, status)) {
        m_panel.reportListFailure(*failure);
        return;
    }
    AddCandidateRows(PageText);
}

void Guonei::AddCandidateRows(QStringView file)
{
    DeletionFile::screenFile(file, m_panel, [this](QStringView name) {
        m_table.AppendRow(ResultView::Main, name.toString());
    });
    m_panel.setCounters(1, 1, m_table.RowCount(ResultView::Main));
}

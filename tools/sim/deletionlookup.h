#pragma once

#include "simservice.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <mutex>

class SimData;

// The domain-deletion look-up site, /DomainDel/, in GB2312: a form with the field "wd" (sent
// by GET; POST is read too), and after a look-up the same form above the name's age, creation,
// expiry and deletion dates and the days left, or the phrase "没有查询到相应的信息".
//
// It knows every name of the backorder site's lists from a week before today to a week after
// and of the registry's five deletion files, with the day of its list as deletion date; and
// any other .com/.net/.org/.cc or .cn name of plausible shape (letters, digits, inner hyphens,
// Chinese for .cn; "www." ignored), with dates drawn from the seed and the name, except one in
// twenty, which it says was never registered.
class DeletionLookup : public SimService
{
public:
    explicit DeletionLookup(const SimData &data);

    bool answer(const httplib::Request &request, SimReply &reply) override;

    struct Record
    {
        QDate created;
        QDate expires;
        QDate deleted;
        QString registrar;
    };
    // False for names the site has no information on.
    bool lookUp(const QString &domain, QDate today, Record &record);

private:
    // The day a listed name is deleted; invalid for names of no list.
    QDate listedDay(const QString &domain, QDate today);

    const SimData &m_data;
    std::mutex m_mutex;
    QDate m_indexedToday;
    QHash<QString, QDate> m_listed;
};

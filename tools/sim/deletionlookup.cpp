/*
 * Imitates a GB2312 page that looks up a domain's deletion date. answer normalizes the wd field,
 * and lookUp checks the name's shape and then dates the record. A name that appears in SimData's
 * drop or deletion lists near today takes that list's day as its deletion date. Any other name
 * gets dates drawn from a SimRandom seeded by the name. listedDay builds its name-to-day index
 * once for each today, under a mutex, and resultSection formats the record with its age and the
 * days left.
 */
#include "deletionlookup.h"

#include "droplist.h"
#include "simdata.h"
#include "simrandom.h"
#include "simtext.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Mixed into the seed so that the lookup's draws for a name differ from other services' draws for
// the same name.
constexpr std::uint64_t lookupSalt = 0x64656c6cULL; // "dell"

const char16_t *const registrars[] = {u"北京新网数码信息技术有限公司", u"厦门易名网络科技有限公司",
                                      u"北京万网志成科技有限公司",     u"GoDaddy.com, LLC",
                                      u"Network Solutions, LLC",       u"中资源网络服务有限公司"};

QString dateText(QDate day)
{
    return day.toString(Qt::ISODate);
}

QString page(const QString &domain, const QString &result)
{
    return u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<html>\r\n"
           u"<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
           u"<title>域名删除时间查询 - 站长工具</title>\r\n</head>\r\n<body>\r\n"
           u"<div class=\"top\"><a href=\"/\">站长工具</a> &gt; 域名删除时间查询</div>\r\n"
           u"<form name=\"form1\" method=\"get\" action=\"/DomainDel/\">\r\n"
           u"请输入域名：<input name=\"wd\" type=\"text\" id=\"wd\" value=\"%1\" size=\"40\"> "
           u"<input type=\"submit\" name=\"Submit\" value=\"查询\">\r\n</form>\r\n"
           u"<div class=\"tips\">.com .net等国际域名通常在凌晨2点30左右删除，"
           u"国内域名通常在凌晨4:30删除。</div>\r\n"
           u"<div id=\"result\">\r\n%2</div>\r\n"
           u"<div class=\"foot\">&copy; 2011 站长工具</div>\r\n</body>\r\n</html>\r\n"_s.arg(
               domain.toHtmlEscaped(), result);
}

// The age uses 365-day years and 30-day months from creation to today: 800 days give 2 years 2
// months, since 800 % 365 = 70 and 70 / 30 = 2.
QString resultSection(const DeletionLookup::Record &record, QDate today)
{
    int years = record.created.daysTo(today) / 365;
    const int months = (record.created.daysTo(today) % 365) / 30;
    years = std::max(years, 0);
    const qint64 left = today.daysTo(record.deleted);
    // The deletion day itself shows "0 天"; only a past day shows 已删除.
    const QString remaining = left >= 0 ? u"%1 天"_s.arg(left) : u"已删除"_s;
    return u"查询结果如下:<br>\r\n"
           u"<table width=\"600\" border=\"0\" cellpadding=\"3\" cellspacing=\"1\">\r\n"
           u"<tr><td class=deltd0>域名年龄：</td><td class=deltd1>%1年 %2个月</td></tr>\r\n"
           u"<tr><td class=deltd0>注册商：</td><td class=deltd1>%3</td></tr>\r\n"
           u"<tr><td class=deltd0>创建时间：</td><td class=deltd1>%4</td></tr>\r\n"
           u"<tr><td class=deltd0>到期时间：</td><td class=deltd1>%5</td></tr>\r\n"
           u"<tr><td class=deltd0>删除时间：</td><td class=deltd1><B>%6</B></td></tr>\r\n"
           u"</table>\r\n"
           u"<B><FONT color=#FF0000>还剩：%7 </FONT></B>\r\n"_s.arg(
               QString::number(years), QString::number(months), record.registrar,
               dateText(record.created), dateText(record.expires), dateText(record.deleted),
               remaining);
}

} // namespace

DeletionLookup::DeletionLookup(const SimData &data)
    : m_data(data)
{ }

QDate DeletionLookup::listedDay(const QString &domain, QDate today)
{
    std::lock_guard lock(m_mutex);
    // The index is rebuilt whenever today changes, so a change of day refreshes it.
    if (m_indexedToday != today) {
        m_listed.clear();
        // The drop lists cover fifteen days, today±7.
        for (int offset = -7; offset <= 7; ++offset) {
            const QDate day = today.addDays(offset);
            for (const DropName &name : *m_data.dropNames(day))
                m_listed.insert(name.domain(), day);
        }
        // The deletion files cover a narrower window, today±2, with their brackets stripped so the
        // lines compare as plain domains.
        for (int offset = -2; offset <= 2; ++offset) {
            const QDate day = today.addDays(offset);
            // The file's first lines are its header; names are the lines with a dot.
            for (QString line : m_data.deletionLines(day).mid(3)) {
                line.remove(u'[').remove(u']');
                if (line.contains(u'.'))
                    m_listed.insert(line, day);
            }
        }
        m_indexedToday = today;
    }
    // A name in neither list gives a default, invalid QDate.
    return m_listed.value(domain);
}

bool DeletionLookup::lookUp(const QString &domain, QDate today, Record &record)
{
    // Accepts one label of 1-63 characters (a-z, digits, CJK ideographs, with hyphens only
    // inside), then .com, .net, .org, .cc, .cn or a two- or three-letter second level under .cn.
    // answer has already lower-cased the input.
    static const QRegularExpression shape(
        uR"(^([a-z0-9\x{4e00}-\x{9fff}]([a-z0-9\x{4e00}-\x{9fff}-]{0,61}[a-z0-9\x{4e00}-\x{9fff}])?)\.(com|net|org|cc|cn|[a-z]{2,3}\.cn)$)"_s);
    const QRegularExpressionMatch match = shape.match(domain);
    if (!match.hasMatch())
        return false;
    const bool domestic = domain.endsWith(u".cn"_s);
    // Chinese names exist under .cn only.
    if (!domestic && match.captured(1).contains(QRegularExpression(u"[^a-z0-9-]"_s)))
        return false;

    // The draws of afterExpiry, registrar and years come before the branch, so listed and unlisted
    // names take the same values from the stream.
    SimRandom random(SimRandom::hash(domain, m_data.seed() ^ lookupSalt));
    const QDate listed = listedDay(domain, today);
    // A .cn name is deleted about five weeks after it expires, an international one after the
    // grace and redemption periods, about 75 days.
    const int afterExpiry = domestic ? random.between(30, 38) : random.between(70, 80);
    record.registrar = QString::fromUtf16(random.pick(registrars));
    const int years = random.between(1, 8);
    // A listed name is dated backwards from its list day: deletion on that day, expiry afterExpiry
    // days earlier, creation years before the expiry.
    if (listed.isValid()) {
        record.deleted = listed;
        record.expires = listed.addDays(-afterExpiry);
        record.created = record.expires.addYears(-years);
        return true;
    }
    // An unlisted name has a 5% chance of being unknown, which shows the no-information message.
    if (random.chance(0.05))
        return false;
    // Registered on some day since 1998, renewed year by year; the dates follow from the next
    // expiry after today.
    record.created = QDate(1998, 1, 1).addDays(random.between(0, 4500));
    record.expires = record.created.addYears(years);
    while (record.expires < today)
        record.expires = record.expires.addYears(1);
    record.deleted = record.expires.addDays(afterExpiry);
    return true;
}

bool DeletionLookup::answer(const httplib::Request &request, SimReply &reply)
{
    // The path is taken both with and without its trailing slash.
    if (request.path != "/DomainDel/" && request.path != "/DomainDel")
        return false;
    // The form's page is GB2312, so a browser sends the field in GB2312.
    QString domain = SimText::fromGb(request.get_param_value("wd")).trimmed();
    // asked keeps the input as typed, to be echoed back in the form.
    const QString asked = domain;
    // A missing or empty field gets the bare form with no result section.
    if (!request.has_param("wd") || domain.isEmpty()) {
        SimText::setGbPage(reply, page(QString(), QString()));
        return true;
    }
    domain = domain.toLower();
    if (domain.startsWith(u"http://"_s))
        domain.remove(0, 7);
    if (domain.startsWith(u"www."_s))
        domain.remove(0, 4);
    if (domain.endsWith(u'/'))
        domain.chop(1);

    const QDate today = m_data.today();
    Record record;
    // A name of the wrong shape and an unknown name both get the same red no-information line.
    const QString result = lookUp(domain, today, record)
        ? resultSection(record, today)
        : u"<FONT color=#FF0000>没有查询到相应的信息</FONT><br>\r\n"_s;
    SimText::setGbPage(reply, page(asked, result));
    return true;
}

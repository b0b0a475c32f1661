/*
 * Serves the filing look-up page: answer decodes the q value, takes the filing number from
 * DomainMeasures and builds a GB2312 page with a details table or a no-record line. The owner,
 * link number and review date come from a SimRandom seeded by the normalised name and the seed, so
 * one name shows the same record on each request.
 */
#include "icplookup.h"

#include "domainmeasures.h"
#include "simrandom.h"
#include "simtext.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// The city of a filing's province, for the owner's company name.
QString cityOf(QChar province)
{
    // Covers the sixteen province characters that DomainMeasures puts first in a filing number;
    // any other character gives 中华.
    static const std::pair<char16_t, const char16_t *> cities[]
        = {{u'京', u"北京"}, {u'沪', u"上海"}, {u'粤', u"广州"}, {u'浙', u"杭州"},
           {u'苏', u"南京"}, {u'闽', u"福州"}, {u'鲁', u"济南"}, {u'川', u"成都"},
           {u'鄂', u"武汉"}, {u'湘', u"长沙"}, {u'豫', u"郑州"}, {u'冀', u"石家庄"},
           {u'辽', u"沈阳"}, {u'津', u"天津"}, {u'渝', u"重庆"}, {u'皖', u"合肥"}};
    for (const auto &[key, city] : cities)
        if (province == QChar(key))
            return QString::fromUtf16(city);
    return u"中华"_s;
}

} // namespace

IcpLookup::IcpLookup(std::uint64_t seed)
    : m_seed(seed)
{ }

bool IcpLookup::answer(const httplib::Request &request, SimReply &reply)
{
    // Baidu's search shares the path; its requests carry "wd" instead.
    if (request.path != "/s" || !request.has_param("q"))
        return false;
    // The value may arrive in UTF-8 or GB bytes. The page echoes it HTML-escaped in the title and
    // the form, so markup in the query shows as text.
    const QString domain = SimText::fromUtf8OrGb(request.get_param_value("q")).trimmed();
    const DomainMeasures m = DomainMeasures::of(m_seed, domain);
    const QString shown = domain.toHtmlEscaped();

    QString html = u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                   u"charset=gb2312\"><title>%1 网站备案查询</title></head>\r\n<body>\r\n"
                   u"<form action=\"/s\" method=\"get\">域名：<input type=\"text\" name=\"q\" "
                   u"value=\"%1\"> <input type=\"submit\" value=\"查 询\"></form>\r\n"_s.arg(shown);
    if (!m.filing.isEmpty()) {
        SimRandom random(SimRandom::hash(DomainMeasures::key(domain), m_seed));
        static const char16_t *const brands[]
            = {u"天成", u"华信", u"博远", u"万通", u"星辰", u"恒达", u"易联", u"金桥"};
        static const char16_t *const owners[]
            = {u"科技有限公司", u"网络科技有限公司", u"信息技术有限公司", u"文化传播有限公司"};
        // Seven in ten records name a company made of the province's city, a brand and a company
        // form; the rest show 个人 as both name and kind. The review date falls 0 to 2400 days after
        // 2005-01-01.
        const bool company = random.chance(0.7);
        html += u"<table class=\"icp\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\r\n"
                u"<tr><td colspan=\"2\" class=\"t\"><b>详细信息</b></td></tr>\r\n"
                u"<tr><td>主办单位名称</td><td>%1</td></tr>\r\n"
                u"<tr><td>主办单位性质</td><td>%2</td></tr>\r\n"
                u"<tr><td>网站备案/许可证号</td><td><a href=\"/icp/%3.html\" target=\"_blank\">"
                u"%4</a></td></tr>\r\n"
                u"<tr><td>网站首页网址</td><td>www.%5</td></tr>\r\n"
                u"<tr><td>审核时间</td><td>%6</td></tr>\r\n</table>\r\n"_s.arg(
                    company
                        ? QString(cityOf(m.filing.at(0)) + QString::fromUtf16(random.pick(brands))
                                  + QString::fromUtf16(random.pick(owners)))
                        : u"个人"_s,
                    company ? u"企业"_s : u"个人"_s, QString::number(random.between(10000, 999999)),
                    m.filing, DomainMeasures::key(domain).toHtmlEscaped(),
                    QDate(2005, 1, 1).addDays(random.between(0, 2400)).toString(Qt::ISODate));
    } else {
        html += u"<p class=\"none\">没有符合条件的记录，该域名可能未备案。</p>\r\n"_s;
    }
    html += u"<div id=\"ft\">备案信息仅供参考</div>\r\n</body></html>\r\n"_s;
    SimText::setGbPage(reply, html);
    return true;
}

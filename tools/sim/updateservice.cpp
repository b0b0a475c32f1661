/*
 * Serves the update check: a version file and a download page, both built per request from the
 * version text. setVersionText can change that text from another thread while the server runs; the
 * mutex makes each read and each write whole.
 */
#include "updateservice.h"

#include "simtext.h"

#include <QString>

using namespace Qt::StringLiterals;

UpdateService::UpdateService(std::string versionText)
    : m_versionText(std::move(versionText))
{ }

std::string UpdateService::versionText() const
{
    std::lock_guard lock(m_mutex);
    return m_versionText;
}

void UpdateService::setVersionText(std::string text)
{
    std::lock_guard lock(m_mutex);
    m_versionText = std::move(text);
}

bool UpdateService::answer(const httplib::Request &request, SimReply &reply)
{
    // The text is copied once under the lock, so the body is built from one value even if it
    // changes meanwhile.
    const QString version = QString::fromStdString(versionText());
    if (request.path == "/quorvel/dediro.txt") {
        // The program reads the first line up to CR LF; the notes after it are for people.
        reply.contentType = "text/plain";
        reply.body = SimText::toGb(QString(version
                                           + u"\r\n更新说明：修正了若干问题，查询速度更快。\r\n"
                                             u"下载地址：/quorvel/dediro.html\r\n"_s));
        return true;
    }
    if (request.path == "/quorvel/dediro.html") {
        reply.contentType = "text/html; charset=gb2312";
        // The version is HTML-escaped before it fills the heading, the text and the link, and the
        // whole page is encoded to GB to match its declared charset.
        reply.body = SimText::toGb(
            u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
            u"charset=gb2312\"><title>Quorvel过期域名查询 下载</title></head><body>\r\n"
            u"<h2>Quorvel过期域名查询 %1</h2>\r\n"
            u"<p>最新版本：%1</p>\r\n"
            u"<p><a href=\"/quorvel/dediro-%1.zip\">点击下载</a></p>\r\n"
            u"</body></html>\r\n"_s.arg(version.toHtmlEscaped()));
        return true;
    }
    return false;
}

/*
 * Fetches a text file from the update service and takes its first line, up to CR LF, as the newest
 * version. Only when that line looks like a version and differs from MainForm::CurrentVersion is
 * the user asked. The page is opened only on Ok, and a failed fetch ends the check without a
 * message.
 */
#include "updatecheck.h"

#include "fetch/servicetable.h"
#include "fetch/syncfetch.h"
#include "mainform.h"
#include "platform/messageboxes.h"
#include "platform/urlopener.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

UpdateCheck::UpdateCheck(MessageBoxes &boxes, UrlOpener &opener, QObject *parent)
    : QObject(parent)
    , m_boxes(boxes)
    , m_opener(opener)
{ }

namespace {

// "8.9", "10.0.1": an error page or a login page that came instead of the file is no version.
bool looksLikeVersion(const QString &line)
{
    // Up to four dot-separated groups of one to four digits, with trailing spaces allowed: "8.9 "
    // matches, "v8.9" does not.
    static const QRegularExpression version(u"^[0-9]{1,4}(\\.[0-9]{1,4}){0,3} *$"_s);
    return version.match(line).hasMatch();
}

} // namespace

void UpdateCheck::CheckForUpdate(int timeoutSeconds)
{
    const QString base = ServiceTable::baseUrl(Service::Update);
    const Outcome<QString> versionFile
        = FetchPageGb2312(base + u"/quorvel/dediro.txt"_s, timeoutSeconds);
    if (versionFile.isFailure())
        return;
    const QString newest = versionFile.value().section(u"\r\n"_s, 0, 0);
    if (!looksLikeVersion(newest) || newest == MainForm::CurrentVersion)
        return;
    const auto answer = m_boxes.question(
        u"发现最新版本"_s, u"最新版本Quorvel过期域名查询"_s + newest + u"，是否更新？"_s);
    if (answer == MessageBoxes::Answer::Ok)
        m_opener.openUrl(QUrl(base + u"/quorvel/dediro.html"_s));
}

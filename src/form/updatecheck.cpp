#include "updatecheck.h"

#include "fetch/servicetable.h"
#include "fetch/syncfetch.h"
#include "mainform.h"
#include "platform/messageboxes.h"
#include "platform/urlopener.h"

using namespace Qt::StringLiterals;

UpdateCheck::UpdateCheck(MessageBoxes &boxes, UrlOpener &opener, QObject *parent)
    : QObject(parent)
    , m_boxes(boxes)
    , m_opener(opener)
{ }

void UpdateCheck::CheckForUpdate(int timeoutSeconds)
{
    const QString base = ServiceTable::baseUrl(Service::Update);
    const QString versionFile = GetPageGb2312(base + u"/quorvel/dediro.txt"_s, timeoutSeconds);
    const QString newest = versionFile.section(u"\r\n"_s, 0, 0);
    // An empty first line means the file could not be had: nothing to offer.
    if (newest.isEmpty() || newest == MainForm::CurrentVersion)
        return;
    const auto answer = m_boxes.question(
        u"发现最新版本"_s, u"最新版本Quorvel过期域名查询"_s + newest + u"，是否更新？"_s);
    if (answer == MessageBoxes::Answer::Ok)
        m_opener.openUrl(QUrl(base + u"/quorvel/dediro.html"_s));
}

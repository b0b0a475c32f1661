#pragma once

#include <QString>
#include <QTcpServer>

#include <string>

// What the fetch tests serve and where nothing answers.
namespace FetchSamples {

// "今日删除域名：中国.cn" in GB2312.
inline const std::string GbBody
    = "\xbd\xf1\xc8\xd5\xc9\xbe\xb3\xfd\xd3\xf2\xc3\xfb\xa3\xba\xd6\xd0\xb9\xfa.cn";
inline const QString GbText = QStringLiteral("今日删除域名：中国.cn");

// A port with nothing listening on it.
inline int closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace FetchSamples

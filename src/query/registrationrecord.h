#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

// What a registry says of one name, read from RDAP or WHOIS.
struct RegistrationRecord
{
    enum class State {
        Free, // the registry holds no such name
        Registered,
        Redemption, // registered, expired and in its redemption period
        PendingDelete, // registered, days from being deleted
        Reserved, // the registry keeps the name back
        Prohibited, // the registry refuses to register the name
    };

    State state = State::Free;
    QDateTime registeredAt; // invalid when the answer does not say
    QDateTime expiresAt;
    QStringList statuses; // as the registry wrote them

    // The text of the 域名注册 cell, the only place these words are chosen: 可注册, 已被注册,
    // the drop stages 赎回期 and 待删除 (still registered, on their way out), 保留 and 禁止注册.
    QString cellText() const;

    // The drop stage a set of status words names: Redemption, PendingDelete, or Registered.
    // Words compare without case, blanks and a trailing URL ("pendingDelete https://…").
    static State dropStage(const QStringList &statuses);
};

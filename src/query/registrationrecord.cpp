/*
 * Turns a registry record into the Chinese text of its table cell. It also reads a list of
 * registry status words to tell whether a registered name is in its redemption period, pending
 * deletion, or neither.
 */
#include "query/registrationrecord.h"

using namespace Qt::StringLiterals;

namespace {

// "redemption period", "redemptionPeriod https://icann.org/epp#redemptionPeriod" → the same.
QString normalized(QStringView status)
{
    QString text = status.trimmed().toString().toLower();
    // A URL at index 0 is not cut, so a word made only of a URL does not become empty.
    if (const qsizetype url = text.indexOf(u"http"_s); url > 0)
        text.truncate(url);
    text.remove(u' ');
    text.remove(u'\t');
    return text;
}

} // namespace

QString RegistrationRecord::cellText() const
{
    switch (state) {
    case State::Free:
        return u"可注册"_s;
    case State::Registered:
        return u"已被注册"_s;
    case State::Redemption:
        return u"赎回期"_s;
    case State::PendingDelete:
        return u"待删除"_s;
    case State::Reserved:
        return u"保留"_s;
    case State::Prohibited:
        return u"禁止注册"_s;
    }
    // Reached only when state holds a value outside the enumerators; such a value reads as
    // registered.
    return u"已被注册"_s;
}

RegistrationRecord::State RegistrationRecord::dropStage(const QStringList &statuses)
{
    bool pendingDelete = false;
    for (const QString &status : statuses) {
        const QString word = normalized(status);
        // Redemption is reported together with "pending delete"; it is the earlier stage.
        if (word == u"redemptionperiod"_s)
            return State::Redemption;
        // Only noted here, not returned, so a later redemption word still wins: ["pendingDelete",
        // "redemptionPeriod"] gives Redemption.
        if (word == u"pendingdelete"_s)
            pendingDelete = true;
    }
    return pendingDelete ? State::PendingDelete : State::Registered;
}

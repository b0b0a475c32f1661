#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// Askers of one name while a request for it is on its way: they wait for that request's
// answer instead of sending their own, so columns that read one answer cost one request.
template<typename Answer> class SharedAsks
{
public:
    using Done = std::function<void(Answer)>;

    bool isAsking(const QString &name) const { return m_waiting.contains(name); }
    // `done` waits for the name's answer; true when it is the first, which is to send the
    // request.
    bool wait(const QString &name, Done done)
    {
        auto waiting = m_waiting.find(name);
        if (waiting != m_waiting.end()) {
            waiting->append(std::move(done));
            return false;
        }
        m_waiting.insert(name, {std::move(done)});
        return true;
    }
    // Gives the answer to everyone waiting for the name. A waiter may destroy `owner` (and with
    // it these waiters); the rest are then not called.
    void answer(const QString &name, const Answer &answer, const QObject *owner)
    {
        const QList<Done> waiting = m_waiting.take(name);
        const QPointer<const QObject> alive(owner);
        for (const Done &done : waiting) {
            if (!alive)
                return;
            done(answer);
        }
    }

private:
    QHash<QString, QList<Done>> m_waiting;
};

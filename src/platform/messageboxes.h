#pragma once

#include <QString>

// Modal message boxes. The window gives real dialogs; tests give a recorder that answers
// questions from a queue.
class MessageBoxes
{
public:
    enum class Answer { Ok, Cancel };

    virtual ~MessageBoxes() = default;
    // A box with OK only.
    virtual void information(const QString &title, const QString &text) = 0;
    // A box with OK and Cancel.
    virtual Answer question(const QString &title, const QString &text) = 0;
};

#pragma once

#include "clipboard.h"
#include "filedialogs.h"
#include "messageboxes.h"
#include "urlopener.h"

#include <QList>
#include <QQueue>

// Stand-ins for the desktop services that remember what they were asked, for tests and for
// runs without a desktop.
class RecordingMessageBoxes : public MessageBoxes
{
public:
    struct Shown
    {
        bool isQuestion;
        QString title;
        QString text;
    };

    void information(const QString &title, const QString &text) override
    {
        m_shown.append({false, title, text});
    }
    Answer question(const QString &title, const QString &text) override
    {
        m_shown.append({true, title, text});
        return m_answers.isEmpty() ? Answer::Ok : m_answers.dequeue();
    }

    // The answer for the next question; unqueued questions are answered OK.
    void setNextAnswer(Answer answer) { m_answers.enqueue(answer); }
    const QList<Shown> &shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

private:
    QList<Shown> m_shown;
    QQueue<Answer> m_answers;
};

class RecordingClipboard : public Clipboard
{
public:
    void setText(const QString &text) override { m_text = text; }
    QString text() const override { return m_text; }

private:
    QString m_text;
};

class RecordingUrlOpener : public UrlOpener
{
public:
    void openUrl(const QUrl &url) override { m_opened.append(url); }
    const QList<QUrl> &opened() const { return m_opened; }

private:
    QList<QUrl> m_opened;
};

// Answers each dialog with the next queued file name and filter; an empty queue is a cancel.
class RecordingFileDialogs : public FileDialogs
{
public:
    struct Asked
    {
        bool save;
        QString title;
        QString suggestedName;
        QStringList filters;
    };

    QString saveFileName(const QString &title, const QString &suggestedName,
                         const QStringList &filters, QString *chosenFilter) override
    {
        m_asked.append({true, title, suggestedName, filters});
        if (m_answers.isEmpty())
            return {};
        const auto [name, filter] = m_answers.dequeue();
        if (chosenFilter)
            *chosenFilter = filter.isEmpty() && !filters.isEmpty() ? filters.first() : filter;
        return name;
    }
    QString openFileName(const QString &title, const QStringList &filters) override
    {
        m_asked.append({false, title, {}, filters});
        return m_answers.isEmpty() ? QString() : m_answers.dequeue().first;
    }

    // The next dialog's answer: a file name and, for saving, the filter chosen (the first
    // filter when empty).
    void setNextAnswer(const QString &fileName, const QString &filter = {})
    {
        m_answers.enqueue({fileName, filter});
    }
    const QList<Asked> &asked() const { return m_asked; }

private:
    QList<Asked> m_asked;
    QQueue<std::pair<QString, QString>> m_answers;
};

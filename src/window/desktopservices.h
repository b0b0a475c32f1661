/*
 * Desktop implementations of the platform interfaces: message boxes shown over a parent that can
 * be set after construction, the system clipboard, and the default URL opener. Only the message
 * boxes keep any state, and that state is their parent.
 */
#pragma once

#include "platform/clipboard.h"
#include "platform/messageboxes.h"
#include "platform/urlopener.h"

class QWidget;

// The desktop's own message boxes, clipboard and browser.
class DialogMessageBoxes : public MessageBoxes
{
public:
    explicit DialogMessageBoxes(QWidget *parent = nullptr)
        : m_parent(parent)
    { }
    void setParent(QWidget *parent) { m_parent = parent; }

    void information(const QString &title, const QString &text) override;
    Answer question(const QString &title, const QString &text) override;

private:
    QWidget *m_parent;
};

class SystemClipboard : public Clipboard
{
public:
    void setText(const QString &text) override;
    QString text() const override;
};

class DesktopUrlOpener : public UrlOpener
{
public:
    void openUrl(const QUrl &url) override;
};

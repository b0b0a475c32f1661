#pragma once

#include "platform/filedialogs.h"

class QWidget;

// The desktop's own file dialogs, over the window that asks.
class DesktopFileDialogs : public FileDialogs
{
public:
    explicit DesktopFileDialogs(QWidget *parent)
        : m_parent(parent)
    { }

    QString saveFileName(const QString &title, const QString &suggestedName,
                         const QStringList &filters, QString *chosenFilter) override;
    QString openFileName(const QString &title, const QStringList &filters) override;

private:
    QWidget *m_parent;
};

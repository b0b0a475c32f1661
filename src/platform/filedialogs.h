#pragma once

#include <QString>
#include <QStringList>

// The desktop's dialogs for choosing a file. The window gives real dialogs; tests give a
// recorder that answers from a queue.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // The file to write, or empty when the user cancelled. `filters` are dialog filters such as
    // "CSV 文件 (*.csv)"; `chosenFilter` names the one the user picked.
    virtual QString saveFileName(const QString &title, const QString &suggestedName,
                                 const QStringList &filters, QString *chosenFilter)
        = 0;
    // The file to read, or empty when the user cancelled.
    virtual QString openFileName(const QString &title, const QStringList &filters) = 0;
};

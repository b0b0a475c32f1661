/*
 * Opens the platform's save and open dialogs over the given window. Both start in the user's
 * documents folder, or in the home folder when there is none. Filters are joined with ";;", the
 * separator QFileDialog expects.
 */
#include "desktopfiledialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace {
QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}
} // namespace

QString DesktopFileDialogs::saveFileName(const QString &title, const QString &suggestedName,
                                         const QStringList &filters, QString *chosenFilter)
{
    // The suggested name is placed inside the start folder. QFileDialog returns an empty string
    // when the user cancels.
    return QFileDialog::getSaveFileName(m_parent, title,
                                        QDir(startFolder()).filePath(suggestedName),
                                        filters.join(QStringLiteral(";;")), chosenFilter);
}

QString DesktopFileDialogs::openFileName(const QString &title, const QStringList &filters)
{
    return QFileDialog::getOpenFileName(m_parent, title, startFolder(),
                                        filters.join(QStringLiteral(";;")));
}

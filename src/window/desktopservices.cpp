#include "desktopservices.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>

namespace {

// Texts hold what pages and services sent (a domain, a version line): shown as plain text, so
// that markup in them never becomes a link or a layout.
QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

void DialogMessageBoxes::information(const QString &title, const QString &text)
{
    ask(m_parent, QMessageBox::Information, title, text, QMessageBox::Ok);
}

MessageBoxes::Answer DialogMessageBoxes::question(const QString &title, const QString &text)
{
    const QMessageBox::StandardButton pressed
        = ask(m_parent, QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel);
    return pressed == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

void SystemClipboard::setText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

QString SystemClipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}

void DesktopUrlOpener::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

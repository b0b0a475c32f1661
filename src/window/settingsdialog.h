#pragma once

#include "form/appsettings.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

// "设置": edits a copy of the settings; accept() refuses (and says why in the dialog) while a
// service host line is bad, so what it gives back is always usable.
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SettingsDialog(const AppSettings &current, QWidget *parent = nullptr);

    // The settings as edited.
    AppSettings settings() const;

    void accept() override;

private:
    QWidget *buildProvidersPage();
    QWidget *buildHostsPage();
    QWidget *buildNetworkPage();
    QWidget *buildPacingPage();
    QSpinBox *spinBox(const QString &name, int low, int high, int value);
    QLineEdit *lineEdit(const QString &name, const QString &text);

    AppSettings m_start;
    std::array<QComboBox *, ResultColumn::MeasureCount> m_measures{};
    QComboBox *m_domestic = nullptr;
    QComboBox *m_international = nullptr;
    QLineEdit *m_openPageRankKey = nullptr;
    QPlainTextEdit *m_hosts = nullptr;
    QComboBox *m_proxyType = nullptr;
    QLineEdit *m_proxyHost = nullptr;
    QSpinBox *m_proxyPort = nullptr;
    QLineEdit *m_proxyUser = nullptr;
    QLineEdit *m_proxyPassword = nullptr;
    QSpinBox *m_timeout = nullptr;
    QSpinBox *m_cacheDays = nullptr;
    QLabel *m_error = nullptr;
};

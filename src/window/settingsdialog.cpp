/*
 * Builds the settings dialog as four tabbed pages of widgets filled from a kept copy of the
 * starting settings, and reads those widgets back into a new settings value. The constructor calls
 * each page builder, and each builder stores its widgets in members. The pacing spin boxes are not
 * stored; they are found again by object name. settings() starts from the kept copy and overwrites
 * only the fields that have a widget, so everything else passes through unchanged. accept() checks
 * the edited host lines and the proxy host before it lets the dialog close; the first problem is
 * shown in the red label and the dialog stays open.
 */
#include "settingsdialog.h"

#include "fetch/servicetable.h"
#include "model/resultcolumns.h"
#include "query/measureprovider.h"
#include "sources/searchrequest.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The object name lets tests and lookups find the box. setCurrentText on a non-editable combo box
// selects only an existing item, so a current value that is not among the choices leaves the first
// item selected, and settings() then returns that first item.
QComboBox *choiceBox(const QString &name, const QStringList &choices, const QString &current)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->addItems(choices);
    box->setCurrentText(current);
    return box;
}

// The order must match AppSettings::ProxyType, because the network page and settings() convert
// between the enum and the combo index directly. Index 0 means no proxy, and accept() relies on
// that.
const QStringList ProxyTypeTexts{u"不使用代理"_s, u"HTTP"_s, u"SOCKS5"_s};

} // namespace

// m_start is the starting point for every widget, and settings() builds on it, so fields this
// dialog does not show survive an OK unchanged.
SettingsDialog::SettingsDialog(const AppSettings &current, QWidget *parent)
    : QDialog(parent)
    , m_start(current)
{
    setObjectName(u"SettingsDialog"_s);
    setWindowTitle(u"设置"_s);

    auto *tabs = new QTabWidget;
    tabs->addTab(buildProvidersPage(), u"数据来源"_s);
    tabs->addTab(buildHostsPage(), u"服务地址"_s);
    tabs->addTab(buildNetworkPage(), u"网络与缓存"_s);
    tabs->addTab(buildPacingPage(), u"请求限速"_s);

    // Plain text, so a host line or an error that contains markup is shown literally rather than
    // rendered.
    m_error = new QLabel;
    m_error->setObjectName(u"SettingsError"_s);
    m_error->setStyleSheet(u"color: #c00000;"_s);
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(u"确定"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    // accepted goes to the overridden accept(), so OK always passes through validation before the
    // dialog can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(m_error);
    layout->addWidget(buttons);
}

QWidget *SettingsDialog::buildProvidersPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    // Measure index i is shown under column FirstMeasure + i, and m_measures[i] is read back at
    // the same index in settings(), so the three stay aligned.
    for (int measure = 0; measure < ResultColumn::MeasureCount; ++measure) {
        const QString key = MeasureKey::All[measure];
        // Every choice is offered; OpenPageRank without a key shows its reason in the column.
        m_measures[measure] = choiceBox(u"Provider_"_s + key, ProviderChoice::choices(key, true),
                                        m_start.providers.measures[measure]);
        form->addRow(ResultColumn::headerText(ResultColumn::FirstMeasure + measure) + u"："_s,
                     m_measures[measure]);
    }
    // Each list box offers only the provider keys of its own group: domestic or international.
    m_domestic = choiceBox(u"List_domestic"_s, SearchRequest::providerKeys(ListGroup::Domestic),
                           m_start.providers.domesticList);
    form->addRow(u"国内删除列表："_s, m_domestic);
    m_international
        = choiceBox(u"List_international"_s, SearchRequest::providerKeys(ListGroup::International),
                    m_start.providers.internationalList);
    form->addRow(u"国际删除列表："_s, m_international);
    m_openPageRankKey = lineEdit(u"OpenPageRankKey"_s, m_start.providers.openPageRankKey);
    form->addRow(u"OpenPageRank 密钥："_s, m_openPageRankKey);
    return page;
}

// The hint lists every service key, space separated, so the user can see valid names for the
// service=host:port form.
QWidget *SettingsDialog::buildHostsPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    QStringList keys;
    for (Service service : ServiceTable::services())
        keys.append(ServiceTable::key(service));
    auto *hint
        = new QLabel(u"每行一个：服务=主机:端口，或 主机:端口（所有服务）。空白表示使用公开地址。"
                     "命令行的 --service-host 优先。\n服务："_s
                     + keys.join(u' '));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    // One stored host per line; settings() splits on the same newline to read them back.
    m_hosts = new QPlainTextEdit(m_start.hosts.join(u'\n'));
    m_hosts->setObjectName(u"ServiceHosts"_s);
    layout->addWidget(m_hosts);
    return page;
}

QWidget *SettingsDialog::buildNetworkPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    m_proxyType = new QComboBox;
    m_proxyType->setObjectName(u"ProxyType"_s);
    m_proxyType->addItems(ProxyTypeTexts);
    // Relies on the enum value doubling as the index into ProxyTypeTexts.
    m_proxyType->setCurrentIndex(int(m_start.proxy.type));
    form->addRow(u"代理："_s, m_proxyType);
    m_proxyHost = lineEdit(u"ProxyHost"_s, m_start.proxy.host);
    form->addRow(u"代理主机："_s, m_proxyHost);
    // 1 to 65535 is the range of a TCP port, so a port of 0 cannot be entered.
    m_proxyPort = spinBox(u"ProxyPort"_s, 1, 65535, m_start.proxy.port);
    form->addRow(u"代理端口："_s, m_proxyPort);
    m_proxyUser = lineEdit(u"ProxyUser"_s, m_start.proxy.user);
    form->addRow(u"用户名（可选）："_s, m_proxyUser);
    m_proxyPassword = lineEdit(u"ProxyPassword"_s, m_start.proxy.password);
    m_proxyPassword->setEchoMode(QLineEdit::Password);
    form->addRow(u"密码（可选）："_s, m_proxyPassword);

    m_timeout
        = spinBox(u"TimeoutSeconds"_s, 1, AppSettings::MaxTimeoutSeconds, m_start.timeoutSeconds);
    m_timeout->setSuffix(u" 秒"_s);
    form->addRow(u"请求时限："_s, m_timeout);
    // The minimum of 0 shows the special text in place of "0 天", so 0 days means no cache.
    m_cacheDays = spinBox(u"CacheDays"_s, 0, AppSettings::MaxCacheDays, m_start.cacheDays);
    m_cacheDays->setSuffix(u" 天"_s);
    m_cacheDays->setSpecialValueText(u"不使用缓存"_s);
    form->addRow(u"缓存有效期："_s, m_cacheDays);
    return page;
}

// Row 0 holds the column headers in columns 1 to 3. Each paced provider gets its own row from 1
// on, with its name in column 0.
QWidget *SettingsDialog::buildPacingPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(u"同时请求数"_s), 0, 1);
    grid->addWidget(new QLabel(u"每个时段请求数（0 不限）"_s), 0, 2);
    grid->addWidget(new QLabel(u"时段（毫秒）"_s), 0, 3);
    int row = 1;
    for (const QString &provider : AppSettings::pacedProviders()) {
        const Pacer::Limits limits = m_start.limitsOf(provider);
        // settings() rebuilds these same names to find the boxes again, so the two prefixes must
        // stay identical. For a provider p the boxes are Pacing_p_inFlight, Pacing_p_perWindow and
        // Pacing_p_windowMs.
        const QString prefix = u"Pacing_"_s + provider + u'_';
        grid->addWidget(new QLabel(provider), row, 0);
        grid->addWidget(spinBox(prefix + u"inFlight"_s, 1, 64, limits.maxInFlight), row, 1);
        // 0 is allowed only for the per-window count, which the header labels as no limit.
        // In-flight and window length start at 1.
        grid->addWidget(spinBox(prefix + u"perWindow"_s, 0, 10000, limits.perWindow), row, 2);
        grid->addWidget(spinBox(prefix + u"windowMs"_s, 1, 3600000, limits.windowMs), row, 3);
        ++row;
    }
    // Stretching the row after the last provider keeps the rows packed at the top of the page.
    grid->setRowStretch(row, 1);
    return page;
}

QSpinBox *SettingsDialog::spinBox(const QString &name, int low, int high, int value)
{
    auto *box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

QLineEdit *SettingsDialog::lineEdit(const QString &name, const QString &text)
{
    auto *box = new QLineEdit(text);
    box->setObjectName(name);
    return box;
}

// Reads every widget fresh on each call, so accept() and the caller see the same values.
AppSettings SettingsDialog::settings() const
{
    AppSettings edited = m_start;
    for (int measure = 0; measure < ResultColumn::MeasureCount; ++measure)
        edited.providers.measures[measure] = m_measures[measure]->currentText();
    edited.providers.domesticList = m_domestic->currentText();
    edited.providers.internationalList = m_international->currentText();
    // The key is trimmed, so stray spaces pasted with it are not kept.
    edited.providers.openPageRankKey = m_openPageRankKey->text().trimmed();

    // Clears the copied hosts first, so lines deleted in the editor do not survive. Each line is
    // trimmed and blank lines are dropped; for example "  rdap=h:1 \n\n" gives the single entry
    // "rdap=h:1".
    edited.hosts.clear();
    for (const QString &line : m_hosts->toPlainText().split(u'\n')) {
        if (!line.trimmed().isEmpty())
            edited.hosts.append(line.trimmed());
    }

    // An empty host forces the type to None whatever the combo shows. accept() refuses that
    // pairing, so the forcing only matters when settings() is called without accept().
    const QString proxyHost = m_proxyHost->text().trimmed();
    edited.proxy.type = proxyHost.isEmpty() ? AppSettings::ProxyType::None
                                            : AppSettings::ProxyType(m_proxyType->currentIndex());
    edited.proxy.host = proxyHost;
    edited.proxy.port = m_proxyPort->value();
    // User and password are taken untrimmed, unlike the host.
    edited.proxy.user = m_proxyUser->text();
    edited.proxy.password = m_proxyPassword->text();

    for (const QString &provider : AppSettings::pacedProviders()) {
        const QString prefix = u"Pacing_"_s + provider + u'_';
        Pacer::Limits limits;
        // The boxes exist as children of this dialog because buildPacingPage created them with the
        // same names.
        limits.maxInFlight = findChild<QSpinBox *>(prefix + u"inFlight"_s)->value();
        limits.perWindow = findChild<QSpinBox *>(prefix + u"perWindow"_s)->value();
        limits.windowMs = findChild<QSpinBox *>(prefix + u"windowMs"_s)->value();
        edited.setLimits(provider, limits);
    }

    edited.timeoutSeconds = m_timeout->value();
    edited.cacheDays = m_cacheDays->value();
    return edited;
}

// Calls settings() to get the host lines exactly as they will be stored, trimmed and without
// blanks. The first invalid line stops the check and shows its own error.
void SettingsDialog::accept()
{
    for (const QString &line : settings().hosts) {
        QString error;
        if (!ServiceTable::isValidOverride(line, &error)) {
            m_error->setText(u"服务地址「%1」无效：%2"_s.arg(line, error));
            return;
        }
    }
    // Checked after the host lines, so only one message shows at a time. It uses the raw combo
    // index, because settings() would already have turned this case into None.
    if (m_proxyType->currentIndex() != 0 && m_proxyHost->text().trimmed().isEmpty()) {
        m_error->setText(u"请填写代理主机"_s);
        return;
    }
    // Only reached when every check has passed, so the dialog closes as Accepted.
    QDialog::accept();
}

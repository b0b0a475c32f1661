/*
 * Drives the settings dialog through the real window over a temporary INI file. SetUp points every
 * service at a port where nothing answers, stores the provider defaults in the file and shows the
 * window; SettingsCommand is built over the window, the file, the provider choice and the run's
 * own host list. Each test clicks the settings button, edits dialog widgets found by object name,
 * and presses Ok or Cancel in the dialog's button box. It then checks the file, the rank column's
 * header and the applied signal.
 */
#include "fetch/servicetable.h"
#include "form/providerchoice.h"
#include "model/resultcolumns.h"
#include "platform/recorders.h"
#include "window/form1.h"
#include "window/settingscommand.h"
#include "window/settingsdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The 设置 button of the real window, on a settings file of its own.
class SettingsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        // Hosts that take no request, so the window stays in its start-up state.
        ServiceTable::applyOverride(u"127.0.0.1:9"_s);
        // Applying and syncing before the window opens leaves the file with bytes on disk;
        // CancelChangesNothing needs them to be non-empty.
        providers.apply(settings);
        settings.sync();
        window.open(skinFolder.path());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { ServiceTable::reset(); }

    SettingsDialog *openDialog()
    {
        auto *button = window.findChild<QPushButton *>(AppSettings::Button);
        // Returns null when the button is missing, or when no SettingsDialog child exists after
        // the click, so callers assert before using the result.
        EXPECT_TRUE(button && button->isEnabled());
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        return window.findChild<SettingsDialog *>();
    }

    static void press(SettingsDialog *dialog, QDialogButtonBox::StandardButton which)
    {
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(which), Qt::LeftButton);
    }

    QString rankHeader()
    {
        // The header text follows the rank provider: Tranco排名 under the default, Alexa排名 once
        // classic is chosen.
        return form.table().model(ResultView::Main)->headerText(ResultColumn::AlexaRank);
    }

    QByteArray fileBytes()
    {
        QFile file(settings.fileName());
        // An unreadable file reads as empty bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    QTemporaryDir skinFolder;
    QSettings settings{folder.filePath(u"quorvel.ini"_s), QSettings::IniFormat};
    RecordingMessageBoxes boxes;
    RecordingClipboard clipboard;
    RecordingUrlOpener opener;
    // A fixed clock keeps any date-dependent state the same on every run.
    MainForm form{Desktop{boxes, clipboard, opener}, [] { return QDate(2010, 3, 1); }};
    ProviderChoice providers{form.chaxun(), form.table(), form.controls(), form.search()};
    Form1 window{form};
    // The last argument is the run's own host override, which the Ok test expects to stay above
    // the saved one.
    SettingsCommand command{window, settings, providers, {u"127.0.0.1:9"_s}};
};

TEST_F(SettingsDialogTest, OkWritesTheFileAndRenamesTheColumn)
{
    ASSERT_EQ(rankHeader(), u"Tranco排名"_s);
    SettingsDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(window.size(), Form1::ClientSize);
    QSignalSpy applied(&command, &SettingsCommand::applied);

    dialog->findChild<QComboBox *>(u"Provider_rank"_s)->setCurrentText(u"classic"_s);
    dialog->findChild<QSpinBox *>(u"CacheDays"_s)->setValue(3);
    // A bad host line keeps the dialog open and says why.
    auto *hosts = dialog->findChild<QPlainTextEdit *>(u"ServiceHosts"_s);
    hosts->setPlainText(u"tranco=bad host:1"_s);
    press(dialog, QDialogButtonBox::Ok);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->findChild<QLabel *>(u"SettingsError"_s)->text().isEmpty());
    EXPECT_EQ(applied.count(), 0);

    hosts->setPlainText(u"tranco=10.1.2.3:8080\n"_s);
    press(dialog, QDialogButtonBox::Ok);
    // The dialog counts as closed once findChild no longer finds it; qWaitFor keeps processing
    // events while it waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChild<SettingsDialog *>() == nullptr; }));

    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(rankHeader(), u"Alexa排名"_s);
    // Measure 4 is the one the Provider_rank box controls.
    EXPECT_EQ(providers.providerOf(4), u"classic"_s);
    // The run's own host stays on top of the saved one.
    EXPECT_EQ(ServiceTable::endpoint(Service::Tranco), (ServiceTable::Endpoint{u"127.0.0.1"_s, 9}));
    QSettings written(settings.fileName(), QSettings::IniFormat);
    EXPECT_EQ(written.value(u"providers/rank"_s).toString(), u"classic"_s);
    EXPECT_EQ(written.value(u"cache/days"_s).toInt(), 3);
    EXPECT_EQ(written.value(u"hosts/overrides"_s).toStringList(),
              QStringList{u"tranco=10.1.2.3:8080"_s});
}

TEST_F(SettingsDialogTest, CancelChangesNothing)
{
    SettingsDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // Taken after the dialog opens, so only the edits and the Cancel are measured against it.
    const QByteArray before = fileBytes();
    ASSERT_FALSE(before.isEmpty());

    dialog->findChild<QComboBox *>(u"Provider_rank"_s)->setCurrentText(u"classic"_s);
    dialog->findChild<QSpinBox *>(u"CacheDays"_s)->setValue(3);
    press(dialog, QDialogButtonBox::Cancel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChild<SettingsDialog *>() == nullptr; }));

    // sync writes any change still pending in this QSettings, so a change made through it would
    // show in the bytes.
    settings.sync();
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(rankHeader(), u"Tranco排名"_s);
    EXPECT_EQ(providers.providerOf(4), u"tranco"_s);
}

} // namespace

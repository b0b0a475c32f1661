#include "fetch/servicetable.h"
#include "form/localstore.h"
#include "model/resultcolumns.h"
#include "platform/recorders.h"
#include "window/form1.h"
#include "window/historypicker.h"

#include <QInputDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The 历史… button of the real window over a store of its own: the list picked comes back
// with every value kept, and putting it back writes nothing to the store.
class HistoryPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ServiceTable::applyOverride(u"127.0.0.1:9"_s); // nothing answers: start-up stays quiet
        ASSERT_TRUE(store.open(folder.filePath(u"quorvel.sqlite"_s)));
        ResultStore &records = store.store();
        records.recordListed({u"abc.cn"_s, u"xyz.cn"_s}, u"cnnic"_s, QDate(2026, 12, 11));
        records.recordListed({u"old.com"_s}, u"pool"_s, QDate(2026, 12, 1));
        records.recordValue(u"abc.cn"_s, u"registration"_s, u"whois"_s,
                            MeasureValue::answer(u"可注册"_s));
        records.recordValue(u"xyz.cn"_s, u"rank"_s, u"tranco"_s, MeasureValue::failure(u"超时"_s));
        store.attach(form, 7);
        picker = std::make_unique<HistoryPicker>(window, form, store);
        window.open(skinFolder.path());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { ServiceTable::reset(); }

    // Clicks the button and picks the item that starts with `item` (empty: cancels).
    void pick(const QString &item)
    {
        QTimer::singleShot(0, [this, item] {
            auto *dialog = window.findChild<QInputDialog *>(u"HistoryDialog"_s);
            ASSERT_TRUE(dialog);
            items = dialog->comboBoxItems();
            for (const QString &text : items) {
                if (!item.isEmpty() && text.startsWith(item))
                    dialog->setTextValue(text);
            }
            item.isEmpty() ? dialog->reject() : dialog->accept();
        });
        QTest::mouseClick(window.findChild<QPushButton *>(MainForm::HistoryButton), Qt::LeftButton);
    }

    QTemporaryDir folder;
    QTemporaryDir skinFolder;
    RecordingMessageBoxes boxes;
    RecordingClipboard clipboard;
    RecordingUrlOpener opener;
    MainForm form{Desktop{boxes, clipboard, opener}};
    LocalStore store;
    Form1 window{form};
    std::unique_ptr<HistoryPicker> picker;
    QStringList items;
};

TEST_F(HistoryPickerTest, APickedListComesBackWithItsValues)
{
    pick({});
    EXPECT_EQ(items, (QStringList{u"2026-12-11  cnnic  2 个"_s, u"2026-12-01  pool  1 个"_s}));
    EXPECT_EQ(form.table().RowCount(ResultView::Main), 0); // cancelled: the table as it was

    pick(u"2026-12-11"_s);
    ResultTable &table = form.table();
    ASSERT_EQ(table.RowCount(ResultView::Main), 2);
    EXPECT_EQ(table.Cell(ResultView::Main, 1, ResultColumn::Domain), u"abc.cn"_s);
    EXPECT_EQ(table.value(ResultView::Main, 1, ResultColumn::Registration),
              MeasureValue::answer(u"可注册"_s));
    EXPECT_EQ(table.value(ResultView::Main, 2, ResultColumn::AlexaRank),
              MeasureValue::failure(u"超时"_s));
    // Nothing was listed again as an import of today.
    for (const StoredDay &day : store.days())
        EXPECT_NE(day.source, ResultStore::importSource()) << day.day.toString().toStdString();
}

} // namespace

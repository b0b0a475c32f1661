#include "window/desktopservices.h"
#include "window/qttranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Seen
{
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    bool linkShown = true;
};

// Reads the box that is up, then presses `button` on it.
void answerNextBox(Seen &seen, QMessageBox::StandardButton button)
{
    QTimer::singleShot(0, [&seen, button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.format = box->textFormat();
        seen.text = box->text();
        const auto *label = box->findChild<QLabel *>(u"qt_msgbox_label"_s);
        seen.linkShown = label && label->textFormat() != Qt::PlainText;
        box->button(button)->click();
    });
}

} // namespace

// A domain or a version line that a page sent may hold markup; a box shows it as it is.
TEST(DialogMessageBoxes, ShowTextAsPlainText)
{
    const QString text = u"没有查询到<a href=\"http://x.invalid/\">abc.com</a>相应的信息"_s;
    DialogMessageBoxes boxes;
    Seen seen;
    answerNextBox(seen, QMessageBox::Ok);
    boxes.information(u"提示"_s, text);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.text, text);
    EXPECT_FALSE(seen.linkShown);

    const std::pair<QMessageBox::StandardButton, MessageBoxes::Answer> answers[]
        = {{QMessageBox::Ok, MessageBoxes::Answer::Ok},
           {QMessageBox::Cancel, MessageBoxes::Answer::Cancel}};
    for (const auto &[button, answer] : answers) {
        answerNextBox(seen, button);
        EXPECT_EQ(boxes.question(u"发现最新版本"_s, u"<b>9.0</b>"_s), answer);
        EXPECT_EQ(seen.format, Qt::PlainText);
    }
}

// A Chinese window's boxes say 确定 and 取消, not OK and Cancel.
TEST(QtTranslations, StandardButtonsSpeakTheUsersLanguage)
{
    ASSERT_TRUE(installQtTranslations(QLocale(QLocale::Chinese, QLocale::China)));
    QMessageBox box(QMessageBox::Question, u"退出"_s, u"真的退出吗?"_s,
                    QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), u"确定"_s);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), u"取消"_s);
}

#pragma once

#include <QObject>
#include <QStringList>

class MessageBoxes;
class ResultTable;

// The hidden pinyin screen: keeps the domains whose first label reads like pinyin syllables.
// Six stages of substring tests against fixed tables pass the entries back and forth between
// List1 and List2; the main view keeps the rows of the survivors, measures and numbers included.
class Pingyin : public QObject
{
    Q_OBJECT

public:
    static inline const QString DoneMessage = QStringLiteral("恭喜，过滤完成！");

    Pingyin(ResultTable &table, MessageBoxes &boxes, QObject *parent = nullptr);

    // One domain per line, lines separated by CR LF; set by the caller before command1().
    QString Text1;
    QStringList List1;
    QStringList List2;

    // Runs the six stages to their end, rewrites the main view and tells the user.
    void command1();

    // The stage (1 to 6) at which an input line is dropped, or 0 when it survives all six.
    static int stageDropping(QStringView line);
    // The text before the first ".", or the whole entry.
    static QStringView labelOf(QStringView entry);

private:
    static bool passes(int stage, QStringView label);
    // Appends to `to` the entries of `from` that pass the stage, in order.
    static void screen(int stage, const QStringList &from, QStringList &to);

    void command1_Click();
    void qianmian();
    void houmian();
    void zhongjian1();
    void HeadSyllable();
    void TailSyllable();
    void writeBack();

    ResultTable &m_table;
    MessageBoxes &m_boxes;
};

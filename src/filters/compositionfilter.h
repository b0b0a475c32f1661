#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class FormModel;
class MessageBoxes;
class Pingyin;
class ResultTable;

// The commands that narrow the main view by the make-up of its domain names: the query filter
// of Combo3 ("确 定" Command10), the hand-over to the pinyin screen ("过滤拼音米" Command9), and
// the two "返 回" buttons. Each shows the main view first.
class CompositionFilter : public QObject
{
    Q_OBJECT

public:
    static inline const QString RemoveHyphenated = QStringLiteral("删除带-域名");
    static inline const QString AllLetters = QStringLiteral("全字母域名");

    CompositionFilter(FormModel &controls, ResultTable &table, MessageBoxes &boxes,
                      QObject *parent = nullptr);

    // Removes the rows whose domain, extension included, has a "-" or a digit, as Combo3 says;
    // any other text in Combo3 removes nothing. Number cells keep their gaps.
    void Command10_Click();
    // Hands the domains of the main view to the pinyin screen, which replaces the rows.
    void Command9_Click();
    // "返 回" of the result-filter row and of the query-filter row.
    void Command12_Click();
    void Command13_Click();

    // The hidden pinyin screen, made on first use.
    Pingyin &pingyin();

private:
    FormModel &m_controls;
    ResultTable &m_table;
    MessageBoxes &m_boxes;
    QPointer<Pingyin> m_pingyin;
};

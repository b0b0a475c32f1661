#pragma once

#include <QObject>

class Clipboard;
class DomainLines;
class FormModel;
class MessageBoxes;
class ResultTable;

// Names leave as clipboard text (one row a line, by the export choice) and come in as typed or
// pasted lines through the import panel.
class ExportImport : public QObject
{
    Q_OBJECT

public:
    static inline const QString Hint
        = QStringLiteral("一行一个地址\r\n如：\r\nabc.com\r\n8888.cn\r\n");

    ExportImport(FormModel &controls, ResultTable &table, Clipboard &clipboard, MessageBoxes &boxes,
                 QObject *parent = nullptr);

    // The export text of the visible view for the current export choice.
    QString exportText() const;

    // 确认导出: copies the export text, or says why there is none and leaves the clipboard.
    void Command7_Click();
    void Check4_Click(); // 域名
    void Command8_Click(); // 手动导入
    void Text4_Click(); // the hint goes on the first click into the box
    // 确认添加: the cleaned names replace the main view and a box says how many came and how
    // many lines were skipped; when none came, the table and the panel stay.
    void Command14_Click();
    // What 确认添加 does with the cleaned names, from the box or from a file.
    void replaceMainView(const DomainLines &lines);
    void Command15_Click(); // 清空
    void Command16_Click(); // 关 闭

private:
    FormModel &m_controls;
    ResultTable &m_table;
    Clipboard &m_clipboard;
    MessageBoxes &m_boxes;
};

#include "exportimport.h"

#include "model/domainlines.h"
#include "model/formmodel.h"
#include "mainform.h"
#include "platform/clipboard.h"
#include "platform/messageboxes.h"
#include "model/resulttable.h"

using namespace Qt::StringLiterals;

namespace {
// The export options and the column each one exports; the Alexa rank and registration
// columns have none.
constexpr int ExportColumns[]
    = {ResultColumn::BaiduIndex, ResultColumn::BaiduLinks, ResultColumn::PageRank,
       ResultColumn::YahooLinks, ResultColumn::IcpFiling,  ResultColumn::RelatedWords};
constexpr int TrimmedOption = 5; // 百度词

// The text after the hint, when the hint still leads it.
QStringView withoutHint(QStringView text)
{
    // The hint's lines as they lead the box, whatever became of their ends and spaces. Its
    // examples are real names, so they go only as part of the run that starts at its head.
    const QList<QStringView> hint = QStringView(ExportImport::Hint).split(u"\r\n"_s, Qt::SkipEmptyParts);
    qsizetype at = 0;
    qsizetype after = 0;
    qsizetype matched = 0;
    while (at < text.size() && matched < hint.size()) {
        qsizetype end = at;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView line = text.sliced(at, end - at).trimmed();
        at = qMin(end + 1, text.size());
        if (line.isEmpty())
            continue;
        if (line != hint[matched])
            break;
        ++matched;
        after = at;
    }
    return text.sliced(after);
}
} // namespace

ExportImport::ExportImport(FormModel &controls, ResultTable &table, Clipboard &clipboard,
                           MessageBoxes &boxes, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_table(table)
    , m_clipboard(clipboard)
    , m_boxes(boxes)
{ }

QString ExportImport::exportText() const
{
    const int option = m_controls.chosenOption(u"Option3"_s);
    const bool withDomain = m_controls.control(u"Check4"_s)->isOn();
    if (option < 0 && !withDomain)
        return {};
    const ResultView view = m_table.ActiveView();
    const bool trim = option == TrimmedOption;
    QString text;
    for (int row = 1; row <= m_table.RowCount(view); ++row) {
        QString domain = m_table.Cell(view, row, ResultColumn::Domain);
        if (option < 0) {
            text += domain + u"\r\n"_s;
            continue;
        }
        QString measure = m_table.Cell(view, row, ExportColumns[option]);
        if (trim) {
            domain = domain.trimmed();
            measure = measure.trimmed();
        }
        if (withDomain)
            text += domain + u'|';
        text += measure + u"\r\n"_s;
    }
    return text;
}

void ExportImport::Command7_Click()
{
    const QString text = exportText();
    // Nothing to copy leaves whatever the user has on the clipboard.
    if (text.isEmpty()) {
        m_boxes.information(u"提示"_s, m_table.RowCount(m_table.ActiveView()) == 0
                                ? u"列表中没有域名，没有可导出的内容。"_s
                                : u"没有选择导出的内容，请勾选“域名”或一项数据。"_s);
        return;
    }
    m_clipboard.setText(text);
    m_boxes.information(u"提示"_s, u"全部复制成功，您可以粘贴到任意处！"_s);
}

void ExportImport::Check4_Click()
{
    if (m_controls.control(u"Check4"_s)->isOn())
        return;
    for (int option = 0; option < 6; ++option)
        m_controls.control(u"Option3"_s, option)->setValue(0);
}

void ExportImport::Command8_Click()
{
    m_controls.control(MainForm::ImportPanel)->setVisible(true);
}

void ExportImport::Text4_Click()
{
    FormControl *box = m_controls.control(u"Text4"_s);
    if (box->text().contains(u"一行一个"_s))
        box->setText({});
}

void ExportImport::Command14_Click()
{
    const QString text = m_controls.control(u"Text4"_s)->text();
    DomainLines lines;
    lines.addText(withoutHint(text));
    replaceMainView(lines);
}

void ExportImport::replaceMainView(const DomainLines &lines)
{
    if (lines.domains().isEmpty()) {
        // The table stays as it is: nothing would replace it.
        m_boxes.information(u"提示"_s, u"没有可添加的域名，跳过 %1 行。"_s.arg(lines.skipped()));
        return;
    }
    m_table.Clear(ResultView::Main);
    for (const QString &domain : lines.domains())
        m_table.AppendRow(ResultView::Main, domain);
    m_controls.control(MainForm::ImportPanel)->setVisible(false);
    m_table.ShowMainView();
    m_boxes.information(
        u"提示"_s,
        u"已添加 %1 个域名，跳过 %2 行。"_s.arg(lines.domains().size()).arg(lines.skipped()));
}

void ExportImport::Command15_Click()
{
    m_controls.control(u"Text4"_s)->setText({});
}

void ExportImport::Command16_Click()
{
    m_controls.control(MainForm::ImportPanel)->setVisible(false);
}

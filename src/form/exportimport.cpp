#include "exportimport.h"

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
    m_clipboard.setText(exportText());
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
    m_table.Clear(ResultView::Main);
    const QString text = m_controls.control(u"Text4"_s)->text();
    for (QStringView line : QStringView(text).split(u"\r\n"_s)) {
        if (!line.isEmpty())
            m_table.AppendRow(ResultView::Main, line.toString());
    }
    m_controls.control(MainForm::ImportPanel)->setVisible(false);
    m_table.ShowMainView();
}

void ExportImport::Command15_Click()
{
    m_controls.control(u"Text4"_s)->setText({});
}

void ExportImport::Command16_Click()
{
    m_controls.control(MainForm::ImportPanel)->setVisible(false);
}

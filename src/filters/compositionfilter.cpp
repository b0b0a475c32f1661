/*
 * Handles the buttons that narrow the main result view by the make-up of its domain names.
 * Command10 picks a test from the text of Combo3 and removes every matching row with one
 * RemoveRowsWhere call. Command9 joins each domain of the main view with CR LF into the Text1 of
 * the pinyin screen and runs that screen. pingyin() creates the screen on first use, as a child of
 * this object.
 */
#include "compositionfilter.h"

#include "pingyin.h"
#include "model/formmodel.h"
#include "model/resulttable.h"

using namespace Qt::StringLiterals;

namespace {

bool hasHyphen(QStringView domain)
{
    return domain.contains(u'-');
}

bool hasDigit(QStringView domain)
{
    for (QChar c : domain) {
        if (c >= u'0' && c <= u'9')
            return true;
    }
    return false;
}

} // namespace

CompositionFilter::CompositionFilter(FormModel &controls, ResultTable &table, MessageBoxes &boxes,
                                     QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_table(table)
    , m_boxes(boxes)
{ }

void CompositionFilter::Command10_Click()
{
    m_table.ShowMainView();
    const QString choice = m_controls.control(u"Combo3"_s)->text();
    // This stays null for any other choice, and the function then returns before touching any row.
    bool (*unwanted)(QStringView) = nullptr;
    if (choice == RemoveHyphenated)
        unwanted = hasHyphen;
    else if (choice == AllLetters)
        unwanted = hasDigit;
    else
        return;

    // Removing the rows one by one would shift the rest of the view each time; judging every
    // row first and removing them together leaves the same rows in the same order.
    const ResultViewModel *rows = m_table.model(ResultView::Main);
    m_table.RemoveRowsWhere(ResultView::Main, [rows, unwanted](int row) {
        return unwanted(rows->cellView(row, ResultColumn::Domain));
    });
}

void CompositionFilter::Command9_Click()
{
    m_table.ShowMainView();
    const ResultViewModel *rows = m_table.model(ResultView::Main);
    const int count = m_table.RowCount(ResultView::Main);
    QString text;
    qsizetype length = 0;
    // Rows count from 1. This first pass sizes the text, at 2 extra characters per row for CR LF,
    // so the second pass appends without growing it.
    for (int row = 1; row <= count; ++row)
        length += rows->cellView(row, ResultColumn::Domain).size() + 2;
    text.reserve(length);
    for (int row = 1; row <= count; ++row) {
        text += rows->cellView(row, ResultColumn::Domain);
        text += u"\r\n";
    }
    Pingyin &screen = pingyin();
    screen.Text1 = text;
    screen.command1();
}

void CompositionFilter::Command12_Click()
{
    m_table.ShowMainView();
}

void CompositionFilter::Command13_Click()
{
    m_table.ShowMainView();
}

Pingyin &CompositionFilter::pingyin()
{
    // The QPointer becomes null if the screen is destroyed, so a fresh one is made then.
    if (!m_pingyin)
        m_pingyin = new Pingyin(m_table, m_boxes, this);
    return *m_pingyin;
}

#include "pingyin.h"

#include "pinyintables.h"
#include "platform/messageboxes.h"
#include "model/resulttable.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype MaxLabelLength = 8;
constexpr qsizetype SyllableWindow = 4;

} // namespace

Pingyin::Pingyin(ResultTable &table, MessageBoxes &boxes, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_boxes(boxes)
{
    setObjectName(u"pingyin"_s);
}

void Pingyin::command1()
{
    command1_Click();
}

QStringView Pingyin::labelOf(QStringView entry)
{
    const qsizetype dot = entry.indexOf(u'.');
    return dot < 0 ? entry : entry.first(dot);
}

bool Pingyin::passes(int stage, QStringView label)
{
    const PinyinTables &tables = PinyinTables::instance();
    switch (stage) {
    case 1:
        return label.size() <= MaxLabelLength && !tables.DoubledLetters.occursIn(label)
            && !tables.containsBannedChar(label);
    case 2:
        return tables.StartPairs.occursIn(label.left(2));
    case 3:
        return !tables.BadEndings.occursIn(label.right(1));
    case 4:
        return !tables.BadClusters.occursIn(label);
    case 5:
        return tables.Syllables.occursIn(label.left(SyllableWindow));
    case 6:
        return tables.Syllables.occursIn(label.right(SyllableWindow));
    }
    return false;
}

int Pingyin::stageDropping(QStringView line)
{
    if (line.isEmpty())
        return 1;
    const QStringView label = labelOf(line);
    for (int stage = 1; stage <= 6; ++stage) {
        if (!passes(stage, label))
            return stage;
    }
    return 0;
}

void Pingyin::screen(int stage, const QStringList &from, QStringList &to)
{
    to.clear();
    to.reserve(from.size());
    for (const QString &entry : from) {
        if (passes(stage, labelOf(entry)))
            to.append(entry);
    }
}

void Pingyin::command1_Click()
{
    List1.clear();
    List2.clear();
    const QList<QStringView> lines = QStringView(Text1).split(QStringView(u"\r\n"));
    List1.reserve(lines.size());
    for (QStringView line : lines) {
        if (!line.isEmpty() && passes(1, labelOf(line)))
            List1.append(line.toString());
    }
    qianmian();
}

void Pingyin::qianmian()
{
    screen(2, List1, List2);
    houmian();
}

void Pingyin::houmian()
{
    screen(3, List2, List1);
    zhongjian1();
}

void Pingyin::zhongjian1()
{
    screen(4, List1, List2);
    HeadSyllable();
}

void Pingyin::HeadSyllable()
{
    screen(5, List2, List1);
    TailSyllable();
}

void Pingyin::TailSyllable()
{
    screen(6, List1, List2);

    writeBack();
    m_boxes.information(u"提示"_s, DoneMessage);
}

void Pingyin::writeBack()
{
    // A survivor that stands in the main view keeps its row, so measures already queried and
    // the row's number stay. The survivors come in the order of the rows they were read from:
    // walking both together matches each row to its own line (equal lines share their fate).
    const ResultViewModel *rows = m_table.model(ResultView::Main);
    qsizetype next = 0;
    // The predicate sees every row once, in order, so matching as it goes is sound.
    m_table.RemoveRowsWhere(ResultView::Main, [this, rows, &next](int row) {
        if (next < List2.size() && rows->cellView(row, ResultColumn::Domain) == List2[next]) {
            ++next;
            return false;
        }
        return true;
    });
    // Lines that were not rows of the view (a text handed in from elsewhere) come as new rows.
    for (; next < List2.size(); ++next)
        m_table.AppendRow(ResultView::Main, List2[next]);
}

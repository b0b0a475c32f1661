/*
 * Holds the two result views, main and filtered, as two ResultViewModel instances and forwards
 * each call to the one the ResultView argument picks. Calls by RowId first look up the row's
 * current index, so a late result still lands on its own row after earlier rows have gone. A flag
 * records which view is active, and every change emits visibleViewChanged. HitTest turns a point
 * into a row and column using the geometry object the window registered for that view.
 */
#include "resulttable.h"

ResultTable::ResultTable(QObject *parent)
    : QObject(parent)
{
    // Each model is named after the view it feeds, ListView1 for the main view and ListView2 for
    // the filtered one.
    m_main.setObjectName(QStringLiteral("ListView1Model"));
    m_filtered.setObjectName(QStringLiteral("ListView2Model"));
}

ResultViewModel *ResultTable::model(ResultView view)
{
    // Any value other than Main selects the filtered model; the const overload maps the same way.
    return view == ResultView::Main ? &m_main : &m_filtered;
}

const ResultViewModel *ResultTable::model(ResultView view) const
{
    return view == ResultView::Main ? &m_main : &m_filtered;
}

void ResultTable::SetUpColumns(ResultView view)
{
    model(view)->setUpColumns();
}

RowId ResultTable::AppendRow(ResultView view, const QString &domain)
{
    ResultViewModel *rows = model(view);
    // The number text is the row count before the append, so numbering starts at "0": the third
    // row appended to an empty view reads "2".
    return rows->appendRow(QString::number(rows->rowCountOfView()), domain);
}

RowId ResultTable::AppendCopiedRow(ResultView target, ResultView source, int sourceRow)
{
    return model(target)->appendCopyOf(*model(source), sourceRow);
}

int ResultTable::RowCount(ResultView view) const
{
    return model(view)->rowCountOfView();
}

QString ResultTable::Cell(ResultView view, int row, int column) const
{
    return model(view)->cell(row, column);
}

void ResultTable::SetCell(ResultView view, int row, int column, const QString &text)
{
    model(view)->setCell(row, column, text);
}

void ResultTable::setValue(ResultView view, int row, int column, const MeasureValue &value)
{
    model(view)->setValue(row, column, value);
}

MeasureValue ResultTable::value(ResultView view, int row, int column) const
{
    return model(view)->value(row, column);
}

bool ResultTable::isFailed(ResultView view, int row, int column) const
{
    return model(view)->isFailed(row, column);
}

void ResultTable::setNote(ResultView view, int row, int column, const QString &note)
{
    model(view)->setNote(row, column, note);
}

bool ResultTable::setValueOfRow(ResultView view, RowId id, int column, const MeasureValue &value)
{
    const int row = rowIndexOf(view, id);
    // rowIndexOf gives 0 for a row that is gone or was never in this view; indices are 1-based, so
    // 0 is never a real row.
    if (row == 0)
        return false;
    setValue(view, row, column, value);
    return true;
}

void ResultTable::setColumnHeader(int column, const QString &text)
{
    // Each model keeps its own header texts, so both are set to keep the two views in agreement.
    m_main.setHeaderText(column, text);
    m_filtered.setHeaderText(column, text);
}

void ResultTable::RemoveRow(ResultView view, int row)
{
    model(view)->removeRow(row);
}

int ResultTable::RemoveRowsWhere(ResultView view, const std::function<bool(int row)> &doomed)
{
    return model(view)->removeRowsWhere(doomed);
}

void ResultTable::Clear(ResultView view)
{
    model(view)->clear();
}

RowId ResultTable::rowId(ResultView view, int row) const
{
    return model(view)->rowId(row);
}

int ResultTable::rowIndexOf(ResultView view, RowId id) const
{
    return model(view)->rowIndexOf(id);
}

int ResultTable::indexAfter(ResultView view, RowId id) const
{
    return model(view)->indexAfter(id);
}

bool ResultTable::setCellOfRow(ResultView view, RowId id, int column, const QString &text)
{
    const int row = rowIndexOf(view, id);
    if (row == 0)
        return false;
    SetCell(view, row, column, text);
    return true;
}

void ResultTable::ShowMainView()
{
    setFilteredViewActive(0);
}

void ResultTable::ShowFilteredView()
{
    setFilteredViewActive(1);
}

void ResultTable::setFilteredViewActive(int active)
{
    // Stored as 0 or 1; ActiveView reads only 1 as the filtered view.
    m_filteredViewActive = qint16(active);
    // Always tell the window, so the view on the screen follows the flag even if it drifted.
    Q_EMIT visibleViewChanged(ActiveView());
}

ResultView ResultTable::ActiveView() const
{
    return m_filteredViewActive == 1 ? ResultView::Filtered : ResultView::Main;
}

void ResultTable::setGeometry(ResultView view, const ResultViewGeometry *geometry)
{
    // Slot 0 belongs to the main view and slot 1 to the filtered one; the pointer is not owned and
    // stays null until the window registers a geometry.
    m_geometry[view == ResultView::Main ? 0 : 1] = geometry;
}

std::optional<HitTestResult> ResultTable::HitTest(ResultView view, QPoint point) const
{
    const ResultViewGeometry *geometry = m_geometry[view == ResultView::Main ? 0 : 1];
    if (!geometry)
        return std::nullopt;
    const int row = geometry->rowAt(point.y());
    // rowAt gives 0 off any row, and the widget may report a row past the model's count; neither
    // is a hit.
    if (row < 1 || row > RowCount(view))
        return std::nullopt;
    return HitTestResult{row, columnAt(geometry->columnLeftEdges(), point.x())};
}

int ResultTable::columnAt(const QList<int> &leftEdges, int x)
{
    // For example, with left edges {0, 30, 110}, x = 50 gives column 1, and x = 0 gives -1 because
    // the test is strict.
    for (int column = int(leftEdges.size()) - 1; column >= 0; --column) {
        if (leftEdges[column] < x)
            return column;
    }
    return -1;
}

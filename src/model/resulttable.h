#pragma once

#include "resultviewmodel.h"

#include <QObject>
#include <QPoint>

#include <optional>

// Which of the two views of the result table.
enum class ResultView {
    Main, // ListView1: every row of the current work list
    Filtered, // ListView2: the rows the result filter kept
};

// Where a point of a view falls, as the window's view widget measures it.
class ResultViewGeometry
{
public:
    virtual ~ResultViewGeometry() = default;
    // 1-based row under the vertical position, or 0.
    virtual int rowAt(int y) const = 0;
    // Left edge of each column, in the same coordinates as the point.
    virtual QList<int> columnLeftEdges() const = 0;
};

struct HitTestResult
{
    int row = 0; // 1-based; 0 when no row is under the point
    int column = -1; // the last column whose left edge lies left of the point; -1 for none
};

// The grid of domains and measures shared by every part of the program. One model per view;
// row indices are 1-based and shift when earlier rows are removed. Operations on a row index
// that does not exist do nothing (a read gives the empty text).
class ResultTable : public QObject
{
    Q_OBJECT

public:
    explicit ResultTable(QObject *parent = nullptr);

    ResultViewModel *model(ResultView view);
    const ResultViewModel *model(ResultView view) const;

    void SetUpColumns(ResultView view);
    // The new row's number cell is the view's row count before the append.
    RowId AppendRow(ResultView view, const QString &domain);
    // Many rows at once, packed before they are shown (see ResultViewModel::RowBatch).
    void appendRows(ResultView view, ResultViewModel::RowBatch &&batch)
    {
        model(view)->appendRows(std::move(batch));
    }
    // Appends a copy of a row of another view, its number text included.
    RowId AppendCopiedRow(ResultView target, ResultView source, int sourceRow);
    int RowCount(ResultView view) const;
    QString Cell(ResultView view, int row, int column) const;
    void SetCell(ResultView view, int row, int column, const QString &text);
    // A measure's answer or failure; a failed cell reads "失败" and knows its cause.
    void setValue(ResultView view, int row, int column, const MeasureValue &value);
    MeasureValue value(ResultView view, int row, int column) const;
    bool isFailed(ResultView view, int row, int column) const;
    // Where a cell's answer came from, for its tooltip (see ResultViewModel::setNote).
    void setNote(ResultView view, int row, int column, const QString &note);
    void RemoveRow(ResultView view, int row);
    // The rows for which `doomed` holds, judged before any goes, removed in one pass; the
    // others keep their order and number texts. Returns how many went.
    int RemoveRowsWhere(ResultView view, const std::function<bool(int row)> &doomed);
    void Clear(ResultView view);

    // Stable identity of a row, 0 for an index that does not exist.
    RowId rowId(ResultView view, int row) const;
    // The row's current index, 0 once it is gone.
    int rowIndexOf(ResultView view, RowId id) const;
    // The index of the first row after `id` in append order, 0 when there is none.
    int indexAfter(ResultView view, RowId id) const;
    // Writes into the row with that identity wherever it now stands; false once it is gone.
    bool setCellOfRow(ResultView view, RowId id, int column, const QString &text);
    bool setValueOfRow(ResultView view, RowId id, int column, const MeasureValue &value);
    // Names what a column shows, in both views (e.g. "Tranco排名" when Tranco feeds the rank).
    void setColumnHeader(int column, const QString &text);

    void ShowMainView();
    void ShowFilteredView();
    ResultView ActiveView() const;
    int FilteredViewActive() const { return m_filteredViewActive; }

    void setGeometry(ResultView view, const ResultViewGeometry *geometry);
    std::optional<HitTestResult> HitTest(ResultView view, QPoint point) const;
    // The column under x: scanning from the last column, the first whose left edge is strictly
    // left of x; -1 when there is none.
    static int columnAt(const QList<int> &leftEdges, int x);

Q_SIGNALS:
    void visibleViewChanged(ResultView visible);

private:
    void setFilteredViewActive(int active);

    ResultViewModel m_main;
    ResultViewModel m_filtered;
    const ResultViewGeometry *m_geometry[2] = {nullptr, nullptr};
    qint16 m_filteredViewActive = 0;
};

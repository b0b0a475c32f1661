/*
 * Shows one view of the result table through a ResultSortModel and paints failed cells apart.
 * Column widths and the column count come from the table's own ResultViewModel. Every row the view
 * reports is turned from a 0-based view row into the table's 1-based row through the sort model.
 * Double-clicks, local files dropped on the view and moves of the current row are passed on as
 * signals.
 */
#include "resulttableview.h"

#include "form/resultsortmodel.h"

#include <QStyledItemDelegate>

#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>

#include <limits>

namespace {

// A failed measure cell stands apart from every answer: its own colour, its cause in the tooltip
// (the model gives that).
class FailedCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Cells that did not fail keep the default style.
        if (!index.data(ResultViewModel::FailedRole).toBool())
            return;
        const QColor failed = ResultTableView::failureColour();
        option->palette.setColor(QPalette::Text, failed);
        // A lighter shade keeps a failed cell readable and still distinct on the selection
        // highlight.
        option->palette.setColor(QPalette::HighlightedText, failed.lighter(180));
        option->font.setItalic(true);
    }
};

// The first local file among dropped items.
QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    // Dropped items that are not local files are skipped; only the first local file counts.
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

} // namespace

ResultTableView::ResultTableView(ResultTable &table, ResultSortModel &shown, ResultView view,
                                 QWidget *parent)
    : QTableView(parent)
    , m_rows(table.model(view))
    , m_shown(&shown)
{
    setObjectName(view == ResultView::Main ? QStringLiteral("ListView1")
                                           : QStringLiteral("ListView2"));
    setModel(m_shown);
    setItemDelegate(new FailedCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header's clicks go to the sort model's own cycle, not to Qt's two-way sorting.
    setSortingEnabled(false);
    setAcceptDrops(true);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView *header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    connect(header, &QHeaderView::sectionClicked, m_shown, &ResultSortModel::headerClicked);
    connect(m_shown, &ResultSortModel::sortChanged, this, &ResultTableView::showSortIndicator);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(false);

    // Uniform fixed rows keep a whole day's list cheap to lay out and scroll.
    QHeaderView *rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);

    // Widths come from the row model, and are applied again after each of its resets and once now.
    connect(m_rows, &QAbstractItemModel::modelReset, this, &ResultTableView::applyColumnWidths);
    // The header forgets hidden sections when the rows are set up afresh.
    connect(m_shown, &QAbstractItemModel::modelReset, this, &ResultTableView::updateShownColumns);
    applyColumnWidths();
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Q_EMIT currentTableRowChanged(currentTableRow()); });
    // Gives the table this view as its geometry for this kind of view.
    table.setGeometry(view, this);
}

void ResultTableView::applyColumnWidths()
{
    for (int column = 0; column < m_rows->columnCount(); ++column)
        setColumnWidth(column, m_rows->columnWidth(column));
}

void ResultTableView::setColumnShown(std::function<bool(int column)> shown)
{
    m_columnShown = std::move(shown);
    updateShownColumns();
}

void ResultTableView::updateShownColumns()
{
    for (int column = 0; column < m_shown->columnCount(); ++column)
        setColumnHidden(column, m_columnShown && !m_columnShown(column));
}

int ResultTableView::currentTableRow() const
{
    const QModelIndex current = currentIndex();
    // Example: the top visible row has view row 0, so sourceRow is asked for 1 and returns
    // wherever sorting took that row from.
    return current.isValid() ? m_shown->sourceRow(current.row() + 1) : 0;
}

void ResultTableView::showSortIndicator(int column, Qt::SortOrder order)
{
    QHeaderView *header = horizontalHeader();
    // A negative column means unsorted, so the indicator is hidden.
    header->setSortIndicatorShown(column >= 0);
    header->setSortIndicator(column, order);
}

int ResultTableView::rowAt(int y) const
{
    // Below the last row QTableView::rowAt gives −1, which becomes 0 here before the mapping.
    return m_shown->sourceRow(QTableView::rowAt(y) + 1);
}

QList<int> ResultTableView::columnLeftEdges() const
{
    QList<int> edges;
    // A hidden column is under no point.
    for (int column = 0; column < m_rows->columnCount(); ++column)
        edges.append(isColumnHidden(column) ? std::numeric_limits<int>::max()
                                            : columnViewportPosition(column));
    return edges;
}

void ResultTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler runs first, so the selection has moved before the signal goes out.
    QTableView::mouseDoubleClickEvent(event);
    Q_EMIT doubleClickedAt(event->position().toPoint());
}

void ResultTableView::dragEnterEvent(QDragEnterEvent *event)
{
    // Drags that carry no local file are left to the base view; those that do are accepted
    // anywhere on the view.
    if (droppedFile(event->mimeData()).isEmpty())
        return QTableView::dragEnterEvent(event);
    event->acceptProposedAction();
}

void ResultTableView::dragMoveEvent(QDragMoveEvent *event)
{
    if (droppedFile(event->mimeData()).isEmpty())
        return QTableView::dragMoveEvent(event);
    event->acceptProposedAction();
}

void ResultTableView::dropEvent(QDropEvent *event)
{
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        return QTableView::dropEvent(event);
    event->acceptProposedAction();
    Q_EMIT fileDropped(path);
}

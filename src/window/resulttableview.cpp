#include "resulttableview.h"

#include <QHeaderView>
#include <QMouseEvent>

ResultTableView::ResultTableView(ResultTable &table, ResultView view, QWidget *parent)
    : QTableView(parent)
    , m_rows(table.model(view))
{
    setObjectName(view == ResultView::Main ? QStringLiteral("ListView1")
                                           : QStringLiteral("ListView2"));
    setModel(m_rows);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView *header = horizontalHeader();
    header->setSectionsClickable(false);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(false);

    // Uniform fixed rows keep a whole day's list cheap to lay out and scroll.
    QHeaderView *rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);

    connect(m_rows, &QAbstractItemModel::modelReset, this, &ResultTableView::applyColumnWidths);
    applyColumnWidths();
    table.setGeometry(view, this);
}

void ResultTableView::applyColumnWidths()
{
    for (int column = 0; column < m_rows->columnCount(); ++column)
        setColumnWidth(column, m_rows->columnWidth(column));
}

int ResultTableView::rowAt(int y) const
{
    return QTableView::rowAt(y) + 1;
}

QList<int> ResultTableView::columnLeftEdges() const
{
    QList<int> edges;
    for (int column = 0; column < m_rows->columnCount(); ++column)
        edges.append(columnViewportPosition(column));
    return edges;
}

void ResultTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    Q_EMIT doubleClickedAt(event->position().toPoint());
}

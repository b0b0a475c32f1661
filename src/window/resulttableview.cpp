#include "resulttableview.h"

#include <QStyledItemDelegate>

#include <QHeaderView>
#include <QMouseEvent>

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
        if (!index.data(ResultViewModel::FailedRole).toBool())
            return;
        const QColor failed = ResultTableView::failureColour();
        option->palette.setColor(QPalette::Text, failed);
        option->palette.setColor(QPalette::HighlightedText, failed.lighter(180));
        option->font.setItalic(true);
    }
};

} // namespace

ResultTableView::ResultTableView(ResultTable &table, ResultView view, QWidget *parent)
    : QTableView(parent)
    , m_rows(table.model(view))
{
    setObjectName(view == ResultView::Main ? QStringLiteral("ListView1")
                                           : QStringLiteral("ListView2"));
    setModel(m_rows);
    setItemDelegate(new FailedCellDelegate(this));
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

#pragma once

#include "measurevalue.h"
#include "resultcolumns.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringView>

#include <array>
#include <functional>
#include <vector>

// A row's identity: it never changes and is never reused, so a result that arrives after other
// rows were removed still finds its own row.
using RowId = quint64;

// The rows of one view of the result table. Rows are addressed by 1-based index, in append
// order; they are never sorted and never edited in place by the user.
//
// The ten cells of a row are packed into one string with their end offsets: a whole day of
// deletions (100,000 rows) then costs one allocation per row instead of ten.
class ResultViewModel : public QAbstractTableModel
{
    Q_OBJECT

    struct Row;

public:
    explicit ResultViewModel(QObject *parent = nullptr);

    // Rows and headers both; the view is shown without headers until setUpColumns().
    void setUpColumns();
    bool hasColumns() const { return m_hasColumns; }
    int columnWidth(int column) const;

    RowId appendRow(const QString &number, const QString &domain);
    // A copy of a row of another view, its number text included, as one packed string.
    RowId appendCopyOf(const ResultViewModel &source, int row);
    // The measure cells of a row built before it is shown; an empty answer leaves a cell empty.
    using MeasureCells = std::array<MeasureValue, ResultColumn::MeasureCount>;
    // Rows packed away from the model, on any thread, to be appended in one insertion: a stored
    // day comes back without a signal and a string copy per cell.
    class RowBatch
    {
    public:
        // Rows numbered on from `firstNumber`, the rows the view will hold before them; should
        // that be wrong when they are appended, they are numbered again.
        explicit RowBatch(qsizetype firstNumber = 0);
        ~RowBatch();
        RowBatch(RowBatch &&) noexcept;
        RowBatch &operator=(RowBatch &&) noexcept;
        void reserve(qsizetype rows);
        void add(QStringView domain, const MeasureCells &measures);
        qsizetype size() const { return qsizetype(m_rows.size()); }

    private:
        friend class ResultViewModel;
        qsizetype m_firstNumber = 0;
        std::vector<Row> m_rows; // identities are given on appending
        struct Failure
        {
            size_t row;
            int column;
            QString reason;
        };
        std::vector<Failure> m_failures;
    };
    // Numbers the rows on from the rows there.
    void appendRows(RowBatch &&batch);
    int rowCountOfView() const { return int(m_rows.size()); }
    QString cell(int row, int column) const;
    QStringView cellView(int row, int column) const;
    // Writes an answer: the cell is no longer failed.
    void setCell(int row, int column, const QString &text);
    // Writes an answer or a failure ("失败", its cause kept for the tooltip).
    void setValue(int row, int column, const MeasureValue &value);
    // A word on where the cell's answer came from, for its tooltip, until it is written again.
    void setNote(int row, int column, const QString &note);
    MeasureValue value(int row, int column) const;
    bool isFailed(int row, int column) const;

    // The header of a column: what the column shows (a provider may rename a measure's column).
    QString headerText(int column) const;
    void setHeaderText(int column, const QString &text);
    void removeRow(int row);
    // Removes every row for which `doomed` (given the 1-based index) holds, judging all rows as
    // the view stands before any goes; the rest keep their order. One pass, so thinning a large
    // view costs no more than one scan of it. Returns how many rows went.
    int removeRowsWhere(const std::function<bool(int row)> &doomed);
    void clear();

    RowId rowId(int row) const;
    // The row's current 1-based index, or 0 when the row is gone.
    int rowIndexOf(RowId id) const;
    // The 1-based index of the first row that came after `id` (whether or not `id` is still
    // there), or 0 when none did: a cursor that survives rows removed around it.
    int indexAfter(RowId id) const;

    // True on a failed cell, for the view to draw it apart.
    static constexpr int FailedRole = Qt::UserRole + 1;

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Row
    {
        RowId id;
        QString cells;
        std::array<quint32, ResultColumn::Count> ends;
    };

    bool validRow(int row) const { return row >= 1 && row <= int(m_rows.size()); }
    static bool validColumn(int column) { return column >= 0 && column < ResultColumn::Count; }
    static QStringView cellOf(const Row &row, int column);
    RowId appendPacked(Row &&row);
    // An answer when `reason` is null, else a failure with that cause.
    void write(int row, int column, const QString &text, const QString *reason);
    static_assert(ResultColumn::Count <= 16);
    static quint64 reasonKey(RowId id, int column) { return id * 16 + quint64(column); }
    // The cause of a failed cell; nullptr for an answer.
    const QString *failureReason(const Row &row, int column) const;

    std::vector<Row> m_rows;
    bool m_hasColumns = false;
    // Failures are few: a cell is failed when its cause stands here, keyed by row identity and
    // column (identities are never reused, so a removed row's entry can mislead nobody).
    QHash<quint64, QString> m_failureReasons;
    // Where an answer came from when it is not the service just now (the store's cache): shown
    // in the cell's tooltip, gone when the cell is written again.
    QHash<quint64, QString> m_notes;
    std::array<QString, ResultColumn::Count> m_headerTexts;
};

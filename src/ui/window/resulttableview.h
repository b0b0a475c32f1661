#pragma once

#include "ui/resulttable.h"

#include <QTableView>

// One view of the result table: a report list with the ten headers, whole-row selection, no
// sorting and no editing in place.
class ResultTableView : public QTableView, public ResultViewGeometry
{
    Q_OBJECT

public:
    ResultTableView(ResultTable &table, ResultView view, QWidget *parent = nullptr);

    // ResultViewGeometry, in viewport coordinates.
    int rowAt(int y) const override;
    QList<int> columnLeftEdges() const override;

private:
    void applyColumnWidths();

    ResultViewModel *m_rows;
};

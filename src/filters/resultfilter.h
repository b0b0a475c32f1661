#pragma once

#include <QObject>
#include <QString>

class FormModel;
class ResultTable;

// The result filter of Combo4, Text3 and Command11: copies the rows of the main view that meet
// one condition on one measure into the filtered view and shows it. Each press rebuilds the
// filtered view from the main view, so conditions never combine.
class ResultFilter : public QObject
{
    Q_OBJECT

public:
    ResultFilter(FormModel &controls, ResultTable &table, QObject *parent = nullptr);

    void Command11_Click();

private:
    FormModel &m_controls;
    ResultTable &m_table;
};

#pragma once

#include "formmodel.h"
#include "resultcolumns.h"

#include <QString>

// The tick box of measure m: Check2_0 … Check2_7 for the classic eight, Check6_0 … Check6_5
// for archive history and registration dates.
inline FormControl *measureBox(const FormModel &controls, int measure)
{
    return measure < ResultColumn::ClassicMeasureCount
        ? controls.control(QStringLiteral("Check2"), measure)
        : controls.control(QStringLiteral("Check6"), measure - ResultColumn::ClassicMeasureCount);
}

// Whether a column of the result table is shown: the classic ten always, the others while their
// measure is ticked.
inline bool isColumnShown(const FormModel &controls, int column)
{
    return column < ResultColumn::ClassicCount
        || (column < ResultColumn::Count
            && measureBox(controls, column - ResultColumn::FirstMeasure)->isOn());
}

// The result filter's readers of numbers: the threshold typed into Text3 and the number a
// measure cell starts with. Input: threshold text, a zero byte, cell text.
#include "filters/cellnumber.h"
#include "fuzzsupport.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    const qsizetype split = input.indexOf('\0');
    const QString threshold = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString cell = QString::fromUtf8(split < 0 ? QByteArray() : input.mid(split + 1));

    const std::optional<double> limit = CellNumber::threshold(threshold);
    if (limit && !std::isfinite(*limit))
        __builtin_trap();
    for (const QString &text : {threshold, cell}) {
        const std::optional<double> value = CellNumber::leadingNumber(text);
        if (value && !std::isfinite(*value))
            __builtin_trap();
        CellNumber::isWholeNumber(text);
        CellNumber::trimSpaces(text);
    }
    return 0;
}

// Typed or pasted names through the import panel: Text4, then 确认添加.
#include "fuzzsupport.h"
#include "platform/recorders.h"
#include "form/mainform.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::makeApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static RecordingMessageBoxes boxes;
    static MainForm form(boxes);
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    form.control(u"Text4"_s)->setText(text);
    form.control(u"Command14"_s)->click();

    // One row for each non-empty line, each holding its line.
    const QList<QStringView> lines = QStringView(text).split(u"\r\n"_s, Qt::SkipEmptyParts);
    ResultTable &table = form.table();
    if (table.RowCount(ResultView::Main) != lines.size())
        __builtin_trap();
    for (int row = 1; row <= lines.size(); ++row) {
        if (table.Cell(ResultView::Main, row, ResultColumn::Domain) != lines[row - 1])
            __builtin_trap();
    }
    return 0;
}

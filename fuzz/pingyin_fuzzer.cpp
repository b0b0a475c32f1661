// The pinyin screen over arbitrary lines, from Text1 to the rewritten main view.
#include "filters/pingyin.h"
#include "fuzzsupport.h"
#include "platform/recorders.h"
#include "model/resulttable.h"

// Creates the one application object once, before any input runs, for the parts of the screen that
// need one.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::makeApplication();
    return 0;
}

// Each input gets a fresh table, message boxes and screen, so nothing carries over between runs.
// After command1, the loop reads the text left in Text1 and counts the non-empty lines whose stage
// is zero.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RecordingMessageBoxes boxes;
    ResultTable table;
    Pingyin screen(table, boxes);
    screen.Text1 = QString::fromUtf8(FuzzSupport::bytes(data, size));
    screen.command1();
    int survivors = 0;
    for (QStringView line : QStringView(screen.Text1).split(u"\r\n")) {
        Pingyin::labelOf(line);
        if (!line.isEmpty() && Pingyin::stageDropping(line) == 0)
            ++survivors;
    }
    (void)survivors;
    return 0;
}

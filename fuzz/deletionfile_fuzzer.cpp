// The registry's deletion file through the collector and the screen of the search panel. The
// first byte picks the panel's choices, the rest is the file as it comes over the wire.
#include "fuzzsupport.h"
#include "platform/recorders.h"
#include "sources/deletionfile.h"
#include "sources/searchpanel.h"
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
    static SearchPanel panel(form.controls());
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    form.control(u"Option1"_s, choice % 6)->setValue(1);
    form.control(u"Option2"_s, 4 + (choice >> 3 & 1))->setValue(1);
    for (int tick = 0; tick < 5; ++tick)
        form.control(u"Check1"_s, tick)->setValue(choice >> (4 + tick % 4) & 1);

    const QString file = FuzzSupport::page(data + 1, size - 1, u"gb2312"_s);
    const QStringList candidates = DeletionFile::collectCandidates(file);
    const QStringList kept = DeletionFile::screen(candidates, panel);
    if (kept.size() > candidates.size())
        __builtin_trap();
    for (const QString &name : candidates)
        DeletionFile::characterCount(name);
    return 0;
}

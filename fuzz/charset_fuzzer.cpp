// The bytes-to-text converter; the first byte picks one of the charset names the program uses.
#include "fuzzsupport.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const QString charsets[] = {u"gb2312"_s, u"utf-8"_s, u"UTF-8"_s, u"GBK"_s};
    const QString text = FuzzSupport::page(data + 1, size - 1, charsets[data[0] % 4]);
    // No decoder makes more characters than bytes it was given.
    if (text.size() > qsizetype(size - 1))
        __builtin_trap();
    return 0;
}

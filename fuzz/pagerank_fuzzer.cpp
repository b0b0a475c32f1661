// The shape test that decides whether a domain is looked up, and the checksum of what passes.
#include "fuzzsupport.h"
#include "query/przhihuoqu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    if (przhihuoqu::IsHostName(text)) {
        const QString sum = przhihuoqu::PageRankChecksum(text);
        if (!sum.startsWith(u'8'))
            __builtin_trap();
    }
    // Any text still gets a checksum; only its value is meaningless.
    przhihuoqu::PageRankChecksum(text);
    if (size >= 5) {
        const quint32 value = quint32(data[0]) | quint32(data[1]) << 8 | quint32(data[2]) << 16
            | quint32(data[3]) << 24;
        przhihuoqu::ShiftLeft32(value, data[4] % 32);
        przhihuoqu::ShiftRight32(value, data[4] % 32);
    }
    return 0;
}

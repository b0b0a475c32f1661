// The backorder site's result page, decoded as the search decodes it, through both readers.
#include "fuzzsupport.h"
#include "sources/backorderrows.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = FuzzSupport::page(data, size, u"gb2312"_s);
    const QList<BackorderRows::Record> records = BackorderRows::parse(page);
    const QString text = ParseBackorderRows(page);
    // Every record gives one CR LF terminated line of the text.
    if (text.count(u"\r\n"_s) < records.size())
        __builtin_trap();
    return 0;
}

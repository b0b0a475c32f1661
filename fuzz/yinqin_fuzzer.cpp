// One measure parser of the query engine, chosen at build time, on a page decoded in the
// charset its service uses.
#include "fuzzsupport.h"
#include "query/yinqin.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = FuzzSupport::page(data, size, QStringLiteral(YINQIN_CHARSET));
    const QString cell = yinqin::YINQIN_PARSER(page);
    (void)cell.size();
    return 0;
}

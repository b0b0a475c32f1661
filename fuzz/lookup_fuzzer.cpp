// The body of the deletion look-up page through the reader of its result section.
#include "fuzzsupport.h"
#include "sources/lookup.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::makeApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const LookupResult result = readLookupResult(FuzzSupport::page(data, size, u"gb2312"_s));
    for (const std::optional<QString> &value : result.values)
        (void)(value ? value->size() : 0);
    return 0;
}

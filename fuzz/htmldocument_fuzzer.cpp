// The look-up page as the headless page loader takes it: charset sniffed from the bytes, the
// document parsed, every element clicked (submissions built), the body read for the result.
#include "fuzzsupport.h"
#include "platform/htmldocument.h"
#include "sources/lookup.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::makeApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    QString charset = HtmlDocument::sniffCharset(bytes);
    if (!CharsetConverter::isKnown(charset))
        charset = u"gb2312"_s;
    HtmlDocument document = HtmlDocument::parse(CharsetConverter::toText(bytes, charset),
                                                QUrl(u"http://127.0.0.1/DomainDel/"_s), charset);
    for (qsizetype i = 0; i < document.elementCount(); ++i) {
        document.setValue(i, u"中国人.cn"_s);
        document.click(i);
    }
    document.frameUrls();
    readLookupResult(document.bodyInnerHtml());
    return 0;
}

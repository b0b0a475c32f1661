#include "classicanswer.h"

using namespace Qt::StringLiterals;

namespace ClassicAnswer {

namespace {

bool containsAny(const QString &page, std::initializer_list<const char16_t *> markers)
{
    for (const char16_t *marker : markers) {
        if (page.contains(QStringView(marker)))
            return true;
    }
    return false;
}

bool recognised(int measure, const QString &page)
{
    switch (measure) {
    case 0: // Baidu counts: a count, or Baidu's "nothing found"
    case 1:
        return containsAny(page, {u"找到相关结果", u"找到相关网页", u"没有找到"});
    case 7: // the related word comes from the same result page, suggestion or not
        return containsAny(page, {u"您要找的是不是", u"找到相关结果", u"找到相关网页", u"没有找到"});
    case 2: // the relay page only paces the pass
        return true;
    case 3:
        return containsAny(page, {u"网页： 共", u"没有找到"});
    case 4:
        return containsAny(page, {u"<ALEXA", u"\" TEXT=\""});
    case 5:
        return containsAny(page, {u">210 : Domain", u">211 : Domain"});
    case 6:
        return containsAny(page, {u"<b>详细信息</b>", u"没有符合条件的记录"});
    default:
        return false;
    }
}

} // namespace

std::optional<Failure> shapeFailure(int measure, const QString &page)
{
    if (recognised(measure, page))
        return std::nullopt;
    return Failure{FailureCause::Unparsable, 0, {}};
}

} // namespace ClassicAnswer

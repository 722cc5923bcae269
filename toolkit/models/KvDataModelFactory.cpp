/*
 * Turns a model name and its parameter text into a new list or tree model. A few names are matched
 * by their position in one comma-separated list and built directly. The rest go to the
 * process-wide registry, whose creator receives the same name and parameter.
 */
#include "toolkit/models/KvDataModelFactory.h"

#include "framework/base/TextValues.h"
#include "toolkit/models/CKvBasicListDataModel.h"
#include "toolkit/models/CKvBasicTreeDataModel.h"
#include "toolkit/models/CKvFileChooserTreeDataModel.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace {

constexpr char16_t kKnownModels[]
    = u"BasicListDataModel,SimpleDictListDataModel,BasicTreeDataModel,FileChooserTreeDataModel,"
      u"XMLTreeDataModel";
// These count words in kKnownModels from 0, so reordering that list means renumbering them. Words
// 1 and 4 have no case in CreateDataModel and go on to the registry.
constexpr INT kBasicList = 0;
constexpr INT kBasicTree = 2;
constexpr INT kFileChooserTree = 3;

bool IsBlank(WCHAR unit)
{
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}

// One decimal number as "%d" reads it: blanks, a sign, digits (clamped to 32 bits).
std::optional<INT> ReadNumber(const WCHAR*& at)
{
    while (*at && IsBlank(*at))
        ++at;
    const bool negative = *at == u'-';
    if (*at == u'-' || *at == u'+')
        ++at;
    if (*at < u'0' || *at > u'9')
        return std::nullopt;
    long long value = 0;
    for (; *at >= u'0' && *at <= u'9'; ++at) {
        // Digits past the limit are skipped, not added, so a long run cannot overflow: 99999999999
        // stops at 9999999999 and is clamped to 2147483647.
        if (value <= INT_MAX)
            value = value * 10 + (*at - u'0');
    }
    if (negative)
        value = -value;
    return static_cast<INT>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

KvDataModel MakeBasicList(const WCHAR* parameter)
{
    INT capacity = CKvBasicListDataModel::kDefaultCapacity;
    INT step = CKvBasicListDataModel::kDefaultGrowthStep;
    if (const WCHAR* at = parameter) {
        // The step is read only after a capacity directly followed by a comma: "200, 25" gives 200
        // and 25, while ",25" keeps both defaults.
        if (const std::optional<INT> first = ReadNumber(at)) {
            capacity = *first;
            if (*at == u',') {
                ++at;
                if (const std::optional<INT> second = ReadNumber(at))
                    step = *second;
            }
        }
    }
    return {new CKvBasicListDataModel(capacity, step), nullptr};
}

} // namespace

KvCreatorRegistry<KvDataModelCreator>& DataModelRegistry()
{
    static KvCreatorRegistry<KvDataModelCreator> registry;
    return registry;
}

KvDataModel CreateDataModel(const WCHAR* name, const WCHAR* parameter)
{
    if (!name)
        return {};
    switch (FindListWord(name, kKnownModels, u',', -1)) {
    case kBasicList:
        return MakeBasicList(parameter);
    case kBasicTree:
        return {nullptr, new CKvBasicTreeDataModel()};
    case kFileChooserTree:
        return {nullptr, new CKvFileChooserTreeDataModel()};
    default:
        break;
    }
    const KvDataModelCreator creator = DataModelRegistry().Find(name);
    return creator ? creator(name, parameter) : KvDataModel {};
}

#include "Params/ParamValueText.h"

#include "basictools/mapping/MappingDisplay.h"
#include "basictools/stlutils/utils.h"

#include <exception>
#include <locale>
#include <sstream>

namespace Velmora::WrapperLib {

namespace {

// The versioned entry that applied to an instrument of that version; null for the current one.
const VersionedEntry* EntryOfVersion(const VersionedEntries& inEntries, std::string_view inVersion)
{
    if (inEntries.empty() || inVersion.empty())
        return nullptr;
    Version version;
    try
    {
        version = Version(inVersion);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
    const VersionedEntry* chosen = &inEntries[0];
    for (const VersionedEntry& entry : inEntries)
        if (entry.mVersion <= version)
            chosen = &entry;
    return chosen;
}

} // namespace

std::string FormatParamValueText(const ParamDescriptor& inDescriptor, const ParamValue& inValue, bool inWithUnit)
{
    const float value = inValue.GetFloat();
    std::string text;
    if (const size_t count = inDescriptor.GetItemCount(); count > 0)
        text = inDescriptor.mItemList->mTexts[ItemList::IndexOf(value, count)];
    else
        text = MappingTools::FormatValueWithPrecision(MappingTools::ToMapped(inDescriptor.mMapping, value),
                                                      inDescriptor.mMapping.GetPrecision());
    if (inWithUnit && !inDescriptor.mUnit.empty())
        text.append(" ").append(inDescriptor.mUnit);
    return text;
}

std::string FormatStoredValueText(const ParamDescriptor& inDescriptor, float inValue, std::string_view inVersion)
{
    const VersionedEntry* entry = EntryOfVersion(inDescriptor.mVersionedEntries, inVersion);
    const ItemList* items = entry != nullptr && entry->mItemList != nullptr ? entry->mItemList : inDescriptor.mItemList;
    if (const size_t count = items != nullptr ? items->GetCount() : 0; count > 0)
        return items->mTexts[ItemList::IndexOf(inValue, count)];
    const MappingTools::PotardMappingVariant& mapping =
        entry != nullptr && entry->mItemList == nullptr ? entry->mMapping : inDescriptor.mMapping;
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << MappingTools::ToMapped(mapping, inValue);
    return text.str();
}

} // namespace Velmora::WrapperLib

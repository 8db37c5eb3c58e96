#include "jucevelmoralib/src/core/Preset/PresetData.h"

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"

#include "jucevelmoralib/src/core/Preset/IPresetParamWrapper.h"
#include "jucevelmoralib/src/core/Preset/PresetTypeTables.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kReservedStateMark = "__STATE__RESERVED__";

template <class Map> bool EraseNames(Map& ioMap, const std::vector<std::string>& inNames)
{
    bool removed = false;
    for (const std::string& name : inNames)
        removed = ioMap.erase(name) != 0 || removed;
    return removed;
}

constexpr std::string_view kDefaultMacroNames[] = {"Brightness", "Timbre", "Time", "Movement"};

bool IsAsciiLetter(char inCharacter)
{
    return (inCharacter >= 'a' && inCharacter <= 'z') || (inCharacter >= 'A' && inCharacter <= 'Z');
}

char AsciiLower(char inCharacter)
{
    return inCharacter >= 'A' && inCharacter <= 'Z' ? static_cast<char>(inCharacter - 'A' + 'a') : inCharacter;
}

char AsciiUpper(char inCharacter)
{
    return inCharacter >= 'a' && inCharacter <= 'z' ? static_cast<char>(inCharacter - 'a' + 'A') : inCharacter;
}

// The name's text ends at its first NUL; what follows (padding) stays as it is.
void ReformatMacroName(std::string& ioName)
{
    const size_t end = std::min(ioName.find('\0'), ioName.size());
    bool first = true;
    for (size_t i = 0; i < end; ++i)
    {
        ioName[i] = first ? AsciiUpper(ioName[i]) : AsciiLower(ioName[i]);
        first = false;
    }
    for (size_t start = 0; start < end;)
    {
        if (!IsAsciiLetter(ioName[start]))
        {
            ++start;
            continue;
        }
        size_t stop = start;
        while (stop < end && IsAsciiLetter(ioName[stop]))
            ++stop;
        if (stop - start == 2 && AsciiLower(ioName[start]) == 'f' && AsciiLower(ioName[start + 1]) == 'x')
            ioName.replace(start, 2, "FX");
        start = stop;
    }
}

} // namespace

bool PresetData::RemoveMacrosParameters(PresetData& ioPreset, int inPart, int /*inReserved*/, int inMacro,
                                        bool inSingle)
{
    const std::string prefix = MakeSlotParameterName(static_cast<uint32_t>(std::max(inPart, 0)), "");
    std::vector<std::string> starts;
    for (int m = 1; m <= 4; ++m)
        if (!inSingle || m == inMacro + 1)
        {
            starts.push_back(prefix + "Macro" + std::to_string(m) + "_");
            starts.push_back(prefix + "__Macro" + std::to_string(m) + "_");
        }
    const auto isMacroKey = [&](const auto& inEntry) {
        return std::any_of(starts.begin(), starts.end(),
                           [&](const std::string& inStart) { return inEntry.first.starts_with(inStart); });
    };
    const size_t removed = std::erase_if(ioPreset.mFloatValues, isMacroKey) + std::erase_if(ioPreset.mStringValues, isMacroKey);
    return removed != 0;
}

std::string PresetData::GetMacroNameKey(const PresetData& inPreset, int inMacro)
{
    const PresetDataId& id = inPreset.mId;
    std::string prefix;
    // A multi-part preset with one part keeps the macros with that part; one with both parts (or none)
    // has its own, as a single preset has.
    if (IPresetParamWrapper::IsMultiPartInstrument(id.mInstrumentKey))
    {
        const bool first = id.GetInstrumentPart1() != 0;
        const bool second = id.GetInstrumentPart2() != 0;
        if (first != second)
            prefix = MakeSlotParameterName(first ? 1 : 2, "");
    }
    return prefix + "__Macro" + std::to_string(inMacro) + "_Name";
}

bool PresetData::ResetMacroNames(PresetData& ioPreset, int inMacro, bool inSingle)
{
    for (int m = 1; m <= 4; ++m)
        if (!inSingle || m == inMacro + 1)
            ioPreset.mStringValues[GetMacroNameKey(ioPreset, m)] = std::string(kDefaultMacroNames[m - 1]);
    return true;
}

bool PresetData::ReformatMacroNames(PresetData& ioPreset)
{
    for (int m = 1; m <= 4; ++m)
        if (const auto found = ioPreset.mStringValues.find(GetMacroNameKey(ioPreset, m));
            found != ioPreset.mStringValues.end())
            ReformatMacroName(found->second);
    return true;
}

std::vector<int32_t> PresetData::GetInstrumentIds() const
{
    std::vector<int32_t> keys{mId.mInstrumentKey};
    for (const PresetDataId& child : mChildren)
        keys.push_back(child.mInstrumentKey);
    return keys;
}

bool PresetData::RemoveParameters(const std::vector<std::string>& inNames)
{
    return RemoveParameters(*this, inNames, inNames);
}

bool PresetData::RemoveParameters(PresetData& ioPreset, const std::vector<std::string>& inFloatNames,
                                  const std::vector<std::string>& inStringNames)
{
    const bool floats = EraseNames(ioPreset.mFloatValues, inFloatNames);
    const bool strings = EraseNames(ioPreset.mStringValues, inStringNames);
    return floats || strings;
}

bool PresetData::RemoveReservedStateParameters(PresetData& ioPreset)
{
    return std::erase_if(ioPreset.mStringValues,
                         [](const auto& inEntry) { return inEntry.first.find(kReservedStateMark) != std::string::npos; }) !=
           0;
}

std::string PresetData::Describe() const
{
    std::string text = PresetDataIdToShortString(mId);
    for (const PresetDataId& child : mChildren)
        text += "\n Single - " + PresetDataIdToShortString(child);
    return text;
}

void PresetData::UpgradeVersion(PresetData& ioPreset, const PresetTypeTables& inTables)
{
    ioPreset.mId.RemapTypes(inTables);
    for (PresetDataId& child : ioPreset.mChildren)
        child.RemapTypes(inTables);
    for (auto& list : ioPreset.mChildLists)
        for (PresetDataId& id : list)
            id.RemapTypes(inTables);
    // A list belongs to the part of its place: only empty lists at the end can go without moving another
    // part's list to the wrong part.
    auto& lists = ioPreset.mChildLists;
    while (!lists.empty() && lists.back().empty())
        lists.pop_back();
}

void PresetData::UpgradeVersion(PresetData& ioPreset)
{
    UpgradeVersion(ioPreset, GetPresetTypeTables());
}

PresetDataFactoryModified PresetDataFactoryModified::From(const PresetDataId& inId)
{
    return PresetDataFactoryModified{inId.mLiked};
}

void PresetDataFactoryModified::ApplyTo(PresetDataId& ioId) const
{
    ioId.mLiked = mLiked;
}

bool PresetData::ConvertFxSelectorsFromChildren()
{
    if (mId.mInstrumentKey != 60 || mChildren.empty())
        return false;
    const FxSelectors selectors = GetDefaultFxSelectors(static_cast<uint32_t>(std::max(mChildren[0].mInstrumentKey, 0)));
    mFloatValues["FX1_SELECTOR"] = static_cast<float>(selectors.mFirst) / 12.0f;
    mFloatValues["FX2_SELECTOR"] = static_cast<float>(selectors.mSecond) / 12.0f;
    return true;
}

} // namespace Velmora::JuceVelmoraLib

#include "Remote/RemoteController.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamInterface.h"
#include "Params/ParamValue.h"

#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iostream>
#include <stdexcept>

namespace Velmora::WrapperLib {

namespace {

// The change source of the console's writes.
constexpr uint32_t kConsoleSource = 2;

// The slot a command word addresses: "set1"/"get1" part 1, "set2"/"get2" part 2, else the main slot.
uint32_t SlotOfCommand(const std::string& inCommand)
{
    if (inCommand == "set1" || inCommand == "get1")
        return 1;
    if (inCommand == "set2" || inCommand == "get2")
        return 2;
    return 0;
}

// A number from the start of the text as strtof reads it, leading blanks skipped and trailing
// characters ignored; none when no number can be read.
std::optional<float> ReadLeadingFloat(const std::string& inText)
{
    const CReading<float> read = CNumber<float>::Strto(inText);
    return read ? std::optional<float>(read.mValue) : std::nullopt;
}

bool IsDiscrete(const ParamDescriptor& inDescriptor)
{
    return inDescriptor.mHasItems && inDescriptor.mItemList != nullptr;
}

} // namespace

std::string FormatFixed6(double inValue)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), inValue, std::chars_format::fixed, 6);
    return error == std::errc() ? std::string(buffer, end) : std::string("nan");
}

namespace {
std::string InvalidNameError(const std::string& inName)
{
    return "Error: invalid parameter name: " + inName + "\n";
}
} // namespace

std::optional<ParamId> RemoteController::ResolveParamName(uint32_t inSlot, const std::string& inName) const
{
    const InstrumentParamDescArray& table = InstrumentParamDescArray::GetInstance();
    const uint32_t key = mController->GetSlotInstrumentId(inSlot);
    if (inSlot == 0)
        return table.GetParamIdFromString(key, inName);
    const auto local = table.GetParamIdFromName(key, inName);
    if (!local)
        return std::nullopt;
    return MakeParamIdFromLocal(inSlot, *local);
}

const ParamDescriptor& RemoteController::GetDescriptorOf(ParamId inId) const
{
    const uint32_t slot = SlotOf(inId);
    const uint32_t slotCount = mController->GetSlotCount();
    if (slot >= slotCount)
        return InstrumentParamDescArray::GetInstance().GetDescriptorOfParam(0, inId, slotCount);
    return InstrumentParamDescArray::GetInstance().GetDescriptor(mController->GetSlotInstrumentId(slot),
                                                                 LocalIdOf(inId));
}

std::string RemoteController::CompleteParamName(uint32_t inSlot, const std::string& inPrefix)
{
    auto& names = mParamNames.at(inSlot);
    if (names.empty())
    {
        std::cout << "Creating param names set.";
        if (const ParameterDescriptors* set =
                InstrumentParamDescArray::GetInstance().Find(mController->GetSlotInstrumentId(inSlot)))
        {
            for (const ParamDescriptor& descriptor : set->GetHostDescriptors())
                names.insert(descriptor.mName);
            for (const ParamDescriptor& descriptor : set->GetInternalDescriptors())
                names.insert(descriptor.mName);
        }
    }
    const std::vector<std::string> all(names.begin(), names.end());
    return CompleteWord(inPrefix, all, false);
}

std::string RemoteController::GetParamDisplayName(ParamId inId) const
{
    const std::string& name = mController->GetParamDescriptor(inId).mName;
    const uint32_t slot = SlotOf(inId);
    return slot >= 1 ? JuceVelmoraLib::MakeSlotParameterName(slot, name) : name;
}

float RemoteController::ShownValue(const ParamDescriptor& inDescriptor, float inNormalised) const
{
    if (IsDiscrete(inDescriptor))
    {
        const auto count = static_cast<int64_t>(inDescriptor.GetItemCount());
        if (count == 0)
            return 0.0f;
        const float scaled = std::clamp(inNormalised * static_cast<float>(count), 0.0f, static_cast<float>(count - 1));
        return static_cast<float>(static_cast<int64_t>(scaled));
    }
    const MappingTools::PotardMappingVariant& mapping = inDescriptor.mMapping;
    float position = mapping.IsFlipped() ? 1.0f - inNormalised : inNormalised;
    position = std::clamp(position, 0.0f, 1.0f);
    const float shaped = mapping.GetMapping().Map(position);
    if (mapping.HasOwnRange())
        return shaped;
    return mapping.GetMin() + (mapping.GetMax() - mapping.GetMin()) * shaped;
}

std::string RemoteController::SetParam(const Tokens& inTokens)
{
    const size_t count = inTokens.size();
    if (count <= 2 || count % 2 == 0)
        return UsageError(inTokens[0], false);
    const uint32_t slot = SlotOfCommand(inTokens[0]);
    std::string reply;
    for (size_t i = 1; i + 1 < count; i += 2)
    {
        const std::string& name = inTokens[i];
        const std::string& text = inTokens[i + 1];
        if (name.empty() || text.empty())
        {
            reply += "Error: empty argument.\n";
            continue;
        }
        const auto id = ResolveParamName(slot, name);
        if (!id)
        {
            reply += InvalidNameError(name);
            continue;
        }
        const ParamDescriptor& descriptor = GetDescriptorOf(*id);
        if (descriptor.IsDataParameter())
        {
            // A variable-size parameter takes at most its declared size too: the text is the client's.
            const bool variable = (descriptor.mBehaviourFlags & BehaviourFlag::kVariableSize) != 0;
            if (text.size() > descriptor.mDataSize)
            {
                reply += "Error: data is too big for this parameter. Expected Data Size: " +
                         std::to_string(descriptor.mDataSize) + "\n";
                continue;
            }
            std::string bytes = text;
            if (!variable)
                bytes.resize(descriptor.mDataSize, '\0');
            ParamValue value;
            value.SetData(bytes.data(), bytes.size());
            mController->SetParamValue(kConsoleSource, *id, value);
            reply += "\"" + name + "\" -> \"" + text + "\"\n";
            continue;
        }
        const auto number = ReadLeadingFloat(text);
        if (!number)
        {
            reply += "Error: incorrect value for param " + name + ": " + text + "\n";
            continue;
        }
        const bool normalisedInput = !text.empty() && text.back() == 'n';
        float normalised = 0.0f;
        if (normalisedInput)
        {
            if (!(*number >= 0.0f && *number <= 1.0f))
            {
                reply += "Error: bad normalized value for param " + name + ": " + text + "\n";
                continue;
            }
            normalised = *number;
        }
        else if (IsDiscrete(descriptor))
        {
            const auto items = static_cast<int64_t>(descriptor.GetItemCount());
            // Compared as floats first: a huge number does not fit the integer it is truncated to.
            const bool inRange = *number > -1.0f && *number < static_cast<float>(items);
            const int64_t index = inRange ? static_cast<int64_t>(*number) : -1;
            if (index < 0 || index >= items)
            {
                reply += "Error: bad discrete value for param " + name + ": " + text + ".\nParam has " +
                         std::to_string(items) + " values.\n";
                continue;
            }
            normalised = items == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(items - 1);
        }
        else
        {
            const MappingTools::PotardMappingVariant& mapping = descriptor.mMapping;
            const float min = mapping.GetMin();
            const float max = mapping.GetMax();
            if (!(*number >= std::min(min, max) && *number <= std::max(min, max)))
            {
                reply += "Error: bad mapped value for param " + name + ": " + text + ".\nShould be between " +
                         FormatFixed6(min) + " and " + FormatFixed6(max) + ".\n";
                continue;
            }
            float position = *number;
            if (!mapping.HasOwnRange())
                position = max == min ? 0.0f : (*number - min) / (max - min);
            float x = mapping.GetMapping().InverseMap(position);
            if (mapping.IsFlipped())
                x = 1.0f - x;
            normalised = std::clamp(x, 0.0f, 1.0f);
        }
        ParamValue value(normalised);
        mController->SetParamValue(kConsoleSource, *id, value);
        reply += "\"" + name + "\" -> ";
        if (normalisedInput)
            reply += FormatFixed6(normalised) + "n\n";
        else
            reply += FormatFixed6(*number) + " (" + FormatFixed6(normalised) + "n)\n";
    }
    return reply;
}

std::string RemoteController::CompleteSetParam(const Tokens& inTokens, size_t inIndex)
{
    if (inTokens.size() < inIndex)
        return "Error: internal autocompletion error";
    const uint32_t slot = SlotOfCommand(inTokens[0]);
    if (inIndex % 2 == 1)
        return CompleteParamName(slot, inTokens[inIndex]);
    const auto id = ResolveParamName(slot, inTokens[inIndex - 1]);
    if (!id)
        return {};
    const ParamDescriptor& descriptor = GetDescriptorOf(*id);
    if (descriptor.IsDataParameter())
        return {};
    const float shown = ShownValue(descriptor, mController->GetParamValue(*id));
    if (IsDiscrete(descriptor))
        return "Range:0..." + std::to_string(static_cast<int64_t>(descriptor.GetItemCount()) - 1) +
               "\nCurrent:" + std::to_string(static_cast<int64_t>(shown));
    return "Range:" + FormatFixed6(descriptor.mMapping.GetMin()) + "..." + FormatFixed6(descriptor.mMapping.GetMax()) +
           "\nCurrent:" + FormatFixed6(shown);
}

std::string RemoteController::GetParam(const Tokens& inTokens)
{
    if (inTokens.size() < 2)
        return UsageError(inTokens[0], false);
    const uint32_t slot = SlotOfCommand(inTokens[0]);
    std::string reply;
    for (size_t i = 1; i < inTokens.size(); ++i)
    {
        const std::string& name = inTokens[i];
        if (name.empty())
        {
            reply += "Error: empty argument.\n";
            continue;
        }
        const auto id = ResolveParamName(slot, name);
        if (!id)
        {
            reply += InvalidNameError(name);
            continue;
        }
        const ParamDescriptor& descriptor = GetDescriptorOf(*id);
        if (descriptor.IsDataParameter())
        {
            const ParamValue& value = mController->GetParamInterface(*id).GetValue();
            reply += name + ": " + std::string(reinterpret_cast<const char*>(value.GetBytes()), value.GetSize()) + "\n";
            continue;
        }
        const float normalised = mController->GetParamValue(*id);
        reply +=
            name + ": " + FormatFixed6(ShownValue(descriptor, normalised)) + "(" + FormatFixed6(normalised) + ")\n";
    }
    return reply;
}

std::string RemoteController::CompleteGetParam(const Tokens& inTokens, size_t inIndex)
{
    return CompleteParamName(SlotOfCommand(inTokens[0]), inTokens[inIndex]);
}

void RemoteController::GetMacroParamNames(std::vector<std::string>& outNames) const
{
    outNames.clear();
    std::unordered_set<ParamId> ids;
    mController->CollectMacroParamIds(ids);
    outNames.reserve(ids.size());
    for (const ParamId id : ids)
        outNames.push_back(GetParamDisplayName(id));
}

void RemoteController::PrintMappingTree(std::string& ioOut, ParamId inId, int inDepth, const std::string& inIndent,
                                        std::set<ParamId>& ioVisited) const
{
    ioOut += GetParamDisplayName(inId) + " (" + FormatFixed6(mController->GetParamValue(inId)) + "n)";
    // A parameter already on the way down is shown without its targets again: mappings may loop.
    if (inDepth <= 0 || ioVisited.contains(inId))
    {
        ioOut += "\n";
        return;
    }
    std::vector<ParamId> targets;
    ParamId target = kNoParamId;
    while (mController->GetMacroTarget(inId, targets.size(), target))
        targets.push_back(target);
    if (targets.empty())
        ioOut += " -> empty";
    ioOut += "\n";
    ioVisited.insert(inId);
    for (size_t i = 0; i < targets.size(); ++i)
    {
        const bool last = i + 1 == targets.size();
        ioOut += inIndent + "  |-> ";
        PrintMappingTree(ioOut, targets[i], inDepth - 1, inIndent + (last ? "      " : "  |   "), ioVisited);
    }
    ioVisited.erase(inId);
}

std::string RemoteController::ShowMacro(const Tokens& inTokens)
{
    int depth = 1;
    if (!inTokens[2].empty())
    {
        // The decimal number the word starts with: "2 levels" is 2.
        const auto read = CNumber<int>::Strto(inTokens[2]).Checked();
        if (!read)
            return "Error: bad 'depth' argument in command 'show_macro'. Integer expected.";
        depth = *read;
    }
    depth = std::min(depth, kMaxMacroDepth);
    std::vector<std::string> names;
    if (!inTokens[1].empty())
        names.push_back(inTokens[1]);
    else
    {
        GetMacroParamNames(names);
        std::sort(names.begin(), names.end());
    }
    const InstrumentParamDescArray& table = InstrumentParamDescArray::GetInstance();
    std::string reply;
    for (const std::string& name : names)
    {
        std::optional<ParamId> id;
        uint32_t slot = 0;
        if (name.size() > 4 && name.starts_with("_Slot"))
        {
            size_t position = 5;
            while (position < name.size() && std::isdigit(static_cast<unsigned char>(name[position])) &&
                   slot <= kMaxMacroDepth)
                slot = slot * 10 + static_cast<uint32_t>(name[position++] - '0');
            if (slot > 2)
                continue;
        }
        if (slot == 1 || slot == 2)
            id = table.GetParamIdFromString(mController->GetSlotInstrumentId(slot), name);
        else if (const ParameterDescriptors* set = table.Find(mController->GetProductInstrumentKey()))
            id = set->FindParamIdByName(name);
        if (!id)
        {
            reply += name + " [param not found]\n";
            continue;
        }
        std::set<ParamId> visited;
        PrintMappingTree(reply, *id, depth, "", visited);
    }
    return reply;
}

std::string RemoteController::CompleteShowMacro(const Tokens& inTokens, size_t inIndex)
{
    if (inIndex != 1)
        return {};
    std::vector<std::string> names;
    GetMacroParamNames(names);
    return CompleteWord(inTokens[1], names, false);
}

} // namespace Velmora::WrapperLib

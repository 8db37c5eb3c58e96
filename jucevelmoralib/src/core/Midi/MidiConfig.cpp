#include "jucevelmoralib/src/core/Midi/MidiConfig.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::array<std::string_view, 6> kTakeoverNames = {"none", "hook", "scale", "legacy_relative", "knob",
                                                            "global"};

constexpr ParamAssignmentRef CCRef(int inCC, int inChannel)
{
    return {inCC, inChannel, AssignmentKind::kCC};
}

// Erases an entry, or blanks it when the layout keeps the slot (editable or non-exclusive); gives the
// parameter the entry drove.
template <class Table>
uint32_t EraseOrBlank(Table& ioTable, typename Table::iterator inEntry)
{
    const uint32_t paramId = inEntry->second.mParamId;
    if (inEntry->second.mEditable || inEntry->second.mNonExclusive)
        inEntry->second.mParamId = kNoMidiParamId;
    else
        ioTable.erase(inEntry);
    return paramId;
}

} // namespace

bool TakeoverModeFromName(std::string_view inName, int32_t& outMode) noexcept
{
    const auto found = std::find(kTakeoverNames.begin(), kTakeoverNames.end(), inName);
    if (found == kTakeoverNames.end())
        return false;
    outMode = static_cast<int32_t>(found - kTakeoverNames.begin());
    return true;
}

std::string MidiConfig::CutName(std::string_view inName)
{
    if (inName.size() <= kMaxNameLength)
        return std::string(inName);
    size_t cut = kMaxNameLength;
    // The first byte left out must not continue a character that is kept in part.
    while (cut > 0 && (static_cast<unsigned char>(inName[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(inName.substr(0, cut));
}

int MidiConfig::QuantizeUnit(double inValue, int inSteps, int inIfNaN) noexcept
{
    if (std::isnan(inValue))
        return inIfNaN;
    return static_cast<int>(std::round(std::clamp(inValue, 0.0, 1.0) * inSteps));
}

void MidiConfig::Clear()
{
    mName.clear();
    mCCAssignments.clear();
    mRpnAssignments.clear();
    mNrpnAssignments.clear();
    mParamIndex.clear();
}

const CCAssignment* MidiConfig::FindCC(int inCC, int inChannel) const
{
    const auto found = mCCAssignments.find(CCKey(inCC, inChannel));
    return found != mCCAssignments.end() ? &found->second : nullptr;
}

CCAssignment* MidiConfig::FindCC(int inCC, int inChannel)
{
    const auto found = mCCAssignments.find(CCKey(inCC, inChannel));
    return found != mCCAssignments.end() ? &found->second : nullptr;
}

void MidiConfig::AddReference(uint32_t inParamId, const ParamAssignmentRef& inRef)
{
    std::vector<ParamAssignmentRef>& refs = mParamIndex[inParamId];
    if (std::find(refs.begin(), refs.end(), inRef) == refs.end())
        refs.push_back(inRef);
}

void MidiConfig::EraseReference(uint32_t inParamId, const ParamAssignmentRef& inRef)
{
    const auto found = mParamIndex.find(inParamId);
    if (found == mParamIndex.end())
        return;
    std::vector<ParamAssignmentRef>& refs = found->second;
    if (const auto ref = std::find(refs.begin(), refs.end(), inRef); ref != refs.end())
        refs.erase(ref);
    if (refs.empty())
        mParamIndex.erase(found);
}

void MidiConfig::MoveReference(uint32_t inFromParamId, uint32_t inToParamId, const ParamAssignmentRef& inRef)
{
    if (inFromParamId == inToParamId)
        return;
    EraseReference(inFromParamId, inRef);
    AddReference(inToParamId, inRef);
}

void MidiConfig::RemoveCCAssignment(int inCC, int inChannel)
{
    const auto found = mCCAssignments.find(CCKey(inCC, inChannel));
    if (found == mCCAssignments.end() || found->second.mIgnore)
        return;
    EraseReference(EraseOrBlank(mCCAssignments, found), CCRef(inCC, inChannel));
}

void MidiConfig::RemoveNrpnAssignment(int inNumber, int inChannel, bool inIsNrpn)
{
    const AssignmentKind kind = inIsNrpn ? AssignmentKind::kNrpn : AssignmentKind::kRpn;
    NrpnTable& table = GetNrpnTable(kind);
    const auto found = table.find(NrpnKey(inNumber, inChannel));
    if (found == table.end())
        return;
    EraseReference(EraseOrBlank(table, found), {inNumber, inChannel, kind});
}

void MidiConfig::RemoveOtherAssignmentsOfParam(uint32_t inParamId, int inChannel, int inNumber,
                                               AssignmentKind inKind)
{
    bool newNonExclusive = false;
    if (inKind == AssignmentKind::kCC)
    {
        if (const CCAssignment* target = FindCC(inNumber, inChannel))
            newNonExclusive = target->mNonExclusive;
    }
    else
    {
        const NrpnTable& table = GetNrpnTable(inKind);
        if (const auto target = table.find(NrpnKey(inNumber, inChannel)); target != table.end())
            newNonExclusive = target->second.mNonExclusive;
    }

    const auto indexed = mParamIndex.find(inParamId);
    if (indexed == mParamIndex.end())
        return;
    // The removals below edit the index: walk a copy.
    const std::vector<ParamAssignmentRef> refs = indexed->second;
    for (const ParamAssignmentRef& ref : refs)
    {
        if (ref.mNumber == -1)
            continue;
        if (ref.mKind == AssignmentKind::kCC)
        {
            const CCAssignment* entry = FindCC(ref.mNumber, ref.mChannel);
            if (newNonExclusive || (entry != nullptr && entry->mNonExclusive))
                continue;
            EraseReference(inParamId, ref);
            if (entry != nullptr)
                RemoveCCAssignment(ref.mNumber, ref.mChannel);
        }
        else
        {
            const NrpnTable& table = GetNrpnTable(ref.mKind);
            const auto entry = table.find(NrpnKey(ref.mNumber, ref.mChannel));
            if (newNonExclusive || (entry != table.end() && entry->second.mNonExclusive))
                continue;
            EraseReference(inParamId, ref);
            RemoveNrpnAssignment(ref.mNumber, ref.mChannel, ref.mKind == AssignmentKind::kNrpn);
        }
    }
}

void MidiConfig::AssignCC(int inCC, int inChannel, uint32_t inParamId, bool inIgnore, bool inOnlyIfChanged)
{
    const ParamAssignmentRef ref = CCRef(inCC, inChannel);
    RemoveCCAssignment(inCC, inChannel);
    // An ignored entry survives the removal; the parameter it drove loses its reference here, or the
    // index would later let that parameter evict the new one.
    if (const CCAssignment* kept = FindCC(inCC, inChannel); kept != nullptr && kept->mParamId != inParamId)
        EraseReference(kept->mParamId, ref);
    RemoveOtherAssignmentsOfParam(inParamId, inChannel, inCC, AssignmentKind::kCC);
    AddReference(inParamId, ref);
    CCAssignment& entry = mCCAssignments[CCKey(inCC, inChannel)];
    entry.mParamId = inParamId;
    entry.mRelative = 0;
    entry.mMin = 0;
    entry.mMax = MidiAssignmentConfig::kMaxCCValue;
    entry.mIgnore = inIgnore;
    entry.mOnlyIfChanged = inOnlyIfChanged;
}

void MidiConfig::AssignNrpn(int inNumber, int inChannel, AssignmentKind inKind, const NrpnAssignment& inValues)
{
    RemoveNrpnAssignment(inNumber, inChannel, inKind == AssignmentKind::kNrpn);
    RemoveOtherAssignmentsOfParam(inValues.mParamId, inChannel, inNumber, inKind);
    AddReference(inValues.mParamId, {inNumber, inChannel, inKind});
    GetNrpnTable(inKind)[NrpnKey(inNumber, inChannel)] = inValues;
}

void MidiConfig::SetCCRange(int inCC, int inChannel, double inMin, double inMax)
{
    CCAssignment* entry = FindCC(inCC, inChannel);
    if (entry == nullptr)
        return;
    constexpr int kSteps = MidiAssignmentConfig::kMaxCCValue;
    entry->mMin = static_cast<uint8_t>(QuantizeUnit(inMin, kSteps, 0));
    entry->mMax = static_cast<uint8_t>(QuantizeUnit(inMax, kSteps, kSteps));
}

CCAssignmentInfo MidiConfig::GetCCAssignment(int inCC, int inChannel) const
{
    CCAssignmentInfo info;
    const CCAssignment* entry = FindCC(inCC, inChannel);
    if (entry == nullptr)
        return info;
    constexpr float kSteps = MidiAssignmentConfig::kMaxCCValue;
    info.mParamId = entry->mParamId;
    info.mFound = true;
    info.mMin = static_cast<float>(entry->mMin) / kSteps;
    info.mMax = static_cast<float>(entry->mMax) / kSteps;
    info.mTakeover = entry->mTakeover;
    info.mRelative = entry->mRelative != 0;
    info.mIgnore = entry->mIgnore;
    info.mOnlyIfChanged = entry->mOnlyIfChanged;
    return info;
}

std::vector<std::pair<int, int>> MidiConfig::GetAssignmentsOfParam(uint32_t inParamId, bool inOnlyNonExclusive) const
{
    std::vector<std::pair<int, int>> assignments;
    const auto indexed = mParamIndex.find(inParamId);
    if (indexed == mParamIndex.end())
        return assignments;
    for (const ParamAssignmentRef& ref : indexed->second)
    {
        if (ref.mKind != AssignmentKind::kCC)
            continue;
        if (inOnlyNonExclusive)
        {
            const CCAssignment* entry = FindCC(ref.mNumber, ref.mChannel);
            if (entry == nullptr || !entry->mNonExclusive)
                continue;
        }
        assignments.emplace_back(ref.mNumber, ref.mChannel);
    }
    return assignments;
}

} // namespace Velmora::JuceVelmoraLib

#include "Params/ParameterDescriptors.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib {

namespace {

constexpr int kChannelCount = 16;

void AddToApplicationSet(ApplicationSet& ioSet, ParamId inLocalId, const ParamDescriptor& inDescriptor)
{
    if (!IsInternal(inLocalId))
        ioSet.mHostParams.push_back({inLocalId, &inDescriptor});
    else if (inDescriptor.IsDataParameter())
        ioSet.mInternalDataParams.push_back({inLocalId, &inDescriptor});
    else
        ioSet.mInternalFloatParams.push_back({inLocalId, &inDescriptor});
}

// The helpers every main load has, built once for the process on first use; their storage never
// moves, and no table writes them (DescriptorTable::Mutable copies one first).
const std::vector<ParamDescriptor>& MidiCcHelperDescriptors()
{
    static const std::vector<ParamDescriptor> sHelpers = []
    {
        std::vector<ParamDescriptor> helpers;
        ParameterDescriptors::AppendMidiCcHelperDescriptors(helpers);
        return helpers;
    }();
    return sHelpers;
}

// Which derived lists a descriptor joins (EnterInDerivedLists, FileInApplicationSets).
bool IsMappingRelated(const ParamDescriptor& inDescriptor) noexcept
{
    return (inDescriptor.mMacroMappingFlags & MacroMappingFlag::kMappingRelatedMask) != 0;
}

bool IsEngineListened(const ParamDescriptor& inDescriptor) noexcept
{
    return inDescriptor.mEngineListener && inDescriptor.IsTransmitted();
}

bool IsInPrefFile(const ParamDescriptor& inDescriptor) noexcept
{
    return (inDescriptor.mBehaviourFlags & BehaviourFlag::kSavedInPrefFile) != 0;
}

// Audio-sample paths are applied by states and presets alike; other parameters ignored on load by
// neither.
bool IsAppliedBy(const ParamDescriptor& inDescriptor, uint64_t inSavedBit) noexcept
{
    const uint64_t flags = inDescriptor.mBehaviourFlags;
    return (flags & BehaviourFlag::kAudioSamplePath) != 0 ||
           ((flags & BehaviourFlag::kIgnoreOnLoad) == 0 && (flags & inSavedBit) != 0);
}

constexpr std::string_view kMidiCcHelperPrefix = "MIDI CC helper ";

// A number as the helpers' names write it: decimal digits, no leading zero; none past inMax.
std::optional<int> CanonicalNumber(std::string_view inText, int inMax) noexcept
{
    if (!inText.empty() && inText[0] == '0' && inText.size() > 1)
        return std::nullopt;
    const std::optional<int32_t> value = ReadDecimalDigits(inText, 3);
    if (!value || *value > inMax)
        return std::nullopt;
    return value;
}

} // namespace

bool ParameterDescriptors::MayBeMidiCcHelperName(std::string_view inName) noexcept
{
    return inName.size() > kMidiCcHelperPrefix.size() && inName.starts_with(kMidiCcHelperPrefix);
}

std::optional<size_t> ParameterDescriptors::MidiCcHelperPosition(std::string_view inName) noexcept
{
    // "MIDI CC helper " + controller + " [" + channel + "]"
    if (!MayBeMidiCcHelperName(inName) || inName.back() != ']')
        return std::nullopt;
    const std::string_view rest =
        inName.substr(kMidiCcHelperPrefix.size(), inName.size() - kMidiCcHelperPrefix.size() - 1);
    const size_t open = rest.find(" [");
    if (open == std::string_view::npos)
        return std::nullopt;
    const auto controller = CanonicalNumber(rest.substr(0, open), kMidiCcHelpersPerChannel - 1);
    const auto channel = CanonicalNumber(rest.substr(open + 2), kChannelCount);
    if (!controller || !channel || *channel < 1)
        return std::nullopt;
    return static_cast<size_t>((*channel - 1) * kMidiCcHelpersPerChannel + *controller);
}

// ---------------------------------------------------------------------------------------------
// Table

DescriptorTable::~DescriptorTable() = default;

void DescriptorTable::AppendBorrowed(const ParamDescriptor* inDescriptors, size_t inCount)
{
    if (mBorrowedAt != SIZE_MAX)
        throw std::logic_error("DescriptorTable::AppendBorrowed: the table already borrows a run");
    mBorrowed = inDescriptors;
    mBorrowedAt = mOwn.size();
    mBorrowedCount = inCount;
}

void DescriptorTable::TrimBorrowed(size_t inCount) noexcept
{
    mBorrowedCount = inCount;
}

ParamDescriptor& DescriptorTable::Mutable(size_t inIndex)
{
    if (inIndex < mBorrowedAt)
        return mOwn[inIndex];
    const size_t borrowed = inIndex - mBorrowedAt;
    if (borrowed >= mBorrowedCount)
        return mOwn[inIndex - mBorrowedCount];
    if (!mCopySlots)
    {
        mCopySlots = std::make_unique<CopySlot[]>(mBorrowedCount);
        mCopies.store(mCopySlots.get(), std::memory_order_release);
    }
    if (ParamDescriptor* copy = mCopySlots[borrowed].load(std::memory_order_relaxed))
        return *copy;
    ParamDescriptor& copy = mCopyStorage.emplace_back(mBorrowed[borrowed]);
    mCopySlots[borrowed].store(&copy, std::memory_order_release);
    return copy;
}

// ---------------------------------------------------------------------------------------------
// Set

ParameterDescriptors::ParameterDescriptors() = default;
ParameterDescriptors::~ParameterDescriptors() = default;

void ParameterDescriptors::AddDescriptor(const ParamDescriptor& inDescriptor, ParamId inLocalId)
{
    Add(inDescriptor, inLocalId);
}

void ParameterDescriptors::AddDescriptor(ParamDescriptor&& ioDescriptor, ParamId inLocalId)
{
    Add(std::move(ioDescriptor), inLocalId);
}

template <class Descriptor> void ParameterDescriptors::Add(Descriptor&& inDescriptor, ParamId inLocalId)
{
    const bool internal = IsInternal(inLocalId);
    auto& table = internal ? mInternalDescriptors : mHostDescriptors;
    const ParamId localId = (internal ? kInternalParamBit : 0u) | static_cast<ParamId>(table.size());
    VLOG_CONDITION(localId == inLocalId, "parameters", "AddDescriptor: ", inDescriptor.mName, " given identifier ",
                   inLocalId, " instead of ", localId);

    CheckNotUnindexedHelperName(inDescriptor.mName);
    // One look-up finds a duplicate and makes the entry; until the descriptor is stored right after,
    // nothing reads the entry's name (erasing by position reads none either).
    bool added = false;
    const auto entry = mNameIndex.lazy_emplace(std::string_view(inDescriptor.mName),
                                               [&](const auto& inConstruct)
                                               {
                                                   inConstruct(localId);
                                                   added = true;
                                               });
    if (!added)
        VELMORA_THROW(inDescriptor.mName + ": duplicate parameter name.");
    NoteHelperLikeName(inDescriptor.mName);
    try
    {
        table.push_back(std::forward<Descriptor>(inDescriptor));
    }
    catch (...)
    {
        mNameIndex.erase(entry);
        throw;
    }
    EnterInDerivedLists(localId, table.back());
}

void ParameterDescriptors::EnterLast(bool inInternal)
{
    auto& table = inInternal ? mInternalDescriptors : mHostDescriptors;
    const ParamId localId = (inInternal ? kInternalParamBit : 0u) | static_cast<ParamId>(table.size() - 1);
    const ParamDescriptor& descriptor = table.back();
    bool added = !IsUnindexedHelperName(descriptor.mName);
    if (added)
    {
        added = false;
        mNameIndex.lazy_emplace(std::string_view(descriptor.mName),
                                [&](const auto& inConstruct)
                                {
                                    inConstruct(localId);
                                    added = true;
                                });
    }
    if (!added)
    {
        std::string message = descriptor.mName + ": duplicate parameter name.";
        DropLast(inInternal);
        VELMORA_THROW(message);
    }
    NoteHelperLikeName(descriptor.mName);
    EnterInDerivedLists(localId, descriptor);
}

void ParameterDescriptors::AppendMidiCcHelperDescriptors(std::vector<ParamDescriptor>& ioRun)
{
    ioRun.reserve(ioRun.size() + kMidiCcHelperCount);
    for (int channel = 1; channel <= kChannelCount; ++channel)
        for (int controller = 0; controller < kMidiCcHelpersPerChannel; ++controller)
        {
            ParamDescriptor& helper = ioRun.emplace_back();
            helper.mName = "MIDI CC helper " + std::to_string(controller) + " [" + std::to_string(channel) + "]";
            helper.SetDisplayName(helper.mName);
            helper.mDefaultValue = -1.0f;
            helper.mResetValue = -1.0f;
            helper.mHostFlags = HostFlag::kIsMidiCcHelper;
            helper.mTransmissionMode = TransmissionMode::kNotTransmitted;
            helper.mBehaviourFlags = 0;
        }
}

void ParameterDescriptors::AddMidiCcHelpers()
{
    const std::vector<ParamDescriptor>& helpers = MidiCcHelperDescriptors();
    const size_t first = mHostDescriptors.size();
    // In the table before the name index reads their names.
    mHostDescriptors.AppendBorrowed(helpers.data(), helpers.size());
    EnterMidiCcHelpers(helpers.data(), first, 0);
}

void ParameterDescriptors::AddSharedRun(const std::vector<ParamDescriptor>& inRun, size_t inLeadCount,
                                        bool inWithHelpers)
{
    const size_t count = inLeadCount + (inWithHelpers ? kMidiCcHelperCount : 0);
    if (inRun.size() < count)
        throw std::logic_error("ParameterDescriptors::AddSharedRun: the run is shorter than its lead and helpers");
    // Derived lists point to descriptors, and a borrowed one is replaced by its copy when written.
    for (size_t k = 0; k < inLeadCount; ++k)
        if (JoinsDerivedLists(inRun[k]))
            throw std::logic_error("ParameterDescriptors::AddSharedRun: " + inRun[k].mName +
                                   " would join a derived list");

    const size_t first = mHostDescriptors.size();
    mHostDescriptors.AppendBorrowed(inRun.data(), count);
    for (size_t k = 0; k < inLeadCount; ++k)
    {
        const std::string& name = inRun[k].mName;
        const auto localId = static_cast<ParamId>(first + k);
        bool added = !IsUnindexedHelperName(name);
        if (added)
        {
            added = false;
            mNameIndex.lazy_emplace(std::string_view(name),
                                    [&](const auto& inConstruct)
                                    {
                                        inConstruct(localId);
                                        added = true;
                                    });
        }
        if (!added)
        {
            mHostDescriptors.TrimBorrowed(k);
            VELMORA_THROW(name + ": duplicate parameter name.");
        }
        NoteHelperLikeName(name);
    }
    if (inWithHelpers)
        EnterMidiCcHelpers(inRun.data() + inLeadCount, first + inLeadCount, inLeadCount);
}

void ParameterDescriptors::EnterMidiCcHelpers(const ParamDescriptor* inHelpers, size_t inFirst, size_t inRunOffset)
{
    SetFirstMidiCcHelperIndex(static_cast<uint32_t>(inFirst));
    // They join none of the derived lists: they are not saved, not listened to, not mapped and
    // have no stream.
    if (!mHasHelperLikeName)
    {
        // No name so far can be a helper's: their names stay out of the index, where 2,080 entries
        // made in every main load cost more than telling a helper's position from its name.
        mUnindexedHelpersAt = static_cast<uint32_t>(inFirst);
        return;
    }
    for (size_t k = 0; k < kMidiCcHelperCount; ++k)
    {
        const auto localId = static_cast<ParamId>(inFirst + k);
        bool added = false;
        mNameIndex.lazy_emplace(std::string_view(inHelpers[k].mName),
                                [&](const auto& inConstruct)
                                {
                                    inConstruct(localId);
                                    added = true;
                                });
        if (!added)
        {
            mHostDescriptors.TrimBorrowed(inRunOffset + k);
            VELMORA_THROW(inHelpers[k].mName + ": duplicate parameter name.");
        }
    }
}

void ParameterDescriptors::DropLast(bool inInternal) noexcept
{
    (inInternal ? mInternalDescriptors : mHostDescriptors).pop_back();
}

void ParameterDescriptors::EnterInDerivedLists(ParamId inLocalId, const ParamDescriptor& inDescriptor)
{
    if (IsMappingRelated(inDescriptor))
        mMappingRelated.push_back({inLocalId, &inDescriptor});
    if (IsEngineListened(inDescriptor))
        mEngineListened.push_back({inLocalId, &inDescriptor});
    if (IsInPrefFile(inDescriptor))
        mPrefFile.push_back({inLocalId, &inDescriptor});
    if (inDescriptor.mHasStream)
        mStreamParamIds.push_back(inLocalId);

    FileInApplicationSets(inLocalId, inDescriptor);
}

bool ParameterDescriptors::JoinsDerivedLists(const ParamDescriptor& inDescriptor) noexcept
{
    return IsMappingRelated(inDescriptor) || IsEngineListened(inDescriptor) || IsInPrefFile(inDescriptor) ||
           inDescriptor.mHasStream || IsAppliedBy(inDescriptor, BehaviourFlag::kSavedInState) ||
           IsAppliedBy(inDescriptor, BehaviourFlag::kSavedInPreset);
}

void ParameterDescriptors::FileInApplicationSets(ParamId inLocalId, const ParamDescriptor& inDescriptor)
{
    if (IsAppliedBy(inDescriptor, BehaviourFlag::kSavedInState))
        AddToApplicationSet(mStateSet, inLocalId, inDescriptor);
    if (IsAppliedBy(inDescriptor, BehaviourFlag::kSavedInPreset))
        AddToApplicationSet(mPresetSet, inLocalId, inDescriptor);
}

void ParameterDescriptors::SetBehaviourFlags(ParamId inLocalId, uint64_t inFlags)
{
    ParamDescriptor& descriptor = GetDescriptorForVelmoraMandatoryParameter(inLocalId);
    descriptor.mBehaviourFlags = inFlags;
    // The sets keep their order: the parameter leaves them and comes back at the end when it still
    // belongs.
    for (ApplicationSet* set : {&mStateSet, &mPresetSet})
        for (auto* list : {&set->mInternalFloatParams, &set->mInternalDataParams, &set->mHostParams})
            std::erase_if(*list, [&](const IndexedDescriptor& inEntry) { return inEntry.mLocalId == inLocalId; });
    FileInApplicationSets(inLocalId, descriptor);
}

void ParameterDescriptors::Reserve(size_t inHostCount, size_t inInternalCount)
{
    mNameIndex.reserve(inHostCount + inInternalCount);
    mHostDescriptors.reserve(inHostCount);
    mInternalDescriptors.reserve(inInternalCount);
    // Most parameters are saved: the sets grow to about the tables' sizes, and growing them by
    // doubling would copy them and touch memory that is then given up. Room never written stays
    // untouched.
    for (ApplicationSet* set : {&mStateSet, &mPresetSet})
    {
        set->mHostParams.reserve(inHostCount);
        set->mInternalFloatParams.reserve(inInternalCount);
    }
}

ItemList& ParameterDescriptors::NewItemList()
{
    if (ItemList* spare = std::exchange(mSpareItemList, nullptr))
        return *spare;
    return mItemLists.emplace_back();
}

size_t ParameterDescriptors::ItemListHash::operator()(const ItemList* inList) const noexcept
{
    size_t hash = HashCombine(inList->mTexts.size(), inList->mAutomatic ? 1 : 0);
    for (const auto& text : inList->mTexts)
        hash = HashCombine(hash, std::hash<std::string_view>{}(text));
    for (const int32_t value : inList->mProcessorValues)
        hash = HashCombine(hash, static_cast<uint32_t>(value));
    return hash;
}

bool ParameterDescriptors::ItemListEqual::operator()(const ItemList* inA, const ItemList* inB) const noexcept
{
    return inA->mAutomatic == inB->mAutomatic && inA->mProcessorValues == inB->mProcessorValues &&
           inA->mTexts == inB->mTexts;
}

ItemList& ParameterDescriptors::ShareItemList(ItemList& ioList)
{
    const auto [entry, added] = mSharedItemLists.insert(&ioList);
    ItemList& shared = **entry;
    if (!added && &shared != &ioList)
    {
        // Emptied, not freed: the next list is read into its storage.
        ioList.mTexts.clear();
        ioList.mProcessorValues.clear();
        ioList.mAutomatic = true;
        mSpareItemList = &ioList;
    }
    mLastSharedItemList = &shared;
    return shared;
}

const MappingTools::TablePotardMapping& ParameterDescriptors::AddMappingTable(std::string_view inName,
                                                                              MappingTools::TablePotardMapping inTable)
{
    if (mMappingTables.find(inName) != mMappingTables.end())
        VELMORA_THROW("Custom mapping '" + std::string(inName) + "' already defined");
    auto& stored = mMappingTables[std::string(inName)];
    stored = std::make_unique<MappingTools::TablePotardMapping>(std::move(inTable));
    return *stored;
}

const MappingTools::TablePotardMapping* ParameterDescriptors::FindMappingTable(std::string_view inName) const
{
    const auto it = mMappingTables.find(inName);
    return it != mMappingTables.end() ? it->second.get() : nullptr;
}

void ParameterDescriptors::AddMidiControllerBinding(std::string_view inName, int32_t inController)
{
    const auto id = FindParamIdByName(inName);
    if (!id || IsInternal(*id))
        return;
    auto& ids = mMidiControllerBindings[inController];
    ids.push_back(*id);
    for (int channel = 1; channel <= kChannelCount; ++channel)
    {
        const std::string channelName = "Channel" + std::to_string(channel) + "_" + std::string(inName);
        const auto channelId = FindParamIdByName(channelName);
        if (!channelId)
        {
            // Instruments without per-channel copies have no "Channel1_" one: only a gap is reported.
            if (channel != 1)
                VLOG("parameters", CLog::kError, "A MIDI channel VST3 param is missing: ", channelName);
            break;
        }
        ids.push_back(*channelId);
    }
}

void ParameterDescriptors::SetChannelControllerBinding(std::string_view inName, int32_t inChannel, int32_t inController)
{
    if (const auto id = FindParamIdByName(inName))
        SetChannelControllerBinding(*id, inChannel, inController);
}

void ParameterDescriptors::SetChannelControllerBinding(ParamId inLocalId, int32_t inChannel, int32_t inController)
{
    mChannelControllerBindings[{inChannel, inController}] = inLocalId;
}

const std::vector<ParamId>& ParameterDescriptors::GetMidiControllerParamIds(int32_t inController) const
{
    static const std::vector<ParamId> kNone;
    const auto it = mMidiControllerBindings.find(inController);
    return it != mMidiControllerBindings.end() ? it->second : kNone;
}

std::optional<ParamId> ParameterDescriptors::FindMidiControllerParam(int32_t inController) const
{
    const auto& ids = GetMidiControllerParamIds(inController);
    if (ids.empty())
        return std::nullopt;
    return ids.front();
}

std::optional<ParamId> ParameterDescriptors::FindChannelControllerParam(int32_t inChannel, int32_t inController) const
{
    const auto it = mChannelControllerBindings.find({inChannel, inController});
    if (it == mChannelControllerBindings.end())
        return std::nullopt;
    return it->second;
}

std::optional<ParamId> ParameterDescriptors::FindParamIdByName(std::string_view inName) const
{
    const auto it = mNameIndex.find(inName);
    if (it != mNameIndex.end())
        return *it;
    if (mUnindexedHelpersAt)
        if (const auto position = MidiCcHelperPosition(inName))
            return static_cast<ParamId>(*mUnindexedHelpersAt + *position);
    return std::nullopt;
}

bool ParameterDescriptors::IsUnindexedHelperName(std::string_view inName) const noexcept
{
    return mUnindexedHelpersAt && MayBeMidiCcHelperName(inName) && MidiCcHelperPosition(inName).has_value();
}

void ParameterDescriptors::CheckNotUnindexedHelperName(const std::string& inName) const
{
    if (IsUnindexedHelperName(inName))
        VELMORA_THROW(inName + ": duplicate parameter name.");
}

void ParameterDescriptors::NoteHelperLikeName(std::string_view inName) noexcept
{
    if (!mHasHelperLikeName && MayBeMidiCcHelperName(inName))
        mHasHelperLikeName = true;
}

const ParamDescriptor* ParameterDescriptors::FindDescriptor(ParamId inLocalId) const noexcept
{
    const auto& table = IsInternal(inLocalId) ? mInternalDescriptors : mHostDescriptors;
    const ParamId index = InternalParamIds::GetParamIndex(inLocalId);
    return index < table.size() ? &table[index] : nullptr;
}

ParamDescriptor* ParameterDescriptors::FindMutable(ParamId inLocalId)
{
    auto& table = IsInternal(inLocalId) ? mInternalDescriptors : mHostDescriptors;
    const ParamId index = InternalParamIds::GetParamIndex(inLocalId);
    return index < table.size() ? &table.Mutable(index) : nullptr;
}

void ParameterDescriptors::LogOutOfRange(ParamId inLocalId) const
{
    VLOG("parameters", CLog::kError,
         IsInternal(inLocalId) ? "out of range internal param index " : "out of range vst param index ",
         InternalParamIds::GetParamIndex(inLocalId));
}

const ParamDescriptor& ParameterDescriptors::GetDescriptor(ParamId inLocalId) const
{
    if (const ParamDescriptor* descriptor = FindDescriptor(inLocalId))
        return *descriptor;
    LogOutOfRange(inLocalId);
    return ParamDescriptor::GetDefault();
}

ParamDescriptor& ParameterDescriptors::GetDescriptorForVelmoraMandatoryParameter(ParamId inLocalId)
{
    if (ParamDescriptor* descriptor = FindMutable(inLocalId))
        return *descriptor;
    VELMORA_THROW("GetDescriptorForVelmoraMandatoryParameter");
}

bool ParameterDescriptors::IsReservedParameter(ParamId inLocalId) const noexcept
{
    // Signed: with fewer parameters than reserved ones the bound goes below 0 instead of wrapping.
    const auto index = static_cast<int64_t>(InternalParamIds::GetParamIndex(inLocalId));
    if (IsInternal(inLocalId))
        return index >=
               static_cast<int64_t>(mInternalDescriptors.size()) - static_cast<int64_t>(mReservedInternalParamCount);
    const auto helpers = static_cast<int64_t>(mFirstMidiCcHelperIndex.value_or(mHostDescriptors.size()));
    return index >= helpers - kReservedHostParamsBeforeMidiHelpers;
}

bool ParameterDescriptors::SetDescriptorPlugInsBinding(ParamId inLocalId, std::optional<int32_t> inPreProcessorParamId,
                                                       int32_t inProcessorParamId)
{
    ParamDescriptor* descriptor = FindMutable(inLocalId);
    if (descriptor == nullptr)
    {
        LogOutOfRange(inLocalId);
        return false;
    }
    descriptor->mProcessorParamId = inProcessorParamId;
    if (inPreProcessorParamId)
        descriptor->SetPreProcessorParamId(inPreProcessorParamId);
    mEngineIds.Set(inProcessorParamId, inLocalId);
    if (inPreProcessorParamId)
        mEngineIds.Set(*inPreProcessorParamId, inLocalId);
    return true;
}

bool ParameterDescriptors::SetShouldBeSentToEngine(ParamId inLocalId, bool inSend)
{
    ParamDescriptor* descriptor = FindMutable(inLocalId);
    if (descriptor == nullptr)
    {
        LogOutOfRange(inLocalId);
        return false;
    }
    descriptor->mTransmissionMode = inSend ? TransmissionMode::kProcessor : TransmissionMode::kNotTransmitted;
    return true;
}

bool ParameterDescriptors::GetParamIdFromEngineId(uint32_t inSlot, int32_t inEngineId, ParamId& outId) const noexcept
{
    const auto localId = mEngineIds.Find(inEngineId);
    if (!localId)
        return false;
    const ParamDescriptor* descriptor = FindDescriptor(*localId);
    if (descriptor == nullptr || !descriptor->IsTransmitted())
        return false;
    outId = MakeParamIdFromLocal(inSlot, *localId);
    return true;
}

} // namespace Velmora::WrapperLib

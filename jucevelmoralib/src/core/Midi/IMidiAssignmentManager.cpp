#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kCategory = "midi";

constexpr std::array<std::string_view, MidiConfigManager::kNbMidiControllerNames> kControllerNames = {
    "Generic MIDI Controller",
    "Generic 9 Knobs",
    "Generic 9 Knobs + 9 Faders",
    "Quorvane",
    "Harrowmax VST",
    "SorVik mk3",
    "SorVik mkII",
    "SorVik",
    "SorVik Nano mk3",
    "SorVik Nano",
    "PemBrin 3",
    "PemBrin mkII",
    "PemBrin",
    "DrovaNex",
    "Factory",
    "Orbelline"};

constexpr std::array<std::string_view, 3> kFamilyDefaultConfigNames = {"Generic", "PemBrin 3", "SorVik"};

constexpr int kNbTakeoverStates =
    MidiConfigManager::kNbTakeoverContexts * MidiAssignmentConfig::kNbAssignableControllers;

bool IsValidController(int inCC, int inChannel) noexcept
{
    return inCC >= 0 && inCC < MidiAssignmentConfig::kNbControllersPerChannel && inChannel >= 0 &&
           inChannel < MidiAssignmentConfig::kNbChannels;
}

} // namespace

// The takeover memory of one control, shared by the message thread (resets) and its context's caller.
struct MidiConfigManager::AtomicTakeoverState
{
    std::atomic<float> mLastControllerValue{-1.0f};
    std::atomic<float> mLastParamValue{-1.0f};
    std::atomic<int32_t> mPickedUp{0};

    TakeoverState Load() const noexcept
    {
        return {mLastControllerValue.load(std::memory_order_relaxed), mLastParamValue.load(std::memory_order_relaxed),
                mPickedUp.load(std::memory_order_relaxed)};
    }
    void Store(const TakeoverState& inState) noexcept
    {
        mLastControllerValue.store(inState.mLastControllerValue, std::memory_order_relaxed);
        mLastParamValue.store(inState.mLastParamValue, std::memory_order_relaxed);
        mPickedUp.store(inState.mPickedUp, std::memory_order_relaxed);
    }
};

// What FindAssignmentByCC reads: the names, read-only flag and CC tables of both working copies.
struct MidiConfigManager::LookupTables
{
    MidiConfig mCurrent;
    MidiConfig mFallback;
};

// Holds the published copy for the length of one look-up. The count tells the message thread
// whether a retired copy may still be in use (see CollectRetiredLookups).
class MidiConfigManager::LookupReader
{
public:
    explicit LookupReader(const MidiConfigManager& inManager) noexcept : mReaders(inManager.mLookupReaders)
    {
        mReaders.fetch_add(1, std::memory_order_seq_cst);
        mTables = inManager.mLookup.load(std::memory_order_seq_cst);
    }
    ~LookupReader() { mReaders.fetch_sub(1, std::memory_order_release); }
    LookupReader(const LookupReader&) = delete;
    LookupReader& operator=(const LookupReader&) = delete;

    const LookupTables& Get() const noexcept { return *mTables; }

private:
    std::atomic<int>& mReaders;
    const LookupTables* mTables;
};

MidiConfigManager::MidiConfigManager() : mTakeoverStates(std::make_unique<AtomicTakeoverState[]>(kNbTakeoverStates))
{
    PublishLookup();
}

MidiConfigManager::~MidiConfigManager()
{
    delete mLookup.load();
    for (const LookupTables* retired : mRetiredLookups)
        delete retired;
}

void MidiConfigManager::PublishLookup()
{
    auto tables = std::make_unique<LookupTables>();
    for (const auto& [source, target] :
         {std::pair{&mCurrentConfig, &tables->mCurrent}, std::pair{&mCurrentFallbackConfig, &tables->mFallback}})
    {
        target->mName = source->mName;
        target->mReadOnly = source->mReadOnly;
        target->mCCAssignments = source->mCCAssignments;
    }
    const LookupTables* previous = mLookup.exchange(tables.release(), std::memory_order_seq_cst);
    if (previous != nullptr)
        mRetiredLookups.push_back(previous);
    CollectRetiredLookups();
}

void MidiConfigManager::CollectRetiredLookups()
{
    // A reader counts itself before it loads the pointer: once no reader is counted after the
    // exchange, every later reader sees the new copy, and the retired ones are free.
    if (mRetiredLookups.empty() || mLookupReaders.load(std::memory_order_seq_cst) != 0)
        return;
    for (const LookupTables* retired : mRetiredLookups)
        delete retired;
    mRetiredLookups.clear();
}

bool MidiConfigManager::IsKnownParamId(uint32_t) const
{
    return true;
}

// ---- Lists ----

int MidiConfigManager::FindMidiConfig(const MidiConfigId& inId, const ConfigList& inList) const
{
    const auto found = std::find_if(inList.begin(), inList.end(),
                                    [&inId](const MidiConfig& inConfig)
                                    { return inConfig.mName == inId.mName && inConfig.mFactory == inId.mFactory; });
    return found == inList.end() ? -1 : static_cast<int>(found - inList.begin());
}

bool MidiConfigManager::ContainsMidiConfig(const MidiConfigId& inId, const ConfigList& inList) const
{
    return FindMidiConfig(inId, inList) != -1;
}

void MidiConfigManager::StoreMidiConfigInList(const MidiConfigId& inId, const MidiConfig& inConfig, ConfigList& ioList)
{
    // A copy first: the configuration may be an entry of the list that the append moves.
    MidiConfig copy = inConfig;
    copy.mModified = false;
    const int index = FindMidiConfig(inId, ioList);
    if (index == -1)
        ioList.push_back(std::move(copy));
    else
        ioList[static_cast<size_t>(index)] = std::move(copy);
}

int MidiConfigManager::UpdateEditableAssignmentsInList(const MidiConfigId& inId, MidiConfig& ioFrom, ConfigList& ioList)
{
    const int index = FindMidiConfig(inId, ioList);
    if (index == -1)
        return -1;
    ioFrom.mModified = false;
    MidiConfig& stored = ioList[static_cast<size_t>(index)];
    for (auto& [key, entry] : stored.mCCAssignments)
    {
        if (!entry.mEditable)
            continue;
        const uint32_t previous = entry.mParamId;
        if (const auto from = ioFrom.mCCAssignments.find(key); from != ioFrom.mCCAssignments.end())
        {
            entry.mParamId = from->second.mParamId;
            entry.mMin = from->second.mMin;
            entry.mMax = from->second.mMax;
            entry.mRelative = from->second.mRelative;
            entry.mIgnore = from->second.mIgnore;
        }
        else
        {
            entry.mParamId = kNoMidiParamId;
            entry.mMin = 0;
            entry.mMax = MidiAssignmentConfig::kMaxCCValue;
            entry.mRelative = 0;
            entry.mIgnore = false;
        }
        // Keep the index in step, or a later learn would evict through a reference that is no longer true.
        constexpr int kPerChannel = MidiAssignmentConfig::kNbControllersPerChannel;
        stored.MoveReference(previous, entry.mParamId, {key % kPerChannel, key / kPerChannel, AssignmentKind::kCC});
    }
    for (const AssignmentKind kind : {AssignmentKind::kNrpn, AssignmentKind::kRpn})
    {
        const MidiConfig::NrpnTable& fromTable = ioFrom.GetNrpnTable(kind);
        for (auto& [key, entry] : stored.GetNrpnTable(kind))
        {
            const auto from = fromTable.find(key);
            if (!entry.mEditable || from == fromTable.end())
                continue;
            const uint32_t previous = entry.mParamId;
            entry.mParamId = from->second.mParamId;
            entry.mMin = from->second.mMin;
            entry.mMax = from->second.mMax;
            constexpr int kNumbers = MidiAssignmentConfig::kNbRpnNumbers;
            stored.MoveReference(previous, entry.mParamId, {key % kNumbers, key / kNumbers, kind});
        }
    }
    return index;
}

const MidiConfig& MidiConfigManager::GetMidiConfigInList(const MidiConfigId& inId, const ConfigList& inList) const
{
    const int index = FindMidiConfig(inId, inList);
    return index == -1 ? mBlankConfig : inList[static_cast<size_t>(index)];
}

void MidiConfigManager::StoreMidiConfig(const MidiConfigId& inId, const MidiConfig& inConfig, bool inFallback)
{
    StoreMidiConfigInList(inId, inConfig, List(inFallback));
}

int MidiConfigManager::UpdateEditableAssignments(const MidiConfigId& inId, MidiConfig& ioFrom, bool inFallback)
{
    return UpdateEditableAssignmentsInList(inId, ioFrom, List(inFallback));
}

bool MidiConfigManager::HasMidiConfig(const MidiConfigId& inId) const
{
    return ContainsMidiConfig(inId, mConfigs);
}

const MidiConfig& MidiConfigManager::GetMidiConfig(const MidiConfigId& inId) const
{
    return GetMidiConfigInList(inId, mConfigs);
}

std::vector<std::string> MidiConfigManager::GetMidiConfigNames(bool inFactory) const
{
    std::vector<std::string> names;
    for (const MidiConfig& config : mConfigs)
        if (config.mFactory == inFactory)
            names.push_back(config.mName);
    return names;
}

int MidiConfigManager::GetNbMidiConfigs() const
{
    return static_cast<int>(mConfigs.size());
}

const MidiConfig& MidiConfigManager::GetCurrentMidiConfig(bool inFallback) const
{
    return inFallback ? mCurrentFallbackConfig : mCurrentConfig;
}

const std::string& MidiConfigManager::GetCurrentMidiConfigName() const
{
    return mCurrentConfigName;
}

bool MidiConfigManager::HasFallbackMidiConfig(std::string_view inName) const
{
    return ContainsMidiConfig({std::string(inName), true}, mFallbackConfigs);
}

std::string MidiConfigManager::GetCurrentFallbackMidiConfigName() const
{
    return mCurrentFallbackConfigName;
}

// ---- Current configurations ----

void MidiConfigManager::SetCurrentMidiConfigName(const MidiConfigId& inId)
{
    if (inId.mName != mCurrentConfigName)
        ResetAllTakeoverStates();
    mCurrentConfigName = inId.mName;
    VLOG(kCategory, CLog::kNotice, "SetCurrentMidiConfigName ", mCurrentConfigName);
    const int index = FindMidiConfig(inId, mConfigs);
    if (index != -1)
        mCurrentConfig = mConfigs[static_cast<size_t>(index)];
    else if (!mConfigs.empty())
        mCurrentConfig = mConfigs.front();
    PublishLookup();
}

void MidiConfigManager::SetCurrentFallbackMidiConfigName(std::string_view inName)
{
    const bool changed = inName != mCurrentFallbackConfigName;
    if (changed)
    {
        ResetAllTakeoverStates();
        // Edits of the layout being left stay in the list.
        const int previous = FindMidiConfig({mCurrentFallbackConfigName, true}, mFallbackConfigs);
        if (previous != -1)
            mFallbackConfigs[static_cast<size_t>(previous)] = mCurrentFallbackConfig;
    }
    VLOG(kCategory, CLog::kNotice, "SetCurrentFallbackMidiConfigName ", inName);
    const int index = FindMidiConfig({std::string(inName), true}, mFallbackConfigs);
    if (index != -1)
    {
        mCurrentFallbackConfigName = inName;
        mCurrentFallbackConfig = mFallbackConfigs[static_cast<size_t>(index)];
    }
    else
    {
        mCurrentFallbackConfigName.clear();
        mCurrentFallbackConfig = mBlankConfig;
    }
    PublishLookup();
    if (changed)
        for (IListener* listener : mListeners)
            listener->OnFallbackMidiConfigChanged();
}

void MidiConfigManager::SetCurrentConfigModified(bool inFallback)
{
    if (inFallback)
    {
        mCurrentFallbackConfig.mModified = true;
        return;
    }
    if (!mCurrentConfig.mModified && mCurrentConfig.mFactory)
    {
        std::string candidate = mCurrentConfigName;
        for (int i = 1; i < 100 && HasMidiConfig({candidate, false}); ++i)
            candidate = mCurrentConfigName + "_" + std::to_string(i);
        mCurrentConfigName = candidate;
        mCurrentConfig.mName = MidiConfig::CutName(candidate);
        mCurrentConfig.mFactory = false;
        PublishLookup();
    }
    mCurrentConfig.mModified = true;
}

void MidiConfigManager::CommitCurrentConfig(bool inFallback)
{
    MidiConfig& current = WorkingCopy(inFallback);
    if (!current.mModified)
        return;
    const MidiConfigId id =
        inFallback ? MidiConfigId{mCurrentFallbackConfigName, true} : MidiConfigId{mCurrentConfigName, false};
    ConfigList& list = List(inFallback);
    const int index = FindMidiConfig(id, list);
    current.mModified = false;
    if (index != -1)
    {
        list[static_cast<size_t>(index)] = current;
        return;
    }
    // The new entry takes the identity it was looked up by, or every later commit would add another.
    MidiConfig& added = list.emplace_back(current);
    added.mName = MidiConfig::CutName(id.mName);
    added.mFactory = id.mFactory;
    VLOG(kCategory, CLog::kWarning, "Cannot find current midi config in list. A new one will be created.");
}

void MidiConfigManager::SelectDefaultConfigForController(std::string_view inControllerName)
{
    const int family = GetControllerFamily(inControllerName);
    const int index = GetMidiControllerIndex(inControllerName);
    const std::string& userDefault = mUserDefaultConfigNames[static_cast<size_t>(index)];
    if (!userDefault.empty())
        SetCurrentMidiConfigName({userDefault, false});
    else if (const std::string_view factoryDefault = GetFamilyDefaultConfigName(family); !factoryDefault.empty())
        SetCurrentMidiConfigName({std::string(factoryDefault), true});
    NotifyConfigChanged();
}

void MidiConfigManager::SetControllerName(std::string_view inName)
{
    if (inName == mControllerName)
        return;
    mControllerName = inName;
    // A layout of the same name answers even when it was current already: its controls were
    // picked up on another controller.
    ResetAllTakeoverStates();
    SetCurrentFallbackMidiConfigName(inName);
}

void MidiConfigManager::DeleteMidiConfig(const MidiConfigId& inId)
{
    const int index = FindMidiConfig(inId, mConfigs);
    if (index != -1)
    {
        const bool wasCurrent = mConfigs[static_cast<size_t>(index)].mName == mCurrentConfigName;
        mConfigs.erase(mConfigs.begin() + index);
        if (wasCurrent)
            SetCurrentMidiConfigName({"Empty", true});
    }
    if (inId.mFactory)
        return;
    const auto userDefault = std::find(mUserDefaultConfigNames.begin(), mUserDefaultConfigNames.end(), inId.mName);
    if (userDefault != mUserDefaultConfigNames.end())
        userDefault->clear();
}

// ---- Entry edits ----

void MidiConfigManager::SetCCRelative(bool inRelative, int inCC, int inChannel, bool inFallback)
{
    if (CCAssignment* entry = WorkingCopy(inFallback).FindCC(inCC, inChannel))
        entry->mRelative = inRelative ? 1 : 0;
    SetCurrentConfigModified(inFallback);
    PublishLookup();
    for (IListener* listener : mListeners)
        listener->OnMidiAssignmentRelativeChanged(inCC, inFallback);
}

void MidiConfigManager::SetCCRange(int inCC, int inChannel, bool inFallback, float inMin, float inMax)
{
    WorkingCopy(inFallback).SetCCRange(inCC, inChannel, inMin, inMax);
    SetCurrentConfigModified(inFallback);
    PublishLookup();
    for (IListener* listener : mListeners)
        listener->OnMidiAssignmentRangeChanged(inCC, inChannel, inFallback, inMin, inMax);
}

bool MidiConfigManager::SetCCFlag(bool CCAssignment::*inFlag, bool inValue, int inCC, int inChannel, bool inFallback)
{
    CCAssignment* entry = WorkingCopy(inFallback).FindCC(inCC, inChannel);
    if (entry == nullptr)
        return false;
    entry->*inFlag = inValue;
    PublishLookup();
    return true;
}

bool MidiConfigManager::SetNrpnFlag(bool NrpnAssignment::*inFlag, bool inValue, int inNumber, int inChannel,
                                    bool inIsNrpn, bool inFallback)
{
    MidiConfig::NrpnTable& table =
        WorkingCopy(inFallback).GetNrpnTable(inIsNrpn ? AssignmentKind::kNrpn : AssignmentKind::kRpn);
    const auto found = table.find(MidiConfig::NrpnKey(inNumber, inChannel));
    if (found == table.end())
        return false;
    found->second.*inFlag = inValue;
    return true;
}

bool MidiConfigManager::SetCCEditable(bool inValue, int inCC, int inChannel, bool inFallback)
{
    return SetCCFlag(&CCAssignment::mEditable, inValue, inCC, inChannel, inFallback);
}

bool MidiConfigManager::SetCCNonExclusive(bool inValue, int inCC, int inChannel, bool inFallback)
{
    return SetCCFlag(&CCAssignment::mNonExclusive, inValue, inCC, inChannel, inFallback);
}

bool MidiConfigManager::SetNrpnEditable(bool inValue, int inNumber, int inChannel, bool inIsNrpn, bool inFallback)
{
    return SetNrpnFlag(&NrpnAssignment::mEditable, inValue, inNumber, inChannel, inIsNrpn, inFallback);
}

bool MidiConfigManager::SetNrpnNonExclusive(bool inValue, int inNumber, int inChannel, bool inIsNrpn, bool inFallback)
{
    return SetNrpnFlag(&NrpnAssignment::mNonExclusive, inValue, inNumber, inChannel, inIsNrpn, inFallback);
}

void MidiConfigManager::SetTakeoverModeOnAllChannels(int inMode, int inCC)
{
    for (int channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
        if (CCAssignment* entry = mCurrentConfig.FindCC(inCC, channel))
            entry->mTakeover = inMode;
    PublishLookup();
}

bool MidiConfigManager::SetMIDICCAssigned(uint32_t inParamId, int inCC, int inChannel, bool inFallback, bool)
{
    VLOG(kCategory, CLog::kInfo, "MidiConfigManager::SetMIDICCAssigned [CC ", inCC, ",Ch", inChannel, "]");
    MidiConfig& target = WorkingCopy(inFallback);
    if (inCC != -1)
    {
        // A channel outside 0..15 would alias another channel's key, as a controller above 129 would.
        if (!IsValidController(inCC, inChannel))
        {
            VLOG_ASSERT(false, "internal");
            return false;
        }
        target.AssignCC(inCC, inChannel, inParamId, false, false);
        SetCurrentConfigModified(inFallback);
        PublishLookup();
        ResetTakeoverState(inCC, inChannel);
        NotifyAssignmentChanged(inParamId, inCC, inChannel, inFallback, 0.0f, 1.0f);
        return true;
    }
    const std::vector<std::pair<int, int>> all = target.GetAssignmentsOfParam(inParamId, false);
    if (all.empty())
        return false;
    const std::vector<std::pair<int, int>> keep = target.GetAssignmentsOfParam(inParamId, true);
    for (const auto& [cc, channel] : all)
    {
        if (std::find(keep.begin(), keep.end(), std::pair{cc, channel}) != keep.end())
            continue;
        target.RemoveCCAssignment(cc, channel);
        SetCurrentConfigModified(inFallback);
        PublishLookup();
        ResetTakeoverState(cc, channel);
        NotifyAssignmentChanged(kNoMidiParamId, cc, channel, inFallback, 0.0f, 1.0f);
    }
    return true;
}

bool MidiConfigManager::UnassignCC(int inCC, int inChannel, bool inFallback, bool)
{
    VLOG(kCategory, CLog::kInfo, "MidiConfigManager::UnassignCC [CC ", inCC, ",Ch", inChannel, "]");
    MidiConfig& target = WorkingCopy(inFallback);
    const CCAssignment* entry = IsValidController(inCC, inChannel) ? target.FindCC(inCC, inChannel) : nullptr;
    if (entry == nullptr || entry->mParamId == kNoMidiParamId || entry->mIgnore)
        return false;
    target.RemoveCCAssignment(inCC, inChannel);
    SetCurrentConfigModified(inFallback);
    PublishLookup();
    ResetTakeoverState(inCC, inChannel);
    NotifyAssignmentChanged(kNoMidiParamId, inCC, inChannel, inFallback, 0.0f, 1.0f);
    return true;
}

// ---- Listeners ----

void MidiConfigManager::AddListener(IListener* inListener)
{
    if (inListener != nullptr && std::find(mListeners.begin(), mListeners.end(), inListener) == mListeners.end())
        mListeners.push_back(inListener);
}

void MidiConfigManager::RemoveListener(IListener* inListener)
{
    std::erase(mListeners, inListener);
}

void MidiConfigManager::NotifyConfigChanged()
{
    for (IListener* listener : mListeners)
        listener->OnMidiConfigChanged();
}

void MidiConfigManager::NotifyAssignmentChanged(uint32_t inParamId, int inCC, int inChannel, bool inFallback,
                                                float inMin, float inMax)
{
    for (IListener* listener : mListeners)
        listener->OnMidiAssignmentChanged(inParamId, inCC, inChannel, inFallback, inMin, inMax);
}

void MidiConfigManager::NotifyParamSelectedForMidiCCAssignment(uint32_t inParamId, bool inFlag)
{
    for (IListener* listener : mListeners)
        listener->OnParamSelectedForMidiCCAssignment(inParamId, inFlag);
}

const std::string& MidiConfigManager::GetUserDefaultConfigName(int inControllerIndex) const
{
    static const std::string kNone;
    if (inControllerIndex < 0 || inControllerIndex >= kNbMidiControllerNames)
        return kNone;
    return mUserDefaultConfigNames[static_cast<size_t>(inControllerIndex)];
}

void MidiConfigManager::SetUserDefaultConfigName(int inControllerIndex, std::string_view inName)
{
    if (inControllerIndex >= 0 && inControllerIndex < kNbMidiControllerNames)
        mUserDefaultConfigNames[static_cast<size_t>(inControllerIndex)] = inName;
}

// ---- Controller names ----

int MidiConfigManager::GetMidiControllerIndex(std::string_view inName)
{
    const auto found = std::find(kControllerNames.begin(), kControllerNames.end(), inName);
    if (found != kControllerNames.end())
        return static_cast<int>(found - kControllerNames.begin());
    if (!inName.empty())
        VLOG(kCategory, CLog::kError, "Unknown midi controller name required ", inName);
    return 0;
}

std::string_view MidiConfigManager::GetMidiControllerName(int inIndex)
{
    return inIndex >= 0 && inIndex < kNbMidiControllerNames ? kControllerNames[static_cast<size_t>(inIndex)]
                                                            : std::string_view();
}

int MidiConfigManager::GetControllerFamily(std::string_view inName)
{
    if (inName.find("Generic") != std::string_view::npos)
        return 0;
    if (inName.find("PemBrin 3") != std::string_view::npos)
        return 1;
    if (inName.find("SorVik") != std::string_view::npos)
        return 2;
    return 0;
}

std::string_view MidiConfigManager::GetFamilyDefaultConfigName(int inFamily)
{
    return inFamily >= 0 && inFamily < static_cast<int>(kFamilyDefaultConfigNames.size())
               ? kFamilyDefaultConfigNames[static_cast<size_t>(inFamily)]
               : std::string_view();
}

bool MidiConfigManager::IsGenericControllerName(std::string_view inName)
{
    const auto found = std::find(kControllerNames.begin(), kControllerNames.begin() + 3, inName);
    return found != kControllerNames.begin() + 3;
}

// ---- Look-up and takeover ----

CCAssignmentInfo MidiConfigManager::FindAssignmentByCC(int inCC, int inChannel, bool inUseFallback) const noexcept
{
    // Out-of-range input would alias another channel's key.
    if (!IsValidController(inCC, inChannel))
        return {};
    const LookupReader reader(*this);
    const MidiConfig& fallback = reader.Get().mFallback;
    const MidiConfig& current = reader.Get().mCurrent;
    const CCAssignment* currentEntry = current.FindCC(inCC, inChannel);
    const bool currentAssigned = currentEntry != nullptr && currentEntry->mParamId != kNoMidiParamId;
    if (inUseFallback && (!mUserConfigsLoaded.load() || !currentAssigned))
    {
        CCAssignmentInfo info = fallback.GetCCAssignment(inCC, inChannel);
        bool checkReadOnly = true;
        if (info.mFound)
        {
            if (fallback.mName.empty())
                checkReadOnly = false;
            else if ((fallback.mName != "Generic 9 Knobs + 9 Faders" && fallback.mName != "Default") ||
                     current.mName.empty())
            {
                if (info.mIgnore)
                    info.mFound = false;
                return info;
            }
        }
        // A read-only layout hides the current configuration for every control it does not answer.
        if (checkReadOnly && !fallback.mName.empty() && fallback.mReadOnly)
            return info;
    }
    CCAssignmentInfo info = current.GetCCAssignment(inCC, inChannel);
    if (info.mTakeover == kTakeoverNone)
        info.mTakeover = mGlobalTakeoverMode.load(std::memory_order_relaxed);
    return info;
}

int MidiConfigManager::GetAssignableControllerIndex(int inMidiCC, int channel)
{
    const bool ccValid = inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel;
    VLOG_ASSERT(inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel, "internal", "out of range CC");
    const bool channelValid = channel < MidiAssignmentConfig::kNbChannels;
    VLOG_ASSERT(channel < MidiAssignmentConfig::kNbChannels, "internal", "out of range channel");
    // Computed in 64 bits so that no input overflows; what does not fit an index fails the last check.
    const int64_t wide =
        static_cast<int64_t>(inMidiCC) + static_cast<int64_t>(channel) * MidiAssignmentConfig::kNbControllersPerChannel;
    const int result = wide < 0 || wide >= MidiAssignmentConfig::kNbAssignableControllers ? -1 : static_cast<int>(wide);
    // The condition's text is what the log says; the formatter would space it.
    // clang-format off
    VLOG_ASSERT(result >= 0 && result<MidiAssignmentConfig::kNbAssignableControllers, "internal",
                "out of range controller index");
    // clang-format on
    // CC 130 on channel 0 passes the last check but is channel 1's CC 0: no index for it either.
    return ccValid && channelValid ? result : -1;
}

MidiConfigManager::AtomicTakeoverState* MidiConfigManager::TakeoverSlot(int inContext, int inControllerIndex) const
{
    if (inContext < 0 || inContext >= kNbTakeoverContexts || inControllerIndex < 0 ||
        inControllerIndex >= MidiAssignmentConfig::kNbAssignableControllers)
        return nullptr;
    return &mTakeoverStates[static_cast<size_t>(inContext * MidiAssignmentConfig::kNbAssignableControllers +
                                                inControllerIndex)];
}

TakeoverState MidiConfigManager::GetTakeoverState(int inContext, int inControllerIndex) const
{
    const AtomicTakeoverState* slot = TakeoverSlot(inContext, inControllerIndex);
    return slot != nullptr ? slot->Load() : TakeoverState{};
}

void MidiConfigManager::ResetTakeoverState(int inCC, int inChannel)
{
    const int index = GetAssignableControllerIndex(inCC, inChannel);
    for (int context = 0; context < kNbTakeoverContexts; ++context)
        if (AtomicTakeoverState* slot = TakeoverSlot(context, index))
            slot->Store({});
}

void MidiConfigManager::ResetAllTakeoverStates()
{
    for (int i = 0; i < kNbTakeoverStates; ++i)
        mTakeoverStates[static_cast<size_t>(i)].Store({});
}

bool MidiConfigManager::ComputeValueFromCC(int inContext, int inCC, int inChannel, int inMode, float& ioValue,
                                           float inX)
{
    if (std::isnan(inX))
        return false;
    const int mode = ResolveTakeoverMode(inMode);
    if (mode == kTakeoverLegacyRelative)
    {
        const int v = static_cast<int>(std::clamp(std::trunc(inX * 128.0f), 0.0f, 127.0f));
        const int step = v < 64 ? v + 64 : (v == 64 ? 64 : 128 - v);
        ioValue = static_cast<float>(step) / 127.0f;
        return true;
    }

    AtomicTakeoverState* slot = TakeoverSlot(inContext, GetAssignableControllerIndex(inCC, inChannel));
    if (slot == nullptr)
        return false;
    TakeoverState state = slot->Load();
    const float saved = ioValue;
    const auto finish = [&](bool inWritten)
    {
        slot->Store(state);
        return inWritten;
    };
    const auto jump = [&]()
    {
        ioValue = inX;
        state.mLastParamValue = inX;
        state.mLastControllerValue = inX;
        return finish(true);
    };
    const auto record = [&](float inParamValue)
    {
        state.mLastParamValue = inParamValue;
        state.mLastControllerValue = inX;
        ioValue = saved;
        return finish(false);
    };

    // Moved behind the control's back (a preset, automation): the control lets go.
    if (state.mPickedUp == 1 && ioValue != state.mLastParamValue)
        state = TakeoverState{};
    if (mode == kTakeoverNone || mode == kTakeoverKnob || state.mPickedUp == 1)
        return jump();
    const float d = inX - ioValue;
    if (std::fabs(d) <= 1.0f / 128.0f)
    {
        state.mPickedUp = 1;
        return jump();
    }
    const float h = state.mLastControllerValue;
    if (inX == h)
        return record(ioValue);

    if (mode == kTakeoverScale)
    {
        if (h < 0.0f)
            return record(ioValue);
        const float dc = inX - h;
        const float roomParam = dc > 0.0f ? 1.0f - ioValue : ioValue;
        const float roomCtrl = dc > 0.0f ? 1.0f - inX : inX;
        float t = 0.0f;
        if (roomCtrl == 0.0f)
            t = 0.0f;
        else if (roomParam > roomCtrl)
            t = std::copysign(std::max(roomParam * std::fabs(dc) / roomCtrl, 1.0f / 64.0f), dc);
        else
            t = dc * 0.8f * roomParam / roomCtrl;
        const float n = std::clamp(ioValue + t, 0.0f, 1.0f);
        ioValue = n;
        if ((inX - n) * d > 0.0f)
        {
            state.mLastParamValue = n;
            state.mLastControllerValue = inX;
            return finish(true);
        }
        state.mPickedUp = 1;
        return jump();
    }
    if (mode == kTakeoverHook)
    {
        if (h < 0.0f || (h - ioValue) * d > 0.0f)
            return record(ioValue);
        state.mPickedUp = 1;
        return jump();
    }
    return record(ioValue);
}

} // namespace Velmora::JuceVelmoraLib

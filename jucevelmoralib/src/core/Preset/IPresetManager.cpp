#include "jucevelmoralib/src/core/Preset/IPresetManager.h"

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "jucevelmoralib/src/core/Preset/PresetFiles.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/DataFolderPath.h"
#include "basictools/SafeInput.h"

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "jucevelmoralib/src/core/SoundDesign/PresetValidator.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Preset/IPresetManager.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

IPresetManager::ThreadCheck ConstructingThreadCheck()
{
    return [thread = std::this_thread::get_id()] { return std::this_thread::get_id() == thread; };
}

// Whether a parameter name belongs to the part. A part without a prefix (slot 0 of the multi-part
// products) holds every name of no other part.
bool IsOfPart(const std::string& inName, int inPart, int32_t inKey)
{
    const uint32_t key = static_cast<uint32_t>(std::max(inKey, 0));
    const std::string prefix = GetSlotNamesForInstrument(static_cast<uint32_t>(std::max(inPart, 0)), key).mInternalName;
    if (!prefix.empty())
        return inName.starts_with(prefix);
    const std::string slotMark = GetSlotNamesForInstrument(1, key).mInternalName.substr(0, 5);
    return !(slotMark.size() == 5 && inName.starts_with(slotMark));
}

} // namespace

IPresetManager::IPresetManager(Poster inPoster, ThreadCheck inIsMessageThread)
    : mPoster(std::move(inPoster)),
      mIsMessageThread(inIsMessageThread ? std::move(inIsMessageThread) : ConstructingThreadCheck())
{
}

IPresetManager::~IPresetManager()
{
    // The loader's worker may still be inside a load: it ends before anything it uses goes.
    SetPresetLoader(nullptr);
    // The browser controller may still ask the manager while it goes: it leaves first.
    mPresetBrowserController.reset();
    mPresetParamWrapper.reset();
}

void IPresetManager::AddListener(IListener* inListener)
{
    if (inListener != nullptr)
        mListeners.insert(inListener);
}

void IPresetManager::RemoveListener(IListener* inListener)
{
    mListeners.erase(inListener);
}

std::vector<IPresetManager::IListener*> IPresetManager::ListenerSnapshot() const
{
    return {mListeners.begin(), mListeners.end()};
}

void IPresetManager::Post(Task inTask)
{
    if (!mPoster)
    {
        inTask();
        return;
    }
    mPoster(
        [alive = std::weak_ptr<int>(mAlive), task = std::move(inTask)]
        {
            if (alive.lock())
                task();
        });
}

void IPresetManager::NotifyListeners(int inEvent)
{
    if (IsOnMessageThread() || !mPoster)
        Dispatch(inEvent);
    else
        Post([this, inEvent] { Dispatch(inEvent); });
}

void IPresetManager::Dispatch(int inEvent)
{
    if (inEvent < kEventPresetPartChanged || inEvent > kEventPresetManagerChanged)
        return;
    for (IListener* listener : ListenerSnapshot())
    {
        if (!IsListening(listener))
            continue;
        switch (inEvent)
        {
        case kEventPresetManagerChanged:
            listener->OnPresetManagerChanged();
            break;
        case kEventCurrentPresetChanged:
            listener->OnCurrentPresetChanged();
            break;
        default:
            listener->OnPresetPartChanged(mNotifiedPresetId, mNotifiedSlot, mNotifiedPart);
            break;
        }
    }
}

void IPresetManager::NotifyCurrentPresetChanged()
{
    for (IListener* listener : ListenerSnapshot())
        if (IsListening(listener))
            listener->OnCurrentPresetChanged();
}

void IPresetManager::MarkCurrentPresetModified(int inSlot)
{
    mPresetModified.store(true);
    // The identity and the listeners belong to the message thread: the rest happens there.
    if (!IsOnMessageThread() && mPoster)
    {
        Post([this, inSlot] { MarkCurrentPresetModified(inSlot); });
        return;
    }
    if (mListeners.empty())
        return;
    mNotifiedPresetId = mCurrentPresetId;
    mNotifiedSlot = inSlot;
    mNotifiedPart = -1;
    Dispatch(kEventPresetPartChanged);
}

void IPresetManager::MarkCurrentPresetModified(int32_t /*inParamId*/, int inPart, int /*inChild*/)
{
    MarkCurrentPresetModified(inPart);
}

void IPresetManager::OnParameterChanged(uint32_t /*inParamId*/, int inSlot, uint64_t /*inDescriptorFlags*/)
{
    MarkCurrentPresetModified(inSlot);
}

void IPresetManager::SetPresetModified(bool inModified)
{
    mPresetModified.store(inModified);
}

void IPresetManager::SetPresetParamWrapper(std::unique_ptr<IPresetParamWrapper> inWrapper)
{
    mPresetParamWrapper = std::move(inWrapper);
}

void IPresetManager::EnsurePresetParamWrapper() const
{
    if (!mPresetParamWrapper)
        VELMORA_THROW_FILE("You need to define a mPresetParamWrapper to use this function ");
}

void IPresetManager::SetPresetBrowserController(std::unique_ptr<PresetBrowserController> inController)
{
    mPresetBrowserController = std::move(inController);
}

PresetBrowserController* IPresetManager::GetPresetBrowserController() const
{
    if (!mPresetBrowserController)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return mPresetBrowserController.get();
}

void IPresetManager::SetCurrentPresetId(const PresetDataId& inId, int32_t inInstrumentKey)
{
    mCurrentPresetId = inId;
    mCurrentPresetId.mInstrumentKey = inInstrumentKey;
}

void IPresetManager::SetPresetLoader(std::unique_ptr<PresetLoader> inLoader)
{
    if (mPresetLoader)
        mPresetLoader->Stop();
    mPresetLoader = std::move(inLoader);
}

void IPresetManager::RequestPresetLoad(PresetLoader::PresetToLoadInfo inInfo)
{
    if (!mPresetLoader)
        return;
    inInfo.mAsync = true;
    mPresetLoader->RequestLoad(inInfo);
}

void IPresetManager::RunOnMessageThread(Task inTask)
{
    if (IsOnMessageThread() || !mPoster)
        inTask();
    else
        Post(std::move(inTask));
}

void IPresetManager::NotifyPresetModifiedChanged()
{
    RunOnMessageThread(
        [this]
        {
            for (IListener* listener : ListenerSnapshot())
                if (IsListening(listener))
                    listener->OnPresetModifiedChanged();
        });
}

bool IPresetManager::Load(const PresetData& inPreset, const PresetLoader::PresetToLoadInfo& inInfo)
{
    EnsurePresetParamWrapper();
    const bool loaded =
        PresetLoader::LoadPreset(inPreset, inInfo.mSlot, *mPresetParamWrapper, IsRestoringState(), inInfo.mAsync);
    if (loaded)
    {
        mCurrentPreset = inPreset;
        if (mPresetBrowserController)
            mPresetBrowserController->OnPresetDataLoaded(inPreset);
    }
    return loaded;
}

std::optional<PresetData> IPresetManager::LoadPresetDataFromFile(const PresetDataId& inId)
{
    if (mPresetBrowserController == nullptr)
        return std::nullopt;
    const std::string path = mPresetBrowserController->FindPresetFilePath(inId, true);
    PresetData preset;
    if (path.empty() || !ReadPresetFile(path, preset, kReadPresetUpgrade))
        return std::nullopt;
    return preset;
}

std::optional<PresetData> IPresetManager::ReadPresetOfId(const PresetDataId& inId) const
{
    if (mPresetBrowserController == nullptr)
        return std::nullopt;
    const std::string path = mPresetBrowserController->GetPresetFilePath(inId);
    PresetData preset;
    if (path.empty() || !JuceVelmoraLib::ReadPresetFile(path, preset, kReadPresetUpgrade))
        return std::nullopt;
    return preset;
}

void IPresetManager::ConvertPresetChildXToChildY(PresetData& ioPreset, int inFrom, int inTo) const
{
    if (inFrom == inTo)
    {
        VLOG("preset", CLog::kInfo, "Do not convert when src and dest are identical");
        return;
    }
    const uint32_t key = static_cast<uint32_t>(std::max(ioPreset.mId.mInstrumentKey, 0));
    const std::string from = GetSlotNamesForInstrument(static_cast<uint32_t>(std::max(inFrom, 0)), key).mInternalName;
    const std::string to = GetSlotNamesForInstrument(static_cast<uint32_t>(std::max(inTo, 0)), key).mInternalName;
    if (from.empty() && to.empty())
        return;
    const int32_t instrument = ioPreset.mId.mInstrumentKey;
    const auto ofSource = [&](const std::string& inName) { return IsOfPart(inName, inFrom, instrument); };
    const auto ofTarget = [&](const std::string& inName) { return IsOfPart(inName, inTo, instrument); };
    const auto move = [&](auto& ioValues)
    {
        std::remove_reference_t<decltype(ioValues)> moved;
        for (auto it = ioValues.begin(); it != ioValues.end();)
        {
            if (ofSource(it->first))
            {
                moved.emplace(to + it->first.substr(from.size()), std::move(it->second));
                it = ioValues.erase(it);
            }
            else
                ++it;
        }
        std::erase_if(ioValues, [&](const auto& inEntry) { return ofTarget(inEntry.first); });
        ioValues.merge(moved);
    };
    move(ioPreset.mFloatValues);
    move(ioPreset.mStringValues);
}

std::optional<std::string> IPresetManager::SavePresetFileAndUpdatePresetList(const PresetData& inPreset)
{
    const PresetDataId& id = inPreset.mId;
    if (id.mBank.empty() || id.mName.empty())
    {
        VLOG("preset", CLog::kError,
             "can not save a preset that has no pack nor preset name : ", PresetDataIdToShortString(id));
        return std::nullopt;
    }
    const std::string path = GetPresetFilePathOfId(id);
    if (path.empty())
    {
        VLOG("preset", CLog::kError, "can not save a preset with an empty path");
        return std::nullopt;
    }
    // The reserved keys carry one instance's state context (its MIDI configuration among them): a
    // preset file that kept them would hand that context to whoever loads it.
    PresetData preset = inPreset;
    PresetData::RemoveReservedStateParameters(preset);
    if (!WritePresetFile(path, preset))
    {
        VLOG("preset", CLog::kError, "could not save to file ", path);
        return std::nullopt;
    }
    if (mPresetBrowserController != nullptr)
        mPresetBrowserController->StorePresetInDatabase(id, path, 0, true);
    return path;
}

bool IPresetManager::LoadSinglePresetIntoSlot(const PresetDataId& inId, int inPart, int inChild)
{
    // The undo step around it is its callers' (the undo history lives above this library). The
    // wrapper is checked before the loading phase opens, and the phase closes however the load ends.
    EnsurePresetParamWrapper();
    SetPresetLoading(true, mCurrentSlot);
    struct Closing
    {
        IPresetManager& mManager;
        ~Closing() { mManager.SetPresetLoading(false, mManager.mCurrentSlot); }
    } closing{*this};

    IPresetParamWrapper& wrapper = *GetPresetParamWrapper();
    wrapper.SetChangeSourcePresetLoad();
    std::optional<PresetData> preset = ReadPresetOfId(inId);
    if (!preset)
        return false;
    ConvertPresetChildXToChildY(*preset, std::max(inPart, 0), inChild);
    std::string prefix = GetSlotNamesForInstrument(static_cast<uint32_t>(std::max(inChild, 0)),
                                                   static_cast<uint32_t>(std::max(preset->mId.mInstrumentKey, 0)))
                             .mInternalName;
    // In the slot form the child's values sit under the slot's prefix as well.
    if (ConvertPresetToQuillBaySlot(*preset, mCurrentSlot, true))
        prefix =
            GetSlotNamesForInstrument(static_cast<uint32_t>(mCurrentSlot), kPresetPlayerInstrumentKey).mInternalName +
            prefix;
    for (uint32_t id : wrapper.GetParamIds(static_cast<uint32_t>(std::max(mCurrentSlot, 0))))
        if (wrapper.GetParamName(id).starts_with(prefix))
            wrapper.ApplyParamFromPreset(*preset, id);

    const bool partOfPart = (mCurrentPresetId.mInstrumentKey == 1 || mCurrentPresetId.mInstrumentKey == 50 ||
                             mCurrentPresetId.mInstrumentKey == 60) &&
                            mCurrentSlot > 0 && static_cast<size_t>(mCurrentSlot) <= mSlotParts.size();
    std::vector<PresetDataId>& parts = partOfPart ? mSlotParts[static_cast<size_t>(mCurrentSlot - 1)] : mCurrentParts;
    if (inChild >= 0 && static_cast<size_t>(inChild) < parts.size())
        parts[static_cast<size_t>(inChild)] = inId;
    return true;
}

namespace {

struct EditedPreset
{
    PresetDataId& mId;
    std::vector<PresetDataId>& mParts;
};

bool EditsAPart(const IPresetManager& inManager)
{
    return PresetLoader::IsMultiPartKey(
               static_cast<uint32_t>(std::max(inManager.mCurrentPresetId.mInstrumentKey, 0))) &&
           inManager.mCurrentSlot >= 1 && static_cast<size_t>(inManager.mCurrentSlot) <= inManager.mCurrentParts.size();
}

EditedPreset EditedPresetOf(IPresetManager& ioManager)
{
    if (!EditsAPart(ioManager))
        return {ioManager.mCurrentPresetId, ioManager.mCurrentParts};
    const auto part = static_cast<size_t>(ioManager.mCurrentSlot - 1);
    // Each part of the current preset has its own list, also while it is still empty.
    if (ioManager.mSlotParts.size() < ioManager.mCurrentParts.size())
        ioManager.mSlotParts.resize(ioManager.mCurrentParts.size());
    return {ioManager.mCurrentParts[part], ioManager.mSlotParts[part]};
}

} // namespace

bool IPresetManager::IsEditedPresetMulti() const
{
    const PresetDataId& id =
        EditsAPart(*this) ? mCurrentParts[static_cast<size_t>(mCurrentSlot - 1)] : mCurrentPresetId;
    return id.mMode == 1;
}

void IPresetManager::ConvertCurrentEditedPresetFromSingleToMulti(bool inDuplicatePart)
{
    // A prepared preset not yet handed over would replace the converted one, or be written under it.
    if (mPresetLoader && mPresetLoader->IsLoadInProgress())
    {
        VLOG_AT("preset", CLog::kError, "Cannot convert to multi during a preset load");
        return;
    }
    EditedPreset edited = EditedPresetOf(*this);
    VLOG_AT("preset", CLog::kNotice, "Convert Single To Multi ", PresetDataIdToString(edited.mId));
    if (edited.mId.mMode == 1)
        return;
    const size_t count = GetInstrumentPartCount(static_cast<uint32_t>(edited.mId.mInstrumentKey));
    // Checked before anything changes: without a wrapper the switch is refused as a whole.
    if (inDuplicatePart && count > 1)
        EnsurePresetParamWrapper();
    edited.mParts.assign(count, edited.mId);
    edited.mId.mMode = 1;
    if (inDuplicatePart && count > 1)
    {
        const int slot = mCurrentSlot;
        SetPresetLoading(true, slot);
        struct Closing
        {
            IPresetManager& mManager;
            int mSlot;
            ~Closing() { mManager.SetPresetLoading(false, mSlot); }
        } closing{*this, slot};
        IPresetParamWrapper& wrapper = *GetPresetParamWrapper();
        wrapper.SetChangeSourcePresetLoad();
        for (size_t part = 1; part < count; ++part)
            LoadPresetPartIntoSlot(wrapper, 0, static_cast<int>(part), slot, 0);
    }
    mSingleMultiState.store(1);
    NotifyListeners(kEventCurrentPresetChanged);
}

void IPresetManager::ConvertCurrentEditedPresetFromMultiToSingle()
{
    if (mPresetLoader && mPresetLoader->IsLoadInProgress())
    {
        VLOG_AT("preset", CLog::kError, "Cannot come back to single during a preset load");
        return;
    }
    EditedPreset edited = EditedPresetOf(*this);
    VLOG_AT("preset", CLog::kNotice, "Convert Multi To Single ", PresetDataIdToString(edited.mId));
    edited.mId.mMode = 0;
    mSingleMultiState.store(0);
    NotifyListeners(kEventCurrentPresetChanged);
}

bool IPresetManager::ConvertPresetToQuillBaySlot(PresetData& ioPreset, int inSlot, bool /*inPartLoad*/)
{
    constexpr int kPlayerParts = 2;
    const std::string identity = PresetDataIdToString(ioPreset.mId);
    if (inSlot <= 0)
    {
        VLOG_AT("preset", CLog::kError, "Cannot convert to slot 0 (Not supported) - ", identity);
        return false;
    }
    if (inSlot > kPlayerParts)
    {
        VLOG_AT("preset", CLog::kError, "Trying to convert to slot ", inSlot, " when a multi preset only has ",
                kPlayerParts, " children - ", identity);
        return false;
    }
    const uint32_t key = static_cast<uint32_t>(std::max(ioPreset.mId.mInstrumentKey, 0));
    const bool multiPartKey = PresetLoader::IsMultiPartKey(key);
    // Converting a multi-part record again would nest its parts' prefixes.
    if (multiPartKey && ioPreset.mId.mMode == 1)
    {
        VLOG_AT("preset", CLog::kError, "Cannot convert a Multi to slot ", inSlot, " - ", identity);
        return false;
    }
    const size_t part = static_cast<size_t>(inSlot) - 1;
    PresetData converted;
    converted.mId = ioPreset.mId;
    converted.mId.mInstrumentKey = static_cast<int32_t>(kPresetPlayerInstrumentKey);
    converted.mId.mMode = 1;
    converted.mChildren.resize(kPlayerParts);
    converted.mChildLists.resize(kPlayerParts);
    // A single-mode record of a multi-part product holds its part as its first one (blank when the
    // record was made from live values): that part moves to the slot.
    if (multiPartKey)
    {
        const bool heldPart = !ioPreset.mChildren.empty() && ioPreset.mChildren[0].mInstrumentKey != 0;
        converted.mChildren[part] = heldPart ? ioPreset.mChildren[0] : ioPreset.mId;
        if (!ioPreset.mChildLists.empty())
            converted.mChildLists[part] = std::move(ioPreset.mChildLists[0]);
    }
    else
    {
        converted.mChildren[part] = ioPreset.mId;
        converted.mChildLists[part] = std::move(ioPreset.mChildren);
    }
    converted.mChildren[part].mMode = 0;
    const std::string prefix =
        GetSlotNamesForInstrument(static_cast<uint32_t>(inSlot), kPresetPlayerInstrumentKey).mInternalName;
    const auto give = [&](auto& ioValues, auto& outValues)
    {
        if (!multiPartKey)
        {
            for (auto& [name, value] : ioValues)
                outValues.emplace(prefix + name, std::move(value));
            return;
        }
        // In single mode the part's values are the main slot's; those already under the slot's
        // prefix take over, those of other slots belong to no part.
        for (auto& [name, value] : ioValues)
            if (IsOfPart(name, 0, static_cast<int32_t>(kPresetPlayerInstrumentKey)))
                outValues.emplace(prefix + name, value);
        for (auto& [name, value] : ioValues)
            if (name.starts_with(prefix))
                outValues.insert_or_assign(name, std::move(value));
    };
    give(ioPreset.mFloatValues, converted.mFloatValues);
    give(ioPreset.mStringValues, converted.mStringValues);
    ioPreset = std::move(converted);
    return true;
}

std::pair<std::string, std::string> IPresetManager::GetParameterDisplayNameAndValue(
    int32_t inInstrumentKey, std::string_view inName, float inValue, std::string_view /*inVersion*/) const
{
    std::string display = GetParameterDisplayName(inInstrumentKey, inName);
    if (display.empty())
        display = inName;
    return {std::move(display), SoundDesignManager::FormatFixedSix(inValue)};
}

bool IPresetManager::ConvertQuillBaySlotToPluginSingle(PresetData& ioPreset, int inPart, bool /*inFlag*/)
{
    const std::string identity = PresetDataIdToString(ioPreset.mId);
    if (inPart <= 0)
    {
        VLOG_AT("preset", CLog::kError, "Cannot convert slot 0 (Not supported) - ", identity);
        return false;
    }
    const bool single = ioPreset.mId.mMode != 1;
    if (single && inPart != 1)
    {
        VLOG_AT("preset", CLog::kError, "Cannot convert slot ", inPart, " of a Single - ", identity);
        return false;
    }
    if (static_cast<size_t>(inPart) > ioPreset.mChildren.size())
    {
        VLOG_AT("preset", CLog::kError, "Trying to convert slot ", inPart, " when preset only has ",
                ioPreset.mChildren.size(), " children - ", identity);
        return false;
    }
    const size_t part = static_cast<size_t>(inPart) - 1;
    PresetData converted;
    // A record made from a slot's live values has blank parts: it keeps its own identity.
    converted.mId = ioPreset.mChildren[part].mInstrumentKey != 0 ? ioPreset.mChildren[part] : ioPreset.mId;
    converted.mId.mMode = 0;
    if (part < ioPreset.mChildLists.size())
        converted.mChildren = ioPreset.mChildLists[part];
    // The slot's prefix is the multi-part products' one, whatever the record's instrument.
    const std::string prefix =
        GetSlotNamesForInstrument(static_cast<uint32_t>(inPart), kPresetPlayerInstrumentKey).mInternalName;
    const auto take = [&](const auto& inValues, auto& outValues)
    {
        // In single mode the part lives in the main slot; values kept under its prefix take over.
        if (single)
            for (const auto& [name, value] : inValues)
                if (IsOfPart(name, 0, static_cast<int32_t>(kPresetPlayerInstrumentKey)))
                    outValues.insert_or_assign(name, value);
        for (const auto& [name, value] : inValues)
            if (name.starts_with(prefix))
                outValues.insert_or_assign(name.substr(prefix.size()), value);
    };
    take(ioPreset.mFloatValues, converted.mFloatValues);
    take(ioPreset.mStringValues, converted.mStringValues);
    ioPreset = std::move(converted);
    return true;
}

bool ReplaceQuillBaySlotWithPluginSingle(PresetData& ioMulti, const PresetData& inSingle, int inPart)
{
    const std::string identity = PresetDataIdToString(ioMulti.mId);
    if (inPart <= 0 || static_cast<size_t>(inPart) > std::max<size_t>(ioMulti.mChildren.size(), 1))
    {
        VLOG_AT("preset", CLog::kError, "Cannot replace slot ", inPart, " - ", identity);
        return false;
    }
    if (inSingle.mId.mMode == 1)
    {
        VLOG_AT("preset", CLog::kError, "Cannot replace a slot with a multi-part preset - ", identity);
        return false;
    }
    if (ioMulti.mId.mInstrumentKey != static_cast<int32_t>(kPresetPlayerInstrumentKey))
    {
        VLOG_AT("preset", CLog::kError, "Cannot replace a slot of a preset that is not multi-part - ", identity);
        return false;
    }
    const size_t part = static_cast<size_t>(inPart) - 1;
    const std::string prefix =
        GetSlotNamesForInstrument(static_cast<uint32_t>(inPart), kPresetPlayerInstrumentKey).mInternalName;
    const auto replace = [&](auto& ioValues, const auto& inValues)
    {
        std::erase_if(ioValues, [&](const auto& inEntry) { return inEntry.first.starts_with(prefix); });
        for (const auto& [name, value] : inValues)
            ioValues.insert_or_assign(prefix + name, value);
    };
    replace(ioMulti.mFloatValues, inSingle.mFloatValues);
    replace(ioMulti.mStringValues, inSingle.mStringValues);
    // A blank part gave the single the record's own identity: it stays blank.
    if (part < ioMulti.mChildren.size() && ioMulti.mChildren[part].mInstrumentKey != 0)
    {
        PresetDataId& child = ioMulti.mChildren[part];
        const int32_t mode = child.mMode;
        child = inSingle.mId;
        child.mMode = mode;
    }
    if (part < ioMulti.mChildLists.size())
        ioMulti.mChildLists[part] = inSingle.mChildren;
    return true;
}

bool IPresetManager::LoadPresetPartIntoSlot(IPresetParamWrapper& ioWrapper, int inSource, int inDestination, int inSlot,
                                            int /*inFlag*/)
{
    const uint32_t slot = static_cast<uint32_t>(std::max(inSlot, 0));
    const int32_t currentKey = mCurrentPresetId.mInstrumentKey;
    // In a multi-part product the slot's parameters carry the slot's prefix: they are read as that
    // part of a multi-part record, which then becomes the part's own single preset.
    const bool partOfPart = PresetLoader::IsMultiPartKey(static_cast<uint32_t>(std::max(currentKey, 0))) &&
                            inSlot > 0 && static_cast<size_t>(inSlot) <= mCurrentParts.size();
    // Nothing is loaded into a blank part of the product: there is nothing to copy.
    if (partOfPart && mCurrentParts[slot - 1].mInstrumentKey == 0)
        return true;
    PresetData preset;
    preset.mId = mCurrentPresetId;
    preset.mChildren = mCurrentParts;
    preset.mChildLists = mSlotParts;
    for (const uint32_t id : ioWrapper.GetParamIds(slot))
        ioWrapper.StoreParamInPreset(preset, id);
    std::string slotPrefix;
    if (partOfPart)
    {
        preset.mId.mMode = 1;
        if (!ConvertQuillBaySlotToPluginSingle(preset, inSlot, false))
            return true;
        slotPrefix = GetSlotNamesForInstrument(slot, static_cast<uint32_t>(currentKey)).mInternalName;
    }
    const int32_t partKey = preset.mId.mInstrumentKey;
    ConvertPresetChildXToChildY(preset, inSource, inDestination);
    // Back under the slot's names, so the wrapper finds each value of the destination part.
    if (partOfPart && !ConvertPresetToQuillBaySlot(preset, inSlot, true))
        return true;
    for (const uint32_t id : ioWrapper.GetParamIds(slot))
    {
        const std::string name = ioWrapper.GetParamName(id);
        if (name.starts_with(slotPrefix) && IsOfPart(name.substr(slotPrefix.size()), inDestination, partKey))
            ioWrapper.ApplyParamFromPreset(preset, id);
    }
    return true;
}

IPresetManager::SaveCheck IPresetManager::CheckPresetBeforeSave(const PresetDataId& inId) const
{
    const auto refuse = [](std::string inTitle, std::string inMessage) {
        return SaveCheck{false, std::move(inTitle), std::move(inMessage)};
    };
    // Whatever its name, nothing can be saved into a folder that cannot take it.
    if (mPresetBrowserController != nullptr)
        if (std::optional<PresetBrowserController::Notice> refusal =
                mPresetBrowserController->GetWriteRefusal("The preset cannot be saved"))
            return refuse(refusal->mTitle, refusal->mText);
    if (inId.mName.empty())
        return refuse("Missing information", "Preset's name is mandatory");
    if (inId.mSoundDesigner.empty())
        return refuse("Missing information", "Author's name is mandatory");
    if (inId.mBank.empty())
        return refuse("Missing information", "Bank's name is mandatory");
    if (inId.mType.empty())
        return refuse("Missing information", "Type's name is mandatory");
    if (!IsSoundDesignMode())
    {
        std::string lower = inId.mBank;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower == "factory")
            return refuse("Reserved bank name", inId.mBank + " is a reserved bank name");
    }
    for (const auto& [kind, name] : {std::pair<const char*, const std::string*>{"bank", &inId.mBank},
                                     std::pair<const char*, const std::string*>{"preset", &inId.mName}})
    {
        int32_t code = GetNameValidity(*name);
        // A name that is no single path element would save outside its bank's folder; it is not
        // one of the system's reserved names, so the refusal does not say so.
        if (code == kNameValid && !IsSafePathElement(*name))
            code = kNameNotAllowed;
        if (code != kNameValid)
            return refuse("Action canceled", GetNameValidityMessage(kind, code));
    }
    return {};
}

std::string IPresetManager::GetPresetFilePathOfId(const PresetDataId& inId) const
{
    if (mPresetBrowserController != nullptr)
        return mPresetBrowserController->GetPresetFilePath(inId);
    const std::string instrument =
        GetInstrumentNameFromKey(static_cast<uint32_t>(std::max(inId.mInstrumentKey, 0)), true);
    // Never a path relative to the host's folder, nor one at the filesystem root.
    const std::optional<DataFolderPath> presets = DataFolderPath::From(GetPresetsFolder());
    if (!presets)
        return {};
    const std::string root = instrument.empty() ? presets->String() : presets->Join(instrument);
    return root.empty() ? std::string() : GetPresetPath(inId, root, inId.mFactory);
}

nlohmann::json IPresetManager::GetPresetInfoAsJson(const PresetDataId& inId, bool inModifiedMark) const
{
    nlohmann::json info = nlohmann::json::object();
    info["path"] = GetPresetFilePathOfId(inId);
    if (!inId.mFactory)
    {
        info["preset_name"] = inId.mName;
        info["type_name"] = inId.mType;
        info["instrument_name"] =
            GetInstrumentNameFromKey(static_cast<uint32_t>(std::max(inId.mInstrumentKey, 0)), true);
    }
    if (inModifiedMark)
        info["preset_modified"] = "1";
    return info;
}

bool IPresetManager::PresetFileExists(const PresetDataId& inId) const
{
    const std::string path = GetPresetFilePathOfId(inId);
    if (path.empty())
        return false;
    std::error_code error;
    const std::filesystem::path target(path);
    if (std::filesystem::exists(target, error))
        return true;
    const auto lower = [](std::string inText)
    {
        std::transform(inText.begin(), inText.end(), inText.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return inText;
    };
    const std::string wanted = lower(target.filename().string());
    std::filesystem::directory_iterator entries(target.parent_path(), error);
    if (error)
        return false;
    for (const auto& entry : entries)
        if (lower(entry.path().filename().string()) == wanted)
            return true;
    return false;
}

bool IPresetManager::WritePresetFile(const std::string& inPath, const PresetData& inPreset)
{
    return JuceVelmoraLib::WritePresetFile(inPath, inPreset);
}

bool IPresetManager::WritePresetId(const std::string& inPath, const PresetDataId& inId)
{
    return inId.mFactory && WriteFactoryEditRecord(inPath, inId);
}

bool IPresetManager::ReadPresetFile(const std::string& inPath, PresetData& outPreset, int inOptions)
{
    return JuceVelmoraLib::ReadPresetFile(inPath, outPreset, inOptions);
}

bool IPresetManager::ReadPresetId(const std::string& inPath, PresetDataId& outId, int inOptions)
{
    return JuceVelmoraLib::ReadPresetId(inPath, outId, inOptions);
}

bool IPresetManager::RemoveSlot(PresetData& ioPreset, int inSlot)
{
    const std::string identity = PresetDataIdToString(ioPreset.mId);
    if (inSlot == 0)
    {
        VLOG_AT("preset", CLog::kError, "This preset is a Single - cannot remove slot - ", identity);
        return false;
    }
    if (!PresetLoader::IsMultiPartKey(static_cast<uint32_t>(ioPreset.mId.mInstrumentKey)))
    {
        VLOG_AT("preset", CLog::kError, "Can remove slot ONLY on quillBay - ", identity);
        return false;
    }
    if (inSlot < 0 || static_cast<size_t>(inSlot) > ioPreset.mChildren.size())
    {
        VLOG_AT("preset", CLog::kError, "Trying to remove slot ", inSlot, " when preset only has ",
                ioPreset.mChildren.size(), " children - ", identity);
        return false;
    }
    const size_t part = static_cast<size_t>(inSlot) - 1;
    ioPreset.mChildren[part] = PresetDataId();
    if (part < ioPreset.mChildLists.size())
        ioPreset.mChildLists[part].clear();
    // The part's values carry its slot's prefix.
    const std::string prefix = "_Slot" + std::to_string(inSlot) + "_";
    std::erase_if(ioPreset.mFloatValues, [&](const auto& inEntry) { return inEntry.first.starts_with(prefix); });
    std::erase_if(ioPreset.mStringValues, [&](const auto& inEntry) { return inEntry.first.starts_with(prefix); });
    return true;
}

std::optional<PresetData> IPresetManager::MakePresetToSave(const PresetDataId& inId, PresetData inCurrent,
                                                           unsigned inPart)
{
    if (inPart == 0)
        inCurrent.mId = inId;
    else if (inPart <= inCurrent.mChildren.size())
        inCurrent.mChildren[inPart - 1] = inId;
    else
        return std::nullopt;
    return inCurrent;
}

} // namespace Velmora::JuceVelmoraLib

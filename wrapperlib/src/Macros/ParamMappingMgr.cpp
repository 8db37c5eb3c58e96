#include "Macros/ParamMappingMgr.h"

#include "Params/IActionController.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamInterface.h"
#include "Params/ParamValue.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetController.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/FlagScope.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace Velmora::WrapperLib {

namespace {

using Family = IBaseController::ReservedFamily;

// The slot a normalised tab value shows: int(value x 3), kept within 0..2.
uint32_t SlotOfTabValue(float inValue)
{
    const double scaled = static_cast<double>(inValue) * 3.0;
    if (!(scaled > 0.0))
        return 0;
    if (scaled >= 2.0)
        return 2;
    return static_cast<uint32_t>(scaled);
}

} // namespace

ParamMappingMgr::ParamMappingMgr(IBaseController& ioController, IActionController& ioParams,
                                 JuceVelmoraLib::IMidiAssignmentManager& ioMidiAssignmentManager)
    : mController(ioController),
      mParams(ioParams),
      mMidiAssignmentManager(ioMidiAssignmentManager),
      mDefaultMacros(std::make_unique<DefaultMacroTable>()),
      mInstrumentData(std::make_unique<InstrumentMappingTable>())
{
    mListenedParams.reserve(100);
}

ParamMappingMgr::~ParamMappingMgr() = default;

std::optional<ParamId> ParamMappingMgr::FindReserved(Reserved inWhich) const
{
    switch (inWhich)
    {
    case Reserved::kMidiAssign:
        return mController.GetReservedParamId(Family::kMandatoryInternal, MandatoryInternal::kMidiAssign, 0);
    case Reserved::kMidiControllerName:
        return mController.GetReservedParamId(Family::kMandatoryInternal, MandatoryInternal::kMidiControllerName, 0);
    case Reserved::kControllerTabSelect1:
        return mController.GetReservedParamId(Family::kReservedInternal, ReservedInternal::kControllerTabSelect1, 0);
    case Reserved::kMapAssignModeOn:
        return mController.GetReservedParamId(Family::kReservedInternal, ReservedInternal::kMapAssignModeOn, 0);
    case Reserved::kMapControllerTab:
        return mController.GetReservedParamId(Family::kReservedInternal, ReservedInternal::kMapControllerTab, 0);
    case Reserved::kMacroEdited:
        return mController.GetReservedParamId(Family::kReservedInternal, ReservedInternal::kMacroEdited, 0);
    case Reserved::kCurrentMapAssignTarget:
        return mController.GetReservedParamId(Family::kReservedInternal,
                                              ReservedInternal::kCurrentMapAssignTargetParamId, 0);
    case Reserved::kSplitPointMode:
        return mController.GetReservedParamId(Family::kReservedInternal, ReservedInternal::kSplitPointMode, 0);
    }
    return std::nullopt;
}

bool ParamMappingMgr::WriteReserved(Reserved inWhich, float inValue, ParamChangeSource inSource)
{
    const std::optional<ParamId> id = FindReserved(inWhich);
    if (!id)
        return false;
    mParams.SetParamValue(inSource, *id, ParamValue(inValue));
    return true;
}

size_t ParamMappingMgr::GetMacroEditedItemCount() const
{
    const std::optional<ParamId> id = FindReserved(Reserved::kMacroEdited);
    if (!id)
        return 0;
    const int32_t count = mParams.GetParamInterface(*id).GetNbItems();
    return count > 0 ? static_cast<size_t>(count) : 0;
}

std::optional<size_t> ParamMappingMgr::GetEditedMacroIndex() const
{
    const std::optional<ParamId> id = FindReserved(Reserved::kMacroEdited);
    if (!id)
        return std::nullopt;
    const size_t count = GetMacroEditedItemCount();
    if (count == 0)
        return 0;
    const double scaled = static_cast<double>(mParams.GetParamValue(*id)) * static_cast<double>(count);
    if (!(scaled > 0.0))
        return 0;
    return std::min(count - 1, static_cast<size_t>(std::min(scaled, static_cast<double>(count))));
}

int32_t ParamMappingMgr::ReadTarget(ParamId inMappingParamId) const
{
    try
    {
        const ParamValue& value = mParams.GetParamInterface(inMappingParamId).GetValue();
        // A data value shorter than a target (a damaged preset's) names none; read as zeros it
        // would name the slot's first parameter.
        if (value.IsData() && value.GetSize() < sizeof(int32_t))
            return -1;
        return value.GetInt32();
    }
    catch (const std::logic_error& error)
    {
        VLOG("parameters", CLog::kError, error.what());
        return -1;
    }
}

bool ParamMappingMgr::IsMacroDescriptor(ParamId inId) const
{
    if (inId == kNoParamId)
        return false;
    return mParams.GetParamDescriptor(inId).GetMacroKind() == MacroKind::kMacro;
}

void ParamMappingMgr::Listen(ParamId inId)
{
    try
    {
        mParams.AddParamListener(inId, *this);
    }
    catch (const std::logic_error& error)
    {
        VLOG("parameters", CLog::kError, error.what());
    }
}

void ParamMappingMgr::StopListening(ParamId inId)
{
    UnregisterParamListener(inId);
}

void ParamMappingMgr::ForEachFollowedReserved(const std::function<void(ParamId)>& inVisit) const
{
    for (const Reserved reserved :
         {Reserved::kMidiAssign, Reserved::kMidiControllerName, Reserved::kMapAssignModeOn, Reserved::kMapControllerTab,
          Reserved::kMacroEdited, Reserved::kCurrentMapAssignTarget})
        if (const std::optional<ParamId> id = FindReserved(reserved))
            inVisit(*id);
    // The part buttons of slots 1 and 2 follow the one of slot 0.
    if (const std::optional<ParamId> first = FindReserved(Reserved::kControllerTabSelect1))
        for (ParamId button = *first; button < *first + kSlotCount; ++button)
            inVisit(button);
}

bool ParamMappingMgr::Init(JuceVelmoraLib::IPresetManager* inPresetManager, uint32_t inInstrumentKey)
{
    if (mPresetManager != nullptr)
        return true;
    mPresetManager = inPresetManager;
    mMappingSets[0].instrument = inInstrumentKey;
    mMappingSets[kStagingOffset].instrument = inInstrumentKey;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        mMappingSets[slot].slot = static_cast<int32_t>(slot);
        mMappingSets[kStagingOffset + slot].slot = static_cast<int32_t>(slot);
    }

    InitMacroParameters(mMappingSets[kStagingOffset], 0, inInstrumentKey, GetMacroEditedItemCount());
    const bool loaded = LoadConfig();
    InitMappableParameters(mMappingSets[kStagingOffset], 0, inInstrumentKey, mMappedParams);

    ForEachFollowedReserved([this](ParamId inId) { Listen(inId); });
    return loaded;
}

void ParamMappingMgr::Terminate()
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        ClearSlot(slot, false);
    ForEachFollowedReserved([this](ParamId inId) { StopListening(inId); });
    mPresetManager = nullptr;
}

void ParamMappingMgr::ActivateStagingSet(uint32_t inSlot)
{
    std::swap(mMappingSets.at(inSlot), mMappingSets.at(kStagingOffset + inSlot));
    PublishSnapshot();
}

bool ParamMappingMgr::ClearSlot(uint32_t inSlot, bool inAlsoShared)
{
    if (inSlot >= kSlotCount)
    {
        GetSlotIdFromParamId(MakeParamId(inSlot, 0), kSlotCount);
        return false;
    }
    if (mMacroPanel != nullptr)
        mMacroPanel->RebindAfterSlotCleared(inSlot);

    MappingSet& cleared = mMappingSets[inSlot];
    for (const auto& [id, selectors] : cleared.mappedSelectors)
        for (IMappedSelector* selector : selectors)
            selector->ClearMappingText();

    auto forgetListened = [this](ParamId inId)
    {
        StopListening(inId);
        std::erase_if(mListenedParams, [inId](const auto& inPair) { return inPair.first == inId; });
    };
    for (const ParamId id : cleared.watchedParams)
        forgetListened(id);
    for (const auto& [id, info] : cleared.mappingParams)
        StopListening(id);
    cleared.mappingParams.clear();
    cleared.watchedParams.clear();
    cleared.families.clear();
    cleared.macroParamIds.clear();
    cleared.macroNameParamIds.clear();
    cleared.macroNames.clear();

    bool targetsReset = false;
    for (uint32_t setIndex = 0; setIndex < kSlotCount; ++setIndex)
    {
        MappingSet& set = mMappingSets[setIndex];
        for (auto& [name, family] : set.families)
            for (size_t i = 0; i < family.mParamIds.size(); ++i)
            {
                const ParamId target = static_cast<ParamId>(ReadTarget(family.mParamIds[i]));
                if (target == kNoParamId)
                    continue;
                const bool shared =
                    inAlsoShared && setIndex == 0 && i < family.mOwners.size() && IsMacroDescriptor(family.mOwners[i]);
                const uint32_t targetSlot = GetSlotIdFromParamId(target, kSlotCount);
                if (targetSlot >= kSlotCount || (targetSlot != inSlot && !shared))
                    continue;
                targetsReset = true;
                if (i < family.mTargets.size())
                    family.mTargets[i] = kNoParamId;
                mParams.SetParamValue(ChangeSource::kController, family.mParamIds[i], ParamValue::FromInt32(-1));
                if (shared)
                    PropagateParamChange(ChangeSource::kController, target, mParams.GetParamValue(target));
            }

        for (auto it = set.watchedParams.begin(); it != set.watchedParams.end();)
        {
            const uint32_t slot = GetSlotIdFromParamId(*it, kSlotCount);
            if (slot < kSlotCount && slot == inSlot)
            {
                forgetListened(*it);
                it = set.watchedParams.erase(it);
            }
            else
                ++it;
        }
    }
    if (targetsReset)
        MarkTargetsReset();
    return true;
}

void ParamMappingMgr::RefreshMacroPanel()
{
    if (mMacroPanel != nullptr)
        mMacroPanel->Refresh();
}

void ParamMappingMgr::ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    if (inSource == ChangeSource::kMidiCcRaw || inSource == ChangeSource::kPresetLoading)
        return;
    const float value = inValue.TryGetFloat().value_or(0.0f);

    if (inId == FindReserved(Reserved::kMidiControllerName))
    {
        if (inSource != ChangeSource::kOther && !mMappingsSuspended)
        {
            FlagScope reloading(mReloadingForController);
            // A parameter change must not carry an exception into whoever set the parameter.
            try
            {
                ReloadSlot(0);
            }
            catch (const std::runtime_error& error)
            {
                VLOG("parameters", CLog::kError, "Cannot reload the mappings for the controller : ", error.what());
            }
        }
        return;
    }
    if (inId == FindReserved(Reserved::kMapAssignModeOn))
    {
        OnMapAssignModeOn(value);
        return;
    }

    if (inId == FindReserved(Reserved::kMacroEdited) && inSource >= ChangeSource::kMacroGesture)
    {
        WriteReserved(Reserved::kCurrentMapAssignTarget, -1.0f, ChangeSource::kController);
        RefreshMacroPanel();
    }

    const std::optional<ParamId> firstButton = FindReserved(Reserved::kControllerTabSelect1);
    if (inId == FindReserved(Reserved::kMidiAssign))
    {
        if (value > 0.0f)
            SetAssignMode(false);
        RefreshMacroPanel();
    }
    else if (inId == FindReserved(Reserved::kMapControllerTab))
    {
        try
        {
            OnMapControllerTab(value, inSource);
        }
        catch (const std::runtime_error& error)
        {
            VLOG("gui", CLog::kError, "Cannot show the mapping slot : ", error.what());
        }
    }
    else if (firstButton && inId >= *firstButton && inId < *firstButton + kSlotCount)
    {
        if (!inValue.IsFloat())
            return;
        OnPartButton(inId - *firstButton, value);
    }
    else
    {
        const bool propagating = inSource == ChangeSource::kHost || inSource == ChangeSource::kEngine ||
                                 inSource == ChangeSource::kMidiCcAfterTakeover ||
                                 inSource == ChangeSource::kEditWithoutGesture ||
                                 inSource >= ChangeSource::kMacroGesture || mParams.IsUndoingOrRedoing();
        if (inValue.IsFloat() && propagating)
            PropagateParamChange(inSource, inId, value);
        UpdateFamilyTarget(inId);
    }
}

void ParamMappingMgr::OnMapAssignModeOn(float inValue)
{
    if (inValue > 0.0f)
    {
        mMidiAssignmentManager.SetMidiAssignMode(false);
        mMidiAssignmentManager.SetParamIdSelectedForMidiCCAssignment(kNoParamId, false);
        SelectAssignTarget(kNoParamId, true);
    }
    mAssignMode = inValue > 0.0f;
    if (mDisplayedSlot >= kSlotCount)
        return;
    auto& selectors = mMappingSets[mDisplayedSlot].mappedSelectors;
    for (const MappingEntry& entry : GetMappingEntries())
        if (const auto found = selectors.find(entry.mOwner); found != selectors.end())
            for (IMappedSelector* selector : found->second)
                selector->SetMapped(mAssignMode || selector->HasTarget());
}

void ParamMappingMgr::OnMapControllerTab(float inValue, ParamChangeSource inSource)
{
    if (inSource == ChangeSource::kOther || mMappingsSuspended)
        return;
    if (inSource == ChangeSource::kMidiCcAfterTakeover)
    {
        SetSplitPointMode(inValue > 0.5f);
        mMappingSets[0].partButtonHeld = inValue > 0.5f;
        return;
    }
    const uint32_t slot = SlotOfTabValue(inValue);
    if (slot == mDisplayedSlot)
        return;
    mDisplayedSlot = slot;
    mCurrentSlot = slot;
    if (mPresetManager != nullptr)
    {
        // A preset being loaded brings its own mappings: loading the slot now would read half of them.
        if (!mPresetManager->IsLoading())
            LoadCurrentSlot(ChangeSource::kController, false, false, false, slot);
        mPresetManager->GetPresetBrowserController()->SelectPart(static_cast<int32_t>(slot));
    }
    RefreshMacroPanel();
    SetAssignMode(false);
    if (mPresetManager != nullptr)
        if (JuceVelmoraLib::IControllerView* view = mPresetManager->GetControllerView())
            view->UpdateView();
}

void ParamMappingMgr::OnPartButton(uint32_t inSlot, float inValue)
{
    if (mAssignMode)
        VLOG("gui", CLog::kNotice, "Cannot process hw event to select slot : mapping in progress");
    else if (inValue == 1.0f)
    {
        mMappingSets[inSlot].partButtonHeld = true;
        SetSplitPointMode(true);
        if (mMappingSets[1].partButtonHeld && mMappingSets[2].partButtonHeld)
            mBothPartButtonsHeld = true;
    }
    else if (inValue == 0.0f)
    {
        if (!mMappingSets[inSlot].partButtonHeld)
            return;
        mMappingSets[inSlot].partButtonHeld = false;
        SetSplitPointMode(false);
        mTransferredIds.clear();
        if (!mBothPartButtonsHeld)
        {
            // A hardware event must not take the controller down with it.
            try
            {
                SelectSlotFromHardware(mDisplayedSlot, inSlot);
            }
            catch (const std::exception& error)
            {
                VLOG("gui", CLog::kError, "Cannot select slot from hardware : ", error.what());
            }
        }
        else if (!mMappingSets[0].partButtonHeld && !mMappingSets[1].partButtonHeld && !mMappingSets[2].partButtonHeld)
            mBothPartButtonsHeld = false;
    }
    if (const std::optional<ParamId> tab = FindReserved(Reserved::kMapControllerTab))
        mParams.SetParamValue(ChangeSource::kController, *tab, ParamValue(mParams.GetParamValue(*tab)));
}

void ParamMappingMgr::UpdateFamilyTarget(ParamId inId)
{
    for (uint32_t setIndex = 0; setIndex < kSlotCount; ++setIndex)
    {
        const auto found = mMappingSets[setIndex].mappingParams.find(inId);
        if (found == mMappingSets[setIndex].mappingParams.end())
            continue;
        const MappingParamInfo& info = found->second;
        if (info.mSlot >= kSlotCount)
            continue;
        MappingSet& owner = mMappingSets[info.mSlot];
        const auto family = owner.families.find(info.mFamilyName);
        if (family == owner.families.end())
            continue;
        const int32_t value = ReadTarget(inId);
        ParamId target = kNoParamId;
        if (value != -1)
        {
            target = static_cast<ParamId>(value);
            if (info.mFamilySlot != static_cast<uint32_t>(MappedParam::kAnySlot))
                target += info.mFamilySlot * kParamIdsPerSlot;
        }
        if (info.mIndex >= 0 && static_cast<size_t>(info.mIndex) < family->second.mTargets.size() &&
            family->second.mTargets[static_cast<size_t>(info.mIndex)] != target)
        {
            family->second.mTargets[static_cast<size_t>(info.mIndex)] = target;
            PublishSnapshot();
        }
    }
}

void ParamMappingMgr::SetAssignMode(bool inOn)
{
    if (!WriteReserved(Reserved::kMapAssignModeOn, inOn ? 1.0f : 0.0f, ChangeSource::kController))
        return;
    if (mMacroPanel != nullptr)
        mMacroPanel->RepaintView();
}

ParamId ParamMappingMgr::SelectAssignTarget(ParamId inId, bool inPublish)
{
    ParamId target = kNoParamId;
    int64_t nbMapping = 0;
    if (inId != kNoParamId)
    {
        const uint32_t slot = GetSlotIdFromParamId(inId, kSlotCount);
        if (slot < kSlotCount)
        {
            MappingSet& set = mMappingSets[slot];
            const auto found = set.mappableParams.find(inId);
            if (found != set.mappableParams.end())
            {
                nbMapping = found->second.mNbMapping;
                const ParamDescriptor& descriptor = mParams.GetParamDescriptor(inId);
                const auto assignable = [](const ParamDescriptor& inDescriptor)
                { return (inDescriptor.mMacroMappingFlags & MacroMappingFlag::kMapAssignable) != 0; };
                ParamId mapped = kNoParamId;
                if (!descriptor.IsMappingSource() || nbMapping != 1)
                    target = kNoParamId;
                else if (assignable(descriptor))
                    target = inId;
                else if (GetMappedParamTarget(inId, mapped, 0))
                    target = mapped;
                else
                {
                    // A source that cannot be the target itself is pointed at the first free one of the shown slot.
                    for (const auto& [candidate, info] : set.mappableParams)
                    {
                        const ParamDescriptor& other = mParams.GetParamDescriptor(candidate);
                        ParamId busy = kNoParamId;
                        if (!other.IsMappingSource() || !assignable(other) ||
                            other.mMappedSlot != static_cast<int32_t>(mDisplayedSlot) ||
                            GetMappedParamTarget(candidate, busy, 0))
                            continue;
                        SetMappedParameterModel(inId, candidate, 0);
                        target = candidate;
                        break;
                    }
                }
            }
        }
    }
    mAssignTarget = target;
    if (inPublish)
    {
        ParamId published = kNoParamId;
        if (mAssignTarget != kNoParamId && nbMapping < 2)
            GetMappedParamTarget(mAssignTarget, published, 0);
        WriteReserved(Reserved::kCurrentMapAssignTarget,
                      published == kNoParamId ? -1.0f : static_cast<float>(published), ChangeSource::kController);
    }
    return mAssignTarget;
}

void ParamMappingMgr::PublishAssignTarget(ParamId inId)
{
    WriteReserved(Reserved::kCurrentMapAssignTarget, inId == kNoParamId ? -1.0f : static_cast<float>(inId),
                  ChangeSource::kController);
}

void ParamMappingMgr::SetSplitPointMode(bool inOn)
{
    WriteReserved(Reserved::kSplitPointMode, inOn ? 1.0f : 0.0f, ChangeSource::kController);
}

bool ParamMappingMgr::SelectSlotFromHardware(uint32_t inDisplayedSlot, uint32_t inSlot)
{
    const std::optional<ParamId> tab = FindReserved(Reserved::kMapControllerTab);
    if (!tab)
        return false;
    bool accepted = false;
    {
        FlagScope selecting(mSelectingSlotFromHardware);
        if (mPresetManager == nullptr)
            return false;
        accepted = mPresetManager->GetPresetBrowserController()->SelectPartFromHardware(
            static_cast<int32_t>(inDisplayedSlot), static_cast<int32_t>(inSlot));
    }
    if (!accepted)
        return false;
    VLOG("gui", CLog::kInfo, "Process hw event to select slot - idx = ", inSlot);
    mParams.SetParamValue(ChangeSource::kController, *tab, ParamValue(static_cast<float>(inSlot) * 0.5f));
    return true;
}

void ParamMappingMgr::PropagateParamChange(ParamChangeSource inSource, ParamId inId, float inValue)
{
    if (inId == kNoParamId)
        return;
    mMappingChanged = true;
    // The new value less what the mappings add is the target's own value from now on.
    TargetContributions contributions;
    const float offset = inValue - CollectContributions(inId, contributions);
    const float base = ClampUnit(offset);
    SetBaseValue(inId, offset);
    SyncDirectSources(contributions, inId, base, inValue);
    WriteMappingValueParams(contributions, inId, offset, inValue);

    const bool reloading = mStateRestoreInProgress || mReloading || mReloadInProgress;
    if (!reloading && !IsWatchedByDisplayedSlot(inId))
        return;
    // One entry per collected mapping: its source, the changed target and that target's own
    // single target, as the mapping entries of the slot describe them.
    ParamId secondTarget = kNoParamId;
    if (!GetSingleMappedParamTarget(inId, secondTarget))
        secondTarget = kNoParamId;
    // Every entry names the same target: one write stands for all of them.
    const bool ownEdit = inSource == ChangeSource::kHost || inSource >= ChangeSource::kMacroGesture;
    if (ownEdit && secondTarget == kNoParamId && !contributions.empty())
        mParams.SetParamValue(ChangeSource::kMacroManager, inId, ParamValue(base));
    const uint32_t slot = GetSlotIdFromParamId(inId, kSlotCount);
    const bool sourced =
        std::any_of(contributions.begin(), contributions.end(),
                    [](const Contribution& inContribution) { return inContribution.mSourceId != kNoParamId; });
    if (inSource >= ChangeSource::kMacroGesture && (slot == 1 || slot == 2) && sourced)
        mParams.SetParamValue(ChangeSource::kMacroManager, inId, ParamValue(inValue));
}

bool ParamMappingMgr::AddTransferredId(ParamId inId)
{
    if (std::find(mTransferredIds.begin(), mTransferredIds.end(), inId) != mTransferredIds.end())
        return true;
    mTransferredIds.push_back(inId);
    return false;
}

MappingFamily* ParamMappingMgr::FindMacroFamily(MappingSet& ioSet, size_t inMacroIndex)
{
    const auto found = ioSet.families.find("Macro" + std::to_string(inMacroIndex + 1) + "_Mapped");
    return found == ioSet.families.end() ? nullptr : &found->second;
}

bool ParamMappingMgr::GetEditedMacroFamily(MappingFamily& outFamily)
{
    const std::optional<size_t> macro = GetEditedMacroIndex();
    if (!macro)
        return false;
    const MappingFamily* family = FindMacroFamily(mMappingSets[0], *macro);
    if (family == nullptr)
        return false;
    outFamily = *family;
    return true;
}

bool ParamMappingMgr::GetEditedMacroFamilyOfDisplayedSlot(MappingFamily& outFamily)
{
    if (mDisplayedSlot >= kSlotCount)
        return false;
    const std::optional<size_t> macro = GetEditedMacroIndex();
    if (!macro)
        return false;
    const MappingFamily* family = FindMacroFamily(mMappingSets[mDisplayedSlot], *macro);
    if (family == nullptr)
        return false;
    outFamily = *family;
    return true;
}

namespace {

template <class Test>
bool AnyMacroTarget(ParamMappingMgr& ioManager, MappingSet& ioSet, size_t inCount, Test&& inTest,
                    const std::function<int32_t(ParamId)>& inRead)
{
    for (size_t macro = 0; macro < inCount && macro < ioSet.macroParamIds.size(); ++macro)
        if (const MappingFamily* family = ioManager.FindMacroFamily(ioSet, macro))
            for (const ParamId id : family->mParamIds)
                if (inTest(inRead(id)))
                    return true;
    return false;
}

} // namespace

bool ParamMappingMgr::HasMappedMacro()
{
    if (mDisplayedSlot >= kSlotCount)
        return false;
    return AnyMacroTarget(
        *this, mMappingSets[mDisplayedSlot], GetMacroEditedItemCount(), [](int32_t inTarget) { return inTarget != -1; },
        [this](ParamId inId) { return ReadTarget(inId); });
}

bool ParamMappingMgr::HasMacroMappedBelowNone()
{
    if (mDisplayedSlot >= kSlotCount)
        return false;
    return AnyMacroTarget(
        *this, mMappingSets[mDisplayedSlot], GetMacroEditedItemCount(), [](int32_t inTarget) { return inTarget < -1; },
        [this](ParamId inId) { return ReadTarget(inId); });
}

} // namespace Velmora::WrapperLib

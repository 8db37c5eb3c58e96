// The edit controller's side of the MIDI output to hardware controllers: the manager listens to
// the parameters its descriptions name, follows the MIDI configuration, drains the bridge's queues
// and goes at shut-down; an assigned controller's move is echoed back.

#include "VST3/BaseController.h"

#include "jucevelmoralib/src/core/Preset/PresetManager.h"

#include "Midi/OutputHWManager.h"
#include "Midi/OutputMidiManager.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"
#include "VST3/BaseControllerHardwareHost.h"
#include "VST3/MessageThread.h"
#include "VelmoraProcessor/ProcessDataManager.h"

#include "basictools/CLog.h"

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include <exception>
#include <optional>
#include <string>

namespace Velmora::WrapperLib {

namespace {

constexpr int kWholeConfiguration = -1;

} // namespace

const ParamDescriptor* BaseController::FindParamDescriptor(ParamId inId) const
{
    const uint32_t slot = SlotOf(inId);
    const ParameterDescriptors* set =
        slot < mSlotNb ? InstrumentParamDescArray::GetInstance().Find(GetSlotInstrumentId(slot)) : nullptr;
    return set != nullptr ? set->FindDescriptor(LocalIdOf(inId)) : nullptr;
}

void BaseController::ConnectOutputMidiManager()
{
    if (mProcessDataManager)
        mProcessDataManager->FollowOutputMidiManager(mMidiOutputManager.get());
    if (!mMidiOutputManager)
        return;
    OutputMidiManager& manager = *mMidiOutputManager;
    OutputMidiManager::FeedbackHooks hooks;
    hooks.mHostAutomating = [this] { return mValuePath.GetParamIdAutomation() != -1; };
    hooks.mCurrentValue = [this](uint32_t inId) -> std::optional<ParamValue>
    {
        const ParamInterface* parameter = FindParamInCallerSet(inId);
        return parameter != nullptr ? std::optional<ParamValue>(parameter->GetValue()) : std::nullopt;
    };
    hooks.mListen = [this, &manager](uint32_t inId)
    {
        // A description may name a parameter this content lacks: that action stays silent.
        try
        {
            AddParamListener(inId, manager);
        }
        catch (const std::exception& inError)
        {
            VLOG("midi", CLog::kError, "MIDI output: no parameter to listen to: ", inError.what());
        }
    };
    hooks.mDescriptorOf = [this](uint32_t inId) { return FindParamDescriptor(inId); };
    hooks.mResetHardwareDisplay = [this]
    {
        if (mOutputHWManager)
            mOutputHWManager->Guarded("ResetPemBrin3Display", [this] { mOutputHWManager->ResetPemBrin3Display(); });
    };
    manager.SetFeedbackHooks(std::move(hooks));
    // The controller chosen last time is the one a new session starts with.
    manager.SetStoredControllerName(
        [this]
        {
            std::string name;
            mSlotTables.Live()[0].mPreferences.GetStringPref("MidiController", name);
            return name;
        });
    // Each selection remembers the controller, builds its screen tree and names it in the browser.
    manager.SetControllerSelectedHandler(
        [this](const std::string& inName)
        {
            GuardBoundary("OnMidiControllerChanged", false,
                          [&]
                          {
                              OnMidiControllerChanged(inName);
                              return true;
                          });
        });
}

void BaseController::SetMidiOutputManager(std::unique_ptr<OutputMidiManager> inManager)
{
    // The bridge lets go of the old manager before it is destroyed.
    if (mProcessDataManager)
        mProcessDataManager->FollowOutputMidiManager(inManager.get());
    mMidiOutputManager = std::move(inManager);
    ConnectOutputMidiManager();
}

void BaseController::SetOutputHWManager(std::unique_ptr<OutputHWManager> inManager)
{
    if (mOutputHWManager)
        mUndo.History().RemoveListener(mOutputHWManager.get());
    mOutputHWManager = std::move(inManager);
    if (auto* presets = dynamic_cast<JuceVelmoraLib::PresetManager*>(mPresetManager))
        presets->SetHardwareManager(mOutputHWManager.get());
    if (!mOutputHWManager)
        return;
    mOutputHWManager->Guarded("UpdateUndoRedoLEDs", [this] { mOutputHWManager->UpdateUndoRedoLEDs(); });
    mUndo.History().AddListener(mOutputHWManager.get());
}

void BaseController::SetPresetManager(JuceVelmoraLib::IPresetManager* inManager) noexcept
{
    mPresetManager = inManager;
    if (auto* presets = dynamic_cast<JuceVelmoraLib::PresetManager*>(inManager))
        presets->SetHardwareManager(mOutputHWManager.get());
}

IHardwareControllerHost* BaseController::GetHardwareHost()
{
    if (!mHardwareHost)
        mHardwareHost = std::make_unique<BaseControllerHardwareHost>(*this);
    return mHardwareHost.get();
}

void BaseController::LoadMidiControllerDescriptions()
{
    if (!mMidiOutputManager || mMidiAssignmentsXML.empty())
        return;
    OutputMidiManager::ParamLookup lookup;
    lookup.mIdFromName = [resolve = GetFunParamNameToId(0)](const std::string& inName) { return resolve(inName); };
    lookup.mItemCount = [this](uint32_t inId)
    {
        const ParamDescriptor* descriptor = FindParamDescriptor(inId);
        return descriptor != nullptr ? static_cast<int32_t>(descriptor->GetItemCount()) : 0;
    };
    try
    {
        mMidiOutputManager->LoadMIDIControllersFromFile(mMidiAssignmentsXML, lookup);
    }
    catch (const std::exception& inError)
    {
        // The plug-in works without hardware feedback; the manager has emptied its list.
        VLOG("midi", CLog::kError, "MIDI controller descriptions not loaded: ", inError.what());
    }
    mMidiOutputManager->AddRpnNrpnActions(*this);
    mMidiOutputManager->RegisterParamListeners();
    mMidiOutputManager->BindControlActionsToMidiConfig(*this, kWholeConfiguration);
}

void BaseController::ReleaseMidiOutputManager()
{
    if (!mMidiOutputManager)
        return;
    try
    {
        mMidiOutputManager->CloseCurrentController();
    }
    catch (const std::exception& inError)
    {
        VLOG("midi", CLog::kError, "MIDI output: close actions failed: ", inError.what());
    }
    mMidiOutputManager->UnregisterParamListeners();
    if (mProcessDataManager)
        mProcessDataManager->FollowOutputMidiManager(nullptr);
    mMidiOutputManager.reset();
}

void BaseController::EchoAssignedChange(ParamId inTarget, int inCC, bool inHardwareMode, bool inApplied, float inValue)
{
    if (mMidiOutputManager != nullptr)
    {
        const MidiControllerDesc& current =
            mMidiOutputManager->FindController(mMidiOutputManager->GetCurrentControllerName());
        if ((current.mFlags & MidiControllerDesc::kRefreshOnChange) != 0)
            RefreshSlotEditors();
    }
    if (mOutputHWManager)
        mOutputHWManager->DisplayParameterChange(inTarget, inCC, inHardwareMode, inApplied, inValue);
}

void BaseController::RefreshSlotEditors()
{
    for (uint32_t slot = 0; slot < mSlotNb; ++slot)
        if (DeclarativeUI::UIBuilder* builder = GetUIBuilder(slot); builder != nullptr)
            if (DeclarativeUI::SmartComponent* root = builder->GetShared().GetRootView(); root != nullptr)
                root->repaint();
}

void BaseController::DeleteMidiConfig(const JuceVelmoraLib::MidiConfigId& inId)
{
    SetParamIdSelectedForMidiCCAssignment(kNoParamId, false);
    MidiConfigManager::DeleteMidiConfig(inId);
}

} // namespace Velmora::WrapperLib

#include "VST3/MidiOutputLink.h"

#include "Midi/OutputHWManager.h"
#include "Midi/OutputMidiManager.h"
#include "Params/ParamDescriptor.h"
#include "VST3/BaseController.h"
#include "VST3/MessageThread.h"
#include "VelmoraProcessor/ProcessDataManager.h"

#include "basictools/CLog.h"

#include <exception>
#include <optional>
#include <string>

namespace Velmora::WrapperLib {

namespace {

constexpr int kWholeConfiguration = -1;

} // namespace

MidiOutputLink::MidiOutputLink(BaseController& ioController) noexcept : mController(ioController) {}

MidiOutputLink::~MidiOutputLink() = default;

void MidiOutputLink::Connect()
{
    if (ProcessDataManager* bridge = mController.GetProcessDataManager())
        bridge->FollowOutputMidiManager(mManager.get());
    if (!mManager)
        return;
    BaseController& controller = mController;
    OutputMidiManager& manager = *mManager;
    OutputMidiManager::FeedbackHooks hooks;
    hooks.mHostAutomating = [&controller] { return controller.GetParamIdAutomation() != -1; };
    hooks.mCurrentValue = [&controller](uint32_t inId) -> std::optional<ParamValue>
    {
        const ParamInterface* parameter = controller.FindParamInCallerSet(inId);
        return parameter != nullptr ? std::optional<ParamValue>(parameter->GetValue()) : std::nullopt;
    };
    hooks.mListen = [&controller, &manager](uint32_t inId)
    {
        // A description may name a parameter this content lacks: that action stays silent.
        try
        {
            controller.AddParamListener(inId, manager);
        }
        catch (const std::exception& inError)
        {
            VLOG("midi", CLog::kError, "MIDI output: no parameter to listen to: ", inError.what());
        }
    };
    hooks.mDescriptorOf = [&controller](uint32_t inId) { return controller.FindParamDescriptor(inId); };
    hooks.mResetHardwareDisplay = [&controller]
    {
        if (OutputHWManager* hardware = controller.GetOutputHWManager())
            hardware->Guarded("ResetPemBrin3Display", [hardware] { hardware->ResetPemBrin3Display(); });
    };
    manager.SetFeedbackHooks(std::move(hooks));
    // The controller chosen last time is the one a new session starts with.
    manager.SetStoredControllerName(
        [&controller]
        {
            std::string name;
            controller.GetStringPreference("MidiController", name, 0);
            return name;
        });
    // Each selection remembers the controller, builds its screen tree and names it in the browser.
    manager.SetControllerSelectedHandler(
        [&controller](const std::string& inName)
        {
            GuardBoundary("OnMidiControllerChanged", false,
                          [&]
                          {
                              controller.OnMidiControllerChanged(inName);
                              return true;
                          });
        });
}

void MidiOutputLink::SetManager(std::unique_ptr<OutputMidiManager> inManager)
{
    // The bridge lets go of the old manager before it is destroyed.
    if (ProcessDataManager* bridge = mController.GetProcessDataManager())
        bridge->FollowOutputMidiManager(inManager.get());
    mManager = std::move(inManager);
    Connect();
}

void MidiOutputLink::LoadControllerDescriptions()
{
    const std::string& descriptions = mController.GetMidiAssignmentsXML();
    if (!mManager || descriptions.empty())
        return;
    OutputMidiManager::ParamLookup lookup;
    lookup.mIdFromName = [resolve = mController.GetFunParamNameToId(0)](const std::string& inName)
    { return resolve(inName); };
    lookup.mItemCount = [this](uint32_t inId)
    {
        const ParamDescriptor* descriptor = mController.FindParamDescriptor(inId);
        return descriptor != nullptr ? static_cast<int32_t>(descriptor->GetItemCount()) : 0;
    };
    try
    {
        mManager->LoadMIDIControllersFromFile(descriptions, lookup);
    }
    catch (const std::exception& inError)
    {
        // The plug-in works without hardware feedback; the manager has emptied its list.
        VLOG("midi", CLog::kError, "MIDI controller descriptions not loaded: ", inError.what());
    }
    mManager->AddRpnNrpnActions(mController);
    mManager->RegisterParamListeners();
    mManager->BindControlActionsToMidiConfig(mController, kWholeConfiguration);
}

void MidiOutputLink::Release()
{
    if (!mManager)
        return;
    try
    {
        mManager->CloseCurrentController();
    }
    catch (const std::exception& inError)
    {
        VLOG("midi", CLog::kError, "MIDI output: close actions failed: ", inError.what());
    }
    mManager->UnregisterParamListeners();
    if (ProcessDataManager* bridge = mController.GetProcessDataManager())
        bridge->FollowOutputMidiManager(nullptr);
    mManager.reset();
}

void MidiOutputLink::EchoAssignedChange(ParamId inTarget, int inCC, bool inHardwareMode, bool inApplied, float inValue)
{
    if (mManager != nullptr)
    {
        const MidiControllerDesc& current = mManager->FindController(mManager->GetCurrentControllerName());
        if ((current.mFlags & MidiControllerDesc::kRefreshOnChange) != 0)
            mController.RefreshSlotEditors();
    }
    if (OutputHWManager* hardware = mController.GetOutputHWManager())
        hardware->DisplayParameterChange(inTarget, inCC, inHardwareMode, inApplied, inValue);
}

} // namespace Velmora::WrapperLib

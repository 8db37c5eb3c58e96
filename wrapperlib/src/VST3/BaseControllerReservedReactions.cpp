// The controller's dispatch of changes of its reserved parameters of slot 0 to their reactions
// (ReservedReactions), in a fixed order; a change no reaction takes may still change the NKS key
// colours.

#include "VST3/BaseController.h"
#include "VST3/ReservedReactions.h"

#include "Midi/OutputHWManager.h"
#include "Remote/RemoteController.h"
#include "VST3/BaseControllerHardwareHost.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

namespace Velmora::WrapperLib {

namespace {

constexpr int32_t kKeyboardNoteRun = 128;
// The description flag of controllers whose encoders swap roles in filter mode.
constexpr uint64_t kSwapsEncoders = 4;

using ReservedIds::Is;
using ReservedIds::OffsetIn;

} // namespace

JuceVelmoraLib::PresetBrowserController& BaseController::ReadyBrowser()
{
    if (mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    JuceVelmoraLib::PresetBrowserController& browser = *mPresetManager->GetPresetBrowserController();
    browser.CheckInitializationDone();
    return browser;
}

bool BaseController::IsMultiPartPreset() const
{
    return mPresetManager != nullptr && OutputHWManager::IsTwoPartPreset(mPresetManager->GetCurrentPresetData().mId);
}

void BaseController::ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    if (inSource == ChangeSource::kMidiCcRaw)
        return;
    const std::optional<ParamId> midiController = GetReservedInternalParamId(MandatoryInternal::kMidiController, 0);
    if (Is(GetReservedInternalParamId(MandatoryInternal::kMidiAssign, 0), inId))
        mMidiLearn.Learn().SetActive(inValue.GetFloat() >= 0.5f);
    else if (IsMidiAssignModeOn() && !Is(midiController, inId))
        return;

    if (const std::optional<uint32_t> note =
            OffsetIn(GetReservedInstrumentParamId(ReservedInternal::kKeyboardNote1, 0), inId, kKeyboardNoteRun))
    {
        const bool pressed = inValue.GetFloat() > 0.0f;
        mNKSHostNotifier.SendCommand19(static_cast<uint8_t>(*note), pressed ? 1 : 0);
        if (inSource == ChangeSource::kEngine && mRemoteController)
            mRemoteController->SetNotePlaying(*note, pressed);
        return;
    }

    // Controllers whose description swaps the encoders browse filters with the preset encoder while
    // in filter mode, and presets with the filter encoder outside it.
    ParamId id = inId;
    const MidiControllerDesc* description = GetHardwareHost()->GetSelectedControllerDesc();
    if (mPresetManager != nullptr && description != nullptr && (description->mFlags & kSwapsEncoders) != 0)
    {
        const auto vst = [this](uint32_t inNumber) { return GetReservedVstParamId(inNumber, 0); };
        const std::optional<ParamId> browsePreset = vst(ReservedHost::kBrowsePreset);
        const std::optional<ParamId> validatePreset = vst(ReservedHost::kValidatePreset);
        const std::optional<ParamId> browseFilter = vst(ReservedHost::kBrowseFilter);
        const std::optional<ParamId> validateFilter = vst(ReservedHost::kValidateFilter);
        if (Is(browsePreset, id) || Is(validatePreset, id) || Is(browseFilter, id) || Is(validateFilter, id))
        {
            const bool filterMode = mPresetManager->GetPresetBrowserController()->GetHardwareFlags().mFilterMode;
            if (filterMode && Is(browsePreset, id) && browseFilter)
                id = *browseFilter;
            else if (filterMode && Is(validatePreset, id) && validateFilter)
                id = *validateFilter;
            else if (!filterMode && Is(browseFilter, id) && browsePreset)
                id = *browsePreset;
            else if (!filterMode && Is(validateFilter, id) && validatePreset)
                id = *validatePreset;
        }
    }

    if (mReservedReactions.ReactToInternalAndGui(id, inValue, inSource) ||
        mReservedReactions.ReactToBrowsing(id, inValue, inSource) ||
        mReservedReactions.ReactToParts(id, inValue, inSource) ||
        mReservedReactions.ReactToHardwareButtons(id, inValue, inSource) ||
        mReservedReactions.ReactToSettings(id, inValue, inSource))
        return;
    UpdateNKSKeyColours(id);
}

} // namespace Velmora::WrapperLib

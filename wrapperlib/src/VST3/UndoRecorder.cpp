#include "VST3/UndoRecorder.h"

#include "Params/ParamDescriptor.h"
#include "Params/ParamValue.h"
#include "VST3/MessageThread.h"
#include "VST3/PresetUndoableChange.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <array>
#include <memory>
#include <string_view>
#include <utility>

namespace Velmora::WrapperLib {

namespace {

constexpr uint64_t kUndoable = BehaviourFlag::kSavedInPreset | 0x80;

// Whether a change of this source on a parameter of this descriptor may become an undo step.
bool SourceIsUndoable(uint32_t inSource, const ParamDescriptor& inDescriptor) noexcept
{
    const uint64_t behaviour = inDescriptor.mBehaviourFlags;
    if ((behaviour & BehaviourFlag::kNeverUndone) != 0 || (behaviour & kUndoable) == 0)
        return false;
    if (inSource == ChangeSource::kEngine)
        return (behaviour & BehaviourFlag::kHistoryIgnoreFromProcessor) == 0;
    if (inSource >= ChangeSource::kMacroGesture)
        return (behaviour & BehaviourFlag::kHistoryIgnoreFromUI) == 0;
    return inSource == ChangeSource::kMidiCcAfterTakeover || inSource == ChangeSource::kMacroManager ||
           inSource == ChangeSource::kEditWithoutGesture;
}

constexpr uint32_t kSequencerInstrument = 22;
constexpr uint32_t kTrackInstrument = 26;
constexpr int kTrackCount = 10;

// The sequencer's commands and the undo step each names; those with a threshold name it only for a
// value above 0.5.
struct SequencerCommand
{
    std::string_view mParam;
    std::string_view mStep;
    bool mThreshold;
};
constexpr std::array<SequencerCommand, 9> kSequencerCommands = {{
    {"ArpSeq_GeneratePitch", "Pitch Random Generation", false},
    {"ArpSeq_GenerateOnOff", "OnOff Random Generation", false},
    {"ArpSeq_GenerateOctave", "Octave Random Generation", false},
    {"ArpSeq_GenerateVelocity", "Velocity Random Generation", false},
    {"ArpSeq_GenerateGateLength", "Gate Length Random Generation", false},
    {"ArpSeq_GenerateSlide", "Slide Random Generation", false},
    {"ArpSeq_ClearPitch", "Sequencer Reset Pitch", false},
    {"ArpSeq_Randomize", "Sequencer Regen", true},
    {"ArpSeq_Apply", "Sequencer Apply Random Values", true},
}};
constexpr std::array<std::string_view, 7> kSequencerStepPrefixes = {
    "ArpSeq_Pitch", "ArpSeq_Octave",     "ArpSeq_Velocity", "ArpSeq_TrigProba",
    "ArpSeq_OnOff", "ArpSeq_GateLength", "ArpSeq_Slide"};

} // namespace

UndoRecorder::UndoRecorder(JuceVelmoraLib::UndoSystem::Poster inPoster) : mHistory(std::move(inPoster)) {}

void UndoRecorder::AssertOnMessageThread()
{
    // The history is message-thread state; a call from elsewhere is a caller's fault.
    jassert(juce::MessageManager::getInstanceWithoutCreating() == nullptr || IsOnMessageThread());
}

void UndoRecorder::SetEnabled(bool inEnabled, bool inClearWhenDisabled)
{
    AssertOnMessageThread();
    mEnabled = inEnabled;
    if (!inEnabled && inClearWhenDisabled)
        mHistory.Clear();
}

bool UndoRecorder::IsRecordingOpen(uint32_t inSource, const ParamDescriptor& inDescriptor, bool inStateRestore) const
{
    return mEnabled && !mHistory.IsUndoingOrRedoing() && mHistory.IsRecording() && !inStateRestore &&
           SourceIsUndoable(inSource, inDescriptor);
}

bool UndoRecorder::ApplyInstrumentRules(uint32_t inSource, const std::string& inName, const ParamValue& inValue,
                                        uint32_t inInstrument)
{
    const float value = inValue.TryGetFloat().value_or(0.0f);
    if (inInstrument == kSequencerInstrument && inName.starts_with("ArpSeq_"))
    {
        for (const SequencerCommand& command : kSequencerCommands)
            if (inName == command.mParam && (!command.mThreshold || value > 0.5f))
                mHistory.NameNextTransaction(std::string(command.mStep));
        // Engine-side step changes reach the history only inside the step a command named.
        for (const std::string_view prefix : kSequencerStepPrefixes)
            if (inName.size() > prefix.size() && inName.starts_with(prefix))
                return !(inSource == ChangeSource::kEngine && !mHistory.IsTransactionNamePending() &&
                         mHistory.WouldStartNewTransaction());
    }
    else if (inInstrument == kTrackInstrument)
    {
        for (int track = 1; track <= kTrackCount; ++track)
        {
            const std::string number = std::to_string(track);
            if (inName == number + "_Dorvalith_Voice_Analyse" && value == 1.0f)
            {
                // One step is held at a time: an analysis started again would nest a second hold
                // that the one voice path change could not release, and every later edit would join.
                if (!mConversionInProgress)
                    mHistory.HoldTransaction("Track " + number + " Convert To Synthesis");
                mConversionInProgress = true;
                break;
            }
            if (mConversionInProgress && inName == "Voice" + number + "_WavetableVoicePath")
            {
                mHistory.ReleaseHeldTransaction();
                mConversionInProgress = false;
                break;
            }
        }
    }
    return true;
}

void UndoRecorder::RememberValue(const std::string& inName, const ParamValue& inValue)
{
    if (const std::optional<float> value = inValue.TryGetFloat())
        mPresetAfter.mFloatValues[inName] = *value;
    else
        mPresetAfter.mStringValues[inName] =
            std::string(reinterpret_cast<const char*>(inValue.GetBytes()), inValue.GetSize());
}

void UndoRecorder::OpenPresetChange(int32_t inKind, JuceVelmoraLib::PresetData inBefore, bool inWasModified,
                                    std::string inNameBefore)
{
    mSavedRecording = mHistory.IsRecording();
    // The preset's own parameter changes are not recorded one by one.
    mHistory.SetRecording(false);
    mPresetChangeKind = inKind;
    mPresetBefore = std::move(inBefore);
    mPresetWasModified = inWasModified;
    mPresetNameBefore = std::move(inNameBefore);
    mPresetChangeOpen = true;
}

void UndoRecorder::ClosePresetChange(JuceVelmoraLib::IPresetManager& ioManager, JuceVelmoraLib::PresetData inAfter,
                                     bool inModifiedAfter, const std::string& inNameAfter,
                                     JuceVelmoraLib::IPresetController* ioController)
{
    mPresetAfter = std::move(inAfter);
    mHistory.SetRecording(mSavedRecording);
    // A load opened while initialised and not restoring: the user's (or the host's program) choice.
    mHistory.AddUserChange(std::make_unique<PresetUndoableChange>(ioManager, mPresetWasModified, mPresetBefore,
                                                                  mPresetAfter, inModifiedAfter, mPresetChangeKind,
                                                                  mPresetNameBefore, inNameAfter, ioController));
    mPresetChangeKind = 0;
    mPresetChangeOpen = false;
}

void UndoRecorder::DropPresetChange()
{
    if (mPresetChangeOpen)
        mHistory.SetRecording(mSavedRecording);
    mPresetChangeOpen = false;
    mPresetChangeKind = 0;
    mHistory.Clear();
}

} // namespace Velmora::WrapperLib

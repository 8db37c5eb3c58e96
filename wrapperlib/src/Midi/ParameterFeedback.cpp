// The output manager as parameter listener: changes of the parameters the current controller's
// actions name become item messages on the controller's port.

#include "Midi/OutputMidiManager.h"

#include "basictools/CLog.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <charconv>

namespace Velmora::WrapperLib {

namespace {

constexpr int kTimerPeriodMs = 1;
constexpr auto kHardwareHoldOff = std::chrono::milliseconds(50);

// JUCE's timer on the message thread.
class JuceFeedbackTimer final : public OutputMidiManager::FeedbackTimer, private juce::Timer
{
public:
    explicit JuceFeedbackTimer(std::function<void()> inCallback) : mCallback(std::move(inCallback)) {}
    ~JuceFeedbackTimer() override { stopTimer(); }
    void Start(int inMilliseconds) override { startTimer(inMilliseconds); }
    void Stop() override { stopTimer(); }
    bool IsRunning() const override { return isTimerRunning(); }

private:
    void timerCallback() override { mCallback(); }

    std::function<void()> mCallback;
};

std::string ValueText(const ParamValue& inValue)
{
    const std::optional<float> value = inValue.TryGetFloat();
    if (!value)
        return "data";
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof(text), *value, std::chars_format::fixed, 6);
    return error == std::errc() ? std::string(text, end) : std::string("nan");
}

bool IsValueType(HWActionType inType)
{
    return inType == HWActionType::SetValue || inType == HWActionType::SetLed || inType == HWActionType::SetValueWide ||
           inType == HWActionType::SetProperty;
}

} // namespace

std::unique_ptr<OutputMidiManager::FeedbackTimer> MakeJuceFeedbackTimer(std::function<void()> inCallback)
{
    return std::make_unique<JuceFeedbackTimer>(std::move(inCallback));
}

MidiControllerDesc& OutputMidiManager::CurrentController()
{
    const auto found =
        std::find_if(mControllers.begin(), mControllers.end(),
                     [&](const MidiControllerDesc& inEntry) { return inEntry.mName == mCurrentControllerName; });
    return found != mControllers.end() ? *found : mDefaultController;
}

ItemMessageContext OutputMidiManager::GetItemMessageContext() const
{
    return {mPatchIdSetValues, mPatchIdGlobal, mSkipRpnNrpnFeedback, mRpnFormat, mHooks.mDescriptorOf};
}

bool OutputMidiManager::IsIgnoredSource(ParamChangeSource inSource) const
{
    return inSource == ChangeSource::kHost || inSource == ChangeSource::kMidiCcRaw ||
           (mHooks.mHostAutomating && mHooks.mHostAutomating());
}

bool OutputMidiManager::HardwareHoldOffElapsed(const HWAction& inAction) const
{
    return mClock() - inAction.mLastCCChangeTime > kHardwareHoldOff;
}

void OutputMidiManager::ParamChanged(ParamId inParamId, const ParamValue& inValue, ParamChangeSource inSource)
{
    if (IsIgnoredSource(inSource) || mPort == nullptr)
        return;
    MidiControllerDesc& current = CurrentController();
    if (const auto found = current.mParamActions.find(inParamId); found != current.mParamActions.end())
        HandleParamChange(inSource, inParamId, inValue, found->second);
    for (auto& [cc, action] : current.mControlActions)
        if (action.mParamId == inParamId)
        {
            HandleParamChange(inSource, inParamId, inValue, action);
            break;
        }
}

void OutputMidiManager::QueueChange(uint32_t inParamId, const ParamValue& inValue, bool inReplace)
{
    const auto pending = std::find_if(mPendingChanges.begin(), mPendingChanges.end(),
                                      [&](const PendingChange& inEntry) { return inEntry.mParamId == inParamId; });
    if (inReplace && pending != mPendingChanges.end())
        pending->mValue = inValue;
    else
        mPendingChanges.push_back({inParamId, inValue});
}

void OutputMidiManager::HandleParamChange(ParamChangeSource inSource, uint32_t inParamId, const ParamValue& inValue,
                                          HWAction& ioAction)
{
    const bool fromCC = inSource == ChangeSource::kMidiCcAfterTakeover;
    const bool fromRpn = inSource == ChangeSource::kRpnNrpn;
    if ((fromCC && ioAction.mTransmitFromCC) || (fromRpn && ioAction.mTransmitFromRPN) ||
        (!fromCC && !fromRpn && ioAction.mTransmitFromOther))
    {
        if (!HardwareHoldOffElapsed(ioAction))
            return;
        QueueChange(inParamId, inValue, ioAction.mAsync);
        if (!mTimer->IsRunning())
            mTimer->Start(kTimerPeriodMs);
        return;
    }
    if (!fromCC && !fromRpn)
        return;
    // The controller shows this value already: it moved the control itself.
    if (fromCC)
        ioAction.mLastCCChangeTime = mClock();
    mLastSentValues.insert_or_assign(inParamId, inValue);
    if (ioAction.mAsync)
        std::erase_if(mPendingChanges, [&](const PendingChange& inEntry) { return inEntry.mParamId == inParamId; });
}

void OutputMidiManager::timerCallback()
{
    mTimer->Stop();
    MidiControllerDesc& current = CurrentController();
    // A send_current_values action appends to the list while it is walked: by index, on a copy.
    for (size_t index = 0; index < mPendingChanges.size(); ++index)
    {
        const auto [id, value] = mPendingChanges[index];
        bool executed = false;
        if (const auto found = current.mParamActions.find(id); found != current.mParamActions.end())
            executed = ExecuteActionIfChanged(found->second, value);
        for (auto& [cc, action] : current.mControlActions)
            if (action.mParamId == id)
            {
                executed = ExecuteActionIfChanged(action, value) || executed;
                break;
            }
        if (executed && current.mSleepBetweenMessages)
        {
            VLOG("midi", CLog::kInfo, "[OutputMidi] Processing ASYNC param ", id, " with value ", ValueText(value));
            mPendingChanges.erase(mPendingChanges.begin() + static_cast<ptrdiff_t>(index));
            mTimer->Start(kTimerPeriodMs);
            return;
        }
    }
    mPendingChanges.clear();
}

bool OutputMidiManager::ExecuteActionIfChanged(const HWAction& inAction, const ParamValue& inValue)
{
    if (inAction.mOnlyIfChanged)
        if (const auto last = mLastSentValues.find(inAction.mParamId);
            last != mLastSentValues.end() && last->second == inValue)
            return false;
    ExecuteAction(inAction, inValue);
    return true;
}

void OutputMidiManager::ExecuteAction(const HWAction& inAction, const ParamValue& inValue)
{
    if (mPort == nullptr)
        return;
    if (inAction.mVersion < 1 || inAction.mVersion > kMaxHWProtocolVersion)
    {
        VLOG("midi", CLog::kError, "OutputMidiManager: Unknown protocol version '", inAction.mVersion, "'");
        return;
    }
    if (inAction.mType >= kHWActionTypeCount)
    {
        VLOG("midi", CLog::kError, "OutputMidiManager: Unknown action");
        return;
    }
    if (inAction.GetType() == HWActionType::SendCurrentValues)
        SendAllCurrentValues();
    else if (const ItemEncoder encoder = FindItemEncoder(inAction.mType, inAction.mVersion))
    {
        const ItemMessageContext context = GetItemMessageContext();
        AcquirePort();
        try
        {
            encoder(*mPort, inAction, inValue, context);
        }
        catch (...)
        {
            ReleasePort();
            throw;
        }
        ReleasePort();
    }
    else
        VLOG("midi", CLog::kError, "OutputMidiManager: No action ", kHWActionTypeNames[inAction.mType],
             " for protocol version ", inAction.mVersion);
    mLastSentValues.insert_or_assign(inAction.mParamId, inValue);
}

void OutputMidiManager::SendAllCurrentValues()
{
    MidiControllerDesc& current = CurrentController();
    const auto send = [&](const HWAction& inAction)
    {
        if (inAction.mParamId == HWAction::kNone || !IsValueType(inAction.GetType()) || !mHooks.mCurrentValue)
            return;
        const std::optional<ParamValue> value = mHooks.mCurrentValue(inAction.mParamId);
        if (!value)
            return;
        if (current.mSleepBetweenMessages)
            mPendingChanges.push_back({inAction.mParamId, *value});
        else
            ExecuteAction(inAction, *value);
    };
    for (const auto& [id, action] : current.mParamActions)
        send(action);
    for (const auto& [cc, action] : current.mControlActions)
        send(action);
    if (current.mSleepBetweenMessages)
    {
        mTimer->Stop();
        mTimer->Start(kTimerPeriodMs);
    }
}

void OutputMidiManager::OnControllerOpened(const MidiControllerDesc& inDescription)
{
    for (const HWAction& action : inDescription.mInitActions)
        ExecuteAction(action, ParamValue(1.0f));
}

void OutputMidiManager::OnControllerClosed(const MidiControllerDesc& inDescription)
{
    timerCallback();
    for (const HWAction& action : inDescription.mCloseActions)
        ExecuteAction(action, ParamValue(0.0f));
}

void OutputMidiManager::RegisterParamListeners()
{
    if (!mHooks.mListen)
        return;
    mListenedParamIds.clear();
    for (const MidiControllerDesc& description : mControllers)
        for (const auto& [id, action] : description.mParamActions)
            mListenedParamIds.insert(id);
    for (const uint32_t id : mListenedParamIds)
        mHooks.mListen(id);
}

void OutputMidiManager::CloseCurrentController()
{
    OnControllerClosed(CurrentController());
}

void OutputMidiManager::UnregisterParamListeners()
{
    for (const uint32_t id : mListenedParamIds)
        UnregisterParamListener(id);
    mListenedParamIds.clear();
}

void OutputMidiManager::RefreshController()
{
    if ((CurrentController().mFlags & MidiControllerDesc::kRefreshOnChange) != 0)
        SendAllCurrentValues();
}

void OutputMidiManager::AddRpnNrpnActions(const JuceVelmoraLib::MidiConfigManager& inConfigs)
{
    const JuceVelmoraLib::MidiConfig& layout = inConfigs.GetCurrentMidiConfig(true);
    const auto found = std::find_if(mControllers.rbegin(), mControllers.rend(),
                                    [&](const MidiControllerDesc& inEntry) { return inEntry.mName == layout.mName; });
    if (found == mControllers.rend())
        return;
    for (const auto kind : {JuceVelmoraLib::AssignmentKind::kRpn, JuceVelmoraLib::AssignmentKind::kNrpn})
        for (const auto& [key, assignment] : layout.GetNrpnTable(kind))
        {
            if (!assignment.mSendRpnByAction || found->mParamActions.count(assignment.mParamId) != 0)
                continue;
            HWAction action;
            action.mType = static_cast<uint64_t>(kind == JuceVelmoraLib::AssignmentKind::kRpn ? HWActionType::Rpn
                                                                                              : HWActionType::Nrpn);
            action.mVersion = 1;
            action.mParamId = assignment.mParamId;
            action.mItemId = key % JuceVelmoraLib::MidiAssignmentConfig::kNbRpnNumbers;
            found->mParamActions.emplace(assignment.mParamId, action);
        }
}

void OutputMidiManager::BindControlActionsToMidiConfig(JuceVelmoraLib::MidiConfigManager& ioConfigs,
                                                       int inControllerNumber)
{
    MidiControllerDesc& current = CurrentController();
    if (&current == &mDefaultController)
        return;
    const JuceVelmoraLib::MidiConfig& config = ioConfigs.GetCurrentMidiConfig(false);
    for (auto& [cc, action] : current.mControlActions)
    {
        if (inControllerNumber != -1 && cc != static_cast<uint32_t>(inControllerNumber))
            continue;
        const int number = static_cast<int>(cc);
        const JuceVelmoraLib::CCAssignment* assignment = cc < 130 ? config.FindCC(number, 0) : nullptr;
        if (assignment != nullptr && assignment->mParamId != JuceVelmoraLib::kNoMidiParamId)
        {
            action.mParamId = assignment->mParamId;
            ioConfigs.SetTakeoverModeOnAllChannels(4, number);
            if (mListenedParamIds.insert(action.mParamId).second && mHooks.mListen)
                mHooks.mListen(action.mParamId);
        }
        else
        {
            action.mParamId = HWAction::kNone;
            if (cc < 130)
                ioConfigs.SetTakeoverModeOnAllChannels(0, number);
        }
    }
}

} // namespace Velmora::WrapperLib

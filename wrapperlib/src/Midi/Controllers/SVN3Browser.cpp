#include "Midi/Controllers/SVN3Browser.h"

#include "Midi/OutputHWManager.h"

namespace Velmora::WrapperLib {

namespace {

using ButtonInfo = SVN3Browser::ButtonInfo;

// The states reach the manager, the edit controller and the browser through the context.
class StateBase : public SVN3Browser::State
{
public:
    using State::State;

protected:
    OutputHWManager& Manager() { return mBrowser.GetManager(); }
    IHardwareControllerHost* Host() { return Manager().GetHost(); }
    IHardwareBrowser& Browser() { return Manager().RequireBrowser(); }
    // The two browse buttons of the browsing states.
    bool BrowseButton(int inIndex)
    {
        if (inIndex == 2 || inIndex == 3)
        {
            Manager().BrowsePresets(inIndex == 2 ? -1 : 1, true);
            return true;
        }
        return false;
    }
};

// The three states that browse presets: the filters on button 0, the browse buttons 2 and 3.
class PresetBrowsingState : public StateBase
{
public:
    using StateBase::StateBase;
    void OnButton(int inIndex, bool inPressed) override
    {
        if (!inPressed || BrowseButton(inIndex))
            return;
        if (inIndex == 0)
            mBrowser.GoTo(SVN3Browser::kBrowsingFilters);
        else if (inIndex == 1)
            OnButton1();
    }
    void ShowButtons() override { mBrowser.UpdateBrowsingButtons(false); }
    void RefreshButtons() override { mBrowser.UpdateBrowsingButtons(true); }

protected:
    virtual void OnButton1() = 0;
};

class BrowsingPresetsState final : public PresetBrowsingState
{
public:
    using PresetBrowsingState::PresetBrowsingState;
    int GetId() const override { return SVN3Browser::kBrowsingPresets; }
    void OnEnter(State* inPrevious) override
    {
        if (inPrevious == nullptr || inPrevious->GetId() != SVN3Browser::kAddingOrReplacingPart)
            Manager().ShowSelectedPreset();
    }

private:
    void OnButton1() override
    {
        if (Host() != nullptr)
            Host()->ToggleLikedFromHardware(false);
    }
};

class BrowsingFiltersState final : public StateBase
{
public:
    using StateBase::StateBase;
    int GetId() const override { return SVN3Browser::kBrowsingFilters; }
    void OnEnter(State* /*inPrevious*/) override { Manager().SetFilterBrowsing(true); }
    void OnExit(State* /*inNext*/) override
    {
        if (!mValidated && Host() != nullptr)
            Host()->ValidateFilterFromHardware(false);
        Manager().SetFilterBrowsing(false);
    }
    bool OnEncoderPress(bool inPressed) override
    {
        if (Host() != nullptr)
            Host()->ValidateFilterFromHardware(inPressed);
        return true;
    }
    bool OnEncoderTurn(int inSteps, float inValue) override
    {
        if (Host() != nullptr)
            Host()->BrowseFilterFromHardware(inSteps, inValue, true);
        return true;
    }
    void OnButton(int inIndex, bool inPressed) override
    {
        if (!inPressed)
            return;
        switch (inIndex)
        {
        case 0:
            mValidated = true;
            Manager().ValidateFilterSelection();
            break;
        case 1:
            mValidated = false;
            mBrowser.GoToBrowsing();
            break;
        case 2:
        case 3:
            Manager().ShowFilterInfo(Browser().MoveFilterSelection(inIndex == 2 ? -1 : 1, 0.0f, true));
            break;
        default:
            break;
        }
    }
    void ShowButtons() override
    {
        mBrowser.SetAllButtons(
            {ButtonInfo{"", 2, 0, 1}, ButtonInfo{"", 61, 0, 1}, ButtonInfo{"", 59, 0, 1}, ButtonInfo{"", 60, 0, 1}});
    }

private:
    bool mValidated = false;
};

class ControllingPartState final : public PresetBrowsingState
{
public:
    using PresetBrowsingState::PresetBrowsingState;
    int GetId() const override { return SVN3Browser::kControllingPart; }

private:
    void OnButton1() override { mBrowser.GoTo(SVN3Browser::kAddingOrReplacingPart); }
};

class AddingOrReplacingPartState final : public PresetBrowsingState
{
public:
    using PresetBrowsingState::PresetBrowsingState;
    int GetId() const override { return SVN3Browser::kAddingOrReplacingPart; }
    void OnEnter(State* /*inPrevious*/) override
    {
        if (Browser().GetTargetPart() == 0 && Host() != nullptr && Host()->HasMacroManager())
        {
            const int part = Manager().GetPartUnderControl();
            Host()->SelectSlotFromHardware(part, part);
            Browser().SyncPartSelection(0);
        }
        Manager().mPresetModified = Host() != nullptr && Host()->IsPresetModified();
        const JuceVelmoraLib::PresetData record = Manager().mBrowsingRecord;
        Manager().UpdateBrowsingDisplay(record, false, false);
    }
    void OnExit(State* inNext) override
    {
        if (inNext == nullptr || inNext->GetId() != SVN3Browser::kBrowsingFilters)
            Manager().SelectFirstPart();
    }
    bool IsPartSelection() const override { return true; }

private:
    void OnButton1() override { mBrowser.GoTo(SVN3Browser::kBrowsingPresets); }
};

class EditingPartsState final : public StateBase
{
public:
    using StateBase::StateBase;
    int GetId() const override { return SVN3Browser::kEditingParts; }
    void OnEnter(State* /*inPrevious*/) override { Manager().ShowPartsEditing(); }
    bool OnEncoderPress(bool inPressed) override
    {
        if (inPressed)
        {
            Manager().mPartRangeEditing = !Manager().mPartRangeEditing;
            Manager().ShowPartsEditing();
        }
        return true;
    }
    bool OnEncoderTurn(int inSteps, float /*inValue*/) override
    {
        if (Manager().mPartRangeEditing)
        {
            if (Host() != nullptr)
                Host()->ChangePartRange(inSteps);
        }
        else
        {
            int cursor = Manager().mPartRangeCursor + inSteps;
            if (cursor < 0)
                cursor = 3;
            else if (cursor == 4)
                cursor = 0;
            Manager().mPartRangeCursor = cursor;
        }
        Manager().ShowPartsEditing();
        return true;
    }
    void OnButton(int inIndex, bool inPressed) override
    {
        if (!inPressed)
            return;
        static constexpr int kTargets[] = {SVN3Browser::kBrowsingPresets, SVN3Browser::kEditingPart1,
                                           SVN3Browser::kEditingPart2, SVN3Browser::kRemovePart2};
        if (inIndex >= 0 && inIndex <= 3)
            mBrowser.GoTo(kTargets[inIndex]);
    }
    void ShowButtons() override
    {
        mBrowser.SetAllButtons({ButtonInfo{"", 2, 0, 1}, ButtonInfo{"P1", 39, 0, 1}, ButtonInfo{"P2", 39, 0, 1},
                                ButtonInfo{"P2", 10, 0, 1}});
    }
    bool IsPartSelection() const override { return true; }
};

class EditingPartState final : public StateBase
{
public:
    EditingPartState(SVN3Browser& ioBrowser, int inPart) : StateBase(ioBrowser), mPart(inPart)
    {
        mBrowser.mPartEditMode = mMode;
    }
    int GetId() const override { return mPart == 1 ? SVN3Browser::kEditingPart1 : SVN3Browser::kEditingPart2; }
    void OnEnter(State* /*inPrevious*/) override { ShowMode(); }
    void OnExit(State* /*inNext*/) override { Browser().SyncPartSelection(0); }
    bool OnEncoderTurn(int inSteps, float /*inValue*/) override
    {
        if (Host() == nullptr)
            return true;
        if (mMode == 1)
            Host()->ChangePartMidiChannel(mPart, inSteps);
        else
        {
            Host()->ChangePartOctave(mPart, inSteps, false);
            Manager().ShowPartOctave(mPart);
        }
        return true;
    }
    void OnButton(int inIndex, bool inPressed) override
    {
        if (!inPressed)
            return;
        switch (inIndex)
        {
        case 0:
            mBrowser.GoTo(SVN3Browser::kEditingParts);
            break;
        case 1:
            if (Host() != nullptr && Host()->HasMacroManager())
            {
                Host()->SelectSlotFromHardware(mPart, mPart);
                Browser().SyncPartSelection(0);
            }
            mBrowser.GoTo(SVN3Browser::kAddingOrReplacingPart);
            break;
        case 2:
        case 3:
            if (mMode != inIndex - 2)
            {
                mMode = inIndex - 2;
                mBrowser.mPartEditMode = mMode;
                ShowMode();
            }
            break;
        default:
            break;
        }
    }
    void ShowButtons() override { mBrowser.UpdatePartButtons(mPart, false); }
    void RefreshButtons() override { mBrowser.UpdatePartButtons(mPart, true); }
    bool IsPartSelection() const override { return true; }

private:
    void ShowMode()
    {
        if (mMode == 0)
            Manager().ShowPartOctave(mPart);
        else
            Manager().ShowPartMidiChannel(mPart);
    }

    int mPart = 1;
    int mMode = 0;
};

class RemovePart2State final : public StateBase
{
public:
    using StateBase::StateBase;
    int GetId() const override { return SVN3Browser::kRemovePart2; }
    void OnEnter(State* /*inPrevious*/) override { Manager().ShowRemovePart2Prompt(); }
    // The prompt keeps the encoder from browsing behind it.
    bool OnEncoderPress(bool /*inPressed*/) override { return true; }
    bool OnEncoderTurn(int /*inSteps*/, float /*inValue*/) override { return true; }
    void OnButton(int inIndex, bool inPressed) override
    {
        if (!inPressed)
            return;
        if (inIndex == 0)
            mBrowser.GoTo(SVN3Browser::kEditingParts);
        else if (inIndex == 1)
        {
            if (Host() != nullptr)
                Browser().LoadPresetFromPath(0, 2, std::string(), 3, false);
            mBrowser.GoTo(SVN3Browser::kBrowsingPresets);
        }
    }
    void ShowButtons() override
    {
        mBrowser.SetAllButtons(
            {ButtonInfo{"No", 0, 0, 1}, ButtonInfo{"Yes", 0, 0, 1}, ButtonInfo{"", 0, 0, 0}, ButtonInfo{"", 0, 0, 0}});
    }
};

} // namespace

SVN3Browser::SVN3Browser(OutputHWManager& ioManager) : mManager(ioManager) {}

SVN3Browser::~SVN3Browser() = default;

bool SVN3Browser::SetState(std::unique_ptr<State> inNext)
{
    if (mStarted)
    {
        std::unique_ptr<State> taken = std::move(mCurrentState);
        mPreviousState = std::move(taken);
        mHasPreviousState = true;
        mCurrentState = std::move(inNext);
        if (mPreviousState)
            mPreviousState->OnExit(mCurrentState.get());
        mCurrentState->OnEnter(mPreviousState.get());
    }
    else
        mCurrentState = std::move(inNext);
    mCurrentState->ShowButtons();
    mStarted = true;
    return true;
}

void SVN3Browser::GoTo(int inStateId)
{
    if (mStarted && mCurrentState && mCurrentState->GetId() == inStateId)
        return;
    if (std::unique_ptr<State> next = MakeState(inStateId))
        SetState(std::move(next));
}

void SVN3Browser::GoToBrowsing()
{
    GoTo(mManager.RequireBrowser().GetTargetPart() != 0 ? kAddingOrReplacingPart : kBrowsingPresets);
}

std::unique_ptr<SVN3Browser::State> SVN3Browser::MakeState(int inStateId)
{
    switch (inStateId)
    {
    case kBrowsingPresets:
        return std::make_unique<BrowsingPresetsState>(*this);
    case kBrowsingFilters:
        return std::make_unique<BrowsingFiltersState>(*this);
    case kControllingPart:
        return std::make_unique<ControllingPartState>(*this);
    case kAddingOrReplacingPart:
        return std::make_unique<AddingOrReplacingPartState>(*this);
    case kEditingParts:
        return std::make_unique<EditingPartsState>(*this);
    case kEditingPart1:
        return std::make_unique<EditingPartState>(*this, 1);
    case kEditingPart2:
        return std::make_unique<EditingPartState>(*this, 2);
    case kRemovePart2:
        return std::make_unique<RemovePart2State>(*this);
    default:
        return nullptr;
    }
}

void SVN3Browser::SetButton(int inIndex, ButtonInfo inInfo, bool inRefresh)
{
    ButtonInfo& button = mButtons[static_cast<size_t>(inIndex)];
    const bool send = mStarted && (!inRefresh || button.lit != inInfo.lit);
    button = std::move(inInfo);
    if (send)
        mManager.SetHardwareScreenButtonLEDState(inIndex, button.lit);
}

void SVN3Browser::SetAllButtons(const std::array<ButtonInfo, 4>& inInfos)
{
    for (int i = 0; i < 4; ++i)
        SetButton(i, inInfos[static_cast<size_t>(i)], false);
}

void SVN3Browser::UpdateBrowsingButtons(bool inRefresh)
{
    IHardwareBrowser& browser = mManager.RequireBrowser();
    const bool playlist = browser.IsPlaylistActive();
    const int target = browser.GetTargetPart();
    const JuceVelmoraLib::PresetData current =
        mManager.GetHost() != nullptr ? mManager.GetHost()->GetLoadedPreset() : JuceVelmoraLib::PresetData{};
    const bool bothParts = current.mId.GetInstrumentPart1() != 0 && current.mId.GetInstrumentPart2() != 0;
    const int controlled = mManager.GetPartUnderControl();

    ButtonInfo button1;
    if (target != 0 && bothParts)
        button1 = {"P" + std::to_string(target), 61, 0, 1};
    else if (target != 0)
        button1 = {"", 10, 0, 1};
    else if (OutputHWManager::IsTwoPartPreset(current.mId) && controlled >= 1)
        button1 = {"P" + std::to_string(controlled), 42, 0, 1};
    else if (playlist)
        button1 = {"", 0, 0, 0};
    else
    {
        const bool liked = browser.GetSelectedPresetId().mLiked;
        button1 = {"", static_cast<uint16_t>(liked ? 28 : 29), 0, liked ? 2 : 1};
    }
    // The filters are not browsed from a playlist.
    SetButton(0, !playlist ? ButtonInfo{"Types", 0, 0, 1} : ButtonInfo{"", 0, 0, 0}, inRefresh);
    SetButton(1, std::move(button1), inRefresh);
    SetButton(2, {"", 58, 0, 1}, false);
    SetButton(3, {"", 57, 0, 1}, false);
}

void SVN3Browser::UpdatePartButtons(int inPart, bool inRefreshOnly)
{
    if (!inRefreshOnly)
    {
        SetButton(0, {"", 2, 0, 1}, false);
        SetButton(1, {"P" + std::to_string(inPart), 42, 0, 1}, false);
    }
    const int oct = mPartEditMode == 0 ? 2 : 1;
    const int chan = mPartEditMode == 1 ? 2 : 1;
    SetButton(2, {"Oct", 0, oct, oct}, inRefreshOnly);
    SetButton(3, {"Chan", 0, chan, chan}, inRefreshOnly);
}

} // namespace Velmora::WrapperLib

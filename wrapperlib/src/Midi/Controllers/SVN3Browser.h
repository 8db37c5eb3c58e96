#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Velmora::WrapperLib {

class OutputHWManager;

// The browsing state machine of the compact controller, which has four display buttons and a
// clickable encoder but no screen tree: browsing presets or filters, controlling a part, choosing the
// part the next preset goes into, editing the parts' key ranges, octave and MIDI channel, removing
// part 2. Embedded in the hardware-controller manager; message thread.
class SVN3Browser
{
public:
    enum StateId : int
    {
        kBrowsingPresets = 0,
        kBrowsingFilters = 1,
        kControllingPart = 2,
        kAddingOrReplacingPart = 3,
        kEditingParts = 4,
        kEditingPart1 = 5,
        kEditingPart2 = 6,
        kRemovePart2 = 7,
    };

    // What one display button shows: icon codes are the firmware's; lit is the LED when not pressed
    // (0 off, 1 on, 2 bright); highlight marks the selected mode button of the part page.
    struct ButtonInfo
    {
        std::string label;
        uint16_t icon = 0;
        int highlight = 0;
        int lit = 0;
        bool operator==(const ButtonInfo&) const = default;
    };

    class State
    {
    public:
        explicit State(SVN3Browser& ioBrowser) : mBrowser(ioBrowser) {}
        virtual ~State() = default;
        State(const State&) = delete;
        State& operator=(const State&) = delete;

        virtual int GetId() const = 0;
        // previous is null while no previous state exists.
        virtual void OnEnter(State* /*inPrevious*/) {}
        virtual void OnExit(State* /*inNext*/) {}
        // True when handled; otherwise the manager applies the ordinary browsing or validation.
        virtual bool OnEncoderPress(bool /*inPressed*/) { return false; }
        virtual bool OnEncoderTurn(int /*inSteps*/, float /*inValue*/) { return false; }
        virtual void OnButton(int inIndex, bool inPressed) = 0;
        virtual void ShowButtons() = 0;
        virtual void RefreshButtons() { ShowButtons(); }
        virtual bool IsPartSelection() const { return false; }

    protected:
        SVN3Browser& mBrowser;
    };

    explicit SVN3Browser(OutputHWManager& ioManager);
    ~SVN3Browser();
    SVN3Browser(const SVN3Browser&) = delete;
    SVN3Browser& operator=(const SVN3Browser&) = delete;

    // Takes the state; true.
    bool SetState(std::unique_ptr<State> inNext);
    // A transition with the guard: nothing when started and already in that state. States 5 and 6
    // edit part 1 and part 2.
    void GoTo(int inStateId);
    // Adding or replacing a part when the browser has a target part, else browsing presets.
    void GoToBrowsing();
    std::unique_ptr<State> MakeState(int inStateId);

    State* GetCurrentState() const noexcept { return mCurrentState.get(); }
    bool IsStarted() const noexcept { return mStarted; }
    bool IsPartSelection() const noexcept { return mCurrentState && mCurrentState->IsPartSelection(); }

    void UpdateBrowsingButtons(bool inRefresh);
    void UpdatePartButtons(int inPart, bool inRefreshOnly);
    // Fills one record; once started, the LED is sent unless this is a refresh that keeps it.
    void SetButton(int inIndex, ButtonInfo inInfo, bool inRefresh);
    // Fills all four and sends every LED once started.
    void SetAllButtons(const std::array<ButtonInfo, 4>& inInfos);
    const std::array<ButtonInfo, 4>& GetButtons() const noexcept { return mButtons; }

    OutputHWManager& GetManager() noexcept { return mManager; }
    int mPartEditMode = 0;

private:
    OutputHWManager& mManager;
    bool mStarted = false;
    std::unique_ptr<State> mCurrentState;
    std::unique_ptr<State> mPreviousState;
    bool mHasPreviousState = false;
    std::array<ButtonInfo, 4> mButtons;
};

} // namespace Velmora::WrapperLib

#pragma once

#include "GUI/SizeUpdaterTimer.h"

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/RootViews.h"

#include <boost/signals2/signal.hpp>

#include <juce_events/juce_events.h>

#include <limits>
#include <memory>
#include <string>

namespace Velmora::WrapperLib {

class JucedBaseView;

// The root of slot 0's component tree, kept by the controller across editor openings: the editor-level
// signals and slots the GUI description connects to, and the height kept fitted to the screen when
// the builder asks for a screen-fitted editor. Message thread.
class JucedViewComp : public DeclarativeUI::ViewComp, public ISizeUpdateTarget
{
public:
    static constexpr const char* kName = "JUCED_VIEW_COMP";
    // Timer 0 polls the size; timer 1 is the pause after a layout.
    static constexpr int kPollTimer = SizeUpdaterTimer::kPollTimer;
    static constexpr int kPauseTimer = SizeUpdaterTimer::kPauseTimer;
    static constexpr int kPollMs = SizeUpdaterTimer::kPollIntervalMs;
    static constexpr int kPauseMs = SizeUpdaterTimer::kPauseMs;

    explicit JucedViewComp(const std::string& inName = kName);
    ~JucedViewComp() override;

    // The root view operation, then a size poller for an editor view (none for any other base view).
    void SetBaseView(DeclarativeUI::BaseView* inBaseView);
    // The editor view this component is shown in, or null.
    JucedBaseView* GetJucedBaseView() const;

    // "images/instrument_splash/<name>.jpg", or the empty text for an empty name.
    void EmitGuiVariation(const std::string& inVariation);
    void UpdateSize() override;
    // Gives the editor view this component's size, which then resizes the host's frame; nothing for
    // any other base view.
    void PushSizeToBaseView() override;

    void LayoutChildren() override;
    int GetDistanceToDisplayEdge() const override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void AttachRenderContext() override;

    void SetFitHeightPending(bool inOn) noexcept { mFitHeightPending = inOn; }
    bool IsFitHeightPending() const noexcept { return mFitHeightPending; }
    void SetRepaintOnUpdate(bool inOn) noexcept { mRepaintOnUpdate = inOn; }
    // The height the GUI asked for; the screen may hold less of it.
    int GetMaximumHeight() const noexcept;
    // The size poller's timers; null while no editor view shows the component.
    SizeUpdaterTimer* GetSizeUpdater() const noexcept { return mSizeUpdater.get(); }

    // Emitters for the controller's GUI code.
    void EmitGuiLoaded() { mGuiLoaded(); }
    void EmitKeyPressedEscape() { mKeyPressedEscape(); }
    void EmitAudioSettingsEnabled(int inOn) { mSetAudioSettingsEnabled(inOn); }
    void EmitCurrentSlotEdited(int inPart) { mCurrentSlotEdited(inPart); }
    void EmitSlotLoaded() { mSlotLoaded(); }
    void EmitGuiBuildInvalid() { mCurrentGuiBuildInvalid(); }

protected:
    // Whether the editor view's builder asks for a screen-fitted editor.
    bool IsScreenFitted() const;

private:
    // Slots.
    void OpenAudioSettings();
    void OpenAbout();
    void OptimizeSize();
    void Automap();
    void FocusSearchBar();
    void ZoomIn();
    void ZoomOut();

    static const DeclarativeUI::SlotRow<JucedViewComp> kSlots[];

    boost::signals2::signal<void(const std::string&)> mCurrentGuiVariation;
    boost::signals2::signal<void(int)> mCurrentSlotEdited;
    boost::signals2::signal<void()> mCurrentGuiBuildInvalid;
    boost::signals2::signal<void()> mKeyPressedEscape;
    boost::signals2::signal<void()> mSlotLoaded;
    boost::signals2::signal<void()> mGuiLoaded;
    boost::signals2::signal<void(int)> mCanOptimizeSize;
    boost::signals2::signal<void(int)> mSetAudioSettingsEnabled;
    boost::signals2::signal<void()> mBaseViewLoaded;
    boost::signals2::signal<void(int)> mUpOrDownArrow;
    boost::signals2::signal<void(int)> mLeftOrRightArrow;
    // Never published by name.
    boost::signals2::signal<void(const std::string&)> mUnpublished;

    std::unique_ptr<SizeUpdaterTimer> mSizeUpdater;
    int mLastAvailableHeight = std::numeric_limits<int>::max();
    float mLastDisplayScale = 0.0f;
    bool mFitHeightPending = false;
    bool mCanOptimize = false;
    bool mRepaintOnUpdate = false;
};

} // namespace Velmora::WrapperLib

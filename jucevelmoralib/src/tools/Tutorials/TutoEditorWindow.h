#pragma once

#include "jucevelmoralib/src/presets/PresetBrowser/BrowserToolbarPreset.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoEditorController.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoEditorLook.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoEditorToolbar.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoStepEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Velmora::DeclarativeUI {
class SShared;
class UIBuilder;
} // namespace Velmora::DeclarativeUI
namespace Velmora::JuceVelmoraLib {
class IPresetManager;
}

namespace Velmora::Tutorials {

class TutorialAction;
class TutoZoneSelection;

namespace TutoEditor {

// The editor window's content: the toolbar and the step list (one item per step, rebuilt at every change)
// with New Step, Move Up and Move Down in the left third, the step editor in the right two thirds.
class ContentWindow : public juce::Component, public TutoCompObserver, private juce::Button::Listener
{
public:
    explicit ContentWindow(TutoEditorController& ioController);
    ~ContentWindow() override;

    void paint(juce::Graphics& ioGraphics) override;
    void resized() override;
    void Refresh() override;

    juce::TextButton& GetNewStepButton() noexcept { return mNewStepButton; }
    juce::TextButton& GetMoveUpButton() noexcept { return mMoveUpButton; }
    juce::TextButton& GetMoveDownButton() noexcept { return mMoveDownButton; }
    // Holds the step items, shown by the step list's viewport.
    juce::Component& GetStepList() noexcept { return mStepList; }
    juce::Viewport& GetStepListViewport() noexcept { return mStepListViewport; }
    TutoStepItem* GetStepItem(int inIndex) const;
    TutoStepEditor& GetStepEditor() noexcept { return mStepEditor; }
    TutoEditorToolbar& GetToolbar() noexcept { return mToolbar; }

private:
    void buttonClicked(juce::Button* inButton) override;

    // Outlives the buttons it draws.
    TELookAndFeel mLookAndFeel;
    TutoEditorController& mController;
    juce::Colour mBackgroundColour{0xFF1B1B20};
    TutoEditorToolbar mToolbar;
    TutoStepEditor mStepEditor;
    juce::Component mStepList;
    juce::Viewport mStepListViewport;
    juce::TextButton mNewStepButton{"New Step"};
    juce::TextButton mMoveUpButton{"Move Up"};
    juce::TextButton mMoveDownButton{"Move Down"};
    int mStepCount = 0;
};

// The developer's tutorial editor: an ordinary, resizable window over the running editor. The toolbar
// keeps the one it opened, lets its controller listen to the GUI's components and deletes it from
// mOnClose (run after the close click has returned).
class TutoEditorWindow : public JuceVelmoraLib::ToolbarToolWindow
{
public:
    TutoEditorWindow(JuceVelmoraLib::IPresetManager* inPresetManager, TutorialAction* inTutoAction,
                     TutoZoneSelection* inZoneSelection, DeclarativeUI::SShared* inShared, bool inNotAlwaysOnTop,
                     bool inDebugMode);
    ~TutoEditorWindow() override;

    // Where the window goes on a display's user area: three quarters of its width, four fifths of its
    // height, centred a little above the middle.
    static juce::Rectangle<int> PlacementFor(juce::Rectangle<int> inUserArea);

    TutoEditorController& GetController() noexcept { return *mController; }
    ContentWindow& GetContent() noexcept { return *mContent; }
    // The developer's "debug" mode: the toolbar's migration entry.
    bool IsDebugMode() const noexcept { return mDebugMode; }

private:
    std::unique_ptr<TutoEditorController> mController;
    std::unique_ptr<ContentWindow> mContent;
    bool mDebugMode;
};

// The preset toolbar's tutorial-window hook: the window over the builder's GUI, with the builder's
// tutorial action and zone tool (none when the GUI has them not). The toolbar places and shows it.
std::unique_ptr<JuceVelmoraLib::ToolbarToolWindow> MakeToolbarTutoEditorWindow(JuceVelmoraLib::IPresetManager& ioManager,
                                                                               DeclarativeUI::UIBuilder* inBuilder,
                                                                               bool inDebugMode);

// The toolbar's entry point: the window placed on the main display, visible, with a native title bar.
// The caller keeps it and sets mOnClose (which should delete it).
std::unique_ptr<TutoEditorWindow> OpenTutoEditorWindow(JuceVelmoraLib::IPresetManager* inPresetManager,
                                                       TutorialAction* inTutoAction, TutoZoneSelection* inZoneSelection,
                                                       DeclarativeUI::SShared* inShared, bool inDebugMode);

} // namespace TutoEditor

} // namespace Velmora::Tutorials

#pragma once

// The sound-designer tools' desktop window: the mode controller, a toolbar, the tabs and an info bar.

#include "jucevelmoralib/src/presets/PresetBrowser/BrowserToolbarPreset.h"
#include "jucevelmoralib/src/tools/SoundDesign/BottomInfoBar.h"
#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerModeController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

class Tab : public juce::TabbedComponent
{
public:
    static constexpr int kTabBarDepth = 40;
    static constexpr juce::uint32 kTabColour = 0xFF27272D;

    Tab(SoundDesignerModeController& inController, ToolbarSoundDesigner& inToolbar);
    void currentTabChanged(int inIndex, const juce::String& inName) override;

private:
    SoundDesignerModeController& mController;
    ToolbarSoundDesigner& mToolbar;
};

class ContentWindow : public juce::Component
{
public:
    ContentWindow(juce::Component& inToolbar, juce::Component& inInfoBar, juce::Component& inTabs);
    void paint(juce::Graphics& ioGraphics) override;
    void resized() override;

private:
    const juce::Colour mBackground{0xFF1B1B20};
    juce::Component& mToolbar;
    juce::Component& mInfoBar;
    juce::Component& mTabs;
};

class SoundDesignerWindow : public ToolbarToolWindow
{
public:
    SoundDesignerWindow(IPresetManager& inPresetManager, bool inStartHidden, float inWidth, float inHeight);
    ~SoundDesignerWindow() override;

    // Creates the controller, the bars, the tabs and the content.
    void Build();

    virtual std::unique_ptr<SoundDesignerModeController> CreateController();
    virtual std::unique_ptr<Tab> CreateTabs();
    virtual std::unique_ptr<ToolbarSoundDesigner> CreateToolbar();
    virtual std::unique_ptr<BottomInfoBar> CreateInfoBar();

    SoundDesignerModeController* GetController() const { return mController.get(); }
    Tab* GetTabs() const { return mTabs.get(); }
    ToolbarSoundDesigner* GetToolbar() const { return mToolbar.get(); }
    BottomInfoBar* GetInfoBar() const { return mInfoBar.get(); }

private:
    IPresetManager& mPresetManager;
    std::unique_ptr<SoundDesignerModeController> mController;
    std::unique_ptr<Tab> mTabs;
    std::unique_ptr<ToolbarSoundDesigner> mToolbar;
    std::unique_ptr<BottomInfoBar> mInfoBar;
    bool mStartHidden = false;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
};

// The window the preset toolbar opens from its settings menu in the sound-designer modes (its default
// maker), put on the desktop and built.
std::unique_ptr<ToolbarToolWindow> MakeToolbarSoundDesignerWindow(IPresetManager& ioManager, bool inStartHidden,
                                                                  int inWidth, int inHeight);

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager

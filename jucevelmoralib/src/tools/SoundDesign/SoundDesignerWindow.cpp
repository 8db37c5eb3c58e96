#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerWindow.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/tools/SoundDesign/TabExport.h"
#include "jucevelmoralib/src/tools/SoundDesign/TabPresetValidator.h"
#include "jucevelmoralib/src/tools/SoundDesign/TabUtils.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

Tab::Tab(SoundDesignerModeController& inController, ToolbarSoundDesigner& inToolbar)
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtLeft), mController(inController), mToolbar(inToolbar)
{
    setTabBarDepth(kTabBarDepth);
}

void Tab::currentTabChanged(int /*inIndex*/, const juce::String& inName)
{
    static constexpr std::pair<const char*, int> kTabs[] = {{"Validation", 0}, {"Utilities", 1}, {"Export", 2}, {"Reco", 3}};
    for (const auto& [name, index] : kTabs)
        if (inName == name)
        {
            mController.mCurrentTab = index;
            mToolbar.mRefreshButton.setVisible(index == 0);
            if (index == 0 && mToolbar.mRefreshButton.getButtonText() != "Validate/Refresh")
                mToolbar.mRefreshButton.setButtonText("Validate/Refresh");
            return;
        }
}

ContentWindow::ContentWindow(juce::Component& inToolbar, juce::Component& inInfoBar, juce::Component& inTabs)
    : mToolbar(inToolbar), mInfoBar(inInfoBar), mTabs(inTabs)
{
    addAndMakeVisible(mToolbar);
    addAndMakeVisible(mTabs);
    addAndMakeVisible(mInfoBar);
}

void ContentWindow::paint(juce::Graphics& ioGraphics) { ioGraphics.fillAll(mBackground); }

void ContentWindow::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int top = std::min(h, h / 32);
    mToolbar.setBounds(0, 0, w, top);
    const int bottom = std::min(h - top, h / 24);
    mInfoBar.setBounds(0, h - bottom, w, bottom);
    mTabs.setBounds(0, top, w, h - top - bottom);
}

SoundDesignerWindow::SoundDesignerWindow(IPresetManager& inPresetManager, bool inStartHidden, float inWidth,
                                         float inHeight)
    : ToolbarToolWindow("Sound Design Manager"), mPresetManager(inPresetManager), mStartHidden(inStartHidden),
      mWidth(inWidth), mHeight(inHeight)
{
    setBackgroundColour(juce::Colour(0xFFF0F0F0));
    setTitleBarButtonsRequired(juce::DocumentWindow::allButtons, false);
}

SoundDesignerWindow::~SoundDesignerWindow()
{
    // The content refers to the parts; the parts go before the controller they observe.
    clearContentComponent();
    mInfoBar.reset();
    mToolbar.reset();
    mTabs.reset();
    mController.reset();
}

std::unique_ptr<SoundDesignerModeController> SoundDesignerWindow::CreateController()
{
    return std::make_unique<SoundDesignerModeController>(mPresetManager, 13);
}

std::unique_ptr<ToolbarSoundDesigner> SoundDesignerWindow::CreateToolbar()
{
    return std::make_unique<ToolbarSoundDesigner>(*mController);
}

std::unique_ptr<BottomInfoBar> SoundDesignerWindow::CreateInfoBar()
{
    return std::make_unique<BottomInfoBar>(*mController, mController->mProgress, mController->mTaskState);
}

std::unique_ptr<Tab> SoundDesignerWindow::CreateTabs()
{
    auto tabs = std::make_unique<Tab>(*mController, *mToolbar);
    const juce::Colour colour(Tab::kTabColour);
    tabs->addTab("Validation", colour, new TabPresetValidator(*mController, mWidth - 40.0f, mHeight), true);
    if (!mPresetManager.IsValidatorMode())
    {
        tabs->addTab("Utilities", colour, new TabUtils(*mController), true);
        tabs->addTab("Export", colour, new TabExport(*mController), true);
    }
    return tabs;
}

void SoundDesignerWindow::Build()
{
    clearContentComponent();
    mInfoBar.reset();
    mToolbar.reset();
    mTabs.reset();
    mController = CreateController();
    mToolbar = CreateToolbar();
    mInfoBar = CreateInfoBar();
    mTabs = CreateTabs();
    setContentOwned(new ContentWindow(*mToolbar, *mInfoBar, *mTabs), false);
    if (!mStartHidden)
        setVisible(true);
    setResizable(true, true);
}

std::unique_ptr<ToolbarToolWindow> MakeToolbarSoundDesignerWindow(IPresetManager& ioManager, bool inStartHidden,
                                                                  int inWidth, int inHeight)
{
    auto window = std::make_unique<SoundDesignerWindow>(ioManager, inStartHidden, static_cast<float>(inWidth),
                                                        static_cast<float>(inHeight));
    window->addToDesktop(window->getDesktopWindowStyleFlags());
    window->Build();
    return window;
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager

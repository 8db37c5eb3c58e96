#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/tools/Tutorials/PreSignalSender.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialModel.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialReader.h"

#include <boost/signals2/signal.hpp>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {
class MultipleStepComponentAnimator;
class SShared;
} // namespace Velmora::DeclarativeUI
namespace Velmora::JuceVelmoraLib {
class IPresetManager;
class ZoomableComponent;
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::Tutorials {

class TutoFocusComponent;
class TutoTextDisplay;

// What the action drives of the tutorial list: its groups and its step box.
class ITutoStepBox
{
public:
    virtual ~ITutoStepBox() = default;
    virtual void AddGroup(const std::string& inCategory, const std::vector<std::string>& inNames) = 0;
    virtual void RelayoutList() = 0;
    virtual const std::string& GetSavedNextText() const = 0;
    virtual void SetNextText(const std::string& inText) = 0;
    virtual void SetNextVisible(bool inVisible) = 0;
    virtual void SetPrevVisible(bool inVisible) = 0;
    virtual void SetStepBoxVisible(bool inVisible) = 0;
    virtual void SetStepsText(const std::string& inText) = 0;
};

// "01_Intro" -> "Intro", "02_Mod_Wheel" -> "Mod", "A_B" -> "A"; a name with nothing to show shows whole.
std::string GetTutorialDisplayName(const std::string& inName);

// Runs one tutorial step by step: loads the step's preset, sets its parameters, sends its slot calls
// and hands zones, tooltips, components and texts to the overlay, the text display and the step box.
//
// Message thread only. The running tutorial is held by index with a copy of its close action, so that
// re-reading the files while it runs leaves nothing dangling.
class TutorialAction : public DeclarativeUI::ISmartComponentListener,
                       public DeclarativeUI::IViewControlled,
                       public DeclarativeUI::Slots,
                       public PreSignalSender,
                       public DeclarativeUI::IGuiLoadedListener
{
public:
    using Tutorial = Tutorials::Tutorial;
    using Action = Tutorials::Action;
    using PresetLoader = std::function<bool(const std::string&)>;
    using Groups = std::vector<std::pair<std::string, std::vector<std::string>>>;

    struct Settings
    {
        std::string mTutorialsFolder;
        // Resolves relative step presets while reading; empty: the product's presets folder.
        std::string mPresetsFolder;
        uint32_t mHostParamId = DeclarativeUI::IViewControlled::kNoParamId;
        JuceVelmoraLib::IPresetManager* mPresetManager = nullptr;
        // Loads a step's preset; empty: the preset manager's browser controller.
        PresetLoader mPresetLoader;
        bool mLaunchFirstTime = false;
        bool mIsEffect = false;
    };

    TutorialAction(const std::string& inName, DeclarativeUI::SShared& ioShared, Settings inSettings);
    ~TutorialAction() override;

    static std::unique_ptr<TutorialAction> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                  JuceVelmoraLib::IPresetManager* inPresetManager,
                                                  DeclarativeUI::SShared& ioShared);

    // Finds the display components, re-reads the tutorials and fills the list. A main editor that lacks
    // one of them logs why and runs no tutorial.
    void onAllGUILoaded() override;
    // Throws, in the main editor only, naming the first display component that is missing.
    void FindDisplayComponents();
    const std::vector<DeclarativeUI::MultipleStepComponentAnimator*>& GetAnimators() const noexcept
    {
        return mAnimators;
    }
    void ReloadTutorials();
    // At a first start or after an update that brought a news tutorial: the shared message popup, once.
    void ShowWelcomePopupIfNeeded();
    // A start the user asked for: at once, or after the warning popup while the preset has unsaved
    // changes; an unknown name shows an error popup instead.
    void ShouldOverrideCurrentPresetAndLoadTuto(const std::string& inName);
    void ShouldOverrideCurrentPresetAndLoadTuto(int32_t inRow);

    bool LoadTuto(int32_t inRow);
    bool CloseTuto();
    bool ChangeStep(bool inForward);
    bool ExecuteAction(const Action* inAction);
    // The row of the tutorial of that name; -1, logged as an error, when there is none.
    int32_t GetTutoIdFromName(const std::string& inName) const;
    // The same without a word: for names that may well have no tutorial (the host's).
    int32_t FindTutorial(const std::string& inName) const noexcept;
    std::vector<std::string> GetTutorialNames() const;
    std::vector<std::pair<std::string, std::string>> GetTutorialFiles() const;
    static Groups GroupTutorialsByCategory(const std::vector<Tutorial>& inTutorials);

    void OnParamChanged(uint32_t inParamId) override;

    const std::vector<Tutorial>& GetTutorials() const noexcept { return mTutorials; }
    const std::string& GetListTitleText() const noexcept { return mListTitleText; }
    const std::string& GetNewsTutoName() const noexcept { return mNewsTutoName; }
    const std::string& GetHostName() const noexcept { return mHostName; }
    const std::string& GetTutorialsFolder() const noexcept { return mTutorialsFolder; }
    bool HasCategories() const noexcept { return mHasCategories; }
    int32_t GetCurrentTutorialIndex() const noexcept { return mCurrentTutorialIndex; }
    std::optional<size_t> GetCurrentStepIndex() const noexcept
    {
        return mCurrentAction != nullptr ? std::optional<size_t>(mCurrentStepIndex) : std::nullopt;
    }
    // The tutorial loaded last (kept after it closes), or none.
    const std::optional<size_t>& GetCurrentTutorial() const noexcept { return mCurrentTutorial; }

private:
    // Slots.
    static void RunGuarded(const char* inSlot, const std::function<void()>& inWork);
    void LoadTutoHelp();
    void CloseTutoHelp();
    void CloseTutoSlot();

    static const DeclarativeUI::SlotRow<TutorialAction> kSlots[];

    bool LoadPreset(const std::string& inPreset);
    void HoldAnimators(bool inHeld);
    float MappedToNormalised(const TutoParamValue& inValue);

    std::vector<Tutorial> mTutorials;
    std::optional<size_t> mCurrentTutorial;
    Action mCurrentCloseAction;
    std::string mListTitleText;
    std::string mActionName;
    std::vector<Action> mRunningActions;
    // The step on screen, an entry of mRunningActions (null: none), and its index there.
    const Action* mCurrentAction = nullptr;
    size_t mCurrentStepIndex = 0;
    int32_t mCurrentTutorialIndex = -1;
    std::string mNewsTutoName;
    DeclarativeUI::SShared& mShared;
    TutoFocusComponent* mFocus = nullptr;
    DeclarativeUI::SmartComponent* mMain = nullptr;
    ITutoStepBox* mTutoList = nullptr;
    TutoTextDisplay* mTextDisplay = nullptr;
    DeclarativeUI::SmartComponent* mTitleComponent = nullptr;
    JuceVelmoraLib::ZoomableComponent* mTextViewport = nullptr;
    std::vector<DeclarativeUI::MultipleStepComponentAnimator*> mAnimators;
    Settings mSettings;
    boost::signals2::signal<void(int)> mTutoLaunched;
    boost::signals2::signal<void()> mTutoLaunchedVoid;
    boost::signals2::signal<void()> mTutoClosedVoid;
    boost::signals2::signal<void()> mTutoHelpLaunched;
    std::string mTutorialsFolder;
    std::string mHostName;
    bool mHasCategories = false;
};

} // namespace Velmora::Tutorials

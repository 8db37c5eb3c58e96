#pragma once

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/tools/Tutorials/SpellChecker.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialModel.h"

#include <rapidxml/rapidxml.hpp>

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
} // namespace Velmora::DeclarativeUI
namespace Velmora::JuceVelmoraLib {
class IPresetManager;
}

namespace Velmora::Tutorials {

class TutorialAction;
class TutoZoneSelection;

// Told when the editor's model changed.
class TutoCompObserver
{
public:
    virtual void Refresh() = 0;

protected:
    ~TutoCompObserver() = default;
};

namespace TutoEditor {

struct BodyItem
{
    std::string mText;
    int32_t mStyleId = 0;
    bool operator==(const BodyItem&) const = default;
};

// Slot ids of the editor's signal rows.
inline constexpr int32_t kSwitchOnSlot = *DeclarativeUI::Vocabulary::SwitchNumber("SwitchOn");
inline constexpr int32_t kSwitchOffSlot = *DeclarativeUI::Vocabulary::SwitchNumber("SwitchOff");

// One step of the tutorial open in the editor, read from its "screen" element. Zone coordinates must
// be whole numbers: anything else throws and fails the screen.
struct StepController
{
    StepController(rapidxml::xml_node<>* inScreen, size_t inIndex, float inScale);
    StepController() = default;

    size_t mIndex = 0;
    std::vector<std::string> mListeners;
    std::vector<std::string> mComponents;
    std::string mTitle;
    std::string mPreset;
    std::vector<BodyItem> mBodyItems;
    std::vector<TutoZone> mZones;
    std::map<std::string, int32_t> mSignals;
    rapidxml::xml_node<>* mScreenNode = nullptr;

    // Puts the step back into its screen element (TutoWriter.cpp); zone rectangles are divided by inScale.
    void WriteComponentsAndListeners(rapidxml::xml_document<>& ioDocument, float inScale) const;
};

// A signal destination of the current step found in the edited GUI.
struct SignalRow
{
    std::string mName;
    int32_t mSlot = kSwitchOnSlot;
    DeclarativeUI::SmartComponent* mComponent = nullptr;
};

inline constexpr int kSignalRowCount = 6;

} // namespace TutoEditor

// The tutorial editor's model: the open file's document and one step per screen, the current step, and
// the observers the views register. While the editor is open it listens to the edited GUI's components:
// a mouse-down adds or removes the current step's components (mode 1) or binds a signal row (mode 3).
// Message thread only.
class TutoEditorController : public DeclarativeUI::ISmartComponentListener
{
public:
    TutoEditorController();
    ~TutoEditorController() override;

    // Nothing at the path: nothing changes. A screen that fails is logged and gets no step.
    void LoadTutoFromPath(const std::string& inPath);
    // The index of the first known tutorial file with that path (none when unknown).
    void SetTutorialPaths(std::vector<std::string> inPaths) { mTutorialPaths = std::move(inPaths); }
    void SetZoneSelection(TutoZoneSelection* inSelection) { mZoneSelection = inSelection; }
    void SetScale(float inScale) { mScale = inScale; }
    // The edited GUI, whose named components the signal rows resolve.
    // The GUI the editor works on and its landmarks; nullptr forgets them.
    void SetShared(DeclarativeUI::SShared* inShared);
    // The builder attaching the editor to the GUI hands it the GUI's context.
    void SetSharedContext(DeclarativeUI::SShared& ioShared) override { SetShared(&ioShared); }
    // The GUI's landmarks for zone parents: its root, "Toolbar_Container", "Main Viewport" and
    // "Toolbar_bottom_BG" (each none when absent).
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared);
    // Where "Save current state as preloaded preset" puts its files: the absolute folder, and the same
    // folder relative to the presets folder as the steps store it.
    void SetPresetManager(JuceVelmoraLib::IPresetManager* inManager) noexcept { mPresetManager = inManager; }
    JuceVelmoraLib::IPresetManager* GetPresetManager() const noexcept { return mPresetManager; }
    void SetTutorialPresetFolders(std::string inAbsolute, std::string inRelative);
    // The saved state becomes the current step's preset "<tutorial stem>_Step<position>"; false (step
    // unchanged) when anything fails.
    bool SaveCurrentStateAsStepPreset();

    // The current step's components and listeners found in the edited GUI, and its signal rows.
    void RefreshCurrentComponents();
    const std::vector<DeclarativeUI::SmartComponent*>& GetCurrentComponents() const noexcept
    {
        return mCurrentComponents;
    }
    // Selection overlays and the zone tool as the edit mode wants them.
    void UpdateHighlights();
    void OnComponentClicked(DeclarativeUI::SmartComponent* inComponent);
    // Zones without a parent component get one (by name, else by position) and an offset from it.
    void ResolveZoneParents();
    // The current step's zones become those of the zone tool.
    void StoreZonesOfSelection();
    TutoZoneSelection* GetZoneSelection() const noexcept { return mZoneSelection; }

    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* inComponent,
                                   const juce::MouseEvent& inEvent) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    void SelectStep(size_t inPosition);
    // By step number (mIndex): the first step with it; nothing when none has it.
    void SelectStepNumber(size_t inNumber);
    // The current step moves to the previous one, or the next when the first goes; other numbers stay.
    void RemoveStep(size_t inNumber);
    void AddStep();
    void MoveStepUp();
    void MoveStepDown();

    // The dictionaries "dictionary/en_US.aff", ".dic" and "en_US_velmora.dic" of the resource folders.
    void LoadSpellChecker();
    void SetSpellChecker(std::unique_ptr<SpellChecker> inChecker) { mSpellChecker = std::move(inChecker); }
    const SpellChecker* GetSpellChecker() const noexcept { return mSpellChecker.get(); }
    std::vector<std::string>& GetSpellWarnings() noexcept { return mSpellWarnings; }
    // The current step's body items; nothing without a loaded file and a current step, or out of range.
    void AddBodyItem();
    void RemoveBodyItem(int32_t inIndex);
    void SetBodyItemText(int32_t inIndex, const std::string& inText);
    void SetBodyItemStyle(int32_t inIndex, int32_t inStyleId);
    // The current step's title, when every character is allowed; false (nothing stored) otherwise.
    bool SetCurrentStepTitle(const std::string& inTitle);

    // Rows 0 to 5: the current step's first six destinations found in the edited GUI, in name order.
    void RefreshSignalRows();
    TutoEditor::StepController* CurrentStep();
    DeclarativeUI::SmartComponent* GetSignalRowComponent(int inRow) const;
    const std::map<int, TutoEditor::SignalRow>& GetSignalRows() const noexcept { return mSignalRows; }
    void SetSignalSlot(const std::string& inName, int32_t inSlot);
    void RemoveSignal(const std::string& inName);
    // 0 nothing, 1 components, 2 zones, 3 signals (for the selected row).
    int GetEditMode() const noexcept { return mEditMode; }
    void SetEditMode(int inMode) noexcept { mEditMode = inMode; }
    int GetSelectedSignalRow() const noexcept { return mSelectedSignalRow; }
    void SetSelectedSignalRow(int inRow) noexcept { mSelectedSignalRow = inRow; }

    void AddObserver(TutoCompObserver* inObserver) { mObservers.push_back(inObserver); }
    void RemoveObserver(TutoCompObserver* inObserver);

    bool IsLoaded() const noexcept { return mIsLoaded; }
    const std::vector<TutoEditor::StepController>& GetSteps() const noexcept { return mSteps; }
    std::optional<size_t> GetCurrentStep() const noexcept { return mCurrentStep; }
    std::optional<size_t> GetTutoIndex() const noexcept { return mTutoIndex; }
    rapidxml::xml_node<>* GetRootNode() const noexcept { return mRootNode; }
    const std::string& GetTutoPath() const noexcept { return mTutoPath; }

    // Saving and the toolbar's use of the model (TutoWriter.cpp).
    // Prints the model over the open file (temporary file, then rename); false, and nothing written,
    // without a file at the path or when the print fails.
    bool WriteTutoFile();
    // Writes, then lets the tutorial action reread its folder and run the saved tutorial.
    void SaveTuto();
    // Rewrites the zone elements of the current step's zones that got a parent component, from inStart.
    void MigrateZonesInText(std::string& ioText, size_t inStart) const;
    static void MigrateZonesInText(std::string& ioText, size_t inStart, const std::vector<TutoZone>& inZones);
    // Local time as "07-March_14-05-09".
    std::string MakeDateStamp() const;
    static std::string MakeDateStamp(std::time_t inTime);
    void SetClock(std::function<std::time_t()> inClock) { mClock = std::move(inClock); }
    void LoadTutoFromName(const std::string& inName);
    // Forgets the open tutorial: no steps, no path, nothing loaded.
    void DiscardTuto();
    void SetTutoAction(TutorialAction* inAction);
    TutorialAction* GetTutoAction() const noexcept { return mTutoAction; }
    void SetDebugMode(bool inDebugMode) noexcept { mDebugMode = inDebugMode; }
    bool IsDebugMode() const noexcept { return mDebugMode; }
    // The folder of the tutorials' presets (the absolute one above), copied by Export All.
    void SetTutorialsFolder(std::string inFolder) { mTutorialsFolder = std::move(inFolder); }
    const std::string& GetTutorialsFolder() const noexcept { return mTutorialsFolder; }

private:
    TutoEditor::BodyItem* BodyItemAt(int32_t inIndex);
    void TellObservers();
    void Highlight(DeclarativeUI::SmartComponent* inComponent, bool inOn);
    DeclarativeUI::SmartComponent* FindNamed(const std::string& inName) const;
    void ShowCurrentZones();

    std::string mTutoPath;
    std::unique_ptr<rapidxml::xml_document<>> mDocument;
    std::string mDocumentText;
    rapidxml::xml_node<>* mRootNode = nullptr;
    std::vector<TutoEditor::StepController> mSteps;
    // By position in mSteps: a step list can be empty or change under a view.
    std::optional<size_t> mCurrentStep;
    std::optional<size_t> mTutoIndex;
    std::vector<std::string> mTutorialPaths;
    std::vector<TutoCompObserver*> mObservers;
    TutoZoneSelection* mZoneSelection = nullptr;
    std::unique_ptr<SpellChecker> mSpellChecker;
    std::vector<std::string> mSpellWarnings;
    // The GUI's build context, which a rebuild ends while the editor stays open: read only while
    // its lifetime lasts.
    DeclarativeUI::SShared* LiveShared() const noexcept { return mSharedLifetime.expired() ? nullptr : mShared; }
    // Once the context went, so did the components of its build: the editor lets go of them.
    void ForgetAGoneBuild() noexcept;
    DeclarativeUI::SShared* mShared = nullptr;
    std::weak_ptr<const void> mSharedLifetime;
    std::map<int, TutoEditor::SignalRow> mSignalRows;
    std::vector<DeclarativeUI::SmartComponent*> mCurrentComponents;
    // The GUI can be rebuilt while the editor is open.
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mRootComponent;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mTopToolbar;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mMainViewport;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mBottomToolbar;
    JuceVelmoraLib::IPresetManager* mPresetManager = nullptr;
    std::string mTutorialsFolder;
    std::string mTutorialsSubfolder;
    int mEditMode = 0;
    int mSelectedSignalRow = 0;
    float mScale = 1.0f;
    bool mIsLoaded = false;
    // The tutorial's file could not be read or parsed: the empty document holds none of it, so it is
    // never written over it.
    bool mReadFailed = false;
    TutorialAction* mTutoAction = nullptr;
    bool mDebugMode = false;
    std::function<std::time_t()> mClock;
};

} // namespace Velmora::Tutorials

#pragma once

// The table of the MIDI CC assignments of one configuration (the current one, or in
// controller-edit mode the editable entries of the current controller layout): channel, CC,
// parameter and range, edited in place by the row cells. It follows the manager through its
// listener callbacks and patches or rebuilds its rows, whoever changed the assignments. Message
// thread only.

#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/presets/Midi/MidiAssignmentCells.h"
#include "jucevelmoralib/src/widgets/ResultList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class Button;

struct MidiAssignmentRow
{
    std::unique_ptr<DeclarativeUI::IParameterController> controller;
    uint32_t paramId = 0xFFFFFFFFu;
    int32_t channel = -1;
    int32_t cc = -1;
    float min = 0.0f;
    float max = 0.0f;
    // A row whose assignment went away during the list's life: kept until the list hides.
    bool keepWhenUnassigned = false;
    std::unique_ptr<MidiMinMaxSlider> minSlider;
    std::unique_ptr<MidiMinMaxSlider> maxSlider;
    std::unique_ptr<MidiAssignementChannel> channelSelector;
    std::unique_ptr<MidiAssignementCC> ccSelector;
};

struct MidiAssignmentListLook
{
    int32_t sliderMargin = 0;
    juce::Colour sliderEmptyColour;
    juce::Colour sliderFillColour;
    juce::Colour sliderBorderColour;
    float sliderBorderThickness = 0.0f;
    juce::Colour sliderTextColour;
    float sliderBackgroundTransparency = 0.0f;
    bool controllerEditMode = false;

    static MidiAssignmentListLook FromXml(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared);
};

class MidiAssignmentResultList : public ResultList,
                                 public SRows<MidiAssignmentRow>,
                                 public DeclarativeUI::IViewControlled,
                                 public MidiConfigManager::IListener,
                                 public DeclarativeUI::ISmartComponentListener,
                                 public IPresetManager::IListener
{
public:
    static constexpr int kDeferredUpdateTimer = 2;

    MidiAssignmentResultList(const std::string& inName, const SResultListInfos& inInfos,
                             IPresetManager* inPresetManager, IMidiAssignmentManager* inManager,
                             DeclarativeUI::IParameterControllerGenerator* inGenerator, MidiAssignmentListLook inLook);
    ~MidiAssignmentResultList() override;

    //--- ISRows.
    int GetNumRows() const override { return SRows::GetNumRows(); }
    std::string GetCellText(int inRow, int inColumn) const override;
    void OnRowsChanged() override { repaint(); }

    //--- SmartComponent and ResultList.
    void mouseUp(const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    void NotifyVisibilityChanged(bool inShowing) override;
    void HandleRowCommand(int inCommand, int inRow, int inX, const juce::ModifierKeys& inModifiers) override;
    void timerCallback(int inTimerId) override;
    void OnParamChanged(uint32_t /*inParamId*/) override {}

    //--- Listeners.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void OnMidiConfigChanged() override;
    void OnFallbackMidiConfigChanged() override;
    void OnParamSelectedForMidiCCAssignment(uint32_t inParamId, bool inFallback) override;
    void OnMidiAssignmentChanged(uint32_t inParamId, int inCC, int inChannel, bool inFallback, float inMin,
                                 float inMax) override;
    void OnMidiAssignmentRangeChanged(int inCC, int inChannel, bool inFallback, float inMin, float inMax) override;
    void OnMidiAssignmentRelativeChanged(int /*inCC*/, bool /*inFallback*/) override {}
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override;
    // The current preset was set from a path or turned between single and multi-part form: the
    // rows are laid out again where they are, and the list tells it changed.
    void OnPresetStructureChanged();

    // The whole configuration, channel-major.
    void RebuildRows();
    void DeleteSelectedAssignments();
    // The menu of the part's MIDI-assignable parameters; the answer is the chosen identifier.
    void ChooseParameterFromMenu(std::function<void(std::optional<uint32_t>)> inDone);

    const std::vector<MidiAssignmentRow>& GetRows() const noexcept { return mRows; }
    const MidiAssignmentListLook& GetLook() const noexcept { return mLook; }
    bool HasPendingUpdate() const noexcept { return mPending.has_value(); }

private:
    // The row to patch, named by what it held when the notice came (looked up again when the timer
    // fires, since rows may be rebuilt or erased meanwhile), and what it gets.
    struct PendingUpdate
    {
        uint32_t rowParamId = 0xFFFFFFFFu;
        int32_t cc = -1;
        int32_t channel = -1;
        std::unique_ptr<DeclarativeUI::IParameterController> controller;
    };

    // The assignment a row menu was opened on.
    struct ClickedAssignment
    {
        uint32_t paramId = 0xFFFFFFFFu;
        int32_t cc = -1;
        int32_t channel = -1;
    };

    const MidiConfig& ListConfig() const;
    MidiAssignmentRow BuildRow(std::unique_ptr<DeclarativeUI::IParameterController> inController,
                               const MidiConfig& inConfig, int32_t inChannel, int32_t inCC, int32_t inY);
    void PlaceRangeSlider(MidiMinMaxSlider& ioSlider, size_t inColumn, int32_t inY);
    void PlaceSelectorCells(MidiAssignementChannel& ioChannel, MidiAssignementCC& ioCC, int32_t inY);
    // The CC number's height: the list's title size at the list's current width.
    float TitleFontHeight() const;
    std::unique_ptr<DeclarativeUI::IParameterController> MakeController(uint32_t inParamId);
    void ScrollToRow(int32_t inRow);
    // Each former row's new index, -1 for a dropped one.
    std::vector<int32_t> DropUnassignedRows(bool inAlsoKept);
    void ClearSelectionAndNotify();
    void ApplyRowMenuItem(int inItem, const ClickedAssignment& inClicked);
    void ChangeParameter(const ClickedAssignment& inClicked, uint32_t inNewParam);

    IPresetManager* mPresetManager;
    IMidiAssignmentManager* mMidiAssignmentManager;
    Button* mAssignFromListButton = nullptr;
    DeclarativeUI::IParameterControllerGenerator* mControllerGenerator;
    MidiAssignmentListLook mLook;
    float mTitleFontSize;
    std::optional<PendingUpdate> mPending;
    bool mCommandFromClick = false;
};

class MidiAssignmentResultListHeader : public ResultListHeader
{
public:
    MidiAssignmentResultListHeader(const std::string& inName, const SResultListInfos& inInfos);
};

// The builder's factory rows for "midiassignmentresultlist", "midiassignmentresultlistheader" and
// "toolbar_midiconfig"; null for any other tag.
std::unique_ptr<DeclarativeUI::SmartComponent> CreateMidiAssignmentWidget(
    const rapidxml::xml_node<>& inNode, std::string_view inTag, const std::string& inName,
    IPresetManager* inPresetManager, IMidiAssignmentManager* inManager,
    DeclarativeUI::IParameterControllerGenerator* inGenerator, DeclarativeUI::SShared& ioShared);

} // namespace Velmora::JuceVelmoraLib

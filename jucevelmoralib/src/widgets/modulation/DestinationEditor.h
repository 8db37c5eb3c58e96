#pragma once

// The panel under a hovered modulation source: one row per destination the source modulates (its
// name, an amount bar, an optional on/off button and sidechain controls), placed below the source,
// with what is being edited published through four signals. Slot form
// ("destination-editor-with-slots") and matrix form ("destination-editor-with-matrix", whose
// destinations can be hidden). Message thread only.

#include "jucevelmoralib/src/widgets/modulation/ModulationEditor.h"
#include "jucevelmoralib/src/widgets/modulation/ModulationParamControllers.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velmora::DeclarativeUI {
class IViewControlled;
class SoftBar;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {

class SourceEditorBase;
class ZoomableComponent;

struct DestinationEditorAttributes
{
    int32_t mOffsetXFromSource = 0;
    std::vector<std::string> mDestNames;
    std::string mSourceEditorName;
};

struct DestinationModulation
{
    int32_t amountParamId = -1;
    int32_t activationParamId = -1;
    int32_t destIndex = 0;
    std::string destName;
    int32_t sidechainSourceParamId = -1;
    int32_t sidechainAmountParamId = -1;
};

struct DestinationRow
{
    DeclarativeUI::SmartComponent* container = nullptr;
    DeclarativeUI::SmartComponent* text = nullptr;
    DeclarativeUI::SoftBar* amount = nullptr;
    DeclarativeUI::IViewControlled* onOff = nullptr;
    DeclarativeUI::IViewControlled* sidechainSource = nullptr;
    DeclarativeUI::SoftBar* sidechainAmount = nullptr;
    DeclarativeUI::SmartComponent* sidechainAmountBorder = nullptr;
};

class DestinationEditorBase : public IModulationEditor,
                              public DeclarativeUI::ISmartComponentListener,
                              public DestinationEditorAttributes
{
public:
    // Throws when names are given and fewer than "nb-dest".
    DestinationEditorBase(const rapidxml::xml_node<>& inNode, const std::string& inName,
                          DeclarativeUI::SShared& ioShared);
    ~DestinationEditorBase() override;

    void setVisible(bool inVisible) override;
    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    // Finds the rows; a row without its text or amount, or a name count other than "nb-dest",
    // throws.
    virtual void UpdateAfterChildrenLoading();
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void Refresh() override;

    virtual std::vector<DestinationModulation> GetModulationsOfSource(uint32_t inSource) = 0;
    virtual uint32_t GetSourceOnOffParamId(uint32_t inSource) = 0;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&) override;

    // The groups of every "dest-group" of one "content" node.
    void BuildDestGroups(const rapidxml::xml_node<>& inContent, DeclarativeUI::SShared& ioShared);

    const std::vector<DestinationRow>& GetRows() const noexcept { return mRows; }
    const std::vector<DestinationModulation>& GetModulations() const noexcept { return mModulations; }
    const std::unordered_map<uint8_t, std::string>& GetGroupNames() const noexcept { return mGroupNames; }
    // The groups of a destination, from the "dests" lists and the ranges, in ascending order.
    std::set<uint8_t> GroupsOf(int32_t inDest) const;
    SourceEditorBase* GetSourceEditor() const;
    DeclarativeUI::IViewControlled* GetSourceOnOffView() const noexcept { return mSourceOnOffView; }

protected:
    void UpdateSidechainDisplay(const DestinationRow& inRow);
    void AmountHovered(DeclarativeUI::SmartComponent* inSlider, bool inOn);
    void ShowOnDestDisplays(const DestinationModulation& inModulation);
    void EndDestDisplays(const DestinationModulation& inModulation);
    void EmitGroupsOf(int32_t inDest, int inFlag);

    std::vector<DestinationModulation> mModulations;
    DeclarativeUI::IViewControlled* mSourceOnOffView = nullptr;
    std::vector<DestinationRow> mRows;
    std::vector<ZoomableComponent*> mZoomables;
    juce::Component::SafePointer<SourceEditorBase> mSourceEditor;
    std::unordered_map<uint8_t, std::string> mGroupNames;
    // The destinations that "dests" lists, and the "dest-from"/"dest-to" ranges (inclusive).
    struct DestGroupRange
    {
        int32_t mFrom;
        int32_t mTo;
        std::set<uint8_t> mGroups;
    };
    std::unordered_map<int32_t, std::set<uint8_t>> mDestGroups;
    std::vector<DestGroupRange> mDestGroupRanges;
    boost::signals2::signal<void(int, int)> mDestIsEdited;
    boost::signals2::signal<void(int, int)> mGroupIsEdited;
    boost::signals2::signal<void(int, int)> mDestSwitchModId;
    boost::signals2::signal<void(int, int)> mAmountIsHovered;
};

class DestinationEditorWithSlots : public DestinationEditorBase, public ModulationSlotsParamController
{
public:
    static constexpr const char* kTag = "destination-editor-with-slots";

    DestinationEditorWithSlots(const rapidxml::xml_node<>& inNode, const std::string& inName,
                               DeclarativeUI::SShared& ioShared, const DeclarativeUI::SParameterAttribute& inParams);
    ~DestinationEditorWithSlots() override;
    static std::unique_ptr<DestinationEditorWithSlots> Create(const rapidxml::xml_node<>& inNode,
                                                              const std::string& inName,
                                                              DeclarativeUI::SShared& ioShared);

    std::vector<DestinationModulation> GetModulationsOfSource(uint32_t inSource) override;
    uint32_t GetSourceOnOffParamId(uint32_t inSource) override { return GetSourceActivationParamId(inSource); }
};

class DestinationEditorWithMatrix : public DestinationEditorBase, public ModulationMatrixParamController
{
public:
    static constexpr const char* kTag = "destination-editor-with-matrix";

    DestinationEditorWithMatrix(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                DeclarativeUI::SShared& ioShared, const DeclarativeUI::SParameterAttribute& inParams);
    ~DestinationEditorWithMatrix() override;
    static std::unique_ptr<DestinationEditorWithMatrix> Create(const rapidxml::xml_node<>& inNode,
                                                               const std::string& inName,
                                                               DeclarativeUI::SShared& ioShared);

    // "allow-hiding-dests" gives the slot "HideDest".
    void SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared) override;
    std::vector<DestinationModulation> GetModulationsOfSource(uint32_t inSource) override;
    uint32_t GetSourceOnOffParamId(uint32_t inSource) override { return GetSourceActivationParamId(inSource); }

    const std::vector<uint8_t>& GetHiddenDests() const noexcept { return mHiddenDests; }

private:
    std::vector<uint8_t> mHiddenDests;
};

} // namespace Velmora::JuceVelmoraLib

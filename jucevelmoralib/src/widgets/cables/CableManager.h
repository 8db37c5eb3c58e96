#pragma once

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/Skin/Cable.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {
class AttributeReader;
class IUndoSystem;
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::DeclarativeUI {

class CableInput;
class CableOutput;
class SShared;

struct CableMenuEntry
{
    int mIndex = 0;
    bool mEnabled = true;
};

struct CableSubMenu
{
    std::string mTitle;
    std::vector<CableMenuEntry> mEntries;
    bool mEnabled = true;
};

// A patch bay: input jacks each bound to a discrete parameter, output jacks each standing for one
// item of them. The parameters are the model; every connected input shows a hanging cable from
// its centre to its output's, stepped by a 25 ms timer. Message thread only.
class CableManager : public SmartComponent, public ISmartComponentListener, public IViewControlled, public juce::Timer
{
public:
    struct Physics : JuceVelmoraLib::CableParameters
    {
        double mSpringDamping = 2.0;
        double mCableTension = 1.3;
        std::vector<juce::Rectangle<double>> mObstacles;
    };

    CableManager(const std::string& inName, IParameterControllerGenerator* inGenerator,
                 const std::vector<uint32_t>& inParamIds, int inNbInputs, int inNbOutputs, int inNoneIndex,
                 const Physics& inPhysics);
    ~CableManager() override;

    // The builder's creator for "cablemanager".
    static std::unique_ptr<CableManager> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                SShared& ioShared);

    // Children built: the jacks are found and bound, the cables made.
    void InitAfterBuild() override;
    void LayoutChildren() override;
    void OnParamChanged(uint32_t inParamId) override;
    void onSmartComponentVisibilityChanged(SmartComponent* inComponent, bool inShowing) override;
    // Right button or control: the jack's context menu.
    void onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseUp(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void timerCallback() override;

    // Shows, places and colours the cable of one input position.
    void UpdateCable(size_t inPosition);
    // The parameter's current item, and the value that writes an item.
    int ItemIndexOf(uint32_t inParamId);
    void WriteItem(uint32_t inParamId, int inItem);

    std::vector<uint32_t> mParamIds;
    int mNbInputs = 0;
    int mNbOutputs = 0;
    int mNoneIndex = 0;
    int mDragOutputIndex = 0;
    Physics mPhysics;
    IParameterControllerGenerator* mGenerator;
    std::vector<std::unique_ptr<JuceVelmoraLib::Cable>> mCables;
    JuceVelmoraLib::Cable mCurrentCable;
    bool mMouseButtonDown = true;
    std::vector<CableInput*> mInputs;
    std::vector<CableOutput*> mOutputs;
    int mDragMode = 0;
    bool mUndoTransactionOpen = false;
    std::vector<CableSubMenu> mInputSubMenus;
    std::vector<CableSubMenu> mOutputSubMenus;

private:
    int InputPositionOf(const juce::Component* inComponent) const;
    int OutputIndexOf(const juce::Component* inComponent) const;
    // The component under a point of the manager, or null.
    juce::Component* ComponentAt(juce::Point<int> inPoint);
    void Highlight(bool inInputs, bool inOutputs);
    void StartCurrentCable(juce::Point<int> inFrom, juce::Point<int> inTo, juce::Colour inColour);
    void ShowInputMenu(CableInput& ioJack, int inPosition);
    void ShowOutputMenu(CableOutput& ioJack, int inItem);
    void CloseUndoTransaction();
    JuceVelmoraLib::IUndoSystem* mUndo = nullptr;
    // The item names of the first parameter.
    std::vector<std::string> OutputItems();
    juce::Point<int> CentreOf(juce::Component& inJack) const;
    // Redraws a cable whose points moved more than a few pixels since it was last drawn.
    static void RefreshIfMoved(JuceVelmoraLib::Cable& ioCable);
    // The submenus read the manager's style, as its reader holds it.
    void ReadSubMenus(const JuceVelmoraLib::AttributeReader& inManager);
};

} // namespace Velmora::DeclarativeUI

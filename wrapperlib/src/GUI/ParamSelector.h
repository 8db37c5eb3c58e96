#pragma once

#include "Macros/MappingSet.h"
#include "Macros/ParamMappingMgr.h"

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::WrapperLib {

class JucedViewComp;

// Shows where one mapped parameter points and lets the user change it: a click opens the menu of
// the destinations the configuration allows, grouped by slot, with "-" (none) and "Assign" (the
// next touched control). A click on a macro's own selector opens that macro's editing view. The
// widget never writes a parameter: the manager points the mapping and updates every selector of
// the parameter. Message thread only.
class ParamSelector : public DeclarativeUI::SmartComponent, public IMappedSelector
{
public:
    struct SAttributes
    {
        bool mShowPopup = true;
        int32_t mMappingIndex = -1;
        int32_t mIndirection = 0;
        bool mShowPrefix = false;
        juce::Colour mArrowColour{0x00FFFFFFu};
        JucedViewComp* mRootView = nullptr;
    };

    // The "param-selector" factory: throws "[ParamSelector] RootComponent should be a JucedViewComp"
    // when the build's root is another component.
    static std::unique_ptr<ParamSelector> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                 ParamMappingMgr& ioManager, DeclarativeUI::SShared& ioShared);
    ParamSelector(const std::string& inName, ParamMappingMgr& ioManager, std::string inParamName,
                  const SAttributes& inAttributes);
    ~ParamSelector() override;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void RefreshState() override;
    void PaintSelectionOverlay(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void Reset();
    // The menu's answer: a choice (1..), -1 "-", -2 "Assign", 0 dismissed.
    void ApplyMenuResult(int inResult, const std::string& inCurrentText);

    //--- IMappedSelector.
    void ClearMappingText() override;
    void SetMappingText(const std::string& inText, bool inFlag) override;
    int64_t GetMappingIndex() const override { return mAttributes.mMappingIndex; }
    bool ShowsPrefix() const override { return mAttributes.mShowPrefix; }
    void SetMapped(bool inMapped) override;
    void SetNbDiscretizationSteps(int32_t inSteps) override { mSetNbDiscretizationSteps(inSteps); }
    void SetBipolar(bool inBipolar) override { mSetBipolar(inBipolar ? 1 : 0); }
    bool IsClickable() const override { return mClickable; }
    void EnableClick(bool inOn) override;
    void RefreshMacroPart() override;

    const std::string& GetParamName() const noexcept { return mParamName; }
    const SAttributes& GetAttributes() const noexcept { return mAttributes; }
    bool IsDefined() const noexcept { return mDefined; }
    const juce::Path& GetArrowPath() const noexcept { return mArrow; }

private:
    // The menu of the destination choices, as item ids 1.. in choice order.
    juce::PopupMenu BuildMenu(const std::string& inCurrentText);
    void ShowText(const std::string& inText);

    boost::signals2::signal<void(int)> mSetParamDefined;
    boost::signals2::signal<void(int)> mSetAssociatedMacroDefined;
    boost::signals2::signal<void(int)> mSetNbDiscretizationSteps;
    boost::signals2::signal<void(int)> mSetBipolar;
    boost::signals2::signal<void(int)> mEnableClick;
    ParamMappingMgr& mManager;
    std::string mParamName;
    SAttributes mAttributes;
    bool mDefined = true;
    bool mClickable = true;
    juce::Path mArrow;
    std::vector<ParamMappingMgr::DestinationChoice> mChoices;
};

} // namespace Velmora::WrapperLib

#pragma once

// One gesture over a row of buttons or sliders: press one and sweep across the others. Swept
// buttons take the state the press gave; swept sliders take the drag as if pressed themselves.
// Message thread only.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class ISlider;
class SShared;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {

class Slider;

// The tag "click_and_drag_selector".
class ClickAndDragSelector : public DeclarativeUI::ISmartComponentListener
{
public:
    static std::unique_ptr<ClickAndDragSelector> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                        DeclarativeUI::SShared& ioShared);
    ClickAndDragSelector(const std::string& inName, DeclarativeUI::SmartComponent* inParent);

    // The child must report its clicks on the press ("istrigonmousedown").
    void AddChild(DeclarativeUI::SmartComponent& ioChild);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    float GetTargetValue() const noexcept { return mTargetValue; }
    bool IsSwitched() const noexcept { return mSwitched; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetChildren() const noexcept { return mChildren; }

private:
    // The deepest component of the parent under the pointer of a drag from inComponent.
    DeclarativeUI::SmartComponent* ProbeAt(juce::Point<int> inParentPoint) const;
    juce::Point<int> InParent(DeclarativeUI::SmartComponent& inComponent, juce::Point<float> inPoint) const;
    void SweepButtons(DeclarativeUI::SmartComponent& ioPressed, DeclarativeUI::SmartComponent* inUnder);
    void SweepLegacySliders(Slider& ioPressed, const juce::MouseEvent& inEvent, DeclarativeUI::SmartComponent* inUnder);
    void SweepSliders(DeclarativeUI::ISlider& ioPressed, const juce::MouseEvent& inEvent,
                      DeclarativeUI::SmartComponent* inUnder);
    // The probe of a sweep without Shift: along the drag from the press, horizontally or vertically.
    DeclarativeUI::SmartComponent* ProbeAlong(DeclarativeUI::SmartComponent& ioPressed, const juce::MouseEvent& inEvent,
                                              int inAxis) const;

    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mParent;
    std::vector<DeclarativeUI::SmartComponent*> mChildren;
    bool mSwitched = false;
    float mTargetValue = -1.0f;
    bool mReleasing = false;
    // Set while a swept slider is handed the press, whose click is not a new gesture.
    bool mHandingOver = false;
    Slider* mCurrentLegacySlider = nullptr;
    std::vector<Slider*> mLegacySlidersTouched;
    DeclarativeUI::ISlider* mCurrentSlider = nullptr;
    std::vector<DeclarativeUI::ISlider*> mSlidersTouched;
};

} // namespace Velmora::JuceVelmoraLib

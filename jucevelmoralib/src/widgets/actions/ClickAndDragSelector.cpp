#include "jucevelmoralib/src/widgets/actions/ClickAndDragSelector.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/actions/ActionSupport.h"
#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"
#include "jucevelmoralib/src/widgets/legacy/Slider.h"
#include "jucevelmoralib/src/widgets/sliders/ISlider.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/ClickAndDragSelector.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

using DeclarativeUI::ISlider;
using DeclarativeUI::SmartComponent;
using XmlNode = rapidxml::xml_node<>;
using xml_tools::ValueOf;
constexpr std::string_view kSource = VELMORA_LOCATION;

std::string RequiredText(const XmlNode& inNode, const char* inName, int inLine)
{
    return ActionSupport::RequiredText(inNode, inName, kSource, inLine);
}

template <class T> void AddOnce(std::vector<T*>& ioList, T* inItem)
{
    if (std::find(ioList.begin(), ioList.end(), inItem) == ioList.end())
        ioList.push_back(inItem);
}

} // namespace

std::unique_ptr<ClickAndDragSelector> ClickAndDragSelector::Create(const XmlNode& inNode, const std::string& inName,
                                                                   DeclarativeUI::SShared& ioShared)
{
    const std::string written = RequiredText(inNode, "parent-name", __LINE__);
    const std::string parentName = ioShared.BasicShared::SubstituteConstants(written);
    const auto parent = ioShared.GetComponents().find(parentName);
    if (parent == ioShared.GetComponents().end() || parent->second == nullptr)
        throw CException("Parentcomponent " + written + " not found for ClickAndDragSelector " + inName, "Create",
                         __LINE__);
    auto selector = std::make_unique<ClickAndDragSelector>(inName, parent->second);
    UIBuilderUtils::ForEachNode(
        inNode, ioShared, "children",
        [&](const XmlNode& inChild)
        {
            const std::string name =
                ioShared.BasicShared::SubstituteConstants(RequiredText(inChild, "component", __LINE__));
            SmartComponent* child = parent->second->GetChild(name, true);
            if (child == nullptr)
                throw CException("Child component " + name + " not found for ClickAndDragSelector " + inName,
                                 "operator()", __LINE__);
            selector->AddChild(*child);
        });
    return selector;
}

ClickAndDragSelector::ClickAndDragSelector(const std::string& inName, SmartComponent* inParent)
    : ISmartComponentListener(inName), mParent(inParent)
{
}

void ClickAndDragSelector::AddChild(SmartComponent& ioChild)
{
    if (!ioChild.GetClickOnMouseDown())
        throw CException("Button " + ioChild.getName().toStdString() +
                             " should be istrigonmousedown=\"1\" to be used on ClickAndDragSelector",
                         "AddChild", __LINE__);
    if (auto* legacy = dynamic_cast<Slider*>(&ioChild))
        legacy->SetUnboundedDrag(false);
    else if (auto* slider = dynamic_cast<ISlider*>(&ioChild))
        slider->mUnboundedDrag = false;
    mChildren.push_back(&ioChild);
    ioChild.AddListener(this);
}

void ClickAndDragSelector::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent == nullptr || mHandingOver)
        return;
    const char* kind = "slider";
    if (auto* button = dynamic_cast<Button*>(inComponent))
    {
        kind = "button";
        mTargetValue = button->IsToggled() ? 1.0f : 0.0f;
    }
    else if (auto* legacy = dynamic_cast<Slider*>(inComponent))
    {
        legacy->mSkipOwnDrag = false;
        legacy->mPressFlag = true;
        const auto& controller = legacy->GetParamController();
        float value = controller.GetValue();
        if (const int32_t steps = legacy->GetNbDiscretizationSteps(); steps > 0)
        {
            const int32_t index = DiscreteIndexOf(value, controller.GetItemCount());
            value = steps == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(steps - 1);
        }
        mTargetValue = legacy->IsReversed() ? 1.0f - value : value;
    }
    else if (auto* slider = dynamic_cast<ISlider*>(inComponent))
    {
        slider->mDragInhibited = false;
        const float value = slider->GetParamController().GetValue();
        mTargetValue = slider->mReverse ? 1.0f - value : value;
    }
    else
    {
        return;
    }
    VLOG_AT("gui", CLog::kDebug, "Click on ", kind, " ", inComponent->getName().toStdString(),
            " on the ClickAndDragSelector : ", mTargetValue);
}

juce::Point<int> ClickAndDragSelector::InParent(SmartComponent& inComponent, juce::Point<float> inPoint) const
{
    return mParent->getLocalPoint(&inComponent, inPoint).roundToInt();
}

SmartComponent* ClickAndDragSelector::ProbeAt(juce::Point<int> inParentPoint) const
{
    return dynamic_cast<SmartComponent*>(mParent->getComponentAt(inParentPoint));
}

SmartComponent* ClickAndDragSelector::ProbeAlong(SmartComponent& ioPressed, const juce::MouseEvent& inEvent,
                                                 int inAxis) const
{
    const juce::Point<int> press = InParent(ioPressed, inEvent.mouseDownPosition);
    if (inAxis == 0)
        return ProbeAt({press.x + inEvent.getDistanceFromDragStartX(), press.y});
    if (inAxis == 1)
        return ProbeAt({press.x, press.y + inEvent.getDistanceFromDragStartY()});
    return ProbeAt({0, 0});
}

void ClickAndDragSelector::SweepButtons(SmartComponent& ioPressed, SmartComponent* inUnder)
{
    auto* button = dynamic_cast<Button*>(inUnder);
    const bool on = mTargetValue > 0.0f;
    if (button == nullptr || button->IsToggled() == on)
        return;
    VLOG("gui", CLog::kInfo, "Drag on button ", ioPressed.getName().toStdString(), "->",
         button->getName().toStdString(), " on the ClickAndDragSelector : ", mTargetValue);
    button->SetToggled(on);
    if (auto* controlled = dynamic_cast<ButtonControlled*>(button))
        controlled->ApplyStateToParameter();
}

void ClickAndDragSelector::SweepLegacySliders(Slider& ioPressed, const juce::MouseEvent& inEvent,
                                              SmartComponent* inUnder)
{
    auto* under = dynamic_cast<Slider*>(inUnder);
    Slider* target = nullptr;
    if (inEvent.mods.isShiftDown())
    {
        target = mCurrentLegacySlider != nullptr ? mCurrentLegacySlider : under;
    }
    else
    {
        target = under;
        if (target == nullptr)
        {
            int axis = 2;
            switch (ioPressed.GetStyle())
            {
            case SliderStyle::kVerticalFader:
            case SliderStyle::kVerticalBar:
            case SliderStyle::kVerticalFaderAndBar:
            case SliderStyle::kDraggableIcon:
                axis = 0;
                break;
            case SliderStyle::kHorizontalFader:
            case SliderStyle::kHorizontalBar:
            case SliderStyle::kHorizontalFaderAndBar:
                axis = 1;
                break;
            default:
                break;
            }
            target = dynamic_cast<Slider*>(ProbeAlong(ioPressed, inEvent, axis));
            if (target == nullptr)
                target = mCurrentLegacySlider;
        }
    }
    if (target == nullptr)
        return;
    if (target != &ioPressed && !mSwitched)
    {
        mSwitched = true;
        ioPressed.mSkipOwnDrag = true;
        ioPressed.SetViewUpdate(false);
        ioPressed.mouseExit(inEvent);
    }
    if (mSwitched)
    {
        target->mSkipOwnDrag = true;
        target->mPressFlag = false;
        mHandingOver = true;
        target->mouseDown(inEvent);
        mHandingOver = false;
    }
    if (target != &ioPressed && target != mCurrentLegacySlider)
        AddOnce(mLegacySlidersTouched, target);
    mCurrentLegacySlider = target;
}

void ClickAndDragSelector::SweepSliders(ISlider& ioPressed, const juce::MouseEvent& inEvent, SmartComponent* inUnder)
{
    auto* under = dynamic_cast<ISlider*>(inUnder);
    ISlider* target = nullptr;
    if (inEvent.mods.isShiftDown())
    {
        target = mCurrentSlider != nullptr ? mCurrentSlider : under;
    }
    else
    {
        target = under;
        if (target == nullptr)
        {
            target = dynamic_cast<ISlider*>(ProbeAlong(
                ioPressed, inEvent,
                ioPressed.mDragDirection == DeclarativeUI::ISliderAttribute::DragDirection::kVertical ? 0 : 1));
            if (target == nullptr)
                target = mCurrentSlider;
        }
    }
    if (target == nullptr)
        return;
    if (target != &ioPressed && !mSwitched)
    {
        mSwitched = true;
        ioPressed.mDragInhibited = true;
        ioPressed.SetViewUpdate(false);
        ioPressed.mouseExit(inEvent);
        target->SetViewUpdate(false);
    }
    if (mSwitched)
    {
        ioPressed.mDragInhibited = true;
        mHandingOver = true;
        target->mouseDown(inEvent);
        mHandingOver = false;
        target->SetViewUpdate(false);
    }
    if (target != &ioPressed && target != mCurrentSlider)
        AddOnce(mSlidersTouched, target);
    mCurrentSlider = target;
}

void ClickAndDragSelector::onSmartComponentMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent == nullptr || mParent == nullptr || mHandingOver)
        return;
    SmartComponent* under = ProbeAt(mParent->getLocalPoint(inEvent.eventComponent, inEvent.position).roundToInt());
    SweepButtons(*inComponent, under);
    if (auto* legacy = dynamic_cast<Slider*>(inComponent))
        SweepLegacySliders(*legacy, inEvent, under);
    else if (auto* slider = dynamic_cast<ISlider*>(inComponent))
        SweepSliders(*slider, inEvent, under);
}

void ClickAndDragSelector::onSmartComponentMouseUp(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (mReleasing)
        return;
    mReleasing = true;
    for (Slider* legacy : std::vector<Slider*>(mLegacySlidersTouched))
    {
        legacy->mouseUp(inEvent);
        // A slider swept over need not be a child, whose own next press would undo these: left
        // set, the musician's own drags of it would move nothing and its presses would jump.
        legacy->mSkipOwnDrag = false;
        legacy->mPressFlag = true;
    }
    mLegacySlidersTouched.clear();
    for (ISlider* slider : std::vector<ISlider*>(mSlidersTouched))
    {
        slider->mouseUp(inEvent);
        slider->SetViewUpdate(true);
    }
    mSlidersTouched.clear();
    mReleasing = false;
    mSwitched = false;
    mTargetValue = -1.0f;
    mCurrentLegacySlider = nullptr;
    mCurrentSlider = nullptr;
    if (auto* view = dynamic_cast<DeclarativeUI::IViewControlled*>(inComponent))
        view->SetViewUpdate(true);
}

void ClickAndDragSelector::onSmartComponentDeleted(SmartComponent*)
{
    // Nothing of the gesture may point at a component that is going.
    mParent = nullptr;
    mChildren.clear();
    mLegacySlidersTouched.clear();
    mSlidersTouched.clear();
    mCurrentLegacySlider = nullptr;
    mCurrentSlider = nullptr;
}

} // namespace Velmora::JuceVelmoraLib

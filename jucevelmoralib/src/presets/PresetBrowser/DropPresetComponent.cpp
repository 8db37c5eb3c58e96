#include "jucevelmoralib/src/presets/PresetBrowser/DropPresetComponent.h"

#include "jucevelmoralib/src/core/PresetBrowser/PresetDragSource.h"
#include "jucevelmoralib/src/declarative/ComponentVariants.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

DropPresetComponent::DropPresetComponent(const std::string& inName, unsigned int inSlot, bool inDragOnly)
    : SmartComponent(inName), mSlot(static_cast<int>(inSlot)), mDragOnly(inDragOnly)
{
    using namespace DeclarativeUI;
    RegisterSignal("SlotToLoad", e_void_string_int, &mSlotToLoad);
    RegisterSignal("DragEnteredOnDragOnly", e_void_int, &mDragEnteredOnDragOnly);
    RegisterSignal("DragEnter", e_void_void, &mDragEnter);
    RegisterSignal("DragExit", e_void_void, &mDragExit);
    RegisterSignal("DragIsOver", e_void_int, &mDragIsOver);
    RegisterSlot<void()>("StartDraggingPreset", e_void_void, [this] { StartDraggingPreset(); });
    RegisterSlot<void(int)>("DisableDropPreset", e_void_int, [this](int inValue) { DisableDropPreset(inValue); });
}

std::unique_ptr<DropPresetComponent> DropPresetComponent::Create(const rapidxml::xml_node<>& inNode,
                                                                 const std::string& inName,
                                                                 DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    // A negative slot goes through the unsigned argument and comes back as itself: whatever the
    // connected load makes of it decides.
    const int slot = reader.Integer("slot", 0);
    auto target = std::make_unique<DropPresetComponent>(inName, static_cast<unsigned>(slot), reader.Has("drag_only"));
    if (const auto colour = reader.Colour("fg_drag_color"))
        target->mDragColour = *colour;
    return target;
}

IPresetDragSource* DropPresetComponent::PresetSource(const SourceDetails& inDetails)
{
    return dynamic_cast<IPresetDragSource*>(inDetails.sourceComponent.get());
}

bool DropPresetComponent::isInterestedInDragSource(const SourceDetails& inDetails)
{
    IPresetDragSource* source = PresetSource(inDetails);
    if (source == nullptr)
        return false;
    if (mDragOnly)
        return true;
    return source->CountDraggedPresets() == 1;
}

void DropPresetComponent::SetCurrentColour(juce::Colour inColour)
{
    mCurrentColour = inColour;
    repaint();
}

template <class Handler> void DropPresetComponent::ForEachEnclosingGroup(Handler&& inHandler)
{
    for (juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* group = dynamic_cast<DeclarativeUI::DropComponentMouseGroup*>(parent))
            inHandler(*group);
}

void DropPresetComponent::itemDragEnter(const SourceDetails& inDetails)
{
    if (!mDropAllowed || !isInterestedInDragSource(inDetails))
        return;
    stopTimer();
    mDragEnter();
    mDragIsOver(1);
    if (mDragOnly)
        mDragEnteredOnDragOnly(1);
    else
        SetCurrentColour(mDragColour);
    ForEachEnclosingGroup([&](DeclarativeUI::DropComponentMouseGroup& ioGroup) { ioGroup.itemDragEnter(inDetails); });
}

void DropPresetComponent::itemDragExit(const SourceDetails& inDetails)
{
    if (!mDropAllowed || !isInterestedInDragSource(inDetails))
        return;
    stopTimer();
    mDragExit();
    mDragIsOver(0);
    if (!mDragOnly)
        SetCurrentColour(mNormalColour);
    ForEachEnclosingGroup([&](DeclarativeUI::DropComponentMouseGroup& ioGroup) { ioGroup.itemDragExit(inDetails); });
}

void DropPresetComponent::itemDropped(const SourceDetails& inDetails)
{
    if (!mDropAllowed || !isInterestedInDragSource(inDetails) || mDragOnly)
        return;
    stopTimer();
    SetCurrentColour(mNormalColour);
    const std::string path = PresetSource(inDetails)->GetDraggedPresetPath();
    VLOG("gui", CLog::kNotice, "drop on slot " + std::to_string(mSlot) + " preset " + path);
    if (!path.empty())
        mSlotToLoad(path, mSlot);
}

void DropPresetComponent::StartDraggingPreset()
{
    if (!mDropAllowed || mDragOnly)
        return;
    mFadeCounter = 10;
    startTimer(10);
}

void DropPresetComponent::timerCallback()
{
    stopTimer();
    if (mDropAllowed || mDragOnly || mFadeCounter < 0 || mFadeCounter > 10)
        return;
    const long alpha = std::lround(mFadeCounter * static_cast<double>(mDragColour.getAlpha()) / 10.0);
    SetCurrentColour(mDragColour.withAlpha(static_cast<juce::uint8>(std::clamp(alpha, 0L, 255L))));
    --mFadeCounter;
    startTimer(100);
}

void DropPresetComponent::UpdateAfterChildrenLoading()
{
    if (mDragOnly)
        return;
    // The fill of the nearest drawable, this one's first, that sets one.
    for (juce::Component* component = this; component != nullptr; component = component->getParentComponent())
        if (auto* smart = dynamic_cast<DeclarativeUI::SmartComponent*>(component))
            if (const auto& background = smart->GetNormalDrawable().GetBackground(); background.HasOwnColour())
            {
                mNormalColour = background.GetColour();
                return;
            }
}

void DropPresetComponent::PaintSelectionOverlay(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintSelectionOverlay(ioGraphics);
    if (mDropAllowed && mCurrentColour.getARGB() != kUnsetColour)
        GetNormalDrawable().FillWithColour(ioGraphics, mCurrentColour);
}

} // namespace Velmora::JuceVelmoraLib

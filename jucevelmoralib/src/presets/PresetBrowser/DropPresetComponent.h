#pragma once

// A target that stands for one slot: a single preset dragged out of a result list and dropped here
// fires "SlotToLoad" with its path and the slot; what loads it is whatever the GUI XML connects. A
// drag-only target only reports that a preset drag hovers. Message thread only.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class IPresetDragSource;

class DropPresetComponent : public DeclarativeUI::SmartComponent,
                            public juce::DragAndDropTarget,
                            public juce::Timer
{
public:
    static constexpr juce::uint32 kUnsetColour = 0x00FFFFFFu;

    DropPresetComponent(const std::string& inName, unsigned int inSlot, bool inDragOnly);

    // "droppresetcomponent": "slot" (0 when absent), "drag_only" (present: drag-only, whatever its
    // value), "fg_drag_color".
    static std::unique_ptr<DropPresetComponent> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared);

    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragEnter(const SourceDetails& inDetails) override;
    void itemDragExit(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& inDetails) override;
    void timerCallback() override;
    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    void UpdateAfterChildrenLoading();
    void PaintSelectionOverlay(juce::Graphics& ioGraphics) override;

    // The slots' bodies.
    void StartDraggingPreset();
    void DisableDropPreset(int inValue) { mDropAllowed = inValue <= 0; }

    int GetSlot() const noexcept { return mSlot; }
    bool IsDragOnly() const noexcept { return mDragOnly; }
    bool IsDropAllowed() const noexcept { return mDropAllowed; }
    int GetFadeCounter() const noexcept { return mFadeCounter; }
    juce::Colour GetCurrentColour() const noexcept { return mCurrentColour; }
    juce::Colour GetNormalColour() const noexcept { return mNormalColour; }
    void SetDragColour(juce::Colour inColour) noexcept { mDragColour = inColour; }

private:
    // The source of a preset drag; null for any other drag.
    static IPresetDragSource* PresetSource(const SourceDetails& inDetails);
    void SetCurrentColour(juce::Colour inColour);
    template <class Handler> void ForEachEnclosingGroup(Handler&& inHandler);

    int mSlot;
    int mFadeCounter = 10;
    bool mDropAllowed = true;
    bool mDragOnly;
    juce::Colour mDragColour{kUnsetColour};
    juce::Colour mNormalColour{kUnsetColour};
    juce::Colour mCurrentColour{kUnsetColour};

    boost::signals2::signal<void(const std::string&, int)> mSlotToLoad;
    boost::signals2::signal<void(int)> mDragEnteredOnDragOnly;
    boost::signals2::signal<void()> mDragEnter;
    boost::signals2::signal<void()> mDragExit;
    boost::signals2::signal<void(int)> mDragIsOver;
};

} // namespace Velmora::JuceVelmoraLib

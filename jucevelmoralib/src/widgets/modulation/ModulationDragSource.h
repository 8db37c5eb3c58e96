#pragma once

// The handle of one modulation source ("modulation_drag_source"): hovering it attaches the
// destination editor to it, pressing and dragging starts a drag on its container 150 ms after the
// first drag event, and another source held over it for 300 ms emits "IsDraggedOverByASource". Its
// optional display child ("modulation_drag_source_display") is what gets dragged. Message thread
// only.

#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/modulation/ModulationEditor.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

class DestinationEditorBase;
class ModulationDragSource;

// Forwards to the source that adopted it; without one it answers 0 and false.
class ModulationDragSourceDisplay : public DeclarativeUI::SmartComponent, public IDragSource
{
public:
    static constexpr const char* kTag = "modulation_drag_source_display";
    using SmartComponent::SmartComponent;

    void DragEnded() override;
    uint8_t GetSourceIndex() const override;
    bool IsDraggedOver(const juce::Component& inComponent) const override;

    ModulationDragSource* mSource = nullptr;
};

class ModulationDragSource : public Button,
                             public MouseEnterGroup,
                             public juce::MultiTimer,
                             public IDragSource,
                             public IModulationEditor::OwnerComp,
                             public juce::DragAndDropTarget
{
public:
    static constexpr const char* kTag = "modulation_drag_source";
    static constexpr int kStartDragTimer = 0;
    static constexpr int kDraggedOverTimer = 1;
    static constexpr int kStartDragDelayMs = 150;
    static constexpr int kDraggedOverDelayMs = 300;

    // "source-index" is required and at most 255.
    ModulationDragSource(const std::string& inName, const rapidxml::xml_node<>& inNode,
                         DeclarativeUI::SShared& ioShared);
    ~ModulationDragSource() override;

    bool RegisterSignalImpl(const std::string& inName) override;
    void InitAfterBuild() override;
    // Adopts the one display below it; two throw.
    virtual void UpdateAfterChildrenLoading();
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void OnMouseEnterGroup(const juce::MouseEvent& inEvent) override;
    void OnMouseExitGroup(const juce::MouseEvent& inEvent) override;
    void timerCallback(int inTimerId) override;

    uint8_t GetSourceIndex() const override { return mSourceIndex; }
    void DragEnded() override;
    bool IsDraggedOver(const juce::Component& inComponent) const override;

    bool IsMouseOverGroup() const override { return mIsMouseOverGroup; }
    uint32_t GetIndex() const override { return mSourceIndex; }
    juce::Rectangle<int> GetBoundsInEditor() const override;
    juce::Component& GetComponent() override { return *this; }

    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragEnter(const SourceDetails& inDetails) override;
    void itemDragExit(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails&) override {}

    void SetContainer(DraggableModulationContainer* inContainer) noexcept { mContainer = inContainer; }
    DraggableModulationContainer* GetContainer() const noexcept { return mContainer; }
    ModulationDragSourceDisplay* GetDisplay() const noexcept { return mDisplay; }
    DestinationEditorBase* GetDestinationEditor() const;
    bool IsDragging() const noexcept { return mIsDragging; }

private:
    void Emit(std::unique_ptr<boost::signals2::signal<void()>>& inSignal);

    uint8_t mSourceIndex;
    bool mIsDragging = false;
    juce::Point<int> mLastDragPosition;
    ModulationDragSourceDisplay* mDisplay = nullptr;
    DraggableModulationContainer* mContainer = nullptr;
    std::string mDestinationEditorName;
    juce::Component::SafePointer<DestinationEditorBase> mDestinationEditor;
    bool mIsMouseOverGroup = false;
    bool mShowDisplayCompOnHover = false;
    std::unique_ptr<boost::signals2::signal<void()>> mIsDraggedOverByASource;
    std::unique_ptr<boost::signals2::signal<void(int)>> mIsDraggingSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mStartDragging;
    std::unique_ptr<boost::signals2::signal<void()>> mStopDragging;
};

} // namespace Velmora::JuceVelmoraLib

#pragma once

// The pieces every modulation editing widget leans on: the pop-up editor base that attaches to a
// hovered owner (a drag source or destination) and opens and closes 50 ms later, the face of such
// an owner, the face of a dragged modulation source, and the container that runs the sources'
// drags. Message thread only.
//
// Counts: "nb-src", "src-limit" and "nb-dest" are signed here; -1 means the node did not give the
// count and the editor takes it from its parameters. No loop is bounded by a negative count.

#include "jucevelmoralib/src/declarative/ComponentVariants.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/OpenGLRenderedSmartComponent.h"

#include "basictools/CLog.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/signal.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

// JUCE calls the widgets' callbacks (timers, drags, mouse groups): a failure is logged there, with
// the widget's name, and goes no further.
template <class F> void AtCallbackBoundary(const juce::Component& inWidget, const char* inWhat, F&& inBody) noexcept
{
    try
    {
        inBody();
    }
    catch (const std::exception& inError)
    {
        VLOG("gui", CLog::kError, "[", inWidget.getName().toStdString(), "] ", inWhat, " failed: ", inError.what());
    }
}

// A count that may be absent (-1) as a loop bound: absent counts bound nothing.
inline size_t CountOf(int32_t inCount) noexcept
{
    return inCount > 0 ? static_cast<size_t>(inCount) : 0u;
}

// Every descendant of the component that is a T, depth first, a component before its children.
template <class T> void CollectDescendants(juce::Component& inComponent, std::vector<T*>& ioFound)
{
    for (int i = 0; i < inComponent.getNumChildComponents(); ++i)
    {
        juce::Component* child = inComponent.getChildComponent(i);
        if (auto* typed = dynamic_cast<T*>(child))
            ioFound.push_back(typed);
        CollectDescendants(*child, ioFound);
    }
}

// The same through the components' own child lists (what the builder made below each), which hold
// children the toolkit's tree may not show.
template <class T> void CollectSmartDescendants(DeclarativeUI::SmartComponent& inComponent, std::vector<T*>& ioFound)
{
    for (const auto& entry : inComponent.GetChildEntries())
    {
        if (entry.mChild == nullptr)
            continue;
        if (auto* typed = dynamic_cast<T*>(entry.mChild.get()))
            ioFound.push_back(typed);
        CollectSmartDescendants(*entry.mChild, ioFound);
    }
}

// The three counts of a modulation editor, read before its widget base exists.
struct ModulationEditorAttributes
{
    ModulationEditorAttributes(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared);

    int32_t mSrcLimit = -1;
    int32_t mNbSrc = -1;
    int32_t mNbDest = -1;
};

// Anything that can be dragged as a modulation source. Drop targets recognise a source only by
// this face; the drag description is never read.
class IDragSource
{
public:
    virtual void DragEnded() = 0;
    virtual uint8_t GetSourceIndex() const = 0;
    // While a drag runs: the last drag position, in that component's coordinates, lies inside it.
    virtual bool IsDraggedOver(const juce::Component& inComponent) const = 0;
    virtual ~IDragSource() = default;
};

// The dragged modulation source of a drag, or null for any other dragged item.
IDragSource* DraggedModulationSource(const juce::DragAndDropTarget::SourceDetails& inDetails);

class IModulationEditor : public ModulationEditorAttributes,
                          public OpenGLRenderedSmartComponent,
                          public MouseEnterGroup,
                          public juce::MultiTimer
{
public:
    // What an editor asks of the widget it is attached to.
    class OwnerComp
    {
    public:
        virtual bool IsMouseOverGroup() const = 0;
        virtual uint32_t GetIndex() const = 0;
        // In the coordinates of the editor's parent.
        virtual juce::Rectangle<int> GetBoundsInEditor() const = 0;
        virtual ~OwnerComp() = default;
        virtual juce::Component& GetComponent() = 0;
    };

    static constexpr int kShowTimer = 0;
    static constexpr int kHideTimer = 1;
    static constexpr int kOwnerDelayMs = 50;
    static constexpr const char* kOwnerChanged = "OwnerChanged";

    IModulationEditor(const rapidxml::xml_node<>& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared);
    ~IModulationEditor() override;

    // "OwnerChanged", made on its first request and kept: a second request finds the same signal,
    // so connections made to it stay valid.
    bool RegisterSignalImpl(const std::string& inName) override;
    // Hovered while the pointer is on the editor or any of its children.
    virtual bool IsMouseOver() const { return mIsMouseInGroup; }

    void timerCallback(int inTimerId) override;
    void OnMouseEnterGroup(const juce::MouseEvent& inEvent) override;
    void OnMouseExitGroup(const juce::MouseEvent& inEvent) override;
    // Rebuilds the content for the owner, lays it out beside the owner and shows it, or hides the
    // editor when there is nothing to show.
    virtual void Refresh() = 0;

    // The owner protocol: the mouse entered an owner (another owner hides the editor first and
    // emits "OwnerChanged"), or left it.
    void OwnerEntered(OwnerComp& inOwner);
    void OwnerLeft();
    // The owner's fields without the hover steps (a drag onto a destination).
    void SetOwner(OwnerComp& inOwner);

    OwnerComp* mOwner = nullptr;
    juce::Rectangle<int> mOwnerBounds;
    uint32_t mOwnerIndex = 0;
    bool mIsMouseInGroup = false;

protected:
    bool IsOwnerOrEditorHovered() const;

private:
    std::unique_ptr<boost::signals2::signal<void()>> mOwnerChanged;
};

class ModulationDragSource;

// Runs the drags of the modulation sources inside it and tells them when a drag has ended.
class DraggableModulationContainer : public DeclarativeUI::SmartComponent, public juce::DragAndDropContainer
{
public:
    static constexpr const char* kTag = "draggable_modulation_container";

    explicit DraggableModulationContainer(const std::string& inName);
    ~DraggableModulationContainer() override;

    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    // Gives every modulation drag source below it this container.
    virtual void UpdateAfterChildrenLoading();
    void dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& inDetails) override;
    // "FocusedSrc": a source index, or -1.
    void EmitFocusedSrc(int inSource) { mFocusedSrc(inSource); }

private:
    boost::signals2::signal<void(int)> mFocusedSrc;
};

} // namespace Velmora::JuceVelmoraLib

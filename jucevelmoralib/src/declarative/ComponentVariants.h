#pragma once

// Small variants of the smart component: one that paints its look over its children, a mouse
// group that reports the pointer entering and leaving it with all its descendants as one, and a
// drop target that reports a dragged item entering and leaving it. Also the mouse-group mix-in
// other widgets use, and the copy of a drawable of any concrete kind.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/signals2/signal.hpp>

#include <memory>
#include <optional>

namespace Velmora::JuceVelmoraLib {

// Watches a component and its descendants; a burst of exits and enters within one turn of the
// message loop collapses to at most one group notification.
class MouseEnterGroup
{
public:
    explicit MouseEnterGroup(juce::Component& inComponent);
    virtual ~MouseEnterGroup();
    MouseEnterGroup(const MouseEnterGroup&) = delete;
    MouseEnterGroup& operator=(const MouseEnterGroup&) = delete;

    virtual void OnMouseEnterGroup(const juce::MouseEvent&) {}
    virtual void OnMouseExitGroup(const juce::MouseEvent&) {}

    bool IsInside() const noexcept { return mInside; }

    class Helper : public juce::MouseListener, public juce::AsyncUpdater
    {
    public:
        explicit Helper(MouseEnterGroup& inOwner) : mOwner(inOwner) {}
        void mouseEnter(const juce::MouseEvent& inEvent) override { mOwner.Record(true, inEvent); }
        void mouseExit(const juce::MouseEvent& inEvent) override { mOwner.Record(false, inEvent); }
        void handleAsyncUpdate() override { mOwner.Update(); }

    private:
        MouseEnterGroup& mOwner;
    };

private:
    void Record(bool inInside, const juce::MouseEvent& inEvent);
    void Update();

    juce::Component::SafePointer<juce::Component> mComponent;
    Helper mHelper;
    bool mNotifiedInside = false;
    bool mInside = false;
    std::optional<juce::MouseEvent> mLastEvent;
};

// A copy of a drawable of one of the concrete kinds; null for null. Throws for another kind.
std::unique_ptr<IDrawable> CopyDrawable(const IDrawable* inDrawable);

} // namespace Velmora::JuceVelmoraLib

namespace Velmora::DeclarativeUI {

// The three signals of a group: entering, leaving, and whether it is over (1) or not (0). Each is
// made on its name's first request and kept: connections already made to it stay valid.
class GroupSignals
{
public:
    GroupSignals(const char* inEnter, const char* inExit, const char* inOver)
        : mEnterName(inEnter), mExitName(inExit), mOverName(inOver)
    {
    }
    // False for a name that is not one of the three.
    bool Register(Signals& ioRegistry, const std::string& inName);
    void Entered();
    void Left();
    void NotOver();

private:
    const char* mEnterName;
    const char* mExitName;
    const char* mOverName;
    std::unique_ptr<boost::signals2::signal<void()>> mEnter;
    std::unique_ptr<boost::signals2::signal<void()>> mExit;
    std::unique_ptr<boost::signals2::signal<void(int)>> mOver;
};

// Paints its own look after its children.
class SmartComponentOver : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void PaintSelectionOverlay(juce::Graphics& ioGraphics) override;
};

// "MouseEnterVoid", "MouseExitVoid", "MouseIsOverGroup" for the component with its descendants;
// the slot "DisableMouseEvents" silences them (0 enables, any other value disables).
class SmartComponentMouseGroup : public SmartComponent, public JuceVelmoraLib::MouseEnterGroup
{
public:
    explicit SmartComponentMouseGroup(const std::string& inName);

    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    void InitAfterAllGUILoaded(SShared& ioShared) override;
    void OnMouseEnterGroup(const juce::MouseEvent& inEvent) override;
    void OnMouseExitGroup(const juce::MouseEvent& inEvent) override;
    bool AreMouseEventsEnabled() const noexcept { return mMouseEventsEnabled; }

private:
    bool mMouseEventsEnabled = true;
    GroupSignals mSignals{"MouseEnterVoid", "MouseExitVoid", "MouseIsOverGroup"};
};

// A drop target for anything dragged: "ItemDragEnterVoid", "ItemDragExitVoid",
// "ItemDragIsOverGroup".
class DropComponentMouseGroup : public SmartComponent, public juce::DragAndDropTarget
{
public:
    using SmartComponent::SmartComponent;

    bool RegisterSignalImpl(const std::string& inName) override;
    void InitAfterAllGUILoaded(SShared& ioShared) override;
    bool isInterestedInDragSource(const SourceDetails&) override { return true; }
    void itemDropped(const SourceDetails&) override {}
    void itemDragEnter(const SourceDetails& inDetails) override;
    void itemDragExit(const SourceDetails& inDetails) override;
    bool IsDragOver() const noexcept { return mDragOver; }

private:
    bool mDragOver = false;
    GroupSignals mSignals{"ItemDragEnterVoid", "ItemDragExitVoid", "ItemDragIsOverGroup"};
};

} // namespace Velmora::DeclarativeUI

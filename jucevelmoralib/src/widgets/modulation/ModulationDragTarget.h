#pragma once

// Where a dragged modulation source is dropped. A destination ("modulation_drag_dest") previews the
// modulation in its source editor while a source is over it and keeps it on the drop; a drag target
// ("modulation-drag-target") only emits "IsDraggedOverByASource" once a source has stayed over it.
// Message thread only.

#include "jucevelmoralib/src/declarative/ComponentVariants.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/modulation/ModulationEditor.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {
class WithModulationDisplay;
}

namespace Velmora::JuceVelmoraLib {

class SourceEditorBase;

// The destination logic over any owner component.
class ModulationDragDest : public juce::DragAndDropTarget,
                           public MouseEnterGroup,
                           public IModulationEditor::OwnerComp
{
public:
    // A null owner and a missing "source-editor-name" throw.
    ModulationDragDest(DeclarativeUI::SmartComponent* inOwner, const rapidxml::xml_node<>& inNode,
                       DeclarativeUI::SShared& ioShared);
    ~ModulationDragDest() override;

    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragEnter(const SourceDetails& inDetails) override;
    void itemDragExit(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& inDetails) override;

    void OnMouseEnterGroup(const juce::MouseEvent& inEvent) override;
    void OnMouseExitGroup(const juce::MouseEvent& inEvent) override;
    uint32_t GetIndex() const override { return mDestIndex; }
    bool IsMouseOverGroup() const override { return mIsMouseOverGroup; }
    juce::Rectangle<int> GetBoundsInEditor() const override;
    virtual void EndAssignDisplay();

    // Resolves the source editor and binds the modulation displays below the owner to the
    // destination index; the destination registers with the editor when it has displays.
    void InitSourceEditorRef(DeclarativeUI::SShared& ioShared);

    const std::vector<DeclarativeUI::WithModulationDisplay*>& GetModulationDisplays() const noexcept
    {
        return mModulationDisplays;
    }
    SourceEditorBase* GetSourceEditor() const;
    const std::string& GetSourceEditorName() const noexcept { return mSourceEditorName; }

protected:
    std::string mSourceEditorName;
    // Either side may go first when a GUI is torn down.
    juce::Component::SafePointer<SourceEditorBase> mSourceEditor;
    DeclarativeUI::SmartComponent* mOwner;
    DeclarativeUI::SShared* mShared;
    uint32_t mDestIndex = 0;
    bool mIsMouseOverGroup = false;
    std::vector<DeclarativeUI::WithModulationDisplay*> mModulationDisplays;
};

class ModulationDragDestComponent : public DeclarativeUI::SmartComponent, public ModulationDragDest
{
public:
    static constexpr const char* kTag = "modulation_drag_dest";

    ModulationDragDestComponent(const std::string& inName, const rapidxml::xml_node<>& inNode,
                                DeclarativeUI::SShared& ioShared);
    ~ModulationDragDestComponent() override;

    bool RegisterSignalImpl(const std::string& inName) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void OnMouseEnterGroup(const juce::MouseEvent& inEvent) override;
    void OnMouseExitGroup(const juce::MouseEvent& inEvent) override;
    juce::Component& GetComponent() override { return *this; }

private:
    std::unique_ptr<boost::signals2::signal<void(int)>> mMouseIsOverGroup;
};

// A view that emits "IsDraggedOverByASource" once a modulation source has stayed over it for the
// delay (at once for a delay below 1 ms).
template <class View>
class ModulationDragTargetT : public View, public juce::DragAndDropTarget, public juce::Timer
{
public:
    template <class... Args>
    explicit ModulationDragTargetT(int32_t inTimerDelay, Args&&... inArgs)
        : View(std::forward<Args>(inArgs)...), mTimerDelay(inTimerDelay)
    {
        this->template RegisterSignal<void()>("IsDraggedOverByASource", DeclarativeUI::e_void_void, &mSignal);
    }
    ~ModulationDragTargetT() override { stopTimer(); }

    void timerCallback() override
    {
        stopTimer();
        mSignal();
    }
    bool isInterestedInDragSource(const SourceDetails& inDetails) override
    {
        return DraggedModulationSource(inDetails) != nullptr;
    }
    void itemDragEnter(const SourceDetails& inDetails) override
    {
        if (DraggedModulationSource(inDetails) == nullptr)
            return;
        if (mTimerDelay < 1)
            mSignal();
        else
            startTimer(mTimerDelay);
    }
    void itemDragExit(const SourceDetails&) override { stopTimer(); }
    void itemDropped(const SourceDetails&) override {}

    int32_t GetTimerDelay() const noexcept { return mTimerDelay; }

private:
    boost::signals2::signal<void()> mSignal;
    int32_t mTimerDelay;
};

// "modulation-drag-target" over the view its "view" attribute names ("button", the default,
// "smartcomponent" or "smartcomponentmousegroup"); any other view throws.
std::unique_ptr<DeclarativeUI::SmartComponent> CreateModulationDragTarget(const rapidxml::xml_node<>& inNode,
                                                                          const std::string& inName,
                                                                          DeclarativeUI::SShared& ioShared);

} // namespace Velmora::JuceVelmoraLib

#pragma once

// The modulation widgets built by the builder from small GUI descriptions over fake parameters, a
// dragged source that is only its face, and the drag details the toolkit hands to drop targets.

#include "jucevelmoralib/src/widgets/modulation/DestinationEditor.h"
#include "jucevelmoralib/src/widgets/modulation/ModulationDragSource.h"
#include "jucevelmoralib/src/widgets/modulation/ModulationDragTarget.h"
#include "jucevelmoralib/src/widgets/modulation/SourceEditorForms.h"

#include "jucevelmoralib/tests/declarative/DispatchTestSupport.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Velmora::Testing {

// A dragged modulation source: its index, and the components it is over.
class FakeDragSource : public juce::Component, public JuceVelmoraLib::IDragSource
{
public:
    explicit FakeDragSource(uint8_t inIndex) : mIndex(inIndex) {}
    void DragEnded() override { ++mEnded; }
    uint8_t GetSourceIndex() const override { return mIndex; }
    bool IsDraggedOver(const juce::Component& inComponent) const override { return mOver.count(&inComponent) != 0; }

    uint8_t mIndex;
    std::set<const juce::Component*> mOver;
    int mEnded = 0;
};

inline juce::DragAndDropTarget::SourceDetails DragOf(juce::Component& ioSource)
{
    return juce::DragAndDropTarget::SourceDetails(juce::var(juce::String()), &ioSource, {1, 1});
}

// The owner face alone: an index, bounds and whether the pointer is over it.
class StubOwner : public JuceVelmoraLib::IModulationEditor::OwnerComp
{
public:
    StubOwner(uint32_t inIndex, juce::Rectangle<int> inBounds) : index(inIndex), bounds(inBounds) {}
    bool IsMouseOverGroup() const override { return over; }
    uint32_t GetIndex() const override { return index; }
    juce::Rectangle<int> GetBoundsInEditor() const override { return bounds; }
    juce::Component& GetComponent() override { return component; }

    uint32_t index;
    juce::Rectangle<int> bounds;
    bool over = false;
    juce::Component component;
};

// Components built under a 400 x 300 root; written values of discrete parameters move their item
// index, as the edit controller's parameters do.
class ModulationFixture : public PopupFixture
{
protected:
    ModulationFixture()
    {
        root.setSize(400, 300);
        builder.generator.mStoreWrites = true;
        builder.generator.mWritesMoveIndex = true;
    }

    Testing::FakeParameter& Param(uint32_t inId) { return builder.generator.mParams[inId]; }
    // A discrete parameter of n items showing item k (its value k / (n - 1)).
    void Selector(uint32_t inId, int32_t inItems, int32_t inIndex)
    {
        auto& param = Param(inId);
        param.mItems.assign(static_cast<size_t>(inItems), "item");
        param.mIndex = inIndex;
        param.mValue = inItems > 1 ? static_cast<float>(inIndex) / static_cast<float>(inItems - 1) : 0.0f;
    }
    std::vector<std::string> TakeWrites()
    {
        std::vector<std::string> writes;
        writes.swap(builder.generator.mWrites);
        return writes;
    }
    static std::string Write(uint32_t inId, float inValue)
    {
        return "value " + std::to_string(inId) + " " + std::to_string(inValue);
    }

    // Connects a recorder to a signal of an (int, int), (int) or () signature.
    void Record(DeclarativeUI::Signals& ioSource, const std::string& inSignal)
    {
        DeclarativeUI::SignalInfo info;
        ASSERT_TRUE(ioSource.GetSignal(inSignal, info)) << inSignal;
        if (auto* two = boost::any_cast<boost::signals2::signal<void(int, int)>*>(&info.value))
            (*two)->connect(
                [this, inSignal](int inA, int inB)
                { emitted.push_back(inSignal + "(" + std::to_string(inA) + "," + std::to_string(inB) + ")"); });
        else if (auto* one = boost::any_cast<boost::signals2::signal<void(int)>*>(&info.value))
            (*one)->connect([this, inSignal](int inA)
                            { emitted.push_back(inSignal + "(" + std::to_string(inA) + ")"); });
        else if (auto* none = boost::any_cast<boost::signals2::signal<void()>*>(&info.value))
            (*none)->connect([this, inSignal]() { emitted.push_back(inSignal + "()"); });
        else
            ADD_FAILURE() << inSignal << " has another signature";
    }
    std::vector<std::string> TakeEmitted()
    {
        std::vector<std::string> taken;
        taken.swap(emitted);
        return taken;
    }

    // Gives the component and its descendants a context of that UI scale.
    void SetScale(juce::Component& ioComponent, float inScale)
    {
        context.mUIScale = inScale;
        ApplyContext(ioComponent);
    }

    std::vector<std::string> emitted;
    JuceVelmoraLib::VelmoraContext context;

private:
    void ApplyContext(juce::Component& ioComponent)
    {
        if (auto* smart = dynamic_cast<DeclarativeUI::SmartComponent*>(&ioComponent))
            smart->SetContext(&context);
        for (int i = 0; i < ioComponent.getNumChildComponents(); ++i)
            ApplyContext(*ioComponent.getChildComponent(i));
    }
};

} // namespace Velmora::Testing

#pragma once

// Parameters that tell their views of every notified write at once (as the edit controller's do), a preset
// manager whose load state the test sets and whose part loads it records, and a builder fixture
// over both for the linking and helper actions.

#include "jucevelmoralib/src/core/Preset/IPresetParamWrapper.h"
#include "jucevelmoralib/tests/declarative/DispatchTestSupport.h"
#include "jucevelmoralib/tests/widgets/PanelPresetTestSupport.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::Testing {

class NotifyingParameterController : public FakeParameterController
{
public:
    NotifyingParameterController(uint32_t inId, FakeParameterGenerator& ioOwner, DeclarativeUI::IViewControlled* inView)
        : FakeParameterController(inId, ioOwner), mView(inView)
    {
    }
    void SetValue(bool inNotify, float inValue) override
    {
        FakeParameterController::SetValue(inNotify, inValue);
        if (mView != nullptr && inNotify)
            mView->OnParamChanged(GetId());
    }

private:
    DeclarativeUI::IViewControlled* mView;
};

class NotifyingBuilder : public WithFakeParameters<DeclarativeUI::UIBuilder>
{
public:
    using WithFakeParameters::WithFakeParameters;
    std::unique_ptr<DeclarativeUI::IParameterController> CreateController(
        uint32_t inId, DeclarativeUI::SmartComponent*, DeclarativeUI::IViewControlled* inView) override
    {
        return std::make_unique<NotifyingParameterController>(inId, generator, inView);
    }
};

// "loading <0|1> <slot>" and "copy <from> <to> <slot> <flag>", in call order.
class LinkPresetManager : public RecordingPresetManager
{
public:
    bool IsPresetLoading() const override { return mLoading; }
    bool IsLoading() const override { return mLoading; }
    void SetPresetLoading(bool inLoading, int inSlot, const std::function<void()>&) override
    {
        mCalls.push_back("loading " + std::to_string(inLoading ? 1 : 0) + " " + std::to_string(inSlot));
    }
    bool LoadPresetPartIntoSlot(JuceVelmoraLib::IPresetParamWrapper&, int inSource, int inDestination, int inSlot,
                                int inFlag) override
    {
        mCalls.push_back("copy " + std::to_string(inSource) + " " + std::to_string(inDestination) + " " +
                         std::to_string(inSlot) + " " + std::to_string(inFlag));
        if (mPartLoadFails)
            throw CException("part load failed", "LinkPresetManager", 0);
        return true;
    }
    bool mLoading = false;
    bool mPartLoadFails = false;
    std::vector<std::string> mCalls;
};

// A wrapper over no parameters: the part copies it takes part in are recorded by the manager.
class RecordingParamWrapper : public JuceVelmoraLib::IPresetParamWrapper
{
public:
    void ApplyParamFromPreset(const JuceVelmoraLib::PresetData&, uint32_t) override {}
    void StoreParamInPreset(JuceVelmoraLib::PresetData&, uint32_t) override {}
    std::string GetParamDisplayName(uint32_t) const override { return {}; }
    std::string GetParamName(uint32_t) const override { return {}; }
    int32_t GetParamGroup(uint32_t) const override { return -1; }
    std::vector<uint32_t> GetParamIds(uint32_t, int32_t) const override { return {}; }
    std::string GetInstrumentVersion(int32_t) const override { return {}; }
};

class LinkActionFixture : public ::testing::Test
{
protected:
    LinkActionFixture() : builder(presets, midi, &root, 0)
    {
        builder.GetShared().SetSyntaxVersion(2);
        builder.generator.mStoreWrites = true;
        builder.GetShared().SetParamResolver(ResolverByName(Params()));
    }

    template <class Action> Action& Build(const std::string& inXml)
    {
        return BuildActionWith<Action>(builder, documents, inXml);
    }

    FakeParameter& AddParam(uint32_t inId, const std::string& inName, float inValue = 0.0f, size_t inItems = 0,
                            float inDefault = 0.0f)
    {
        std::vector<std::string> items;
        for (size_t i = 0; i < inItems; ++i)
            items.push_back(std::to_string(i));
        return Params().mParams[inId] = FakeParameter(inName, items, inValue, inDefault);
    }
    float Value(uint32_t inId) { return Params().mParams[inId].mValue; }
    // The writes of one parameter since the last TakeWrites.
    size_t WritesOf(uint32_t inId) const
    {
        size_t count = 0;
        for (const auto& write : builder.generator.mWrites)
            if (write.rfind("value " + std::to_string(inId) + " ", 0) == 0)
                ++count;
        return count;
    }
    void TakeWrites() { builder.generator.mWrites.clear(); }
    FakeParameterGenerator& Params() { return builder.generator; }

    LinkPresetManager presets;
    FakeMidiAssignmentManager midi;
    DeclarativeUI::SmartComponent root{"root"};
    std::vector<xml_tools::XmlDocumentHolder> documents;
    NotifyingBuilder builder;
    LogCapture log;
};

} // namespace Velmora::Testing

// Builds arbitrary GUI descriptions with the product's modulation nodes over fake parameters whose
// writes reach their views, then drives what was built: every destination of the panels, learn mode,
// the matrix selection and a click on every row. The first bytes choose the parameters' values.
// A description may be refused; nothing may crash, hang or address what does not exist.

#include "controller/gui/modulations/ModulationNodes.h"
#include "controller/gui/modulations/ModulationsDestPanel.h"
#include "controller/gui/modulations/MultiModulationsCache.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/product/ProductBuilderParts.h"
#include "jucevelmoralib/src/widgets/combobox/Combobox.h"

#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "wrapperlib/tests/fuzz/FuzzCheck.h"
#include "wrapperlib/tests/fuzz/JuceFuzzSupport.h"

#include "basictools/CLog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

std::filesystem::path gFolder;

class NotifyingController : public Testing::FakeParameterController
{
public:
    NotifyingController(uint32_t inId, Testing::FakeParameterGenerator& ioOwner, IViewControlled* inView)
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
    IViewControlled* mView;
};

constexpr uint32_t kParams = 300;

// Parameters 0 to 299: every third one with few items, the others with eight. Made once: building the
// table for every input, with the coverage its loops gave libFuzzer to count, took three quarters of
// the run. A build changes only the values and data blocks.
std::map<uint32_t, Testing::FakeParameter>& ParamTable()
{
    static std::map<uint32_t, Testing::FakeParameter> table = []
    {
        std::map<uint32_t, Testing::FakeParameter> made;
        for (uint32_t id = 0; id < kParams; ++id)
        {
            const size_t items = id % 3 == 2 ? 0 : (id % 7 == 0 ? 1 : 8);
            made[id] = Testing::FakeParameter("p" + std::to_string(id), std::vector<std::string>(items, "i"));
        }
        return made;
    }();
    return table;
}

// A generator over the table for one input, which lends it for the generator's lifetime, with the
// values the input's first bytes choose, and takes it back with the values and blocks the build
// wrote cleared.
class TableGenerator : public Testing::FakeParameterGenerator
{
public:
    TableGenerator() { mParams.swap(ParamTable()); }
    ~TableGenerator() override
    {
        Velmora::Fuzz::Check(mParams.size() == kParams);
        for (auto& [id, param] : mParams)
        {
            param.mValue = 0.0f;
            param.mData.clear();
        }
        mParams.swap(ParamTable());
    }
    TableGenerator(const TableGenerator&) = delete;
    TableGenerator& operator=(const TableGenerator&) = delete;

    void SetValues(const uint8_t* inData, size_t inSize)
    {
        for (auto& [id, param] : mParams)
            param.mValue = inSize > 0 ? static_cast<float>(inData[id % inSize] % 9) / 8.0f : 0.0f;
    }
};

class FuzzBuilder : public Testing::WithFakeParameters<UIBuilder, TableGenerator>
{
public:
    using WithFakeParameters::WithFakeParameters;
    std::unique_ptr<JuceVelmoraLib::MultiModulationsCache> cache;

    std::unique_ptr<IParameterController> CreateController(uint32_t inId, SmartComponent*,
                                                           IViewControlled* inView) override
    {
        return std::make_unique<NotifyingController>(inId, generator, inView);
    }

protected:
    bool BuildProductSharedComponent(const XmlNode& inNode) override
    {
        return Tessary::BuildModulationsSharedComponent(inNode, *this, cache);
    }
    std::unique_ptr<SmartComponent> CreateProductWidget(const XmlNode& inNode, const std::string&) override
    {
        return Tessary::CreateModulationsWidget(inNode, *this, cache.get());
    }
};

template <class Signature, class... Args> void Call(Slots& ioSlots, const std::string& inName, Args... inArgs)
{
    SignalInfo info;
    if (ioSlots.GetSlot(inName, info))
        boost::any_cast<std::function<Signature>>(info.value)(inArgs...);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    // The fuzzing thread becomes the message thread that components expect; a failed JUCE assertion
    // is a finding, not a line in the output.
    Velmora::Fuzz::StartJuceForTheRun();
    // The builder's widget families and actions, once for every input.
    Velmora::DeclarativeUI::RegisterProductBuilderParts();
    gFolder = Velmora::Fuzz::ScratchFolder("modfuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    const auto path = gFolder / "gui.xml";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(inData), static_cast<std::streamsize>(inSize));
    }
    JuceVelmoraLib::IPresetManager presets;
    Testing::FakeMidiAssignmentManager midi;
    SmartComponent root("root");
    root.setSize(100, 100);
    {
        FuzzBuilder builder(presets, midi, &root, 0);
        builder.generator.mStoreWrites = true;
        builder.generator.SetValues(inData, inSize);
        builder.BuildUIFromXML(path.string(), nullptr);
        for (const auto& entry : builder.GetShared().GetComponents())
        {
            auto* panel = dynamic_cast<JuceVelmoraLib::ModulationsDestPanel*>(entry.second);
            if (panel == nullptr || entry.first != panel->getName().toStdString())
                continue;
            for (int destination = -1; destination < 10; ++destination)
                Call<void(int)>(*panel, "ReloadFromDestIdx", destination);
            Call<void(int)>(*panel, "MIDILearn_ModeChange", 1);
            Call<void(int)>(*panel, "MIDILearn_ModeChange", 0);
            for (int index = -1; index < 3; ++index)
                Call<void(int, int)>(*panel, "Parameter_NotifyIdx", index, 1);
            Call<void(int, int)>(*panel, "Parameter_NotifyIdx", 0, 0);
            const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                         juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, panel, panel,
                                         juce::Time(), {}, juce::Time(), 1, false);
            for (const auto& row : panel->GetRows())
                panel->onSmartComponentClicked(row.mSource, event);
        }
        if (builder.cache != nullptr && !builder.cache->GetEntries().empty())
            for (const auto& matrix : builder.cache->GetEntries())
                for (uint32_t id = 0; id < kParams; id += 13)
                    matrix.mCache->OnParamChanged(id);
        // The widgets go before the builder whose cache the panels point to.
        root.ClearChildEntries();
    }
    return 0;
}

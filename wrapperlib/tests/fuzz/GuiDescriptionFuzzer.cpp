// Feeds arbitrary GUI descriptions to UIBuilder::BuildUIFromXML over a fixture context: resource
// files with constants and templates to include, parameters with items, skins, and a builder that
// places every component leaf (parameter-bound ones through their parameter attributes and view) and
// records every action. The first byte picks the slot, the hosted flag and strict parameter names.
// A build must end with no current file and no template left, never crash or hang; what was built is
// painted.

#include "jucevelmoralib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelmoralib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelmoralib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelmoralib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/Preset/IPresetManager.h"
#include "jucevelmoralib/src/Utils/XMLUtils.h"

#include "jucevelmoralib/tests/DeclarativeUI/ParameterTestSupport.h"
#include "jucevelmoralib/tests/Midi/MidiTestSupport.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

std::filesystem::path gFolder;

class FuzzView : public SmartComponent, public IViewControlled
{
public:
    FuzzView(const std::string& inName, IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inIds)
        : SmartComponent(inName), IViewControlled(inGenerator, inIds, this)
    {
    }
    void OnParamChanged(uint32_t) override {}
};

class FuzzBuilder : public Testing::WithFakeParameters<UIBuilder>
{
public:
    using WithFakeParameters::WithFakeParameters;

    TooltipManager mTooltips;

protected:
    void DiscoverSkins() override { GetShared().mSkins = {{"Dark", {}, {}}, {"Light", {}, {}}}; }

    bool BuildComponentsNode(const XmlNode& inNode, SmartComponent& ioParent, int32_t inDepth) override
    {
        if (inDepth > 6)
            return false;
        UIBuilderUtils::ForEachNode(
            inNode, GetShared(), {},
            [&](const XmlNode& inChild)
            {
                const std::string name =
                    XMLUtils::GetStringAttribute(GetShared(), "name", &inChild, nullptr, "c" + std::to_string(mCount++));
                std::unique_ptr<SmartComponent> widget;
                if (xml_tools::NameOf(inChild) == "knob")
                {
                    const auto attributes = ReadParametersAttributes(inChild, name, GetShared(), "param");
                    std::vector<uint32_t> ids = attributes.mParamIds;
                    if (ids.empty())
                        ids.push_back(attributes.mParamId);
                    auto view = std::make_unique<FuzzView>(name, this, ids);
                    view->IViewControlled::InitFromXML(inChild, name, GetShared(), attributes, true);
                    RegisterParamTooltip(view.get(), view.get(), &mTooltips, attributes);
                    widget = std::move(view);
                }
                else
                {
                    widget = std::make_unique<SmartComponent>(name);
                }
                SmartComponent& placed = *widget;
                AttachComponent(ioParent, std::move(widget), &inChild);
                BuildComponentsNode(inChild, placed, inDepth + 1);
            });
        return true;
    }

    bool BuildActionNode(const XmlNode& inNode) override { return inNode.first_attribute() != nullptr; }

private:
    int mCount = 0;
};

void WriteFixture(const std::string& inName, const std::string& inText)
{
    std::ofstream(gFolder / inName, std::ios::binary) << inText;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    // The fuzzing thread becomes the message thread that components expect.
    juce::MessageManager::getInstance();
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-guifuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    gFolder = pattern;
    std::filesystem::create_directories(gFolder / "gui");
    WriteFixture("gui/more.xml", R"(<rootnode><constants><double name="MORE" value="3"/><string name="MORE_TEXT" value="m"/></constants></rootnode>)");
    WriteFixture("gui/templates.xml", R"(<rootnode><constants><double name="T_W" value="10"/></constants><templates>
        <template id="pair"><attribute type="string" name="N" default="p"/><attribute type="index" name="I" default="1"/>
        <box name="${N}1" x="0" y="0" w="T_W" h="I"/><knob name="${N}k" param="1" x="0" y="0" w="1" h="1"/></template>
        <template id="wide:pair" N="w"/></templates></rootnode>)");
    WriteFixture("gui/v2.xml", R"(<rootnode syntax_version="2"><templates/></rootnode>)");
    Resources::GetInstance().AddNewResourcesPath(gFolder.string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize < 1)
        return 0;
    const uint8_t choice = inData[0];
    const std::string path = (gFolder / "gui" / "main.xml").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(inData + 1), static_cast<std::streamsize>(inSize - 1));

    JuceVelmoraLib::IPresetManager presets;
    Testing::FakeMidiAssignmentManager midi;
    SmartComponent root("root");
    root.setSize(200, 120);
    FuzzBuilder builder(presets, midi, &root, (choice & 1) != 0 ? 1 : 0);
    builder.GetShared().mResourcesFolder = gFolder.string();
    builder.GetShared().mHosted = (choice & 2) != 0;
    builder.GetShared().mStrictParamNames = (choice & 4) != 0;
    builder.generator.mParams[1] = {"Mode", {"a", "b", "c"}, 0.5f, 0.0f, 0, 1, "b"};
    builder.generator.mParams[2] = {"Size", {"90%", "100%"}, 1.0f, 1.0f, 0, 1, "100%"};
    builder.generator.mParams[3] = {"Text", {}, 0.0f, 0.0f, 8};
    builder.BuildUI(path, "", "", false, nullptr);
    // Whatever happened, no template may outlive the documents it points into.
    if (!builder.GetCurrentFile().empty() || !builder.GetShared().GetComponentTemplates().empty())
        std::abort();
    root.setSize(160, 90);
    juce::Image picture(juce::Image::ARGB, 160, 90, true, juce::SoftwareImageType());
    juce::Graphics graphics(picture);
    root.paintEntireComponent(graphics, false);
    return 0;
}

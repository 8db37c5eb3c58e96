// Feeds arbitrary GUI descriptions to UIBuilder::BuildUIFromXML over a fixture context: resource
// files with constants and templates to include, parameters with items, skin files, and a builder
// that adds a plain and a parameter-bound widget (through its parameter attributes and view) to the
// widget factory, an action with signals and slots to the actions, stand-ins for the shared
// components' tooltip objects, message manager and sample memories, and records every action. The
// bytes are also read as picture and strip headers. The first byte picks the slot, the hosted flag,
// strict parameter names and the older instrument's product name.
// A build must end with no current file and no template left and with a registered message manager
// that is alive, never crash or hang; what was built is painted.

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SharedObjects.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/product/ProductBuilderParts.h"
#include "jucevelmoralib/src/widgets/ColorSelector.h"
#include "jucevelmoralib/src/widgets/status/Tooltips.h"

#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "wrapperlib/tests/fuzz/FuzzCheck.h"
#include "wrapperlib/tests/fuzz/JuceFuzzSupport.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

namespace {

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

std::filesystem::path gFolder;

// What every input meets the same way, made once. The MIDI manager's configurations only change on a
// user's request; a build can only switch the assign mode off and clear the selection, which each
// input starts from anyway.
struct Fixture
{
    Fuzz::ScratchFile mMain{gFolder / "gui" / "main.xml"};
    // One file under both names: the picture and strip readers meet the same bytes.
    Fuzz::ScratchFile mPicture{gFolder / "picture.png"};
    const std::string mStrip = (gFolder / "strip.astr").string();
    Testing::FakeMidiAssignmentManager mMidi;
    juce::Image mImage{juce::Image::ARGB, 160, 90, true, juce::SoftwareImageType()};
};
Fixture* gFixture = nullptr;

class FuzzView : public SmartComponent, public IViewControlled
{
public:
    FuzzView(const std::string& inName, IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inIds)
        : SmartComponent(inName), IViewControlled(inGenerator, inIds, this)
    {
    }
    void OnParamChanged(uint32_t) override {}
};

class FuzzTextTooltips : public ITextTooltipListener
{
public:
    FuzzTextTooltips() : ITextTooltipListener("Tooltip_Listener") {}
    void Watch(SmartComponent& ioComponent) override { mWatched.insert(&ioComponent); }
    void HideTooltip() override { ++mHidden; }
    std::set<SmartComponent*> mWatched;
    int mHidden = 0;
};

class FuzzMemory : public ISampleMemory
{
public:
    explicit FuzzMemory(int32_t inIndex) : mIndex(inIndex) {}
    int32_t GetMemoryIndex() const override { return mIndex; }
    int32_t mIndex;
};

class FuzzBuilder : public Testing::WithFakeParameters<UIBuilder>
{
public:
    using WithFakeParameters::WithFakeParameters;

    ParamTooltipManager mTooltips;
    // The older instrument's name: its secondary slots build their older widgets.
    bool mOlderInstrument = false;

protected:
    std::string GetProductName() const override { return mOlderInstrument ? "Tavola Q" : UIBuilder::GetProductName(); }
    void DiscoverSkins() override { GetShared().mSkins = {{"Dark", {}, {}}, {"Light", {}, {}}}; }

    // Off the desktop: no window per input, and no display needed.
    ColorSelectorPart CreateColorSelector() override { return std::make_unique<JuceVelmoraLib::ColorSelector>(false); }
    std::unique_ptr<juce::Component> CreateTooltipDisplay() override { return std::make_unique<juce::Component>(); }
    std::unique_ptr<ITextTooltipListener> CreateTextTooltipManager(juce::Component&) override
    {
        return std::make_unique<FuzzTextTooltips>();
    }
    // The message manager and the parameter tooltips are the real ones.
    std::unique_ptr<ISampleMemory> CreateSampleMemory(std::string_view, const XmlNode& inNode) override
    {
        return std::make_unique<FuzzMemory>(XMLUtils::GetIntAttribute(
            "index", &inNode, nullptr, 0, GetShared().GetDoubleConstants(), XMLUtils::kNoIntMaximum));
    }

    // The product's widgets: "paramview" is a parameter-bound view, "box" a plain one; other unknown tags
    // end in the factory's error.
    std::unique_ptr<SmartComponent> CreateProductWidget(const XmlNode& inNode, const std::string& inName) override
    {
        const std::string_view tag = xml_tools::NameOf(inNode);
        if (tag == "box")
            return std::make_unique<SmartComponent>(inName);
        if (tag == "sampleview")
        {
            GetSampleMemory(inNode);
            return std::make_unique<SmartComponent>(inName);
        }
        if (tag != "paramview")
            return nullptr;
        const auto attributes = ReadParametersAttributes(inNode, inName, GetShared(), "param");
        std::vector<uint32_t> ids = attributes.mParamIds;
        if (ids.empty())
            ids.push_back(attributes.mParamId);
        auto view = std::make_unique<FuzzView>(inName, this, ids);
        view->IViewControlled::InitFromXML(inNode, inName, GetShared(), attributes, true);
        RegisterParamTooltip(view.get(), view.get(), &mTooltips, attributes);
        return view;
    }

    // "relay": an action that is a signal source and a destination.
    std::unique_ptr<ISmartComponentListener> CreateProductAction(const XmlNode& inNode,
                                                                 const std::string& inTitle) override
    {
        if (xml_tools::NameOf(inNode) != "relay")
            return nullptr;
        auto relay = std::make_unique<Relay>(inTitle);
        return relay;
    }

    class Relay : public ISmartComponentListener, public Signals, public Slots
    {
    public:
        explicit Relay(const std::string& inTitle) : ISmartComponentListener(inTitle)
        {
            RegisterSignal<void(int)>("Changed", e_void_int, &mChanged);
            RegisterSlot<void(int)>("Set", e_void_int, [this](int inValue) { mChanged(inValue); });
        }
        boost::signals2::signal<void(int)> mChanged;
    };
};

void WriteFixture(const std::string& inName, const std::string& inText)
{
    std::ofstream(gFolder / inName, std::ios::binary) << inText;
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
    gFolder = Fuzz::ScratchFolder("guifuzz");
    std::filesystem::create_directories(gFolder / "gui");
    WriteFixture(
        "gui/more.xml",
        R"(<rootnode><constants><double name="MORE" value="3"/><string name="MORE_TEXT" value="m"/></constants></rootnode>)");
    WriteFixture("gui/templates.xml", R"(<rootnode><constants><double name="T_W" value="10"/></constants><templates>
        <template id="pair"><attribute type="string" name="N" default="p"/><attribute type="index" name="I" default="1"/>
        <box title="${N}1" x="0" y="0" w="T_W" h="I"/><paramview title="${N}k" param="1" x="0" y="0" w="1" h="1"/></template>
        <template id="wide:pair" N="w"/></templates></rootnode>)");
    WriteFixture("gui/v2.xml", R"(<rootnode syntax_version="2"><templates/></rootnode>)");
    WriteFixture("gui/styles.xml", R"(<rootnode><constants><double name="S_W" value="4"/></constants><predefined-styles>
        <predefined-style title="Base" w="S_W" h="2" radius="3"/><predefined-style title="Wide:Base" w="8"/>
        </predefined-styles></rootnode>)");
    WriteFixture("gui/panel.xml",
                 R"(<rootnode><predefined-styles><predefined-style title="Local" x="1" y="1" w="5" h="5"/>
        </predefined-styles><components x="2" y="2" w="40" h="30"><box title="inner" predefined-style="Local"/>
        <glower title="glow" x="0" y="0" w="20" h="10" glow-thickness="2" glow-color="#FF00FF">
        <box title="glowing" x="2" y="2" w="5" h="5"/></glower></components><actions><a b="c"/></actions></rootnode>)");
    std::filesystem::create_directories(gFolder / "gui_xml" / "skins");
    WriteFixture("gui_xml/skins/Dark.xml",
                 R"(<rootnode><skin display-name="Dark"><subskin filename="DarkAlt"/></skin></rootnode>)");
    WriteFixture("gui_xml/skins/DarkAlt.xml", R"(<rootnode/>)");
    WriteFixture("gui_xml/skins/Light.XML", R"(<rootnode><skin/></rootnode>)");
    WriteFixture("gui_xml/skins/Next.xml", R"(<rootnode syntax_version="2"><skin/></rootnode>)");
    Resources::GetInstance().AddNewResourcesPath(gFolder.string());
    // Left to the process's end: the message manager and JUCE's statics go at exit in an order of their own.
    gFixture = new Fixture;
    std::filesystem::create_hard_link(gFixture->mPicture.Path(), gFixture->mStrip);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize < 1)
        return 0;
    const uint8_t choice = inData[0];
    Fixture& fixture = *gFixture;
    fixture.mMain.Write(inData + 1, inSize - 1);

    JuceVelmoraLib::IPresetManager presets;
    Testing::FakeMidiAssignmentManager& midi = fixture.mMidi;
    midi.SetMidiAssignMode(false);
    midi.SetParamIdSelectedForMidiCCAssignment(JuceVelmoraLib::kNoMidiParamId, false);
    SmartComponent root("root");
    root.setSize(200, 120);
    FuzzBuilder builder(presets, midi, &root, (choice & 1) != 0 ? 1 : 0);
    builder.GetShared().mResourcesFolder = gFolder.string();
    builder.GetShared().mHosted = (choice & 2) != 0;
    builder.GetShared().mStrictParamNames = (choice & 4) != 0;
    builder.mOlderInstrument = (choice & 8) != 0;
    builder.generator.mParams[1] = {"Mode", {"a", "b", "c"}, 0.5f, 0.0f, 0, 1, "b"};
    builder.generator.mParams[2] = {"Size", {"90%", "100%"}, 1.0f, 1.0f, 0, 1, "100%"};
    builder.generator.mParams[3] = {"Text", {}, 0.0f, 0.0f, 8};
    builder.BuildUI(fixture.mMain.Path(), "", "", false, nullptr);
    // Whatever happened, no template may outlive the documents it points into.
    if (!builder.GetCurrentFile().empty() || !builder.GetShared().GetComponentTemplates().empty())
        std::abort();
    // The registry never names a destroyed message manager (the sanitizer sees a stale one here).
    if (SmartComponent* manager = builder.GetComponent("Message Manager"))
        if (manager->getName() != "Message Manager")
            std::abort();
    root.setSize(160, 90);
    fixture.mImage.clear(fixture.mImage.getBounds());
    juce::Graphics graphics(fixture.mImage);
    root.paintEntireComponent(graphics, false);
    // The same bytes as picture and strip files, whose headers are read without decoding.
    fixture.mPicture.Write(inData, inSize);
    for (const std::string* name : {&fixture.mPicture.Path(), &fixture.mStrip})
        JuceVelmoraLib::VelmoraImageManager::ReadImageFileSize(*name);
    return 0;
}

// The product's modulation nodes: the matrices' cache read from the description (layout, links,
// refusals), its signals by slot with the hold parameter, the destination panel built over it
// (surplus slots kept, the add click, the current matrix, the destination markers) and the source
// editor that turns a dropped source into a slot and a knob's ring.

#include "controller/gui/modulations/MatrixSourceEditor.h"
#include "controller/gui/modulations/ModulationNodes.h"
#include "controller/gui/modulations/ModulationsDestPanel.h"
#include "controller/gui/modulations/MultiModulationsCache.h"

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/widgets/actions/ViewLinked.h"
#include "jucevelmoralib/src/widgets/combobox/Combobox.h"
#include "jucevelmoralib/src/widgets/legacy/Slider.h"
#include "jucevelmoralib/src/widgets/modulation/ModulationDragTarget.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeedbackFeatures.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"
#include "jucevelmoralib/tests/widgets/actions/LinkActionTestSupport.h"

#include "../../wrapperlib/tests/VST3/ControllerTestSupport.h"

#include "basictools/CException.h"
#include "basictools/testing/ThrownText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace Velmora;
using JuceVelmoraLib::ModulationsCache;
using JuceVelmoraLib::ModulationsDestPanel;
using JuceVelmoraLib::MultiModulationsCache;
using Velmora::Testing::ThrownText;

namespace {

// A builder over fake parameters that knows the product's two nodes.
class ModulationsBuilder : public Velmora::Testing::NotifyingBuilder
{
public:
    using NotifyingBuilder::NotifyingBuilder;
    std::unique_ptr<MultiModulationsCache> cache;

protected:
    bool BuildProductSharedComponent(const XmlNode& inNode) override
    {
        return Tessary::BuildModulationsSharedComponent(inNode, *this, cache);
    }
    std::unique_ptr<DeclarativeUI::SmartComponent> CreateProductWidget(const XmlNode& inNode,
                                                                       const std::string& /*inName*/) override
    {
        return Tessary::CreateModulationsWidget(inNode, *this, cache.get());
    }
};

// Matrix m (0 or 1) starts at 100 + 100 m, its hold parameter is 500 + m. Sources have 4 items,
// destinations 8.
constexpr uint32_t kFirst = 100;
constexpr uint32_t kHold = 500;
constexpr const char* kPlace = R"( x="0" y="0" w="20" h="20")";

std::string Matrix(int inMatrix, int inSlots, const std::string& inQuantize = "")
{
    return "<modulations nb-slots=\"" + std::to_string(inSlots) + "\"" + inQuantize + "><multiple_params param=\"" +
           std::to_string(kFirst + 100 * inMatrix) + "\"/><multiple_params param=\"" +
           std::to_string(kHold + inMatrix) + "\"/></modulations>";
}

class Modulations : public testing::Test
{
protected:
    Modulations()
    {
        builder.GetShared().SetSyntaxVersion(2);
        builder.generator.mStoreWrites = true;
        root.setSize(400, 300);
        for (int matrix = 0; matrix < 2; ++matrix)
        {
            for (uint32_t slot = 0; slot < 8; ++slot)
            {
                const uint32_t first = kFirst + 100 * static_cast<uint32_t>(matrix) + slot * 3;
                AddParam(first, 4);
                AddParam(first + 1, 8);
                AddParam(first + 2, 0);
            }
            AddParam(kHold + static_cast<uint32_t>(matrix), 2);
        }
        for (uint32_t own = 900; own < 910; ++own)
            AddParam(own, 4);
    }

    void AddParam(uint32_t inId, size_t inItems, float inValue = 0.0f)
    {
        std::vector<std::string> items;
        for (size_t i = 0; i < inItems; ++i)
            items.push_back("item " + std::to_string(i));
        Params()[inId] = Velmora::Testing::FakeParameter("p" + std::to_string(inId), items, inValue);
    }
    std::map<uint32_t, Velmora::Testing::FakeParameter>& Params() { return builder.generator.mParams; }
    float& Value(uint32_t inId) { return Params()[inId].mValue; }

    // Matrix 0's slot pointed at a destination item with a source item (P = 3).
    void Aim(uint32_t inSlot, int inSource, int inDestination)
    {
        Value(kFirst + inSlot * 3) = (static_cast<float>(inSource) + 0.5f) / 4.0f;
        Value(kFirst + inSlot * 3 + 1) = (static_cast<float>(inDestination) + 0.5f) / 8.0f;
    }

    MultiModulationsCache& Create(const std::string& inChildren)
    {
        documents.push_back(xml_tools::ParseString("<multimodulations>" + inChildren + "</multimodulations>"));
        builder.cache = MultiModulationsCache::Create(*documents.back().GetFirstElement(), "MultiModulations", presets,
                                                      builder.GetShared());
        return *builder.cache;
    }

    // A description with these matrices and a panel "P" of that many rows (the children given,
    // or a combobox and a knob per row); false with the builder's error.
    bool Build(const std::string& inMatrices, int inRows, const std::string& inRowsXml = "",
               const std::string& inRowText = "")
    {
        std::string rows = inRowsXml;
        if (rows.empty())
            for (int r = 1; r <= inRows; ++r)
                rows += "<combobox title=\"P_Src" + std::to_string(r) + "\" param=\"" + std::to_string(900 + 2 * r) +
                        "\"" + kPlace + "/><knob title=\"P_Amount" + std::to_string(r) + "\" param=\"" +
                        std::to_string(901 + 2 * r) + "\"" + kPlace + " image-nb=\"1\"/>";
        return BuildComponents(inMatrices, R"(<modulations-dest-panel title="P" nb-src-max=")" +
                                               (inRowText.empty() ? std::to_string(inRows) : inRowText) +
                                               R"(" x="0" y="0" w="400" h="300">)" + rows +
                                               "</modulations-dest-panel>");
    }
    bool BuildComponents(const std::string& inMatrices, const std::string& inComponents)
    {
        const auto path = folder.Path() / "gui.xml";
        std::ofstream(path) << R"(<rootnode syntax_version="2"><sharedcomponents><multimodulations>)" << inMatrices
                            << R"(</multimodulations></sharedcomponents><components x="0" y="0" w="400" h="300">)"
                            << inComponents << "</components></rootnode>";
        return builder.BuildUIFromXML(path.string(), nullptr);
    }

    ModulationsDestPanel& Panel() { return *dynamic_cast<ModulationsDestPanel*>(builder.GetComponent("P")); }

    std::vector<int32_t> RowSlots()
    {
        std::vector<int32_t> slots;
        for (const auto& row : Panel().GetRows())
            slots.push_back(row.mSlot);
        return slots;
    }

    WrapperLib::Testing::ScopedTestMessageThread messageThread;
    Velmora::Testing::TempFolder folder{"modulations"};
    Velmora::Testing::LinkPresetManager presets;
    Velmora::Testing::FakeMidiAssignmentManager midi;
    DeclarativeUI::SmartComponent root{"root"};
    std::vector<xml_tools::XmlDocumentHolder> documents;
    ModulationsBuilder builder{presets, midi, &root, 0};
    Velmora::Testing::LogCapture log;
};

// Records the (int) signals of a registry as "name(value)".
class IntSignalRecorder : public DeclarativeUI::Slots
{
public:
    void Listen(DeclarativeUI::Signals& ioSource, const std::string& inSignal)
    {
        RegisterSlot<void(int)>(inSignal, DeclarativeUI::e_void_int,
                                [this, inSignal](int inValue)
                                { heard.push_back(inSignal + "(" + std::to_string(inValue) + ")"); });
        ASSERT_TRUE(DeclarativeUI::SignalConnector(ioSource, *this).CheckConnection(inSignal, inSignal));
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(heard);
        return taken;
    }
    std::vector<std::string> heard;
};

} // namespace

TEST_F(Modulations, EightQuantizedSlotsGiveThirtyThreeParametersAndThirtyTwoLinks)
{
    MultiModulationsCache& multi =
        Create(Matrix(0, 8, R"( quantize="true")") + Matrix(1, 8, R"( quantize="1")") + "<other/>");
    ASSERT_EQ(multi.GetEntries().size(), 2u);
    const ModulationsCache& first = *multi.GetEntries()[0].mCache;
    EXPECT_EQ(first.GetParamsPerSlot(), 4);
    EXPECT_EQ(first.GetSlotCount(), 8);
    ASSERT_EQ(first.GetParamSlots().size(), 33u);
    EXPECT_EQ(first.GetParamIdFromIdx(0), kFirst);
    EXPECT_EQ(first.GetParamIdFromIdx(31), kFirst + 31);
    EXPECT_EQ(first.GetParamIdFromIdx(32), kHold);
    EXPECT_EQ(first.GetHoldParamId(), kHold);

    ASSERT_EQ(multi.GetLinks().size(), 32u);
    EXPECT_EQ(multi.GetLinks().front()->GetListenerName(), "MultiModulations_Slot0_Param0");
    EXPECT_EQ(multi.GetLinks()[2]->GetListenerName(), "MultiModulations_Slot0_Param2");
    EXPECT_EQ(multi.GetLinks().back()->GetListenerName(), "MultiModulations_Slot7_Param3");
    // Slot 2's amount in each matrix, linked.
    EXPECT_EQ(multi.GetLinks()[2 * 4 + 2]->GetLinkedIds(), (std::vector<uint32_t>{kFirst + 10, kFirst + 110}));
    EXPECT_TRUE(multi.GetEntries()[1].mActive);
    EXPECT_EQ(multi.GetCurrentCache(), &first);

    // No slots: no links.
    EXPECT_TRUE(Create(Matrix(0, 0)).GetLinks().empty());
}

TEST_F(Modulations, DescriptionsTheCacheRefuses)
{
    struct Case
    {
        std::string children;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", "One ModulationCache is mandatory"},
        {"<other/>", "One ModulationCache is mandatory"},
        {Matrix(0, 8) + Matrix(1, 6), "All ModulationCache should have the same size"},
        {Matrix(0, 8) + Matrix(1, 8, R"( quantize="true")"), "All ModulationCache should have the same quantize"},
        {R"(<modulations nb-slots="2" param="100"/>)", "Modulations need two parameters"},
        {R"(<modulations nb-slots="2"><multiple_params param="q20"/><multiple_params param="500"/></modulations>)",
         "Modulations parameters not found"},
        {R"(<modulations nb-slots="2"><multiple_params param="4294967290"/><multiple_params param="500"/></modulations>)",
         "Modulations parameters not found"},
        {R"(<modulations><multiple_params param="100"/><multiple_params param="500"/></modulations>)",
         "Attribute (nb-slots) required not defined"},
        {R"(<modulations nb-slots="2" quantize="yes"><multiple_params param="100"/><multiple_params param="500"/></modulations>)",
         "quantize"},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.children);
        EXPECT_THAT(ThrownText([&] { Create(entry.children); }), testing::HasSubstr(entry.error));
    }
    // The errors name the positions the skins' authors know.
    const std::string multi = "tessary/src/controller/gui/modulations/MultiModulationsCache:";
    const std::vector<std::pair<std::string, std::string>> positions = {
        {"", multi + "23"},
        {Matrix(0, 8) + Matrix(1, 6), multi + "35"},
        {R"(<modulations><multiple_params param="100"/><multiple_params param="500"/></modulations>)",
         "tessary/src/controller/gui/modulations/ModulationsCache:167"},
    };
    for (const auto& [children, position] : positions)
    {
        SCOPED_TRACE(children);
        try
        {
            Create(children);
            ADD_FAILURE() << "nothing thrown";
        }
        catch (const CException& inError)
        {
            EXPECT_EQ(inError.GetLocation() + ":" + std::to_string(inError.GetLine()), position);
        }
    }
}

TEST_F(Modulations, SourceAndDestinationChangesAreToldBySlotAndHeldBackWhileHolding)
{
    MultiModulationsCache& multi = Create(Matrix(0, 4));
    ModulationsCache& cache = *multi.GetEntries()[0].mCache;
    IntSignalRecorder recorder;
    recorder.Listen(cache, "OneDestinationChanged");
    recorder.Listen(cache, "OneSourceChanged");

    struct Case
    {
        uint32_t id;
        std::vector<std::string> heard;
    };
    for (const Case& entry : {Case{kFirst + 4, {"OneDestinationChanged(1)"}}, Case{kFirst + 3, {"OneSourceChanged(1)"}},
                              Case{kFirst + 5, {}}, Case{kFirst, {"OneSourceChanged(0)"}}})
    {
        SCOPED_TRACE(entry.id);
        cache.OnParamChanged(entry.id);
        EXPECT_EQ(recorder.Take(), entry.heard);
    }

    Value(kHold) = 1.0f;
    cache.OnParamChanged(kHold);
    cache.OnParamChanged(kFirst + 3);
    cache.OnParamChanged(kFirst + 4);
    EXPECT_TRUE(recorder.Take().empty());
    Value(kHold) = 0.5f;
    cache.OnParamChanged(kHold);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"OneSourceChanged(0)"});
    cache.OnParamChanged(kHold);
    EXPECT_TRUE(recorder.Take().empty()) << "a second drop without changes";

    // Disabled: nothing is told, and the hold state stays.
    multi.SetEntryActive(0, false);
    EXPECT_FALSE(cache.IsEnabled());
    Value(kHold) = 1.0f;
    cache.OnParamChanged(kHold);
    cache.OnParamChanged(kFirst + 4);
    EXPECT_FALSE(cache.IsHoldActive());
    EXPECT_TRUE(recorder.Take().empty());
}

// More slots on one destination than the panel has rows (a preset's or a host's): the rows show the
// first ones, the others keep their modulation unshown; the editor changes no sound by itself and
// warns of nothing, also when the destination is shown again.
TEST_F(Modulations, SurplusSlotsOfTheDestinationKeepTheirModulationAndRowsFill)
{
    Aim(0, 1, 1);
    Aim(1, 2, 1);
    Aim(2, 3, 1);
    Aim(3, 1, 4);
    std::map<uint32_t, float> aimed;
    for (uint32_t id = kFirst; id < kFirst + 12; ++id)
        aimed[id] = Value(id);
    ASSERT_TRUE(Build(Matrix(0, 4), 2)) << builder.GetLastError();
    Velmora::Testing::CallSlot<void(int)>(Panel(), "ReloadFromDestIdx", 1);
    for (const auto& [id, value] : aimed)
        EXPECT_FLOAT_EQ(Value(id), value) << "parameter " << id;
    for (const std::string& write : builder.generator.mWrites)
        for (const auto& [id, value] : aimed)
            EXPECT_NE(write.rfind("value " + std::to_string(id) + " ", 0), 0u) << "the matrix is written: " << write;
    for (const std::string& line : log.Lines())
        EXPECT_FALSE(line.find("| gui ") != std::string::npos && line.find("| warning") != std::string::npos)
            << "nothing to warn of: " << line;
    EXPECT_EQ(Panel().GetSelectedDestination(), 1);
    EXPECT_EQ(RowSlots(), (std::vector<int32_t>{0, 1}));
    for (const auto& row : Panel().GetRows())
    {
        EXPECT_TRUE(row.mSource->isVisible());
        EXPECT_TRUE(row.mAmount->isVisible());
    }
    EXPECT_EQ(Panel().GetRows()[1].mSource->GetParamIdFromIdx(0), kFirst + 3);
    EXPECT_EQ(Panel().GetRows()[1].mAmount->GetParamIdFromIdx(0), kFirst + 5);

    // Destination 4 frees both rows (a line each, at info level: choosing another destination is the
    // panel's ordinary work) and shows slot 3 first, with the add row.
    log.Clear();
    CLog::GetInstance().SetCategoryLevel("gui", CLog::kInfo);
    DeclarativeUI::SignalInfo slot;
    ASSERT_TRUE(Panel().GetSlot("ReloadFromDestIdx", slot));
    boost::any_cast<std::function<void(int)>>(slot.value)(4);
    size_t freed = 0;
    for (const std::string& line : log.Lines())
        if (line.find("is no more affected to the current destination - clean it") != std::string::npos)
        {
            ++freed;
            EXPECT_NE(line.find("| info"), std::string::npos) << line;
        }
    EXPECT_EQ(freed, 2u);
    EXPECT_EQ(RowSlots(), (std::vector<int32_t>{3, -1}));
    EXPECT_TRUE(Panel().GetRows()[1].mSource->isVisible()) << "the add row";
    EXPECT_FALSE(Panel().GetRows()[1].mAmount->isVisible());
    EXPECT_EQ(Panel().GetRows()[1].mSource->GetParamIdFromIdx(0), 904u) << "bound back to its own parameter";

    // Learn mode shows every row; leaving it restores the destination's rows.
    Velmora::Testing::CallSlot<void(int)>(Panel(), "MIDILearn_ModeChange", 1);
    EXPECT_TRUE(Panel().GetRows()[1].mAmount->isVisible());
    Velmora::Testing::CallSlot<void(int)>(Panel(), "MIDILearn_ModeChange", 0);
    EXPECT_FALSE(Panel().GetRows()[1].mAmount->isVisible());
}

// The add row's click offers the matrix's first empty slot: its menu lists that slot's source under
// the slot's name, and nothing is written until a source is picked. A menu closed without a pick
// (Escape, a click outside) leaves the matrix as it was; a pick gives the slot its source and the
// destination shown, each inside a gesture, and the slot then has its row.
TEST_F(Modulations, TheAddRowOffersTheFirstEmptySlotAndOnlyAPickClaimsIt)
{
    Aim(0, 1, 1);
    ASSERT_TRUE(Build(Matrix(0, 4), 2)) << builder.GetLastError();
    Velmora::Testing::CallSlot<void(int)>(Panel(), "ReloadFromDestIdx", 3);
    ASSERT_EQ(RowSlots(), (std::vector<int32_t>{-1, -1}));
    JuceVelmoraLib::Combobox& add = *Panel().GetRows()[0].mSource;
    JuceVelmoraLib::Combobox& second = *Panel().GetRows()[1].mSource;
    ASSERT_TRUE(add.isVisible());
    builder.generator.mGestures.clear();
    builder.generator.mWrites.clear();

    std::string header;
    int answer = 0;
    const JuceVelmoraLib::MenuPickRunner previous = JuceVelmoraLib::SetMenuPickRunner(
        [&](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&, JuceVelmoraLib::MenuPickDone inDone)
        {
            for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
                if (it.getItem().isSectionHeader)
                    header = it.getItem().text.toStdString();
            inDone(answer);
        });
    const auto pick = [&](JuceVelmoraLib::Combobox& ioRow, int inAnswer)
    {
        // The combobox reports its press to its listeners, then opens its menu (the fake parameters
        // take every press for MIDI learn, so both are done here as the combobox does them).
        Panel().onSmartComponentClicked(&ioRow, Velmora::Testing::MakeMouseEvent(ioRow, {2.0f, 2.0f}));
        answer = inAnswer;
        Velmora::Testing::CallSlot<void()>(ioRow, "OpenDropDown");
    };

    // A press on a row behind the first free one is warned of and handled as the add row's.
    ASSERT_EQ(second.GetListeners().count(&Panel()), 1u);
    ASSERT_TRUE(second.GetClickOnMouseDown());
    pick(second, 0);
    EXPECT_TRUE(log.Contains("You should not be able to click on a slot which is not the first empty"));
    EXPECT_EQ(header, "p103") << "the menu names the slot it fills";
    EXPECT_TRUE(builder.generator.mWrites.empty()) << "a menu closed without a pick claims nothing";
    EXPECT_TRUE(builder.generator.mGestures.empty());
    EXPECT_EQ(RowSlots(), (std::vector<int32_t>{-1, -1}));

    // Source item 2 picked (the menu's third entry); the change reaches the matrix inside the
    // combobox's gesture, as the controller tells every view of the parameter, and the slot takes
    // the destination shown once that gesture has ended.
    ModulationsCache& matrix = *builder.cache->GetEntries()[0].mCache;
    builder.generator.mOnValueWritten = [&](uint32_t inId) { matrix.OnParamChanged(inId); };
    pick(add, 3);
    builder.generator.mOnValueWritten = nullptr;
    EXPECT_FLOAT_EQ(Value(kFirst + 3), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(Value(kFirst + 4), 0.0f) << "not inside the pick's own gesture";
    EXPECT_TRUE(WrapperLib::Testing::PumpMessagesUntil([&] { return Value(kFirst + 4) != 0.0f; }));
    EXPECT_FLOAT_EQ(Value(kFirst + 4), 3.0f / 7.0f);
    EXPECT_EQ(builder.generator.mGestures, (std::vector<std::string>{"begin 103", "end 103", "begin 100", "end 100"}))
        << "the source in the combobox's gesture, the destination in one on the matrix's main parameter";
    EXPECT_EQ(RowSlots(), (std::vector<int32_t>{1, -1}));
    EXPECT_EQ(add.GetParamIdFromIdx(0), kFirst + 3);
    EXPECT_EQ(second.GetParamIdFromIdx(0), 904u) << "the free row bound back to its own parameter";
    EXPECT_EQ(Panel().GetPendingSlot(), -1);

    // The next free row offers the next empty slot.
    log.Clear();
    Panel().onSmartComponentClicked(&second, Velmora::Testing::MakeMouseEvent(second, {2.0f, 2.0f}));
    EXPECT_FALSE(log.Contains("You should not be able to click"));
    EXPECT_EQ(Panel().GetPendingSlot(), 2);
    EXPECT_EQ(second.GetParamIdFromIdx(0), kFirst + 6);

    // Every slot in use: the click only forgets the pending slot.
    Aim(2, 1, 2);
    Aim(3, 1, 3);
    Aim(0, 1, 5);
    Velmora::Testing::CallSlot<void(int)>(Panel(), "ReloadFromDestIdx", 5);
    builder.generator.mWrites.clear();
    JuceVelmoraLib::Combobox& free = *Panel().GetRows()[1].mSource;
    Panel().onSmartComponentClicked(&free, Velmora::Testing::MakeMouseEvent(free, {2.0f, 2.0f}));
    EXPECT_TRUE(builder.generator.mWrites.empty());
    EXPECT_EQ(Panel().GetPendingSlot(), -1);
    JuceVelmoraLib::SetMenuPickRunner(previous);
}

TEST_F(Modulations, NotifyIdxSelectsTheCurrentMatrixAndTheMarkersFollowIt)
{
    Aim(0, 1, 1);
    Aim(1, 0, 3); // no source: no marker
    ASSERT_TRUE(Build(Matrix(0, 4) + Matrix(1, 4), 2)) << builder.GetLastError();
    ASSERT_EQ(Panel().GetDestinationSignalCount(), 8u);
    IntSignalRecorder markers;
    for (int k = 0; k < 8; ++k)
        markers.Listen(Panel(), "IsModulationOnDestination_" + std::to_string(k));
    Velmora::Testing::CallSlot<void(int)>(Panel(), "ReloadFromDestIdx", 1);
    EXPECT_EQ(markers.Take(),
              (std::vector<std::string>{"IsModulationOnDestination_0(0)", "IsModulationOnDestination_1(1)",
                                        "IsModulationOnDestination_2(0)", "IsModulationOnDestination_3(0)",
                                        "IsModulationOnDestination_4(0)", "IsModulationOnDestination_5(0)",
                                        "IsModulationOnDestination_6(0)", "IsModulationOnDestination_7(0)"}));

    MultiModulationsCache& multi = *builder.cache;
    Velmora::Testing::CallSlot<void(int, int)>(Panel(), "Parameter_NotifyIdx", 1, 1);
    EXPECT_FALSE(multi.GetEntries()[0].mActive);
    EXPECT_FALSE(multi.GetEntries()[0].mCache->IsEnabled());
    EXPECT_TRUE(multi.GetEntries()[1].mActive);
    EXPECT_EQ(multi.GetCurrentCache(), multi.GetEntries()[1].mCache.get());
    for (const auto& link : multi.GetLinks())
        EXPECT_TRUE(link->GetParamSlots()[1].mActive);
    // Matrix 1 has no modulation: every marker is 0.
    for (const std::string& heard : markers.Take())
        EXPECT_THAT(heard, testing::EndsWith("(0)"));

    // The last active matrix stays.
    log.Clear();
    Velmora::Testing::CallSlot<void(int, int)>(Panel(), "Parameter_NotifyIdx", 1, 0);
    EXPECT_TRUE(multi.GetEntries()[1].mActive);
    EXPECT_TRUE(log.Contains("the last active modulations matrix stays active"));
    EXPECT_TRUE(markers.Take().empty());
}

TEST_F(Modulations, PanelsTheBuilderRefuses)
{
    struct Case
    {
        std::string matrices;
        int rows;
        std::string children;
        std::string error;
    };
    const std::vector<Case> cases = {
        {Matrix(0, 0), 1, "", "without a modulations matrix of at least one slot"},
        {Matrix(0, 4), 1, R"(<knob title="P_Amount1" param="901" x="0" y="0" w="20" h="20" image-nb="1"/>)",
         "The widget P should have a child called "
         "P_Src1(tessary/src/controller/gui/modulations/ModulationsDestPanel:77)"},
        {Matrix(0, 4), 1, R"(<combobox title="P_Src1" param="900" x="0" y="0" w="20" h="20"/>)",
         "The widget P should have a child called "
         "P_Amount1(tessary/src/controller/gui/modulations/ModulationsDestPanel:85)"},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.error);
        builder.GetShared().GetComponents().clear();
        root.ClearChildEntries();
        EXPECT_FALSE(Build(entry.matrices, entry.rows, entry.children));
        EXPECT_THAT(builder.GetLastError(), testing::HasSubstr(entry.error));
    }

    // Without a cache, without "nb-src-max", an unknown tag and a node without title.
    builder.cache.reset();
    auto node = [&](const std::string& inXml) -> const rapidxml::xml_node<>&
    {
        documents.push_back(xml_tools::ParseString(inXml));
        return *documents.back().GetFirstElement();
    };
    EXPECT_THAT(ThrownText(
                    [&] {
                        Tessary::CreateModulationsWidget(node(R"(<modulations-dest-panel title="Q" nb-src-max="2"/>)"),
                                                         builder, nullptr);
                    }),
                testing::HasSubstr(
                    "Cannot use a ModulationsDestPanel widget Q without defining a modulations on sharedcomponent"));
    EXPECT_THAT(
        ThrownText(
            [&]
            { Tessary::CreateModulationsWidget(node(R"(<modulations-dest-panel title="Q"/>)"), builder, nullptr); }),
        testing::HasSubstr("Attribute (nb-src-max) required not defined"));
    EXPECT_EQ(Tessary::CreateModulationsWidget(node(R"(<unknown title="Q"/>)"), builder, nullptr), nullptr);
    EXPECT_THAT(ThrownText([&] { Tessary::CreateModulationsWidget(node("<unknown/>"), builder, nullptr); }),
                testing::HasSubstr("Attribute (title) required not defined"));
    // The errors name the positions the skins' authors know.
    const auto where = [&](const std::string& inXml)
    {
        try
        {
            Tessary::CreateModulationsWidget(node(inXml), builder, nullptr);
        }
        catch (const CException& inError)
        {
            return inError.GetLocation() + ":" + std::to_string(inError.GetLine());
        }
        return std::string("nothing thrown");
    };
    EXPECT_EQ(where("<unknown/>"), "tessary/src/controller/gui/TessaryUIBuilder:34");
    EXPECT_EQ(where(R"(<modulations-dest-panel title="Q"/>)"),
              "tessary/src/controller/gui/modulations/ModulationsDestPanel:356");
    EXPECT_EQ(where(R"(<modulations-dest-panel title="Q" nb-src-max="2"/>)"),
              "tessary/src/controller/gui/modulations/ModulationsDestPanel:35");
    std::unique_ptr<MultiModulationsCache> kept;
    EXPECT_FALSE(Tessary::BuildModulationsSharedComponent(node("<MultiModulations/>"), builder, kept));

    // The row count is atoi of its text: one without digits is 0, a panel without rows.
    for (const char* count : {"0", "none"})
    {
        builder.GetShared().GetComponents().clear();
        root.ClearChildEntries();
        ASSERT_TRUE(Build(Matrix(0, 4), 0, " ", count)) << builder.GetLastError();
        EXPECT_TRUE(Panel().GetRows().empty()) << count;
    }
}

namespace {

// A dragged modulation source: only its index.
class DraggedSource : public juce::Component, public JuceVelmoraLib::IDragSource
{
public:
    explicit DraggedSource(uint8_t inIndex) : mIndex(inIndex) {}
    void DragEnded() override {}
    uint8_t GetSourceIndex() const override { return mIndex; }
    bool IsDraggedOver(const juce::Component&) const override { return false; }
    juce::DragAndDropTarget::SourceDetails Details() { return {juce::var(juce::String()), this, {1, 1}}; }

private:
    uint8_t mIndex;
};

// The source editor "E" over matrix 0 (three sources, seven destinations) and two knobs that take
// modulations: "K2" on destination 2 and "K5" on destination 5, each in its drop target "D<d>".
const std::string kDropScene =
    R"(<matrix-source-editor title="E" nb-src="3" src-colors="FFFF0000,FF00FF00,FF0000FF" hide="1" x="0" y="0" w="8" h="8"/>)"
    R"(<modulation_drag_dest title="D2" dest-index="2" source-editor-name="E" x="10" y="10" w="40" h="40">)"
    R"(<softknob title="K2" param="900" type="modulation" x="0" y="0" w="40" h="40">)"
    R"(<multiple_params param="102" title="mod-amount"/></softknob></modulation_drag_dest>)"
    R"(<modulation_drag_dest title="D5" dest-index="5" source-editor-name="E" x="60" y="10" w="40" h="40">)"
    R"(<softknob title="K5" param="901" type="modulation" x="0" y="0" w="40" h="40">)"
    R"(<multiple_params param="102" title="mod-amount"/></softknob></modulation_drag_dest>)";

} // namespace

TEST_F(Modulations, ADroppedSourceTakesTheFirstEmptySlotAndItsKnobShowsTheRing)
{
    Aim(0, 1, 6); // slot 0: source 0 on destination 5
    ASSERT_TRUE(BuildComponents(Matrix(0, 3), kDropScene)) << builder.GetLastError();
    auto& editor = dynamic_cast<JuceVelmoraLib::MatrixSourceEditor&>(*builder.GetComponent("E"));
    auto& onTwo = dynamic_cast<JuceVelmoraLib::ModulationDragDestComponent&>(*builder.GetComponent("D2"));
    auto& ringOfTwo = dynamic_cast<DeclarativeUI::WithModulationDisplay&>(*builder.GetComponent("K2"));
    auto& ringOfFive = dynamic_cast<DeclarativeUI::WithModulationDisplay&>(*builder.GetComponent("K5"));
    editor.ShowStoredModulations();
    EXPECT_FALSE(ringOfTwo.mAssigning);
    EXPECT_TRUE(ringOfFive.mAssigning) << "the stored modulation of destination 5";
    EXPECT_EQ(ringOfFive.AmountId(), kFirst + 2);

    // Over destination 2, source 1 previews in slot 1 (slot 0 is in use), each write in a gesture;
    // leaving takes it back.
    DraggedSource second(1);
    builder.generator.mGestures.clear();
    onTwo.itemDragEnter(second.Details());
    EXPECT_FLOAT_EQ(Value(kFirst + 3), 2.0f / 3.0f) << "source item 2 of 4";
    EXPECT_FLOAT_EQ(Value(kFirst + 4), 3.0f / 7.0f) << "destination item 3 of 8";
    EXPECT_FLOAT_EQ(Value(kFirst + 5), JuceVelmoraLib::MatrixSourceEditor::kNewAmount);
    EXPECT_EQ(builder.generator.mGestures.size(), 6u);
    onTwo.itemDragExit(second.Details());
    EXPECT_FLOAT_EQ(Value(kFirst + 3), 0.0f);
    EXPECT_FLOAT_EQ(Value(kFirst + 4), 0.0f);
    EXPECT_FLOAT_EQ(Value(kFirst + 5), 0.5f);
    EXPECT_FALSE(ringOfTwo.mAssigning);

    // The drop keeps it: the knob's ring shows slot 1's amount.
    onTwo.itemDragEnter(second.Details());
    onTwo.itemDropped(second.Details());
    EXPECT_FLOAT_EQ(Value(kFirst + 3), 2.0f / 3.0f);
    EXPECT_TRUE(ringOfTwo.mAssigning);
    EXPECT_EQ(ringOfTwo.AmountId(), kFirst + 5);
    ASSERT_EQ(editor.GetDestModulations(2).size(), 1u);
    EXPECT_EQ(editor.GetDestModulations(2)[0].mSource, 1);

    // The same source again changes nothing; a third modulation fills the last slot; with every
    // slot in use a drop writes nothing.
    builder.generator.mWrites.clear();
    onTwo.itemDragEnter(second.Details());
    onTwo.itemDropped(second.Details());
    EXPECT_TRUE(builder.generator.mWrites.empty());
    DraggedSource third(2);
    onTwo.itemDragEnter(third.Details());
    onTwo.itemDropped(third.Details());
    EXPECT_FLOAT_EQ(Value(kFirst + 6), 1.0f);
    EXPECT_EQ(editor.GetDestModulations(2).size(), 2u);
    builder.generator.mWrites.clear();
    DraggedSource first(0);
    onTwo.itemDragEnter(first.Details());
    onTwo.itemDropped(first.Details());
    EXPECT_TRUE(builder.generator.mWrites.empty()) << "no empty slot";

    // A slot emptied elsewhere (the modulation page) takes its ring away.
    Aim(0, 0, 0);
    editor.ShowStoredModulations();
    EXPECT_FALSE(ringOfFive.mAssigning);
    EXPECT_TRUE(ringOfTwo.mAssigning);
}

TEST_F(Modulations, SourceEditorsTheBuilderRefuses)
{
    const std::string editor = R"(<matrix-source-editor title="E" x="0" y="0" w="8" h="8" )";
    struct Case
    {
        std::string attributes;
        std::string error;
    };
    const std::vector<Case> cases = {
        {R"(nb-src="4" src-colors="FFFF0000,FF00FF00,FF0000FF,FF0000FF"/>)", "asks for 4 sources"},
        {R"(nb-src="3" nb-dest="8" src-colors="FFFF0000,FF00FF00,FF0000FF"/>)",
         "and 8 destinations; the matrix holds 3 and 7"},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.error);
        builder.GetShared().GetComponents().clear();
        root.ClearChildEntries();
        EXPECT_FALSE(BuildComponents(Matrix(0, 3), editor + entry.attributes));
        EXPECT_THAT(builder.GetLastError(), testing::HasSubstr(entry.error));
    }
    builder.cache.reset();
    documents.push_back(xml_tools::ParseString(editor + R"(src-colors="FFFF0000"/>)"));
    EXPECT_THAT(
        ThrownText([&] { Tessary::CreateModulationsWidget(*documents.back().GetFirstElement(), builder, nullptr); }),
        testing::HasSubstr("needs the shared component multimodulations"));
}

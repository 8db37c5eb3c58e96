// Parameter-bound views: slots and their controllers, the main parameter, writes, XML set-up,
// signals and slots by name; parameter attributes of widget nodes; role lists; the tooltip manager.

#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/status/Tooltips.h"

#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownText;

namespace {

constexpr uint32_t kNone = IViewControlled::kNoParamId;

class TestView : public SmartComponent, public IViewControlled
{
public:
    TestView(IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inIds)
        : SmartComponent("view"), IViewControlled(inGenerator, inIds, this)
    {
    }
    void OnParamChanged(uint32_t inParamId) override { mChanged.push_back(inParamId); }
    std::vector<uint32_t> mChanged;
};

class ParameterViews : public ::testing::Test
{
protected:
    ParameterViews()
    {
        generator.mParams[4] = {"Four"};
        generator.mParams[5] = {"Five", {"a", "b", "c", "d", "e"}, 0.0f, 0.25f};
        generator.mParams[6] = {"Six", {"x"}, 0.0f, 0.5f, 8};
        generator.mParams[7] = {"Seven", {}, 0.3f, 0.75f};
        generator.mParams[8] = {"Eight"};
        generator.mParams[9] = {"Nine", {}, 0.0f, 0.125f, 0, 0, "nine!", "about nine"};
    }

    Testing::FakeParameterGenerator generator;
};

TEST(DiscreteIndex, TruncatesAndHoldsTheIndexInsideTheValues)
{
    struct Case
    {
        float value;
        int32_t count;
        int32_t index;
    };
    const Case cases[] = {
        {0.0f, 4, 0}, {0.2499f, 4, 0}, {0.25f, 4, 1},         {0.5f, 4, 2}, {0.999f, 4, 3}, {1.0f, 4, 3},
        {1.5f, 4, 3}, {-0.1f, 4, 0},   {std::nanf(""), 4, 0}, {0.7f, 1, 0}, {0.7f, 0, 0},   {0.7f, -3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiscreteIndexOf(c.value, c.count), c.index) << c.value << " of " << c.count;
}

TEST_F(ParameterViews, OnlyTheFirstValidIdIsActiveAndOnlyValidIdsHaveControllers)
{
    TestView view(&generator, {kNone, 7, 9});
    const auto& slots = view.GetParamSlots();
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_FALSE(slots[0].mActive);
    EXPECT_EQ(slots[0].mController, nullptr);
    EXPECT_TRUE(slots[1].mActive);
    EXPECT_NE(slots[1].mController, nullptr);
    EXPECT_FALSE(slots[2].mActive);
    EXPECT_NE(slots[2].mController, nullptr);
    EXPECT_TRUE(view.HasControllers());

    // Without a main parameter, look-ups go by id; the first slot has no controller.
    EXPECT_EQ(view.GetParamName(9), "Nine");
    EXPECT_EQ(ThrownText([&] { view.GetParamController(); }),
              "An IViewControlled does not have its IParameterController param_id 4294967295");
    EXPECT_EQ(ThrownText([&] { view.GetParamController(3); }),
              "An IViewControlled does not have its IParameterController param_id 3");
    EXPECT_EQ(ThrownText([&] { view.GetParamControllerAt(0); }),
              "IViewControlled: does not have a IParameterController at index 0");
    EXPECT_EQ(ThrownText([&] { view.GetParamControllerAt(3); }),
              "IViewControlled: out of range ParameterController index 3");

    // With a main parameter every look-up answers with it.
    view.SetMainParamIndex(1);
    EXPECT_EQ(view.GetParamName(9), "Seven");
    EXPECT_EQ(view.mChanged.back(), 7u);

    EXPECT_EQ(ThrownText([&] { TestView none(nullptr, {7}); }),
              "Init failed, ParameterController Generator is null for component view");
    // This text runs straight into the name, without a blank.
    TestView unbound(&generator, {});
    EXPECT_EQ(ThrownText([&] { unbound.InitParamControllers({}); }),
              "Init failed, no param id defined for componentview");
}

TEST_F(ParameterViews, MainIndexBeyondTheSlotsNotifiesNone)
{
    TestView view(&generator, {4, 5, 6});
    Testing::LogCapture log;
    view.SetMainParamIndex(5);
    EXPECT_EQ(view.GetMainParamIndex(), 3);
    for (const auto& slot : view.GetParamSlots())
        EXPECT_FALSE(slot.mActive);
    EXPECT_EQ(view.mChanged, (std::vector<uint32_t>{kNone}));
    EXPECT_TRUE(log.Contains(
        "IViewControlled.cpp:56 [GetParamIdFromIdx] Cannot find index 3 on the parameter controller list (size:3)"));
    // Reads fall back to the first slot.
    EXPECT_EQ(view.GetParamName(), "Four");
}

// The main slot as the press of a widget, its id and its controller see it: the three never
// disagree, and only the controller look-up throws or logs.
TEST_F(ParameterViews, TheMainSlotIsOneLookUpForItsIdAndItsController)
{
    struct Case
    {
        const char* mWhat;
        std::vector<uint32_t> mIds;
        int32_t mMain; // -2: left as built
        bool mReleaseMain;
        uint32_t mMainId;
        const char* mThrown; // empty: the controller of mMainId
        bool mLogsMiss;
    };
    const Case cases[] = {
        {"none chosen", {4, 5}, -2, false, 4, "", false},
        {"chosen", {4, 5}, 1, false, 5, "", false},
        {"beyond the slots", {4, 5}, 7, false, 4, "", true},
        {"released",
         {4, 5},
         1,
         true,
         kNone,
         "An IViewControlled does not have its IParameterController param_id 4294967295",
         false},
        {"first without a parameter",
         {kNone, 5},
         -2,
         false,
         kNone,
         "An IViewControlled does not have its IParameterController param_id 4294967295",
         false},
        {"no slots",
         {},
         -2,
         false,
         kNone,
         "An IViewControlled does not have its IParameterController param_id 4294967295",
         false},
        {"no slots, one chosen",
         {},
         0,
         false,
         kNone,
         "An IViewControlled does not have its IParameterController param_id 4294967295",
         true},
    };
    for (const Case& c : cases)
    {
        TestView view(&generator, c.mIds);
        if (c.mMain != -2)
            view.SetMainParamIndex(c.mMain);
        if (c.mReleaseMain)
            view.SetParamIdAt(view.GetMainParamIndex(), kNone, false);
        Testing::LogCapture log;
        EXPECT_NO_THROW(view.MainSlot()) << c.mWhat;
        EXPECT_EQ(view.GetMainParamId(), c.mMainId) << c.mWhat;
        const IViewControlled::ParamSlot* main = view.MainSlot();
        EXPECT_EQ(main == nullptr, c.mIds.empty()) << c.mWhat;
        EXPECT_FALSE(log.Contains("Cannot find index")) << c.mWhat;
        if (*c.mThrown == '\0')
        {
            ASSERT_NE(main, nullptr) << c.mWhat;
            EXPECT_EQ(&view.GetParamController(), main->mController.get()) << c.mWhat;
            EXPECT_EQ(view.GetParamController().GetParamId(), c.mMainId) << c.mWhat;
        }
        else
        {
            EXPECT_EQ(ThrownText([&] { view.GetParamController(); }), c.mThrown) << c.mWhat;
            if (main != nullptr)
                EXPECT_EQ(main->mController, nullptr) << c.mWhat;
        }
        EXPECT_EQ(log.Contains("[GetParamIdFromIdx] Cannot find index"), c.mLogsMiss) << c.mWhat;
    }
}

TEST_F(ParameterViews, WritesReachTheRightControllers)
{
    struct Case
    {
        uint32_t id;
        int32_t step;
        const char* written;
    };
    // 5 has five values, 6 one, 4 none; a step outside the range is clamped.
    const Case cases[] = {
        {5, 2, "value 5 0.500000"}, {5, 9, "value 5 1.000000"}, {5, -1, "value 5 0.000000"},
        {6, 3, "value 6 0.000000"}, {4, 3, "value 4 0.000000"},
    };
    TestView view(&generator, {4, 5, 6});
    for (const auto& c : cases)
    {
        generator.mWrites.clear();
        view.SetDiscreteValueOf(c.id, c.step, true);
        EXPECT_EQ(generator.mWrites, (std::vector<std::string>{c.written})) << c.id << " " << c.step;
    }

    generator.mWrites.clear();
    view.SetTextDataOf(6, "abc", 1);
    view.SetTextDataOf(6, "0123456789", 1);
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"data 6 6162630000000000", "data 6 3031323334353637"}));

    // Only active slots take the all-slot writes; a reset reaches every slot with a controller.
    generator.mWrites.clear();
    view.SetParamActive(2, true);
    view.SetValue(0.5f, true);
    view.ResetToDefault(true);
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"value 4 0.500000", "value 6 0.500000", "value 4 0.000000",
                                                           "value 5 0.250000", "value 6 0.500000"}));
}

// A view writes a value of one of its parameters with that parameter's display precision, as a host
// does ("0", not "0.00", for a percentage without decimals); a parameter without one, or one the
// view does not hold, gets decimals from the magnitude.
TEST_F(ParameterViews, TheTextForAValueHasItsParametersPrecision)
{
    generator.mParams[4].mMapping.SetPrecision(0, 0);
    generator.mParams[7].mMapping.SetPrecision(1, 1);
    TestView view(&generator, {4, 7, 8});
    struct Case
    {
        uint32_t id;
        float value;
        const char* text;
    };
    for (const Case& c : {Case{4, 0.0f, "0"}, Case{4, 25.4f, "25"}, Case{4, -99.6f, "-100"}, Case{7, -3.54f, "-3.5"},
                          Case{7, 0.0f, "0.0"}, Case{8, 0.0f, "0.00"}, Case{8, 25.0f, "25.0"}, Case{5, 0.5f, "0.500"}})
        EXPECT_EQ(view.GetTextForValue(c.id, c.value), c.text) << c.id << " " << c.value;
}

TEST_F(ParameterViews, SlotsAndSignalsAreRegisteredByName)
{
    TestView view(&generator, {5, 6, 7});
    view.SetMainParamIndex(0);
    view.SetParamActive(2, true);
    SignalInfo info;
    ASSERT_TRUE(view.GetSlot("ResetParam", info));
    EXPECT_EQ(info.type, e_void_string);
    generator.mWrites.clear();
    boost::any_cast<std::function<void(const std::string&)>>(info.value)("ignored");
    // The main parameter's default goes to every active slot.
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"value 5 0.250000", "value 7 0.250000"}));

    ASSERT_TRUE(view.GetSlot("SelectControllerForAssignment", info));
    generator.mWrites.clear();
    boost::any_cast<std::function<void()>>(info.value)();
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"learn 5 1", "learn 6 1", "learn 7 1"}));

    ASSERT_TRUE(view.GetSlot("SwitchParam", info));
    boost::any_cast<std::function<void(int)>>(info.value)(2);
    EXPECT_EQ(view.GetMainParamIndex(), 2);
    EXPECT_EQ(view.GetParamName(), "Seven");

    const std::pair<const char*, SignalType> signals[] = {{"ParameterValueChanged", e_void_double},
                                                          {"ParameterValueChangedWithParamId", e_void_int_float},
                                                          {"DiscreteParameterValueChanged", e_void_int}};
    for (const auto& [name, type] : signals)
    {
        ASSERT_TRUE(view.GetSignal(name, info)) << name;
        EXPECT_EQ(info.type, type) << name;
    }
    // Asked again through the hook, the signal the registry holds stays alive.
    SignalInfo again;
    EXPECT_TRUE(view.onSmartComponentSignalRegistered(&view, "ParameterValueChanged"));
    ASSERT_TRUE(view.GetSignal("ParameterValueChanged", again));
    auto* signal = boost::any_cast<boost::signals2::signal<void(double)>*>(again.value);
    double received = 0;
    signal->connect([&](double inValue) { received = inValue; });
    (*signal)(0.5);
    EXPECT_EQ(received, 0.5);
    EXPECT_FALSE(view.GetSlot("NoSuchSlot", info));
}

TEST_F(ParameterViews, InitFromXmlRebuildsTheSlotsAndReadsTheTooltip)
{
    TestView view(&generator, {4, 5, 6});
    SShared shared(nullptr, 0, &generator,
                   [](std::string_view, std::string_view inName, bool&)
                   { return inName == "nine" ? 9u : SShared::kUnknownParamId; });
    shared.SetSyntaxVersion(2);
    shared.GetStringConstants()["N"] = "Tip";
    const auto document = xml_tools::ParseString(
        R"(<knob macro-param-id="nine" param-tooltip-name="${N}!" param-tooltip-color="#FF0000"/>)");
    SParameterAttribute attributes;
    attributes.mParamIds = {6, 8};
    Testing::LogCapture log;
    view.mChanged.clear();
    view.IViewControlled::InitFromXML(*document.GetFirstElement(), "view", shared, attributes, true);
    EXPECT_TRUE(log.Contains(
        "IViewControlled.cpp:76 [GetParamIdxFromId] Cannot find param id 4 on the parameter controller list (size:2)"));
    EXPECT_EQ(view.GetMainParamIndex(), 0);
    EXPECT_EQ(view.GetParamName(), "Six");
    EXPECT_EQ(view.mChanged, (std::vector<uint32_t>{6}));
    // The old controllers were released before they went.
    EXPECT_EQ(generator.mRebinds, (std::vector<uint32_t>{kNone, kNone, kNone}));
    ASSERT_NE(view.GetMacroController(), nullptr);
    EXPECT_EQ(view.GetMacroController()->GetName(), "Nine");
    EXPECT_EQ(view.GetTooltipName(), "Tip!");
    EXPECT_EQ(view.GetTooltipTitle(), "Tip!");
    EXPECT_EQ(view.GetTooltipColour(), 0xFFFF0000u);

    // The macro parameter has no numeric fallback; without a colour the default comes back.
    const auto plain = xml_tools::ParseString(R"(<knob macro-param-id="9"/>)");
    view.IViewControlled::InitFromXML(*plain.GetFirstElement(), "view", shared, attributes, false);
    EXPECT_EQ(view.GetMacroController()->GetName(), "none");
    EXPECT_EQ(view.GetTooltipColour(), 0x00FFFFFFu);
}

TEST_F(ParameterViews, ChecksAndMidiRecords)
{
    TestView view(&generator, {4, 5});
    EXPECT_EQ(
        ThrownText([&] { view.CheckParamIsDiscrete(4); }),
        "IViewControlled - The parameter Four(attached to view) should be discrete but isn't, maybe you forgot to "
        "assign an item list for this parameter.");
    EXPECT_EQ(ThrownText([&] { view.CheckParamDiscreteValueCount(5, 3); }),
              "IViewControlled - The parameter Five(attached to view) have 5 discrete values but this not match to the "
              "component nb values (3)");
    view.CheckParamDiscreteValueCount(5, 5);
    // No parameter descriptor carries an auxiliary identifier: a controller reports none.
    EXPECT_EQ(view.GetParamAuxId(5), kNone);

    EXPECT_EQ(&view.GetMidiAssignable(5), &view.GetParamSlots()[1].mMidi);
    EXPECT_EQ(&view.GetMidiAssignable(99), &view.GetParamSlots()[0].mMidi);
    TestView empty(&generator, {});
    EXPECT_EQ(ThrownText([&] { empty.GetMidiAssignable(1); }),
              "Calling GetMidiAssignable on IViewControlled \"view\" with no parameters.");

    view.SetParamIdAt(1, 9, true);
    EXPECT_EQ(view.GetParamName(9), "Nine");
    EXPECT_TRUE(view.GetParamSlots()[1].mMidi.IsMappable()) << "the record follows the new controller";
    view.SetParamIdAt(1, kNone, false);
    EXPECT_EQ(view.GetParamSlots()[1].mController, nullptr);
    view.OffsetParamIds(2);
    EXPECT_EQ(view.GetParamSlots()[0].mParamId, 6u);
    EXPECT_EQ(view.GetParamSlots()[1].mParamId, kNone);
}

class ParameterAttributes : public ::testing::Test
{
protected:
    ParameterAttributes()
    {
        shared.SetSyntaxVersion(2);
        shared.SetParamResolver(
            [](std::string_view, std::string_view inName, bool&)
            {
                if (inName.starts_with("Osc"))
                    return static_cast<uint32_t>(100 + std::stoi(std::string(inName.substr(3))));
                return SShared::kUnknownParamId;
            });
    }

    SParameterAttribute Read(const std::string& inXml)
    {
        document = xml_tools::ParseString(inXml);
        return ReadParametersAttributes(*document.GetFirstElement(), "w", shared, "param");
    }

    Testing::FakeParameterGenerator generator;
    SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    xml_tools::XmlDocumentHolder document;
};

TEST_F(ParameterAttributes, MultiParamResolvesOneIdPerIndex)
{
    shared.GetStringConstants()["PARAM_IDX"] = "";
    const auto attributes = Read(R"(<knob multi-param="Osc${PARAM_IDX}" param-idx-min="1" param-idx-max="3"/>)");
    EXPECT_EQ(attributes.mParamIds, (std::vector<uint32_t>{101, 102, 103}));
    EXPECT_EQ(attributes.mParamNames, (std::vector<std::string>{"Osc1", "Osc2", "Osc3"}));
    EXPECT_EQ(attributes.mParamId, 101u);
    EXPECT_EQ(attributes.mGenerator, &generator);
    EXPECT_EQ(shared.GetStringConstants().at("PARAM_IDX"), "3");
    EXPECT_EQ(shared.GetDoubleConstants().at("PARAM_MAX"), 3);

    EXPECT_TRUE(Read(R"(<knob multi-param="Osc${PARAM_IDX}" param-idx-min="4" param-idx-max="3"/>)").mParamIds.empty());
    EXPECT_TRUE(Read(R"(<knob multi-param="Osc${PARAM_IDX}" param-idx-min="2147483647" param-idx-max="-2147483648"/>)")
                    .mParamIds.empty());
    EXPECT_EQ(ThrownText([&] { Read(R"(<knob multi-param="x" param-idx-min="1"/>)"); }),
              "Attribute (param-idx-max) required not defined");
    shared.GetStringConstants().clear();
    EXPECT_EQ(ThrownText([&] { Read(R"(<knob multi-param="x" param-idx-min="1" param-idx-max="2"/>)"); }),
              "PARAM_IDX need to be defined as string when using multi-param");
}

TEST_F(ParameterAttributes, UnknownNamesFallBackToTheirLeadingNumber)
{
    const std::pair<const char*, uint32_t> cases[] = {
        {"Osc7", 107}, {"42", 42}, {"12abc", 12}, {" +5", 5}, {"abc", kNone}, {"", kNone}, {"99999999999", kNone},
    };
    for (const auto& [name, id] : cases)
        EXPECT_EQ(Read(std::string("<knob param=\"") + name + "\"/>").mParamId, id) << name;
    shared.mStrictParamNames = true;
    EXPECT_EQ(ThrownText([&] { Read(R"(<knob param="abc"/>)"); }), "Param id not found abc");
}

TEST_F(ParameterAttributes, MultipleParamsNodesAndTheirTitles)
{
    const auto styles = xml_tools::ParseString(
        R"(<s><multiple_params param="Osc1" title="A"/><multiple_params param="Osc2" title="B"/></s>)");
    shared.GetStyles()["S"] = styles.GetFirstElement();
    auto attributes = Read(R"(<knob predefined-style="S"><multiple_params param="Osc9" title="B"/></knob>)");
    EXPECT_EQ(attributes.mParamIds, (std::vector<uint32_t>{101, 109}));
    EXPECT_EQ(attributes.mParamNames, (std::vector<std::string>{"A", "B"}));

    attributes =
        Read(R"(<knob><params><for src="I" from="1" to="2"><multiple_params param="Osc${I}"/></for></params></knob>)");
    EXPECT_EQ(attributes.mParamIds, (std::vector<uint32_t>{101, 102}));

    EXPECT_EQ(
        ThrownText(
            [&]
            {
                Read(
                    R"(<knob><multiple_params param="1"/><multiple_params param="2"/><multiple_params param="3" title="T"/></knob>)");
            }),
        "Component w : You cannot add multiple_params with a title after multiple_params without title.");
    EXPECT_EQ(
        ThrownText(
            [&]
            {
                Read(
                    R"(<knob predefined-style="S"><multiple_params param="1" title="C"/><multiple_params param="2" title="C"/></knob>)");
            }),
        "Component w : There are multiple_params nodes sharing the same title, this seems to be a typo.");
    EXPECT_EQ(ThrownText([&] { Read(R"(<knob><multiple_params title="C"/></knob>)"); }),
              "Attribute (param) required not defined");
}

TEST_F(ParameterAttributes, TooltipSettingsReachTheViewOnce)
{
    generator.mParams[9] = {"Nine", {}, 0.0f, 0.125f, 0, 0, "nine!", "about nine"};
    ParamTooltipManager manager;
    TestView view(&generator, {9});
    view.SetTooltipPopup(true);
    RegisterParamTooltip(&view, &view, &manager, Read(R"(<knob param="9"/>)"));
    EXPECT_TRUE(view.IsTooltipPopup());
    EXPECT_EQ(manager.GetView(&view), &view);
    EXPECT_EQ(view.GetListeners().size(), 1u);

    RegisterParamTooltip(&view, &view, &manager,
                         Read(R"(<knob param="9" param-tooltip-popup="false" param-tooltip-desc="0"/>)"));
    EXPECT_FALSE(view.IsTooltipPopup());
    EXPECT_FALSE(view.IsTooltipDescription());
    EXPECT_EQ(view.GetListeners().size(), 1u);

    // Off: nothing is registered.
    TestView other(&generator, {9});
    RegisterParamTooltip(&other, &other, &manager, Read(R"(<knob param="9" param-tooltip="0"/>)"));
    EXPECT_EQ(manager.GetView(&other), nullptr);

    auto infos = manager.GetInfos(&view);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].mParamId, 9u);
    EXPECT_EQ(infos[0].mTitle, "Nine");
    EXPECT_EQ(infos[0].mText, "nine!");
    view.SetTooltipPopup(true);
    view.SetTooltipDescription(true);
    infos = manager.GetInfos(&view);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].mText, "about nine");
    view.SetTooltipEnabled(false);
    EXPECT_TRUE(manager.GetInfos(&view).empty());
}

class ListView : public SmartComponent, public IViewControlledWithParamList
{
public:
    ListView(IParameterControllerGenerator* inGenerator, const ParamAttributesWithExpectedNames& inAttributes)
        : SmartComponent("list"), IViewControlledWithParamList(inGenerator, inAttributes, this)
    {
    }
    void UpdateFromParam(uint32_t inParamId) override { mUpdated.push_back(inParamId); }
    std::vector<uint32_t> mUpdated;
};

TEST_F(ParameterViews, RoleListsPlaceEachNamedParameter)
{
    SParameterAttribute attributes;
    attributes.mParamIds = {9, 5};
    attributes.mParamNames = {"Release", "Attack"};
    ListView view(&generator, ParamAttributesWithExpectedNames(attributes, {"Attack", "Decay", "Release"}));
    EXPECT_EQ(view.GetParamIdList(), (std::vector<uint32_t>{5, kNone, 9}));
    EXPECT_EQ(view.GetParamName(9), "Nine");
    view.CheckRequiredParam("list", 0);
    EXPECT_EQ(ThrownText([&] { view.CheckRequiredParam("list", 1); }), "list: Missing required parameter .");
    view.SetParamIdAt(1, 4, true);
    EXPECT_EQ(view.GetParamIdList(), (std::vector<uint32_t>{5, 4, 9}));
    EXPECT_EQ(view.mUpdated.back(), 4u);

    attributes.mParamNames = {"Release", "Sustain"};
    EXPECT_EQ(ThrownText(
                  [&] {
                      ListView bad(&generator, ParamAttributesWithExpectedNames(attributes, {"Attack", "Release"}));
                  }),
              "list : unsupported parameter Sustain");
    attributes.mParamNames = {"Release"};
    EXPECT_EQ(ThrownText(
                  [&]
                  {
                      IViewControlledWithParamList::BuildParamIdList(nullptr, {"Release"}, attributes.mParamIds,
                                                                     attributes.mParamNames);
                  }),
              "IViewControlledWithParamList : param count and param name incompatible");
}

} // namespace

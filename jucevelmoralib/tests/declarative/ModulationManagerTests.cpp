// The modulation manager: declaration checks, pair ids, selection, hover debounce, the removal
// menu and the transfer of slots and signals to groups.

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/ModulationManager.h"
#include "jucevelmoralib/src/declarative/ModulationManagerDest.h"
#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"
#include "jucevelmoralib/tests/declarative/DispatchTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::CallSlot;
using Testing::ThrownText;

namespace {

// A destination that records what the manager tells it. Slot 0 is its own parameter, slot 1 the
// amount the manager re-points.
class RecordingDest : public SmartComponent, public IViewControlled, public ModulationManagerDest
{
public:
    RecordingDest(const std::string& inName, IParameterControllerGenerator* inGenerator, uint32_t inOwnParam)
        : SmartComponent(inName), IViewControlled(inGenerator, {inOwnParam, kNoParamId}, this)
    {
    }
    void OnParamChanged(uint32_t) override {}
    int32_t GetModAmountParamIdx() const override { return 1; }
    int32_t GetModActivatedParamIdx() const override { return -1; }
    int32_t GetAssignedParamIdx() const override { return -1; }
    void SetDestIndex(size_t inIndex) override { index = inIndex; }
    float GetNeutralAmount() const override { return 0.5f; }
    void SetAssigning(bool inOn) override { assigning.push_back(inOn); }

    size_t index = 99;
    std::vector<bool> assigning;
};

class PlainView : public SmartComponent, public IViewControlled
{
public:
    PlainView(const std::string& inName, IParameterControllerGenerator* inGenerator)
        : SmartComponent(inName), IViewControlled(inGenerator, {kNoParamId}, this)
    {
    }
    void OnParamChanged(uint32_t) override {}
};

struct ShownMenu
{
    std::vector<std::pair<int, std::string>> items;
    std::function<void(int)> done;
};

class Modulation : public Testing::DispatchFixture
{
protected:
    Modulation()
    {
        auto& params = builder.generator.mParams;
        builder.generator.mStoreWrites = true;
        params[1] = Testing::FakeParameter("Source", {"none", "LFO1", "LFO2", "Env"});
        params[2] = Testing::FakeParameter("Dest", {"none", "Cutoff", "Pitch"});
        for (uint32_t id = 100; id < 106; ++id)
            params[id] = Testing::FakeParameter("Amount" + std::to_string(id), {}, 0.5f);
        for (uint32_t id = 200; id < 202; ++id)
            params[id] = Testing::FakeParameter("Target" + std::to_string(id));
        for (int s = 0; s < 3; ++s)
            Add(std::make_unique<JuceVelmoraLib::ButtonControlled>("S" + std::to_string(s), true, &builder, 1u));
        dests[0] = &Add(std::make_unique<RecordingDest>("D0", &builder, 200u));
        dests[1] = &Add(std::make_unique<RecordingDest>("D1", &builder, 201u));
        Add(std::make_unique<JuceVelmoraLib::ButtonControlled>("Sel0", true, &builder, 2u));
        previous = JuceVelmoraLib::SetMenuPickRunner(
            [this](juce::PopupMenu inMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone)
            {
                ShownMenu shown;
                for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
                    if (!it.getItem().isSeparator && !it.getItem().isSectionHeader)
                        shown.items.emplace_back(it.getItem().itemID, it.getItem().text.toStdString());
                shown.done = std::move(inDone);
                menus.push_back(std::move(shown));
            });
    }
    ~Modulation() override { JuceVelmoraLib::SetMenuPickRunner(previous); }

    template <class T> T& Add(std::unique_ptr<T> inComponent)
    {
        auto& component = *inComponent;
        builder.GetShared().GetComponents()[component.getName().toStdString()] = &component;
        owned.push_back(std::move(inComponent));
        return component;
    }

    static std::string Xml(const std::string& inAttributes = {}, const std::string& inBody = {})
    {
        return R"(<modulationmanager title="MM" )" + inAttributes + R"(>
                    <multiple_params param="100" title="first-amount"/><multiple_params param="1" title="current-mod-src"/>
                    <multiple_params param="2" title="current-mod-dest"/>
                    <src title="S0"/><src title="S1"/><src title="S2"/>
                    <dest title="D0" select="Sel0"/><dest title="D1"/>)" +
               inBody + "</modulationmanager>";
    }

    ModulationManager& Make(const std::string& inAttributes = {}, const std::string& inBody = {})
    {
        Build(Xml(inAttributes, inBody));
        auto& manager = *Find<ModulationManager>("MM");
        Testing::SignalOf<void(int)>(manager, "FocusedSrc")
            ->connect([this](int inValue) { focused.push_back(inValue); });
        return manager;
    }

    void Select(ModulationManager& ioManager, uint32_t inParam, float inValue)
    {
        builder.generator.mParams[inParam].mValue = inValue;
        ioManager.UpdateFromParam(inParam);
    }

    float& Amount(uint32_t inId) { return builder.generator.mParams[inId].mValue; }

    std::vector<std::unique_ptr<SmartComponent>> owned;
    RecordingDest* dests[2] = {};
    std::vector<ShownMenu> menus;
    std::vector<int> focused;
    JuceVelmoraLib::MenuPickRunner previous;
};

juce::MouseEvent RightClickOn(juce::Component& ioComponent)
{
    const juce::Point<float> at{2.0f, 2.0f};
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                            juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &ioComponent, &ioComponent,
                            juce::Time(), at, juce::Time(), 1, false);
}

} // namespace

TEST_F(Modulation, PairsAreSourceMajorWithinADestination)
{
    auto& manager = Make();
    EXPECT_EQ(manager.PairId(100, 2, 1), 105u);
    EXPECT_EQ(manager.PairId(100, 0, 1), 103u);
    EXPECT_EQ(manager.PairId(100, 3, 0), IViewControlled::kNoParamId);
    EXPECT_EQ(dests[1]->index, 1u);
    // Each select button stands for its source among the parameter's values.
    EXPECT_FLOAT_EQ(dynamic_cast<JuceVelmoraLib::ButtonControlled*>(owned[2].get())->mOnValue, 1.0f);
    EXPECT_FLOAT_EQ(dynamic_cast<JuceVelmoraLib::ButtonControlled*>(owned[0].get())->mOnValue, 1.0f / 3.0f);
}

TEST_F(Modulation, ChoosingASourceDeselectsTheDestinationAndRepointsTheViews)
{
    auto& manager = Make();
    focused.clear();
    Select(manager, 2, 0.5f);
    EXPECT_EQ(manager.GetCurrentDest(), 0);
    Select(manager, 1, 1.0f);
    EXPECT_EQ(manager.GetCurrentSrc(), 2);
    EXPECT_EQ(manager.GetCurrentDest(), -1);
    EXPECT_FLOAT_EQ(builder.generator.mParams[2].mValue, 0.0f);
    EXPECT_EQ(focused, (std::vector<int>{3}));
    EXPECT_EQ(dests[0]->GetParamIdFromIdx(1), 102u);
    EXPECT_EQ(dests[1]->GetParamIdFromIdx(1), 105u);
}

TEST_F(Modulation, AssignabilityFollowsGroupsLocksAndExistingModulation)
{
    Build(R"(<modulationmanager title="MM"><multiple_params param="100" title="first-amount"/>
               <multiple_params param="1" title="current-mod-src"/>
               <src title="S0" only-assign-to-groups="2"/><src title="S1"/><src title="S2"/>
               <dest title="D0" group="1"/><dest title="D1" group="2, 0"/></modulationmanager>)");
    auto& manager = *Find<ModulationManager>("MM");
    const auto last = [](RecordingDest* inDest) { return inDest->assigning.back(); };
    manager.UpdateAmountComponents(0, -1);
    EXPECT_FALSE(last(dests[0]));
    EXPECT_TRUE(last(dests[1]));
    // Already modulating: assignable whatever its groups.
    Amount(100) = 0.9f;
    manager.UpdateAmountComponents(0, -1);
    EXPECT_TRUE(last(dests[0]));

    Select(manager, 1, 0.5f);
    ASSERT_EQ(manager.GetCurrentSrc(), 1);
    CallSlot<void(int, int)>(manager, "LockSrc", 1, 1);
    EXPECT_FALSE(last(dests[0]));
    const size_t calls = dests[0]->assigning.size();
    CallSlot<void(int, int)>(manager, "LockSrc", 1, 1);
    EXPECT_EQ(dests[0]->assigning.size(), calls);
}

TEST_F(Modulation, DestinationGroupsAreReadAsAtoiReadsThem)
{
    // "2px" is group 2; a constant's reference is no number, so group 0.
    builder.GetShared().GetStringConstants()["TWO"] = "2";
    Build(R"(<modulationmanager title="MM"><multiple_params param="100" title="first-amount"/>
               <multiple_params param="1" title="current-mod-src"/>
               <src title="S0" only-assign-to-groups="2"/><src title="S1"/><src title="S2"/>
               <dest title="D0" group="2px"/><dest title="D1" group="${TWO}"/></modulationmanager>)");
    auto& manager = *Find<ModulationManager>("MM");
    manager.UpdateAmountComponents(0, -1);
    EXPECT_TRUE(dests[0]->assigning.back());
    EXPECT_FALSE(dests[1]->assigning.back());
}

TEST_F(Modulation, HoverBurstsMakeOneUpdate)
{
    auto& manager = Make(R"(hover-on-src="true")");
    focused.clear();
    const juce::MouseEvent event = RightClickOn(*owned[0]);
    for (int s : {0, 1, 2})
    {
        manager.onSmartComponentMouseEnter(owned[static_cast<size_t>(s)].get(), event);
        manager.onSmartComponentMouseExit(owned[static_cast<size_t>(s)].get(), event);
    }
    manager.onSmartComponentMouseEnter(owned[2].get(), event);
    EXPECT_TRUE(manager.IsTimerRunning(ModulationManager::kSrcFocusTimer));
    EXPECT_TRUE(focused.empty());
    manager.timerCallback(ModulationManager::kSrcFocusTimer);
    EXPECT_EQ(focused, (std::vector<int>{3}));
    EXPECT_FALSE(manager.IsTimerRunning(ModulationManager::kSrcFocusTimer));
}

TEST_F(Modulation, RemovalMenuListsAssignedSourcesAndRemovesThem)
{
    auto& manager = Make(R"(allow-rm-popup="1")");
    auto& select = *owned[5];
    Amount(101) = 0.8f;
    manager.onSmartComponentClicked(&select, RightClickOn(select));
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].items,
              (std::vector<std::pair<int, std::string>>{{1, "Remove LFO2"}, {2, "Mute All"}, {3, "Unmute All"}}));

    Amount(100) = 0.2f;
    manager.onSmartComponentClicked(&select, RightClickOn(select));
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1].items,
              (std::vector<std::pair<int, std::string>>{
                  {1, "Remove LFO1"}, {2, "Remove LFO2"}, {3, "Mute All"}, {4, "Unmute All"}, {5, "Remove All"}}));
    menus[1].done(5);
    EXPECT_FLOAT_EQ(Amount(100), 0.5f);
    EXPECT_FLOAT_EQ(Amount(101), 0.5f);

    // A left click opens nothing.
    const juce::Point<float> at{1.0f, 1.0f};
    manager.onSmartComponentClicked(
        &select, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                                  juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, &select, &select, juce::Time(), at, juce::Time(), 1, false));
    EXPECT_EQ(menus.size(), 2u);
}

TEST_F(Modulation, APickAfterTheManagerWentDoesNothing)
{
    documents.push_back(xml_tools::ParseString(Xml(R"(allow-rm-popup="1")")));
    auto manager = ModulationManager::Create(*documents.back().GetFirstElement(), "Gone", builder.GetShared());
    Amount(101) = 0.8f;
    manager->onSmartComponentClicked(owned[5].get(), RightClickOn(*owned[5]));
    ASSERT_EQ(menus.size(), 1u);
    manager.reset();
    menus[0].done(1);
    EXPECT_FLOAT_EQ(Amount(101), 0.8f);
}

TEST_F(Modulation, NoAssignedSourceGivesOneDisabledItem)
{
    auto& manager = Make(R"(allow-rm-popup="true")");
    manager.onSmartComponentClicked(owned[5].get(), RightClickOn(*owned[5]));
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].items, (std::vector<std::pair<int, std::string>>{{1, "No modulation assigned"}}));
}

TEST_F(Modulation, SourceButtonsShowWhetherTheyModulateTheShownDestination)
{
    auto& manager = Make(R"(src-color-assigned="#FFFF0000" src-color-default="#FF00FF00")");
    const juce::Colour assigned(0xFFFF0000u);
    const juce::Colour unassigned(0xFF00FF00u);
    const auto colourOf = [this](size_t inSource)
    { return dynamic_cast<JuceVelmoraLib::ButtonControlled&>(*owned[inSource]).GetColourOverride(); };
    // Pair (s, d) is 100 + s + 3 d: source 1 modulates destination 1.
    Amount(104) = 0.9f;
    Select(manager, 2, 1.0f);
    ASSERT_EQ(manager.GetCurrentDest(), 1);
    EXPECT_EQ(colourOf(0), unassigned);
    EXPECT_EQ(colourOf(1), assigned);
    EXPECT_EQ(colourOf(2), unassigned);
    // An amount that changes recolours its source at once.
    CallSlot<void(int, float)>(manager, "SrcAmountChanged", 103, 0.7f);
    EXPECT_EQ(colourOf(0), assigned);
    CallSlot<void(int, float)>(manager, "SrcAmountChanged", 104, 0.5f);
    EXPECT_EQ(colourOf(1), unassigned);
    // No destination shown: every source the default.
    Select(manager, 2, 0.0f);
    for (size_t s = 0; s < 3; ++s)
        EXPECT_EQ(colourOf(s), unassigned) << s;
}

TEST_F(Modulation, GroupsReceiveTransferredSlotsAndCombineSignals)
{
    for (const char* name : {"M0", "M1", "M2"})
        AddRecorder(name);
    auto& manager = Make({}, R"(<misc title="M0,M1" group="1"/><misc title="M2" group="3"/>
        <slot title="Fwd" transfer-to-group="1,3" slot="I" type="int"/>
        <slot title="Nobody" transfer-to-group="9" slot="V" type="void"/>
        <signal title="AnyOn" from-group="1,3" signal="Changed" type="int" combine="And"/>)");
    CallSlot<void(int)>(manager, "Fwd", 5);
    EXPECT_EQ(Take(), (std::vector<std::string>{"M0:I(5)", "M1:I(5)", "M2:I(5)"}));
    CallSlot<void()>(manager, "Nobody");
    EXPECT_TRUE(Take().empty());

    ASSERT_EQ(manager.GetDispatcherCount(), 3u);
    auto& combined = const_cast<SignalDispatcher&>(manager.GetDispatcher(2));
    SignalInfo info;
    for (const char* slot : {"And_0", "And_1", "And_2"})
        EXPECT_TRUE(combined.GetSlot(slot, info)) << slot;
    EXPECT_FALSE(combined.GetSlot("And_3", info));
    std::vector<int> emitted;
    Testing::SignalOf<void(int)>(manager, "AnyOn")->connect([&](int inValue) { emitted.push_back(inValue); });
    for (auto& recorder : recorders)
        recorder->changed(1);
    EXPECT_EQ(emitted, (std::vector<int>{0, 1}));
}

TEST_F(Modulation, DeclarationFailures)
{
    builder.generator.mParams[3] = Testing::FakeParameter("ThreeSources", {"none", "a", "b"});
    // The kinds of a transfer child are taken as written: a text constant is no kind.
    builder.GetShared().GetStringConstants()["INT"] = "int";
    builder.GetShared().GetStringConstants()["OR"] = "Or";
    const std::string params = R"(<multiple_params param="100" title="first-amount"/>)";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(<modulationmanager title="MM">)" + params + "</modulationmanager>",
         "MM: ModulationManager requires at least 2 parameters: first mod amount and current mod src"},
        {R"(<modulationmanager title="MM">)" + params + R"(<multiple_params param="3" title="current-mod-src"/>
            <src title="S0"/><src title="S1"/><src title="S2"/></modulationmanager>)",
         "MM: modulationmanager has 3 sources, but the param for current mod source has 3 discrete values. It should "
         "have 4 "
         "values. (counting the value 0 for no src)"},
        {Xml({}, R"(<dest title="D0"><dest title="D1"/></dest>)"),
         "[ModulationManager]MM: <dest/> nodes should either have attibutes or child nodes, but not both."},
        {Xml({}, R"(<dest title="Sel0"/>)"),
         "MM: title Component Sel0 already used in another select or in another title"},
        {Xml({}, R"(<src title="D0"/>)"), "[MM] Mandatory component D0 has wrong type. Must be a ButtonControlled."},
        {Xml({}, R"(<slot title="x" transfer-to-group="1" slot="I" type="double"/>)"),
         "MM: slot \"type\" must be \"string\", \"int\" or \"void\"."},
        {Xml({}, R"(<signal title="x" from-group="1" signal="Changed" type="string" combine="Or"/>)"),
         "MM: signal \"type\" only supports \"int\"."},
        {Xml({}, R"(<signal title="x" from-group="1" signal="Changed" type="int" combine="Xor"/>)"),
         "MM: signal \"combine\" method must be \"Or\" or \"And\"."},
        {Xml({}, R"(<slot title="x" transfer-to-group="1" slot="I" type="${INT}"/>)"),
         "MM: slot \"type\" must be \"string\", \"int\" or \"void\"."},
        {Xml({}, R"(<signal title="x" from-group="1" signal="Changed" type="int" combine="${OR}"/>)"),
         "MM: signal \"combine\" method must be \"Or\" or \"And\"."},
        // A stray separator leaves an empty name, which no component has.
        {Xml({}, R"(<src title="S0,"/>)"), "[MM] Mandatory component  not found."},
        {Xml({}, R"(<dest title=";"/>)"), "[MM] Mandatory component  not found."},
        {Xml(R"(src-color-default="00FFFFFF")"), "Cannot use transparentwhite colour for attribute src-color-default "
                                                 "on component modulationmanageras it is the default value"},
    };
    for (const auto& [xml, expected] : cases)
    {
        SCOPED_TRACE(xml);
        const std::string text = ThrownText([&, &xml = xml] { Build(xml); });
        EXPECT_NE(text.find(expected), std::string::npos) << text;
        EXPECT_EQ(Find<ModulationManager>("MM"), nullptr);
    }
    // The errors carry the action's own source path.
    try
    {
        Build(Xml({}, R"(<slot title="x" transfer-to-group="1" slot="I" type="double"/>)"));
        ADD_FAILURE() << "no exception";
    }
    catch (const CException& inError)
    {
        EXPECT_EQ(inError.GetLocation(), "jucevelmoralib/src/actions/ModulationManager");
    }
    // Every attribute of a transfer child is required before its type is judged.
    for (const std::string child : {R"(<slot transfer-to-group="1" slot="I" type="double"/>)",
                                    R"(<signal title="x" from-group="1" signal="Changed" type="string"/>)"})
    {
        SCOPED_TRACE(child);
        const std::string text = ThrownText([&] { Build(Xml({}, child)); });
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("\"type\""), std::string::npos) << text;
    }
    const std::string groups = ThrownText(
        [&]
        {
            Build(R"(<modulationmanager title="MM">)" + params + R"(<multiple_params param="1" title="current-mod-src"/>
                 <src title="S0"/><src title="S1"/><src title="S2"/><dest title="D0" group="1,2,3,4"/></modulationmanager>)");
        });
    EXPECT_EQ(groups, "MM: dests are currently limited to 3 groups maximum.");
}

// A button named twice in a source's list is two entries; its deletion must drop both, or the next
// recolouring paints a freed button.
TEST_F(Modulation, ADeletedButtonNamedTwiceIsForgottenEverywhere)
{
    Build(R"(<modulationmanager title="MM" hover-on-src="true" src-color-default="#FF00FF00">
               <multiple_params param="100" title="first-amount"/><multiple_params param="1" title="current-mod-src"/>
               <multiple_params param="2" title="current-mod-dest"/>
               <src title="S0,S0"/><src title="S1"/><src title="S2"/><dest title="D0"/><dest title="D1"/></modulationmanager>)");
    auto& manager = *Find<ModulationManager>("MM");
    builder.GetShared().GetComponents().erase("S0");
    owned[0].reset();
    Select(manager, 2, 1.0f);
    ASSERT_EQ(manager.GetCurrentDest(), 1);
    EXPECT_EQ(dynamic_cast<JuceVelmoraLib::ButtonControlled&>(*owned[1]).GetColourOverride(),
              juce::Colour(0xFF00FF00u));
}

// Without hover-on-src the select buttons and destinations are not listened to for the mouse, but
// their deletion (a part's view rebuilt) must still reach the manager.
TEST_F(Modulation, ComponentsNotHoveredAreForgottenWhenDeletedToo)
{
    Build(R"(<modulationmanager title="MM" src-color-default="#FF00FF00">
               <multiple_params param="100" title="first-amount"/><multiple_params param="1" title="current-mod-src"/>
               <multiple_params param="2" title="current-mod-dest"/>
               <src title="S0"/><src title="S1"/><src title="S2"/><dest title="D0"/><dest title="D1"/></modulationmanager>)");
    auto& manager = *Find<ModulationManager>("MM");
    for (const char* name : {"S0", "D0"})
    {
        builder.GetShared().GetComponents().erase(name);
        std::erase_if(owned, [name](const auto& inOwned) { return inOwned->getName() == name; });
    }
    Select(manager, 2, 1.0f);
    ASSERT_EQ(manager.GetCurrentDest(), 1);
    EXPECT_EQ(dynamic_cast<JuceVelmoraLib::ButtonControlled&>(*owned[0]).GetColourOverride(),
              juce::Colour(0xFF00FF00u));
    Select(manager, 1, 1.0f);
    EXPECT_EQ(manager.GetCurrentSrc(), 2);
    EXPECT_EQ(dests[1]->GetParamIdFromIdx(1), 105u);
}

// A click on an "only-one-src" destination keeps only the current source's amount on it.
TEST_F(Modulation, AnOnlyOneSrcClickResetsTheOtherSourcesOfThatDestination)
{
    Build(R"(<modulationmanager title="MM"><multiple_params param="100" title="first-amount"/>
               <multiple_params param="1" title="current-mod-src"/>
               <src title="S0"/><src title="S1"/><src title="S2"/>
               <dest title="D0" only-one-src="true"/><dest title="D1"/></modulationmanager>)");
    auto& manager = *Find<ModulationManager>("MM");
    for (uint32_t id = 100; id < 104; ++id)
        Amount(id) = 0.8f;
    Select(manager, 1, 0.5f);
    ASSERT_EQ(manager.GetCurrentSrc(), 1);
    manager.onSmartComponentClicked(dests[0], RightClickOn(*dests[0]));
    EXPECT_FLOAT_EQ(Amount(100), 0.5f);
    EXPECT_FLOAT_EQ(Amount(101), 0.8f) << "the current source keeps its amount";
    EXPECT_FLOAT_EQ(Amount(102), 0.5f);
    EXPECT_FLOAT_EQ(Amount(103), 0.8f) << "another destination is left alone";
}

// A sidechain that selects a source with a non-zero amount makes that source count as assigned to
// the destination in focus.
TEST_F(Modulation, ASidechainSourceCountsAsAssignedToTheShownDestination)
{
    for (uint32_t id = 300; id < 306; ++id)
        builder.generator.mParams[id] =
            Testing::FakeParameter("Sidechain" + std::to_string(id), {"none", "a", "b", "c"});
    for (uint32_t id = 400; id < 406; ++id)
        builder.generator.mParams[id] = Testing::FakeParameter("SidechainAmount" + std::to_string(id));
    auto& manager = Make(R"(signal-assigned-to-dst="1")", R"(<multiple_params param="300" title="first-sidechain"/>
                            <multiple_params param="400" title="first-sidechain-amount"/>)");
    std::vector<std::pair<int, int>> assigned;
    std::vector<int> any;
    Testing::SignalOf<void(int, int)>(manager, "SrcAssignedToCurrentDst")
        ->connect([&](int inOn, int inSource) { assigned.emplace_back(inOn, inSource); });
    Testing::SignalOf<void(int)>(manager, "AtLeastOneSrcAssignedToCurrentDst")
        ->connect([&](int inOn) { any.push_back(inOn); });
    // Pair (0, 1): its sidechain selects item 3, source 2, with an amount away from 0.
    builder.generator.mParams[303].mValue = 1.0f;
    builder.generator.mParams[303].mIndex = 3;
    builder.generator.mParams[403].mValue = 0.7f;
    Select(manager, 2, 1.0f);
    ASSERT_EQ(manager.GetCurrentDest(), 1);
    EXPECT_EQ(any, (std::vector<int>{1}));
    EXPECT_EQ(assigned, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 2}}));
}

// Sources from the style when the node declares none; a "dest" of "dest" children is one destination.
TEST_F(Modulation, StyleSourcesAndGroupedDestinations)
{
    documents.push_back(xml_tools::ParseString(R"(<s><src title="S0"/><src title="S1"/><src title="S2"/></s>)"));
    builder.GetShared().GetStyles()["Sources"] = documents.back().GetFirstElement();
    Build(
        R"(<modulationmanager title="MM" predefined-style="Sources"><multiple_params param="100" title="first-amount"/>
               <multiple_params param="1" title="current-mod-src"/>
               <dest><dest title="D0"/><dest title="D1"/></dest></modulationmanager>)");
    auto* manager = Find<ModulationManager>("MM");
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(dests[0]->index, 0u);
    EXPECT_EQ(dests[1]->index, 0u);
    EXPECT_EQ(manager->PairId(100, 2, 0), 102u);
    EXPECT_EQ(manager->PairId(100, 0, 1), IViewControlled::kNoParamId);
    const std::string text = ThrownText(
        [&]
        {
            Build(R"(<modulationmanager title="Both" predefined-style="Sources">
                       <multiple_params param="100" title="first-amount"/><multiple_params param="1" title="current-mod-src"/>
                       <src title="S0"/><dest title="D0"/></modulationmanager>)");
        });
    EXPECT_NE(
        text.find(
            "Both: can't have src nodes in the predefined-style if there are srcs in the modulationmanager node."),
        std::string::npos)
        << text;
}

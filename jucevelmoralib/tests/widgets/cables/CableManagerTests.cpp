// The patch bay: wiring its jacks, which cables show and where, the menu-entry slots and the
// declarations it refuses.

#include "jucevelmoralib/src/widgets/cables/CableManager.h"

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/ModulationManager.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/cables/CableJacks.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"
#include "jucevelmoralib/tests/widgets/envelopes/EnvelopeTestSupport.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

namespace {

class CableManagerTest : public ::testing::Test
{
protected:
    CableManagerTest()
    {
        generator.mStoreWrites = true;
        generator.mUndo = &undo;
        mPreviousShower = JuceVelmoraLib::SetMenuPickRunner(
            [this](juce::PopupMenu inMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone)
            {
                menus.push_back(std::move(inMenu));
                pick = std::move(inDone);
            });
        for (uint32_t id : {90u, 91u})
            generator.mParams[id] = {"Dest " + std::to_string(id), {"none", "LFO", "Env"}};
    }

    std::unique_ptr<CableManager> Create(const std::string& inText)
    {
        document = std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inText));
        return CableManager::Create(*document->GetFirstElement(), "bay", shared);
    }

    // Two inputs on the left, outputs for none, LFO and Env on the right, optionally one jack
    // renamed or retargeted.
    std::unique_ptr<CableManager> Bay(const std::string& inMenus = {}, std::string inSecondInput = "bay In 2",
                                      uint32_t inSecondParam = 91, std::string inLastTarget = "Env")
    {
        auto bay = Create(R"(<cablemanager param="90" nb-inputs="2" nb-outputs="3" none-index="0">)"
                          R"(<multiple_params param="91"/>)" +
                          inMenus + "</cablemanager>");
        bay->setSize(300, 200);
        // Shown, as in an editor: a drop finds the jack under the pointer among what is shown.
        bay->setVisible(true);
        const auto add = [&](std::unique_ptr<SmartComponent> inJack, int inX, int inY)
        {
            inJack->setBounds(inX, inY, 20, 20);
            SmartComponent* jack = bay->AddSmartChild(std::move(inJack));
            bay->addAndMakeVisible(jack);
        };
        add(std::make_unique<CableInput>("bay In 1", 90, 0, -1), 10, 20);
        add(std::make_unique<CableInput>(inSecondInput, inSecondParam, 0, -1), 10, 120);
        add(std::make_unique<CableOutput>("bay Out 1", "none", juce::Colour()), 250, 0);
        add(std::make_unique<CableOutput>("bay Out 2", "LFO", juce::Colour(0xFF00FF00u)), 250, 60);
        add(std::make_unique<CableOutput>("bay Out 3", inLastTarget, juce::Colour(0xFFFF0000u)), 250, 140);
        bay->InitAfterBuild();
        return bay;
    }

    void Connect(CableManager& ioBay, uint32_t inId, int inItem)
    {
        generator.mParams[inId].mValue = static_cast<float>(inItem) / 2.0f;
        ioBay.OnParamChanged(inId);
    }

    ~CableManagerTest() override { JuceVelmoraLib::SetMenuPickRunner(std::move(mPreviousShower)); }

    // The ids and texts of a menu's items, submenus flattened, headers and separators left out.
    static std::vector<std::pair<int, std::string>> Items(const juce::PopupMenu& inMenu)
    {
        std::vector<std::pair<int, std::string>> items;
        for (juce::PopupMenu::MenuItemIterator it(inMenu, true); it.next();)
        {
            const auto& item = it.getItem();
            if (item.itemID != 0)
                items.emplace_back(item.itemID, item.text.toStdString());
        }
        return items;
    }

    static juce::MouseEvent At(SmartComponent& ioJack, juce::Point<float> inBayPoint, juce::ModifierKeys inMods)
    {
        const auto local = ioJack.getLocalPoint(ioJack.getParentComponent(), inBayPoint);
        return Testing::MakeMouseEvent(ioJack, local, inMods);
    }

    Testing::UndoingParameterGenerator generator;
    Testing::FakeUndoRecorder undo;
    SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    std::unique_ptr<xml_tools::XmlDocumentHolder> document;
    JuceVelmoraLib::MenuPickRunner mPreviousShower;
    std::vector<juce::PopupMenu> menus;
    std::function<void(int)> pick;
};

TEST_F(CableManagerTest, CablesFollowTheParameters)
{
    auto bay = Bay();
    ASSERT_EQ(bay->mCables.size(), 2u);
    EXPECT_FALSE(bay->mCables[0]->GetStyle().isVisible()) << "at the none index: no cable";
    Connect(*bay, 90, 1);
    auto& cable = *bay->mCables[0];
    EXPECT_TRUE(cable.GetStyle().isVisible());
    EXPECT_EQ(cable.GetStyle().getName(), "Cable Input 1");
    EXPECT_EQ(cable.GetPoints().front().mX, 20.0);
    EXPECT_EQ(cable.GetPoints().front().mY, 30.0);
    EXPECT_EQ(cable.GetPoints().back().mX, 260.0);
    EXPECT_EQ(cable.GetPoints().back().mY, 70.0);
    EXPECT_EQ(cable.GetStyle().GetThickness(), 20) << "as wide as the first input jack";
    Connect(*bay, 91, 2);
    EXPECT_EQ(bay->mCables[1]->GetPoints().back().mY, 150.0);
    Connect(*bay, 90, 0);
    EXPECT_FALSE(cable.GetStyle().isVisible());
    // Items at or below the none index stand for no connection.
    bay->mNoneIndex = 1;
    for (const auto& [item, shown] : {std::pair{2, true}, std::pair{1, false}, std::pair{0, false}})
    {
        Connect(*bay, 90, item);
        EXPECT_EQ(cable.GetStyle().isVisible(), shown) << item;
    }
    bay->mNoneIndex = 0;
    bool self = true;
    bool children = true;
    cable.GetStyle().getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children) << "the pointer reaches the jacks below";
    bay->timerCallback();
}

TEST_F(CableManagerTest, PatchBayPicture)
{
    auto bay = Bay();
    Connect(*bay, 90, 1);
    Connect(*bay, 91, 2);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*bay, "patch-bay-two-cables"));
}

TEST_F(CableManagerTest, HiddenJacksUnplugTheirCables)
{
    struct Case
    {
        const char* mWhat;
        bool mHideOutput; // else the first input
        bool mBusy;
        std::vector<std::string> mWrites;
    };
    const std::string none = std::to_string(0.0f);
    const Case cases[] = {
        {"an output unplugs every input in it", true, false, {"value 90 " + none, "value 91 " + none}},
        {"an input unplugs itself", false, false, {"value 90 " + none}},
        {"nothing while the controller holds", true, true, {}},
    };
    // Only a bay on screen reacts: it is put in a window of its own.
    for (const Case& c : cases)
    {
        auto bay = Bay();
        bay->addToDesktop(0);
        Connect(*bay, 90, 1);
        Connect(*bay, 91, 1);
        generator.mParams[90].mBusy = c.mBusy;
        generator.mWrites.clear();
        SmartComponent& jack = c.mHideOutput ? static_cast<SmartComponent&>(*bay->mOutputs[1]) : *bay->mInputs[0];
        jack.setVisible(false);
        EXPECT_EQ(generator.mWrites, c.mWrites) << c.mWhat;
        generator.mWrites.clear();
        jack.setVisible(true);
        EXPECT_TRUE(generator.mWrites.empty()) << c.mWhat << ": showing a jack changes nothing";
        generator.mParams[90].mBusy = false;
    }
    // A hidden bay disconnects nothing.
    auto bay = Bay();
    bay->addToDesktop(0);
    Connect(*bay, 90, 1);
    bay->setVisible(false);
    generator.mWrites.clear();
    bay->mOutputs[1]->setVisible(false);
    EXPECT_TRUE(generator.mWrites.empty());
}

TEST_F(CableManagerTest, BypassRestoresTheDefaultConnection)
{
    auto bay = Bay(R"(<output-submenu title="Mod" display-order="1_2"/>)");
    auto& input = *bay->mInputs[0];
    input.mBypassIndex = 2;
    input.mNoneIndex = 1;
    bay->onSmartComponentClicked(&input, At(input, {15, 25}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(Items(menus.back()),
              (std::vector<std::pair<int, std::string>>{
                  {11, "LFO"}, {12, "Env"}, {2, "Remove Connection"}, {1, "Bypass Default Connection"}}));
    generator.mWrites.clear();
    pick(1);
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"value 90 " + std::to_string(1.0f)}));
    pick(2);
    EXPECT_EQ(generator.mWrites.back(), "value 90 " + std::to_string(0.5f)) << "the jack's own none index";
    Connect(*bay, 90, 2);
    bay->onSmartComponentClicked(&input, At(input, {15, 25}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(Items(menus.back()).back(), (std::pair<int, std::string>{2, "Remove Connection"}))
        << "bypass only from the bay's none index";
}

TEST_F(CableManagerTest, WiringFailures)
{
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { Create(R"(<cablemanager param="90" nb-inputs="2" nb-outputs="3" none-index="0"/>)"); },
         "Cable Manager - The number of cable inputs does not match the number of parameters"},
        {[&] { Bay({}, "bay In 7"); }, "Cable Manager - Cable input not found: bay In 2"},
        {[&] { Bay({}, "bay In 2", 99); },
         "Cable Manager - Param id for cable input: bay In 2 not found in the cable manager param list"},
        {[&] { Bay({}, "bay In 2", 91, "Pitch"); },
         "Cable Manager - Target : Pitch, for cable ouput: bay Out 3 not found in the cable manager out target list"},
        {[&]
         {
             Create(
                 R"(<cablemanager param="90" nb-inputs="1" nb-outputs="3" none-index="0"><input-submenu title="A" display-order="1"/></cablemanager>)");
         },
         "out of order for indexParam 1"},
        {[&]
         {
             Create(
                 R"(<cablemanager param="90" nb-inputs="1" nb-outputs="3" none-index="0"><output-submenu title="A" display-order="0_1"/></cablemanager>)");
         },
         "not well formed (idxVstX_idxVstY_...)"},
    };
    for (const auto& [make, message] : cases)
    {
        try
        {
            make();
            ADD_FAILURE() << message;
        }
        catch (const CException& inError)
        {
            EXPECT_NE(std::string(inError.what()).find(message), std::string::npos) << inError.what();
        }
    }
    // Where each failure says it comes from: the submenu readers name themselves, the rest the manager.
    const std::pair<std::string, std::string> sources[] = {
        {R"(<cablemanager param="90" nb-inputs="1" nb-outputs="3"/>)", "jucevelmoralib/src/widgets/CableManager"},
        {R"(<cablemanager param="90" nb-inputs="2" nb-outputs="3" none-index="0"/>)",
         "jucevelmoralib/src/widgets/CableManager"},
        {R"(<cablemanager param="90" nb-inputs="1" nb-outputs="3" none-index="0" gravity="heavy"/>)",
         "jucevelmoralib/src/widgets/CableManager"},
        {R"(<cablemanager param="90" nb-inputs="1" nb-outputs="3" none-index="0"><input-submenu title="A" display-order="x"/></cablemanager>)",
         "AddInputSubMenu"},
        {R"(<cablemanager param="90" nb-inputs="1" nb-outputs="3" none-index="0"><output-submenu title="A" display-order="0_1"/></cablemanager>)",
         "AddOutputSubMenu"},
        // An empty piece begins with no number, wherever it stands.
        {R"(<cablemanager param="90" nb-inputs="1" nb-outputs="3" none-index="0"><input-submenu title="A" display-order="0__0"/></cablemanager>)",
         "AddInputSubMenu"},
        {R"(<cablemanager param="90" nb-inputs="1" nb-outputs="3" none-index="0"><input-submenu title="A" display-order="_0"/></cablemanager>)",
         "AddInputSubMenu"},
        {R"(<cablemanager param="90" nb-inputs="1" nb-outputs="3" none-index="0"><input-submenu title="A" display-order="0_"/></cablemanager>)",
         "AddInputSubMenu"},
    };
    for (const auto& [xml, source] : sources)
    {
        try
        {
            Create(xml);
            ADD_FAILURE() << xml;
        }
        catch (const CException& inError)
        {
            EXPECT_EQ(inError.GetLocation(), source) << inError.what();
        }
    }
}

TEST_F(CableManagerTest, EachRopeNumberLandsInItsOwnFieldFromTheElementOnly)
{
    using Field = double CableManager::Physics::*;
    const std::pair<const char*, Field> fields[] = {
        {"gravity", &CableManager::Physics::mGravity},
        {"spring_damping", &CableManager::Physics::mSpringDamping},
        {"air_damping", &CableManager::Physics::mAirDamping},
        {"spring_strength", &CableManager::Physics::mSpringStrength},
        {"delta_time", &CableManager::Physics::mDeltaTime},
        {"mass", &CableManager::Physics::mMass},
        {"finger_strength", &CableManager::Physics::mFingerStrength},
        {"finger_size", &CableManager::Physics::mFingerSize},
        {"cable_tension", &CableManager::Physics::mCableTension},
    };
    // A style's physics are never the manager's.
    auto styles = xml_tools::ParseString(R"(<predefined-style gravity="1" mass="1" finger_active="false"/>)");
    shared.GetStyles()["S"] = styles.GetFirstElement();
    const CableManager::Physics defaults;
    for (const auto& [name, field] : fields)
    {
        const auto bay = Create(std::string(R"(<cablemanager param="90" nb-inputs="1" nb-outputs="3" )") +
                                R"(none-index="0" predefined-style="S" )" + name + R"(="7.25"/>)");
        for (const auto& [other, otherField] : fields)
            EXPECT_EQ(bay->mPhysics.*otherField, other == name ? 7.25 : defaults.*otherField) << name << " " << other;
        EXPECT_TRUE(bay->mPhysics.mFingerActive) << name;
    }
}

TEST_F(CableManagerTest, RopeNumbersAndSubmenuOrders)
{
    // Numbers are read as single-precision values, whatever the host's locale: the number the text
    // begins with.
    auto bay = Create(R"(<cablemanager param="90" nb-inputs="1" nb-outputs="3" none-index="0" gravity="250.5" )"
                      R"(air_damping="0.04" finger_active="false" mass="0.5kg"/>)");
    EXPECT_EQ(bay->mPhysics.mGravity, 250.5);
    EXPECT_EQ(bay->mPhysics.mMass, 0.5);
    EXPECT_EQ(bay->mPhysics.mAirDamping, static_cast<double>(0.04f));
    EXPECT_FALSE(bay->mPhysics.mFingerActive);
    EXPECT_EQ(bay->mPhysics.mSpringStrength, 15.0) << "an absent attribute keeps its exact default";

    // A submenu's attributes fall back to the manager's style.
    auto styles = xml_tools::ParseString(R"(<predefined-style title="S" display-order="0"/>)");
    shared.GetStyles()["S"] = styles.GetFirstElement();
    auto ordered =
        Create(R"(<cablemanager param="90" nb-inputs="2" nb-outputs="3" none-index="0" predefined-style="S">)"
               R"(<multiple_params param="91"/>)"
               R"(<output-submenu title="Mod" display-order="2_1"/><output-submenu title="Styled"/>)"
               R"(</cablemanager>)");
    ASSERT_EQ(ordered->mOutputSubMenus.size(), 2u);
    ASSERT_EQ(ordered->mOutputSubMenus[0].mEntries.size(), 2u);
    EXPECT_EQ(ordered->mOutputSubMenus[0].mEntries[0].mIndex, 2);
    EXPECT_EQ(ordered->mOutputSubMenus[0].mEntries[1].mIndex, 1);
    EXPECT_EQ(ordered->mOutputSubMenus[1].mTitle, "Styled");
    ASSERT_EQ(ordered->mOutputSubMenus[1].mEntries.size(), 1u) << "the order comes from the style";
    EXPECT_EQ(ordered->mOutputSubMenus[1].mEntries[0].mIndex, 0);
}

TEST_F(CableManagerTest, MenuEntrySlotsCountAcrossSubmenus)
{
    auto bay = Bay(R"(<input-submenu title="A" display-order="0_1"/><input-submenu title="B" display-order="1_0"/>)"
                   R"(<output-submenu title="C" display-order="1_2"/><output-submenu display-order="1"/>)");
    ASSERT_EQ(bay->mInputSubMenus.size(), 2u);
    EXPECT_EQ(bay->mOutputSubMenus.size(), 1u) << "an element without a title is skipped";
    Testing::CallSlot<void(int, int)>(*bay, "SetInputMenuItemEnabled", 3, 0);
    EXPECT_FALSE(bay->mInputSubMenus[1].mEntries[1].mEnabled);
    for (const int index : {4, -1})
        Testing::CallSlot<void(int, int)>(*bay, "SetInputMenuItemEnabled", index, 0);
    int disabled = 0;
    for (const auto& menu : bay->mInputSubMenus)
        for (const auto& entry : menu.mEntries)
            disabled += entry.mEnabled ? 0 : 1;
    EXPECT_EQ(disabled, 1);
    Testing::CallSlot<void(int, int)>(*bay, "SetInputSubMenuEnabled", 2, 0);
    EXPECT_TRUE(bay->mInputSubMenus[0].mEnabled && bay->mInputSubMenus[1].mEnabled);
    Testing::CallSlot<void(int, int)>(*bay, "SetOutputSubMenuEnabled", 0, 0);
    EXPECT_FALSE(bay->mOutputSubMenus[0].mEnabled);
    Testing::CallSlot<void(int, int)>(*bay, "SetOutputMenuItemEnabled", 1, 0);
    EXPECT_FALSE(bay->mOutputSubMenus[0].mEntries[1].mEnabled);
}

TEST_F(CableManagerTest, DraggingAConnectedInputMovesItInOneUndoStep)
{
    auto bay = Bay();
    Connect(*bay, 90, 1);
    generator.mWrites.clear();
    auto& from = *bay->mInputs[0];
    const auto left = juce::ModifierKeys::leftButtonModifier;
    bay->onSmartComponentMouseDrag(&from, At(from, {40, 40}, left));
    EXPECT_EQ(bay->mDragMode, 2) << "the cable hangs from its output";
    EXPECT_TRUE(bay->mCurrentCable.GetStyle().isVisible());
    bay->onSmartComponentMouseDrag(&from, At(from, {20, 120}, left));
    EXPECT_EQ(bay->mCurrentCable.GetPoints().back().mY, 120.0);
    bay->onSmartComponentMouseUp(&from, At(from, {15, 125}, left));
    EXPECT_EQ(generator.mWrites,
              (std::vector<std::string>{"value 90 " + std::to_string(0.0f), "value 91 " + std::to_string(0.5f)}));
    EXPECT_EQ(undo.mCalls, (std::vector<std::string>{"begin  1", "end 0"}));
    EXPECT_EQ(bay->mDragMode, 0);
    EXPECT_FALSE(bay->mCurrentCable.GetStyle().isVisible());

    // From an unconnected input onto an output; dropped nowhere, nothing connects.
    generator.mWrites.clear();
    auto& second = *bay->mInputs[1];
    bay->onSmartComponentMouseDrag(&second, At(second, {60, 120}, left));
    EXPECT_EQ(bay->mDragMode, 2);
    bay->onSmartComponentMouseUp(&second, At(second, {150, 100}, left));
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"value 91 " + std::to_string(0.0f)}));
    generator.mParams[91].mValue = 0.0f;
    bay->onSmartComponentMouseDrag(&second, At(second, {60, 120}, left));
    EXPECT_EQ(bay->mDragMode, 1);
    bay->onSmartComponentMouseUp(&second, At(second, {255, 65}, left));
    EXPECT_EQ(generator.mWrites.back(), "value 91 " + std::to_string(0.5f));
}

TEST_F(CableManagerTest, DragsHighlightThePossibleTargetsUntilRelease)
{
    struct Case
    {
        bool mFromOutput;
        int mConnectedItem; // of the first input
        int mMode;
        bool mInputsLit;
        bool mOutputsLit;
    };
    const Case cases[] = {
        {false, 1, 2, true, false}, // a connected input: the cable hangs from its output
        {false, 0, 1, false, true}, // a free input looks for an output
        {true, 0, 3, true, false},  // an output looks for an input
    };
    // A jack is lit through its drawable's border.
    const auto lit = [](const auto& inJacks)
    {
        return std::all_of(inJacks.begin(), inJacks.end(),
                           [](SmartComponent* inJack) { return inJack->GetNormalDrawable().HasBorder(); });
    };
    const auto dark = [](const auto& inJacks)
    {
        return std::none_of(inJacks.begin(), inJacks.end(),
                            [](SmartComponent* inJack) { return inJack->GetNormalDrawable().HasBorder(); });
    };
    const auto left = juce::ModifierKeys::leftButtonModifier;
    for (const Case& c : cases)
    {
        auto bay = Bay();
        Connect(*bay, 90, c.mConnectedItem);
        ASSERT_TRUE(dark(bay->mInputs) && dark(bay->mOutputs));
        SmartComponent& from = c.mFromOutput ? static_cast<SmartComponent&>(*bay->mOutputs[1]) : *bay->mInputs[0];
        bay->onSmartComponentMouseDrag(&from, At(from, {150, 100}, left));
        EXPECT_EQ(bay->mDragMode, c.mMode);
        EXPECT_TRUE(c.mInputsLit ? lit(bay->mInputs) : dark(bay->mInputs)) << c.mMode;
        EXPECT_TRUE(c.mOutputsLit ? lit(bay->mOutputs) : dark(bay->mOutputs)) << c.mMode;
        bay->onSmartComponentMouseUp(&from, At(from, {150, 100}, left));
        EXPECT_TRUE(dark(bay->mInputs) && dark(bay->mOutputs)) << c.mMode;
    }
}

TEST_F(CableManagerTest, ADropConnectsOnlyTheJackThatTakesThePointer)
{
    auto bay = Bay();
    auto& input = *bay->mInputs[1];
    const auto left = juce::ModifierKeys::leftButtonModifier;
    // A widget over the LFO output takes the drop: nothing connects.
    SmartComponent cover("cover");
    cover.setBounds(245, 55, 30, 30);
    bay->addAndMakeVisible(cover);
    generator.mWrites.clear();
    bay->onSmartComponentMouseDrag(&input, At(input, {60, 120}, left));
    ASSERT_EQ(bay->mDragMode, 1);
    bay->onSmartComponentMouseUp(&input, At(input, {255, 65}, left));
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"value 91 " + std::to_string(0.0f)}));
    // Uncovered, the same drop connects.
    bay->removeChildComponent(&cover);
    bay->onSmartComponentMouseDrag(&input, At(input, {60, 120}, left));
    bay->onSmartComponentMouseUp(&input, At(input, {255, 65}, left));
    EXPECT_EQ(generator.mWrites.back(), "value 91 " + std::to_string(0.5f));
}

TEST_F(CableManagerTest, AnOutputDraggedOntoAnInputReplacesItsConnection)
{
    auto bay = Bay();
    Connect(*bay, 91, 1);
    auto& env = *bay->mOutputs[2];
    // The right button or control never starts a cable.
    for (const auto mods : {juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::ctrlModifier})
    {
        bay->onSmartComponentMouseDrag(&env, At(env, {150, 100}, mods));
        EXPECT_EQ(bay->mDragMode, 0);
        EXPECT_FALSE(bay->mCurrentCable.GetStyle().isVisible());
    }
    generator.mWrites.clear();
    const auto left = juce::ModifierKeys::leftButtonModifier;
    bay->onSmartComponentMouseDrag(&env, At(env, {150, 100}, left));
    ASSERT_EQ(bay->mDragMode, 3);
    bay->onSmartComponentMouseUp(&env, At(env, {15, 125}, left));
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"value 91 " + std::to_string(1.0f)}));
    EXPECT_TRUE(undo.mCalls.empty()) << "only a drag from an input opens an undo step";
}

TEST_F(CableManagerTest, AnOpenTransactionIsKeptAndACutOffDragClosesItsOwn)
{
    {
        auto bay = Bay();
        undo.BeginTransaction("outer", 1);
        auto& jack = *bay->mInputs[0];
        bay->onSmartComponentMouseDrag(&jack, At(jack, {40, 40}, juce::ModifierKeys::leftButtonModifier));
        EXPECT_FALSE(bay->mUndoTransactionOpen);
        undo.EndTransaction(false);
    }
    undo.mCalls.clear();
    {
        auto bay = Bay();
        auto& jack = *bay->mInputs[0];
        bay->onSmartComponentMouseDrag(&jack, At(jack, {40, 40}, juce::ModifierKeys::leftButtonModifier));
        EXPECT_TRUE(bay->mUndoTransactionOpen);
    }
    EXPECT_EQ(undo.mCalls, (std::vector<std::string>{"begin  1", "end 0"}));
    EXPECT_FALSE(undo.IsInTransaction());
}

TEST_F(CableManagerTest, JackMenus)
{
    auto bay =
        Bay(R"(<input-submenu title="Dest" display-order="1_0"/><output-submenu title="Mod" display-order="1_2"/>)");
    auto& input = *bay->mInputs[0];
    // A left click opens nothing; the right button or control does.
    bay->onSmartComponentClicked(&input, At(input, {15, 25}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(menus.empty());
    bay->onSmartComponentClicked(&input, At(input, {15, 25}, juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(Items(menus.back()), (std::vector<std::pair<int, std::string>>{{11, "LFO"}, {12, "Env"}}))
        << "at the none index there is nothing to remove";
    generator.mWrites.clear();
    pick(0);
    EXPECT_TRUE(generator.mWrites.empty()) << "a dismissed menu writes nothing";
    pick(12);
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"value 90 " + std::to_string(1.0f)}));

    Connect(*bay, 90, 2);
    bay->onSmartComponentClicked(&input, At(input, {15, 25}, juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ(Items(menus.back()).back(), (std::pair<int, std::string>{2, "Remove Connection"}));
    generator.mWrites.clear();
    pick(2);
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"value 90 " + std::to_string(0.0f)}));

    // A jack without a none index of its own removes through the bay's.
    bay->mInputs[0]->mNoneIndex = -1;
    bay->onSmartComponentClicked(&input, At(input, {15, 25}, juce::ModifierKeys::rightButtonModifier));
    generator.mWrites.clear();
    pick(2);
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"value 90 " + std::to_string(0.0f)}));

    // On an output: one entry per input position, and the removal of every connection to it.
    auto& output = *bay->mOutputs[2];
    Connect(*bay, 91, 2);
    bay->onSmartComponentClicked(&output, At(output, {255, 145}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(Items(menus.back()),
              (std::vector<std::pair<int, std::string>>{{11, "Dest 91"}, {10, "Dest 90"}, {2, "Remove Connections"}}));
    generator.mWrites.clear();
    pick(10);
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"value 90 " + std::to_string(1.0f)}));
    // The callback outlives a closed editor without touching it.
    auto late = pick;
    bay.reset();
    generator.mWrites.clear();
    late(2);
    EXPECT_TRUE(generator.mWrites.empty());
}

} // namespace

// The stand-alone parameter, preset and MIDI-assignment model that widgets run against without an
// edit controller.

#include "jucevelmoralib/src/declarative/basics/BasicModel.h"
#include "jucevelmoralib/src/declarative/basics/BasicUIBuilder.h"

#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetLoader.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/product/ProductBuilderParts.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// Nothing in the system adds entries; the tests do, and take them out again.
class BasicParametersDescriptorsTestAccess
{
public:
    static BasicParamEntry& Add(uint32_t inId)
    {
        BasicParamEntry& entry = BasicParametersDescriptors::GetInstance().mEntries[inId];
        entry.mId = static_cast<int32_t>(inId);
        return entry;
    }
    static void Clear() { BasicParametersDescriptors::GetInstance().mEntries.clear(); }
};

} // namespace Velmora::JuceVelmoraLib

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Access = BasicParametersDescriptorsTestAccess;

namespace {

class TextView : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    TextView() : SmartComponent("view"), IViewControlled(nullptr, {}, this) {}
    void OnParamChanged(uint32_t inParamId) override { mChanged.push_back(inParamId); }
    std::string GetTextForValue(uint32_t inParamId, float inValue) override
    {
        return "view " + std::to_string(inParamId) + " " + std::to_string(inValue);
    }
    std::vector<uint32_t> mChanged;
};

class BasicModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Access::Clear();
        DeclarativeUI::RegisterProductBuilderParts();
    }
    void TearDown() override { Access::Clear(); }
};

TEST_F(BasicModel, AnIdentifierWithoutAnEntryReadsTheDefaultsAndIgnoresWrites)
{
    TextView view;
    BasicParameterController bound(77, &view);
    BasicParameterController unbound(12345, nullptr);
    for (const BasicParameterController* controller : {&bound, &unbound})
    {
        EXPECT_FLOAT_EQ(controller->GetValue(), 0.5f);
        EXPECT_FLOAT_EQ(controller->GetDefaultValue(), 0.5f);
        EXPECT_FLOAT_EQ(controller->GetDisplayValue(), 0.5f);
        EXPECT_EQ(controller->GetTextDescription(), "Hello world !");
        EXPECT_EQ(controller->GetName(), "");
        EXPECT_FALSE(controller->HasName());
        EXPECT_EQ(controller->GetItemCount(), 0);
        EXPECT_EQ(controller->GetIndex(), 0);
        EXPECT_EQ(controller->GetDataValue().mData, nullptr);
        EXPECT_EQ(controller->GetProcessorIndex(), -1);
        // No fixed block size is known: no length to size a buffer with.
        EXPECT_EQ(controller->GetDataSize(), 0u);
    }
    EXPECT_EQ(bound.GetValueText(), view.GetTextForValue(77, 0.5f));
    EXPECT_EQ(unbound.GetValueText(), "");

    bound.SetValue(true, 0.9f);
    const char bytes[] = "abc";
    bound.SetDataValue(bytes, 3, true);
    EXPECT_FLOAT_EQ(bound.GetValue(), 0.5f);
    EXPECT_FALSE(bound.IsDataParam());
    EXPECT_TRUE(view.mChanged.empty());
}

TEST_F(BasicModel, ItemIndexDisplayValueAndValueText)
{
    BasicParamEntry& items = Access::Add(1);
    items.mItemNames = {"Low", "Mid", "High"};
    items.mUnit = "dB";
    BasicParameterController controller(1, nullptr);
    struct Case
    {
        float mValue;
        int32_t mIndex;
        const char* mText;
    };
    for (const Case& test : {Case{1.0f, 2, "High dB"}, Case{0.999f, 2, "High dB"}, Case{0.0f, 0, "Low dB"},
                             Case{0.5f, 1, "Mid dB"}, Case{-0.3f, 0, "Low dB"}})
    {
        controller.SetValue(false, test.mValue);
        EXPECT_EQ(controller.GetIndex(), test.mIndex) << test.mValue;
        EXPECT_EQ(controller.GetValueText(), test.mText) << test.mValue;
    }
    items.mDiscrete = true;
    controller.SetValue(false, 0.7f);
    EXPECT_FLOAT_EQ(controller.GetDisplayValue(), 2.0f);

    // A reversed linear mapping over 10..20 that is scaled into its range.
    BasicParamEntry& ranged = Access::Add(2);
    ranged.mMapping.SetRange(10.0f, 20.0f);
    ranged.mMapping.SetFlipped(true);
    BasicParameterController reversed(2, nullptr);
    reversed.SetValue(false, 0.25f);
    EXPECT_FLOAT_EQ(reversed.GetDisplayValue(), 17.5f);
    ranged.mMapping.SetFlipped(false);
    EXPECT_FLOAT_EQ(reversed.GetDisplayValue(), 12.5f);
}

TEST_F(BasicModel, DataBlocksAndViewNotifications)
{
    Access::Add(5);
    TextView first;
    TextView second;
    BasicParameterController a(5, &first);
    BasicParameterController b(5, &second);

    a.SetDataValue(nullptr, 4, true);
    ASSERT_EQ(a.GetDataValue().mSize, 4u);
    EXPECT_EQ(std::memcmp(a.GetDataValue().mData, "\0\0\0\0", 4), 0);
    EXPECT_TRUE(a.IsDataParam());
    EXPECT_EQ(first.mChanged, std::vector<uint32_t>{5});
    EXPECT_EQ(second.mChanged, std::vector<uint32_t>{5});

    // An embedded zero byte stays part of the text.
    const char bytes[] = {'x', '\0', 'y'};
    b.SetDataValue(bytes, 3, false);
    EXPECT_EQ(a.GetStringValue(), std::string(bytes, 3));
    EXPECT_EQ(first.mChanged.size(), 1u);

    // Size 0: no block, but still a data parameter.
    a.SetDataValue(bytes, 0, false);
    EXPECT_EQ(a.GetDataValue().mData, nullptr);
    EXPECT_EQ(a.GetStringValue(), "");
    EXPECT_TRUE(a.IsDataParam());

    b.SetValue(true, 0.25f);
    EXPECT_FLOAT_EQ(a.GetValue(), 0.25f);
    EXPECT_EQ(first.mChanged.size(), 2u);
}

TEST_F(BasicModel, RetargetMovesTheViewBetweenEntries)
{
    Access::Add(10);
    Access::Add(11).mValue = 0.75f;
    TextView view;
    {
        BasicParameterController controller(10, &view);
        EXPECT_EQ(BasicParametersDescriptors::GetInstance().Find(10)->mViews.count(&view), 1u);

        controller.Retarget(11);
        EXPECT_EQ(BasicParametersDescriptors::GetInstance().Find(10)->mViews.count(&view), 0u);
        EXPECT_EQ(BasicParametersDescriptors::GetInstance().Find(11)->mViews.count(&view), 1u);
        EXPECT_FLOAT_EQ(controller.GetValue(), 0.75f);

        // No entry: registered nowhere, but reads follow the new identifier.
        controller.Retarget(999);
        EXPECT_TRUE(BasicParametersDescriptors::GetInstance().Find(11)->mViews.empty());
        EXPECT_EQ(controller.GetParamId(), 999u);
        EXPECT_FLOAT_EQ(controller.GetValue(), 0.5f);
        controller.Retarget(10);
    }
    EXPECT_TRUE(BasicParametersDescriptors::GetInstance().Find(10)->mViews.empty());
}

TEST_F(BasicModel, TheWrapperMovesValuesBetweenPresetsAndTheTable)
{
    Access::Add(20).mName = "Cutoff";
    BasicParamEntry& text = Access::Add(21);
    text.mName = "Label";
    text.mHoldsData = true;
    text.mData = {'h', 'i'};
    BasicPresetParamWrapper wrapper(nullptr);

    EXPECT_EQ(wrapper.GetParamIds(3, 7), (std::vector<uint32_t>{20, 21}));
    PresetData preset;
    wrapper.StoreParamInPreset(preset, 20);
    wrapper.StoreParamInPreset(preset, 21);
    // The default entry takes part too: 0.5 under the empty name.
    wrapper.StoreParamInPreset(preset, 4242);
    EXPECT_EQ(preset.mFloatValues, (std::map<std::string, float>{{"Cutoff", 0.5f}, {"", 0.5f}}));
    EXPECT_EQ(preset.mStringValues, (std::map<std::string, std::string>{{"Label", "hi"}}));

    preset.mFloatValues["Cutoff"] = 0.1f;
    preset.mStringValues["Label"] = std::string("a\0b", 3);
    TextView view;
    BasicParameterController cutoff(20, &view);
    BasicParameterController label(21, &view);
    wrapper.ApplyParamFromPreset(preset, 20);
    wrapper.ApplyParamFromPreset(preset, 21);
    wrapper.ApplyParamFromPreset(preset, 4242);
    EXPECT_FLOAT_EQ(cutoff.GetValue(), 0.1f);
    EXPECT_EQ(label.GetStringValue(), std::string("a\0b", 3));
    EXPECT_TRUE(view.mChanged.empty());

    struct Version
    {
        int32_t mKey;
        const char* mText;
    };
    for (const Version& version : {Version{3, "2.2"}, Version{6, "3.3"}, Version{60, "1.1.1.1"}, Version{13, ""}})
        EXPECT_EQ(wrapper.GetInstrumentVersion(version.mKey), version.mText) << version.mKey;
}

TEST_F(BasicModel, ThePresetManagerLoadsSynchronouslyWithoutABrowser)
{
    BasicPresetManager manager;
    EXPECT_FALSE(manager.IsSoundDesignMode());
    EXPECT_FALSE(manager.HasPresetBrowserController());
    ASSERT_NE(manager.GetPresetLoader(), nullptr);
    auto* wrapper = dynamic_cast<BasicPresetParamWrapper*>(manager.GetPresetParamWrapper());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->GetManager(), &manager);

    PresetData preset;
    preset.mId.mName = "Pad";
    preset.mId.mBank = "Mine";
    PresetLoader::PresetToLoadInfo info;
    info.mPresetPath = "/nowhere/Pad";
    info.mAsync = false;
    EXPECT_NO_THROW(manager.GetPresetLoader()->ApplyPresetToLoad(info, preset));
}

// The widget editor runs on these answers: a user preset allowed, macros and mappings taken as done,
// a state preset with the blank identity, names passed through unchanged; no undo history, no
// hardware, no preferences.
TEST_F(BasicModel, ThePresetManagerAnswersAsAManagerWithoutAController)
{
    BasicPresetManager manager;
    const PresetDataId user;
    std::string text = "untouched";
    std::unique_ptr<DeclarativeUI::UIBuilder> builder;
    DeclarativeUI::SmartComponent root("root");
    const PresetData blank;
    const std::vector<std::pair<const char*, std::function<bool()>>> cases = {
        {"IsUserPresetAllowed", [&] { return manager.IsUserPresetAllowed(user); }},
        {"GenerateMacrosForPart", [&] { return manager.GenerateMacrosForPart(1, 0, true); }},
        {"LoadCurrentMappingSlot", [&] { return manager.LoadCurrentMappingSlot(); }},
        {"ApplyPresetData", [&] { return manager.ApplyPresetData(blank); }},
        {"ApplyPresetAsState", [&] { return !manager.ApplyPresetAsState(blank); }},
        {"GetStatePresetData",
         [&]
         {
             const PresetData state = manager.GetStatePresetData();
             return state == blank && state.mId.mLegacyType == "Unknown" && state.mId.mLegacySubtype == "Custom";
         }},
        {"GetParamNameFromDisplayName", [&] { return manager.GetParamNameFromDisplayName("Cutoff") == "Cutoff"; }},
        {"SetCurrentPart",
         [&]
         {
             manager.SetCurrentPart(2);
             return manager.GetCurrentPart() == 2 && !manager.IsPresetModified();
         }},
        {"GetUndoSystem",
         [&] { return manager.GetUndoSystem() == nullptr && manager.GetUndoSystemGetter() == nullptr; }},
        {"GetHardwareManager", [&] { return manager.GetHardwareManager() == nullptr; }},
        {"GetSlotStringPreference",
         [&] { return !manager.GetSlotStringPreference("__SKIN__", text, 0) && text == "untouched"; }},
        {"CreateUIBuilder",
         [&]
         {
             manager.CreateUIBuilder(0, root, builder);
             return builder == nullptr && manager.GetCurrentUIBuilder() == nullptr;
         }},
    };
    for (const auto& [name, check] : cases)
        EXPECT_TRUE(check()) << name;
}

TEST_F(BasicModel, NothingIsEverMidiAssigned)
{
    BasicMidiAssignmentManager manager;
    EXPECT_FALSE(manager.IsPitchBendController(0));
    EXPECT_FALSE(manager.IsAftertouchController(0));
    EXPECT_TRUE(manager.CheckAssignmentDimensions(1, 7));
    manager.SetMidiAssignMode(true);
    EXPECT_FALSE(manager.IsMidiAssignModeOn());
    manager.SetParamIdSelectedForMidiCCAssignment(4, true);
    EXPECT_EQ(manager.GetParamIdSelectedForMidiCCAssignment(), 0xFFFFFFFFu);
    EXPECT_EQ(manager.GetMidiAssignParamId(), 0xFFFFFFFFu);
    EXPECT_EQ(manager.GetParamIdMidiAssignmentChangedParamId(), 0xFFFFFFFFu);
    EXPECT_EQ(manager.GetParamName(4), "");
}

TEST_F(BasicModel, TheBasicBuilderNamesParametersFromTheTable)
{
    DeclarativeUI::SmartComponent root("root");
    BasicUIBuilder builder(&root);
    Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("gui", CLog::kDebug);
    bool internal = false;

    // Empty table: only the default entry's empty name resolves, and nothing is dumped.
    EXPECT_EQ(builder.ResolveParamId("knob", "", internal), 0u);
    try
    {
        builder.ResolveParamId("knob", "x", internal);
        ADD_FAILURE() << "an unknown name must throw";
    }
    catch (const CException& inError)
    {
        EXPECT_EQ(inError.GetText(), "Param not found: x");
        EXPECT_EQ(std::string(inError.what()), "Param not found: x(jucevelmoralib/src/basics/BasicModel:145)");
    }
    EXPECT_TRUE(log.Contains("Param not found: x"));
    log.Clear();
    builder.DumpParametersInfos(true);
    EXPECT_TRUE(log.Messages().empty());

    Access::Add(0).mName = "Cutoff";
    Access::Add(2).mName = "Reso";
    EXPECT_EQ(builder.ResolveParamId("knob", "Reso", internal), 2u);
    EXPECT_EQ(builder.ResolveParamId("knob", "Cutoff", internal), 0u);
    // Identifiers from 0 below the number of entries: the gap shows the default entry, Reso is past it.
    builder.DumpParametersInfos(true);
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"Param: " + std::string(14, ' ') + "Cutoff - Id:     0 - Val:    0.5",
                                        "Param: " + std::string(20, ' ') + " - Id:     1 - Val:    0.5"}));
}

TEST_F(BasicModel, TheBasicBuilderBindsViewsAndRenewsItsManagers)
{
    Access::Add(2).mName = "Reso";
    Access::Add(3).mName = "Drive";
    TextView view;
    {
        DeclarativeUI::SmartComponent root("root");
        BasicUIBuilder builder(&root);
        EXPECT_TRUE(CSingleton<BasicPresetManager>::IsCreated());
        EXPECT_TRUE(CSingleton<BasicMidiAssignmentManager>::IsCreated());
        EXPECT_EQ(&builder.GetPresetManager(), &BasicPresetManager::GetInstance());

        auto controller = builder.CreateController(2, &view, &view);
        ASSERT_NE(controller, nullptr);
        EXPECT_TRUE(BasicParametersDescriptors::GetInstance().Resolve(2).mViews.contains(&view));
        builder.RetargetParameterController(controller.get(), 3);
        builder.RetargetParameterController(nullptr, 2); // ignored
        EXPECT_EQ(controller->GetName(), "Drive");
        EXPECT_FALSE(BasicParametersDescriptors::GetInstance().Resolve(2).mViews.contains(&view));
        EXPECT_TRUE(BasicParametersDescriptors::GetInstance().Resolve(3).mViews.contains(&view));
        auto plain = builder.CreateParameterController(2, 0, nullptr);
        EXPECT_EQ(plain->GetName(), "Reso");
    }
    // The managers go with the builder; the table stays.
    EXPECT_FALSE(CSingleton<BasicPresetManager>::IsCreated());
    EXPECT_FALSE(CSingleton<BasicMidiAssignmentManager>::IsCreated());
    EXPECT_EQ(BasicParametersDescriptors::GetInstance().GetEntries().size(), 2u);
    DeclarativeUI::SmartComponent root("root");
    BasicUIBuilder next(&root);
    EXPECT_TRUE(CSingleton<BasicPresetManager>::IsCreated());
}

} // namespace

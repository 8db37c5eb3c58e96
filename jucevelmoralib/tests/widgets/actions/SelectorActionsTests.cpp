#include "jucevelmoralib/src/widgets/actions/CopySelector.h"
#include "jucevelmoralib/src/widgets/actions/ParamBlockSelector.h"
#include "jucevelmoralib/src/widgets/curves/BasicMultiPointEnvelopEditor.h"
#include "jucevelmoralib/tests/widgets/PanelPresetTestSupport.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

namespace Velmora::Testing {
namespace {

using JuceVelmoraLib::CopyIcon;
using JuceVelmoraLib::CopySelector;
using JuceVelmoraLib::ParamBlockSelector;

class BoundView : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    BoundView(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
              const std::vector<uint32_t>& inIds)
        : SmartComponent(inName), IViewControlled(inGenerator, inIds, this)
    {
    }
    void OnParamChanged(uint32_t) override {}

    std::vector<uint32_t> Ids() const
    {
        std::vector<uint32_t> ids;
        for (const auto& slot : GetParamSlots())
            ids.push_back(slot.mParamId);
        return ids;
    }
};

class ParamBlockSelectorTest : public PanelPresetFixture
{
protected:
    ParamBlockSelectorTest()
    {
        for (uint32_t osc = 0; osc < 4; ++osc)
            for (uint32_t j = 0; j < 12; ++j)
                Params().mParams[40 + 12 * osc + j] =
                    FakeParameter("OSC" + std::to_string(osc + 1) + (j == 0 ? "_Wave" : "_P" + std::to_string(j)));
        Params().mParams[39] = FakeParameter("LFO_Rate");
        Params().mParams[90] = FakeParameter("Osc Select", {"1", "2", "3", "4"}, 0.0f, 0.0f, 0, 0);
        ResolveParamsByName();
        builder.GetShared().GetComponents()["Knob"] = &knob;
        builder.GetShared().GetComponents()["Mixed"] = &mixed;
    }

    ParamBlockSelector& Build(const std::string& inTarget, const std::string& inExtra = {})
    {
        return BuildAction<ParamBlockSelector>(
            R"(<param_block_selector title="S" param="90" block-start-param="OSC${BLOCK_IDX}_Wave" )" + inExtra + ">" +
            inTarget + "</param_block_selector>");
    }

    void Choose(ParamBlockSelector& ioSelector, int32_t inIndex)
    {
        Params().mParams[90].mIndex = inIndex;
        ioSelector.OnParamChanged(90);
    }

    BoundView knob{"Knob", &builder, {40, 45, DeclarativeUI::IViewControlled::kNoParamId}};
    BoundView mixed{"Mixed", &builder, {41, 39}};
};

TEST_F(ParamBlockSelectorTest, MovesTargetsByWholeBlocksAndAnnouncesEachMove)
{
    auto& selector = Build(R"(<smartcomponent title="Knob"/>)");
    ASSERT_EQ(selector.GetBlocks().size(), 1u);
    EXPECT_EQ(selector.GetBlocks()[0].mSize, 12u);
    SignalRecorder signals;
    signals.Connect(selector, "BlockUpdating");
    signals.Connect(selector, "BlockUpdated");
    Choose(selector, 2);
    EXPECT_EQ(knob.Ids(), (std::vector<uint32_t>{64, 69, DeclarativeUI::IViewControlled::kNoParamId}));
    Choose(selector, 1);
    EXPECT_EQ(knob.Ids(), (std::vector<uint32_t>{52, 57, DeclarativeUI::IViewControlled::kNoParamId}));
    Choose(selector, 1);
    EXPECT_EQ(signals.mSeen, (std::vector<std::string>{"BlockUpdating 1", "BlockUpdating 0", "BlockUpdated",
                                                       "BlockUpdating 1", "BlockUpdating 0", "BlockUpdated"}));
    // Beyond the id range nothing moves.
    selector.SelectBlockIndex(0x7FFFFFFF);
    EXPECT_EQ(knob.Ids()[0], 52u);
}

TEST_F(ParamBlockSelectorTest, EnvelopeEditorTargetsHearEveryMoveAndBlockChildrenMayBeConditional)
{
    struct Editor : JuceVelmoraLib::BasicMultiPointEnvelopEditor
    {
        using BasicMultiPointEnvelopEditor::BasicMultiPointEnvelopEditor;
        bool Updating() const { return mUpdatingParamBlock; }
    } editor("Env", &builder, {40, 41});
    builder.GetShared().GetComponents()["Env"] = &editor;
    // A "block" child inside a condition still declares its family (here the same one twice would
    // overlap, so the node's own attribute is left out).
    auto& selector = BuildAction<ParamBlockSelector>(
        R"(<param_block_selector title="S" param="90"><if constant="1"><block block-start-param="OSC${BLOCK_IDX}_Wave"/></if>
             <smartcomponent title="Env"/></param_block_selector>)");
    ASSERT_EQ(selector.GetBlocks().size(), 1u);
    selector.onAllGUILoaded();
    std::vector<bool> flags;
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(selector.GetSignal("BlockUpdating", info));
    // Connected after the editor: sees its flag as the editor left it.
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.value)
        ->connect([&](int) { flags.push_back(editor.Updating()); });
    Choose(selector, 1);
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
    EXPECT_EQ(editor.GetParamIdFromIdx(0), 52u);
}

TEST_F(ParamBlockSelectorTest, ParametersOutsideTheBlocksAreRefusedOrLeftInPlace)
{
    EXPECT_TRUE(
        ThrownText([&] { Build(R"(<smartcomponent title="Mixed"/>)"); })
            .starts_with("ParamBlockSelector 'S': Bad parameter in target \"Mixed\":\n  Got param LFO_Rate (id 39)"));
    builder.GetShared().GetActions().clear();
    auto& selector = Build(R"(<smartcomponent title="Mixed"/>)", R"(ignore-params-outside-block-range="1")");
    Choose(selector, 3);
    EXPECT_EQ(mixed.Ids(), (std::vector<uint32_t>{77, 39}));
    builder.GetShared().GetActions().clear();
    EXPECT_EQ(ThrownText([&] { Build({}, R"(block-start-param="OSC${BLOCK_IDX}_P2")"); }),
              "S: block-start-param 'OSC${BLOCK_IDX}_P2' is not the first param of the block. There's at least one "
              "parameter before: 'OSC1_P1'");
}

class CopySelectorTest : public PanelPresetFixture
{
protected:
    CopySelectorTest()
    {
        Params().mStoreWrites = true;
        Params().mParams[200] = FakeParameter("Index", {"-", "1", "2", "3", "4"});
        for (uint32_t k = 1; k <= 8; ++k)
            Params().mParams[200 + k] = FakeParameter("P" + std::to_string(k));
        for (size_t i = 0; i < 4; ++i)
        {
            icons.push_back(std::make_unique<CopyIcon>("Icon" + std::to_string(i + 1), i + 1, false, false));
            icons.back()->SetTooltips("copy", "paste");
            builder.GetShared().GetComponents()[icons.back()->getName().toStdString()] = icons.back().get();
        }
    }

    CopySelector& Build(const std::string& inExtra = R"(transaction_name="Paste slot @")")
    {
        std::string params;
        for (uint32_t k = 0; k <= 8; ++k)
            params += R"(<multiple_params param=")" + std::to_string(200 + k) + R"("/>)";
        return BuildAction<CopySelector>(
            R"(<copyselector title="CS" nb-components="4" copy-text="Copy" copied-text="Copied" paste-text="Paste" )" +
            inExtra + ">" + params +
            R"(<component name="Icon1"/><component name="Icon2"/><component name="Icon3"/><component name="Icon4"/></copyselector>)");
    }

    std::vector<std::unique_ptr<CopyIcon>> icons;
};

TEST_F(CopySelectorTest, FirstClickCopiesSecondClickOpensThePasteTransaction)
{
    auto& selector = Build();
    SignalRecorder signals;
    signals.Connect(selector, "TrigCopy");
    signals.Connect(selector, "TrigPaste");
    EXPECT_EQ(icons[0]->GetText(), "Copy");
    Params().mWrites.clear();
    selector.Click(*icons[2]);
    EXPECT_EQ(Params().mWrites,
              (std::vector<std::string>{"value 200 0.750000", "value 201 0.000000", "value 202 0.000000",
                                        "value 203 1.000000", "value 204 0.000000"}));
    EXPECT_EQ(signals.mSeen, std::vector<std::string>{"TrigCopy"});
    EXPECT_TRUE(icons[2]->IsPulsing());
    EXPECT_EQ(icons[2]->GetText(), "Copied");
    EXPECT_EQ(icons[0]->GetText(), "Paste");
    EXPECT_EQ(icons[0]->GetCopyMode(), 1);

    selector.Click(*icons[1]);
    EXPECT_EQ(presets.mUndo.mCalls, std::vector<std::string>{"begin Paste slot 2 1"});
    EXPECT_EQ(signals.mSeen.back(), "TrigPaste");
    // A second destination click closes the first transaction before opening its own.
    selector.Click(*icons[3]);
    EXPECT_EQ(presets.mUndo.mCalls,
              (std::vector<std::string>{"begin Paste slot 2 1", "end 0", "begin Paste slot 4 1"}));

    SlotOf<void()>(selector, "PasteDone")();
    EXPECT_EQ(presets.mUndo.mCalls.back(), "end 0");
    EXPECT_EQ(presets.mUndo.mOpen, 0);
    EXPECT_EQ(selector.GetState(), 0);
    EXPECT_TRUE(icons[3]->IsPulsing());
    EXPECT_FLOAT_EQ(Params().mParams[200].mValue, 0.0f);
    EXPECT_EQ(icons[1]->GetText(), "Copy");
    EXPECT_EQ(icons[1]->GetCopyMode(), 0);
}

TEST_F(CopySelectorTest, ShowOnCopyIsTheIntegerOneAsAtoiReadsIt)
{
    auto& selector = Build(R"(show-on-copy="1.0")");
    for (auto& icon : icons)
        icon->setVisible(false);
    selector.Click(*icons[2]);
    for (const auto& icon : icons)
        EXPECT_TRUE(icon->isVisible()) << icon->getName();
}

TEST_F(CopySelectorTest, FlashEndsAfterThreeCyclesAndIconsMustExist)
{
    icons[0]->StartFlash();
    int ticks = 0;
    while (icons[0]->IsPulsing() && ticks < 1000)
    {
        icons[0]->AdvancePulse();
        ++ticks;
    }
    EXPECT_EQ(ticks, 78) << "three cycles of 26 ticks";
    EXPECT_EQ(
        ThrownText(
            [&]
            {
                BuildAction<CopySelector>(
                    R"(<copyselector title="X" nb-components="0"><multiple_params param="200"/><component name="Nope"/></copyselector>)");
            }),
        "[Copy Selector] Component Nope does not exist.");
    DeclarativeUI::SmartComponent plain("Plain");
    builder.GetShared().GetComponents()["Plain"] = &plain;
    EXPECT_EQ(
        ThrownText(
            [&]
            {
                BuildAction<CopySelector>(
                    R"(<copyselector title="Y" nb-components="0"><multiple_params param="200"/><component name="Plain"/></copyselector>)");
            }),
        "[Copy Selector] Component Plain is not an CopyIcon.");
    builder.GetShared().GetComponents().erase("Plain");
}

TEST_F(CopySelectorTest, FlashingIconPicture)
{
    auto& icon = *icons[0];
    icon.setSize(12, 8);
    icon.StartFlash();
    for (int tick = 0; tick < 12; ++tick)
        icon.AdvancePulse();
    EXPECT_TRUE(ComponentMatchesReferencePicture(icon, "copy-icon-flash"));
    EXPECT_TRUE(icon.IsPulsing());
}

} // namespace
} // namespace Velmora::Testing

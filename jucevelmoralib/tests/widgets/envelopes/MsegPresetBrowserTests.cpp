// The envelope preset strip: the window of preset buttons in their slots, scrolling, loads into the
// selected envelope as one undoable transaction, and the error popup of a failed load.

#include "jucevelmoralib/src/widgets/actions/LocalPresetManager.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/envelopes/EnvelopeEditors.h"
#include "jucevelmoralib/src/widgets/envelopes/MsegPresetBrowser.h"
#include "jucevelmoralib/tests/declarative/DispatchTestSupport.h"
#include "jucevelmoralib/tests/widgets/PanelPresetTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include <gtest/gtest.h>

namespace Velmora::Testing {
namespace {

using JuceVelmoraLib::LocalPresetManager;
using JuceVelmoraLib::MsegPresetBrowser;

class MsegPresets : public PanelPresetFixture
{
protected:
    MsegPresets()
    {
        Params().mStoreWrites = true;
        Params().mParams[10] = FakeParameter("Level", {}, 0.5f, 0.25f);
        Params().mParams[40] = FakeParameter("Env Selector", {"Off", "E1", "E2"}, 0.0f, 0.0f, 0, 0);
        popup->mMessage = &message;
        popup->addChildComponent(message);
        popup->mButtons[0].mButton = &ok;
        popup->addChildComponent(ok);
        root.addChildComponent(popup);
        root.AddSmartChild(std::move(ownedPopup));
        // Only the placement under the root: the popup's own parts are set by hand above.
        popup->JuceVelmoraLib::ATopLevelComponent::UpdateAfterChildrenLoading();
        builder.GetShared().GetComponents()["MessagePopup"] = popup;
    }

    LocalPresetManager& Manager(int inPresets)
    {
        for (int i = 0; i < inPresets; ++i)
            WriteFile(
                folder / "resources" / "env" / "Factory" / ("P" + std::to_string(i) + ".lp"),
                R"(<?xml version="1.0" encoding="utf-8"?><rootnode><protection flag="Factory"/><size nb-params="1"/><param id="0" value="0.)" +
                    std::to_string(i + 1) + R"("/></rootnode>)");
        return BuildAction<LocalPresetManager>(
            R"(<localpresetmanager title="L" extension="lp" path="env"><controlled-block><controlled param="10"/></controlled-block></localpresetmanager>)");
    }

    // A browser "B" with inSlots slots and inButtons preset buttons, linked to inManager and set up as
    // the builder would.
    std::unique_ptr<MsegPresetBrowser> Browser(LocalPresetManager& ioManager, int inSlots, int inButtons,
                                               const std::string& inAttributes = {})
    {
        documents.push_back(xml_tools::ParseString("<msegpresetbrowser param=\"40\" " + inAttributes + "/>"));
        auto widget = DeclarativeUI::CreateEnvelopeEditorWidget(*documents.back().GetFirstElement(),
                                                                "msegpresetbrowser", "B", builder.GetShared());
        auto browser = std::unique_ptr<MsegPresetBrowser>(dynamic_cast<MsegPresetBrowser*>(widget.release()));
        EXPECT_NE(browser, nullptr);
        browser->setSize(400, 40);
        const auto add = [&browser](const std::string& inName, juce::Rectangle<int> inBounds)
        {
            auto childOwned = std::make_unique<DeclarativeUI::SmartComponent>(inName);
            auto* child = childOwned.get();
            child->setBounds(inBounds);
            browser->addAndMakeVisible(child);
            browser->AddSmartChild(std::move(childOwned));
            return child;
        };
        add("B_ScrollLeft", {0, 0, 20, 40});
        add("B_ScrollRight", {380, 0, 20, 40});
        for (int i = 1; i <= inSlots; ++i)
            add("B_Slot" + std::to_string(i), {20 + 60 * (i - 1), 0, 60, 40});
        for (int i = 1; i <= inButtons; ++i)
            add("B_Preset" + std::to_string(i), {0, 0, 10, 10});
        browser->InitAfterBuild();
        ioManager.AddGuiHandler(*browser);
        browser->InitAfterAllGUILoaded(builder.GetShared());
        return browser;
    }

    void Click(MsegPresetBrowser& ioBrowser, DeclarativeUI::SmartComponent* inComponent)
    {
        ioBrowser.onSmartComponentClicked(inComponent, MakeMouseEvent(*inComponent, {1.0f, 1.0f}));
    }
    static std::vector<size_t> Visible(const MsegPresetBrowser& inBrowser)
    {
        std::vector<size_t> shown;
        for (size_t i = 0; i < inBrowser.GetPresetButtons().size(); ++i)
            if (inBrowser.GetPresetButtons()[i]->isVisible())
                shown.push_back(i);
        return shown;
    }

    std::unique_ptr<JuceVelmoraLib::MessagePopup> ownedPopup =
        std::make_unique<JuceVelmoraLib::MessagePopup>("MessagePopup");
    JuceVelmoraLib::MessagePopup* popup = ownedPopup.get();
    DeclarativeUI::SmartComponent message{"MessagePopup Message"};
    JuceVelmoraLib::IButton ok{"MessagePopup Button0", nullptr, {}};
};

} // namespace

TEST_F(MsegPresets, ScrollingMovesTheWindowWithinThePresets)
{
    struct Case
    {
        int mStep;
        std::vector<size_t> mAfterOneRight;
    };
    for (const Case& c : {Case{1, {1, 2, 3}}, Case{2, {2, 3, 4}}, Case{5, {2, 3, 4}}})
    {
        SCOPED_TRACE(c.mStep);
        documents.clear();
        builder.GetShared().GetActions().clear();
        auto& manager = Manager(5);
        auto browser = Browser(manager, 3, 5, "scroll-step=\"" + std::to_string(c.mStep) + "\"");
        EXPECT_EQ(Visible(*browser), (std::vector<size_t>{0, 1, 2}));
        EXPECT_FALSE(browser->GetScrollLeftButton()->isEnabled());
        EXPECT_TRUE(browser->GetScrollRightButton()->isEnabled());
        EXPECT_EQ(browser->GetPresetButtons()[1]->getBounds(), juce::Rectangle<int>(80, 0, 60, 40));
        Click(*browser, browser->GetScrollRightButton());
        EXPECT_EQ(Visible(*browser), c.mAfterOneRight);
        Click(*browser, browser->GetScrollRightButton());
        Click(*browser, browser->GetScrollRightButton());
        EXPECT_EQ(Visible(*browser), (std::vector<size_t>{2, 3, 4}));
        EXPECT_FALSE(browser->GetScrollRightButton()->isEnabled());
        EXPECT_EQ(browser->GetPresetButtons()[4]->getBounds(), juce::Rectangle<int>(140, 0, 60, 40));
        Click(*browser, browser->GetScrollLeftButton());
        Click(*browser, browser->GetScrollLeftButton());
        Click(*browser, browser->GetScrollLeftButton());
        EXPECT_EQ(Visible(*browser), (std::vector<size_t>{0, 1, 2}));
    }
}

TEST_F(MsegPresets, FewPresetsShowEveryButtonAndDisableScrolling)
{
    auto& manager = Manager(2);
    auto browser = Browser(manager, 3, 2);
    EXPECT_EQ(Visible(*browser), (std::vector<size_t>{0, 1}));
    EXPECT_FALSE(browser->GetScrollLeftButton()->isEnabled());
    EXPECT_FALSE(browser->GetScrollRightButton()->isEnabled());
    Click(*browser, browser->GetScrollRightButton());
    EXPECT_EQ(browser->GetFirstVisible(), 0u);
}

TEST_F(MsegPresets, SetUpChecksTheLinkAndTheButtonCount)
{
    auto& manager = Manager(3);
    EXPECT_THROW(Browser(manager, 3, 2), CException);
    documents.push_back(xml_tools::ParseString("<msegpresetbrowser param=\"40\" index-at-zero=\"maybe\"/>"));
    EXPECT_THROW(DeclarativeUI::CreateEnvelopeEditorWidget(*documents.back().GetFirstElement(), "msegpresetbrowser",
                                                           "B", builder.GetShared()),
                 CException);
}

TEST_F(MsegPresets, ClickLoadsIntoTheSelectedEnvelopeAsOneUndoableStep)
{
    auto& manager = Manager(3);
    auto browser = Browser(manager, 3, 3, "index-at-zero=\"true\"");
    int loaded = 0;
    SignalOf<void()>(*browser, "PresetLoaded")->connect([&loaded] { ++loaded; });
    Click(*browser, browser->GetPresetButtons()[2]);
    EXPECT_FLOAT_EQ(Params().mParams[10].mValue, 0.3f);
    EXPECT_EQ(loaded, 1);
    ASSERT_FALSE(presets.mUndo.mCalls.empty());
    EXPECT_EQ(presets.mUndo.mCalls.front(), "begin MSEG Envelope : Preset Load 1");
    EXPECT_EQ(presets.mUndo.mCalls.back(), "end 1");
    EXPECT_TRUE(presets.mUndo.mChanges.front()->Undo());
    EXPECT_EQ(loaded, 2);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(MsegPresets, FailedLoadShowsTheManagersErrorWithOneOkButton)
{
    auto& manager = Manager(3);
    auto browser = Browser(manager, 3, 3);
    // The selector's first value selects no envelope.
    Params().mParams[40].mIndex = 0;
    browser->OnParamChanged(40);
    EXPECT_EQ(browser->GetTargetIndex(), -1);
    int loaded = 0;
    SignalOf<void()>(*browser, "PresetLoaded")->connect([&loaded] { ++loaded; });
    Click(*browser, browser->GetPresetButtons()[0]);
    EXPECT_EQ(loaded, 0);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(message.GetText(), "Could not load/save parameters.");
    EXPECT_EQ(ok.GetText(), "Ok");
    EXPECT_EQ(presets.mUndo.mCalls.back(), "end 1");
}

} // namespace Velmora::Testing

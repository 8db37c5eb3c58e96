#include "jucevelmoralib/src/tools/Tutorials/TutoListComponent.h"

#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

using namespace Velmora;
using namespace Velmora::Tutorials;
using JuceVelmoraLib::Button;

TEST(TutoRoutingHelp, ShowsOnlyTheHostsEntry)
{
    const std::vector<std::string> both{"Ableton Live", "Unknown Host"};
    struct Case
    {
        std::vector<std::string> names;
        const char* host;
        const char* shown;
    };
    const Case cases[] = {{both, "Cakewalk", "Unknown Host"},
                          {both, "Ableton Live", "Ableton Live"},
                          {both, "", "Unknown Host"},
                          {{"Ableton Live"}, "Cakewalk", nullptr},
                          {{}, "", nullptr}};
    for (const auto& entry : cases)
    {
        const auto chosen = ChooseRoutingHelpEntry(entry.names, entry.host);
        if (entry.shown == nullptr)
            EXPECT_FALSE(chosen.has_value()) << entry.host;
        else
            EXPECT_EQ(chosen.value_or("none"), entry.shown) << entry.host;
    }
}

namespace {

std::string StepBoxXml(const std::vector<std::string>& inChildren)
{
    std::string xml = R"(<component title="tuto_TextBox" x="0" y="60" w="100" h="20">)";
    int x = 24;
    for (const auto& child : inChildren)
    {
        if (child == "tuto_TextBox_Steps")
        {
            xml += R"(<label title="tuto_TextBox_Steps" x="0" y="0" w="24" h="12" text-color="#FFFFFFFF"/>)";
            continue;
        }
        const std::string text = child.substr(child.rfind('_') + 1);
        xml += R"(<button title=")" + child + R"(" text=")" + text + R"(" x=")" + std::to_string(x) +
               R"(" y="0" w="25" h="12" text-color="#FFFFFFFF"/>)";
        x += 25;
    }
    return xml + "</component>";
}

const std::vector<std::string> kAllStepBoxChildren{"tuto_TextBox_Steps", "tuto_TextBox_Close", "tuto_TextBox_Next",
                                                   "tuto_TextBox_Prev"};

const char* kListXml =
    R"(<tuto-list title="Tuto_List" x="0" y="0" w="100" h="10">)"
    R"(<maintitle font="<Sans-Serif>" fontsize="20" text-color="#FFFFFFFF" text-y="6" text-x="3"/>)"
    R"(<header font="<Sans-Serif>" fontsize="16" text-color="#FF8090A0" text-y="4" text-x="2" uppercase="1"/>)"
    R"(<body font="<Sans-Serif>" fontsize="12" text-color="#FFE0E0E0" text-y="2" text-x="5"/>)"
    R"(<tips font="<Sans-Serif>" fontsize="40" text-color="#FF000000" text-y="9" text-x="9"/>)"
    R"(</tuto-list>)";

class TutoListTest : public Testing::PopupFixture
{
protected:
    TutoListTest()
    {
        // The intro loads a preset at its first step; the others leave the sound as it is.
        std::ofstream(folder / "Intro.preset") << "preset";
        Write("01_Intro", "Synth", (folder / "Intro.preset").string());
        Write("02_Mod_Wheel", "Synth");
        Write("Unknown Host", "Routing Help");
        Write("Ableton Live", "Routing Help");
        Write("03_Delay", "Effects");
        TutorialAction::Settings settings;
        settings.mTutorialsFolder = folder.Path().string();
        settings.mPresetManager = &presets;
        settings.mPresetLoader = [](const std::string&) { return true; };
        action = std::make_unique<TutorialAction>("Tutorial", Shared(), std::move(settings));
        action->ReloadTutorials();
        Shared().GetActions()["Tutorial"] = action.get();
    }
    ~TutoListTest() override { Shared().GetActions().erase("Tutorial"); }

    void Write(const std::string& inName, const std::string& inCategory, const std::string& inPreset = "")
    {
        const std::string preset = inPreset.empty() ? "" : R"( preset=")" + inPreset + R"(")";
        std::ofstream(folder / (inName + ".xml"))
            << R"(<rootnode><category title=")" << inCategory << R"("/><screen cond="next")" << preset
            << R"(/><screen cond="next"/></rootnode>)";
    }

    TutoListComponent& BuildList()
    {
        Build(std::string(kListXml) + StepBoxXml(kAllStepBoxChildren) + Testing::MessagePopupXml() +
              R"(<button title="Toolbar_Preset_Lib" x="0" y="90" w="10" h="10"/>)");
        auto& list = Get<TutoListComponent>("Tuto_List");
        list.setSize(100, 10);
        for (const auto& [category, names] : TutorialAction::GroupTutorialsByCategory(action->GetTutorials()))
            list.AddGroup(category, names);
        list.RelayoutList();
        return list;
    }

    // Step box children are found below the root: the builder's registry does not hold them all.
    template <class T> T& Find(const std::string& inName)
    {
        auto* found = dynamic_cast<T*>(root.GetChild(inName, true));
        if (found == nullptr)
            throw std::runtime_error(inName + " missing");
        return *found;
    }

    static std::vector<std::string> Texts(const TutoListGroup& inGroup)
    {
        std::vector<std::string> texts;
        for (const auto& item : inGroup.mItems)
            texts.push_back(item->GetNormalDrawable().GetText());
        return texts;
    }

    Testing::TempFolder folder{"tutolist"};
    std::unique_ptr<TutorialAction> action;
};

} // namespace

TEST_F(TutoListTest, ShowsCategoriesWithTheirEntriesStacked)
{
    auto& list = BuildList();
    ASSERT_TRUE(action->HasCategories());
    const auto& groups = list.GetGroups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].mHeader->GetNormalDrawable().GetText(), "Synth");
    EXPECT_EQ(Texts(groups[0]), (std::vector<std::string>{"Intro", "Mod"})) << "01_Intro shows Intro";
    EXPECT_EQ(groups[1].mHeader->getName(), "Effects");
    EXPECT_EQ(groups[2].mHeader->getName(), "Routing Help");
    EXPECT_EQ(Texts(groups[2]), (std::vector<std::string>{"Unknown Host"})) << "no host known";
    EXPECT_EQ(groups[0].mItems[0]->getName(), "01_Intro");

    // Blocks stack with their styles' gaps; every block spans the full width.
    const auto* title = list.GetListTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetNormalDrawable().GetText(), action->GetListTitleText());
    EXPECT_EQ(title->getBounds(), juce::Rectangle<int>(3, 0, 100, title->getHeight()));
    EXPECT_GT(title->getHeight(), 0);
    const auto* header = groups[0].mHeader.get();
    EXPECT_EQ(header->getY(), title->getHeight() + 6);
    EXPECT_EQ(header->getX(), 2);
    EXPECT_EQ(header->GetNormalDrawable().GetTextPart().GetText(), "SYNTH") << "header style in upper case";
    EXPECT_EQ(header->GetNormalDrawable().GetTextColour(), juce::Colour(0xFF8090A0u));
    const auto& intro = *groups[0].mItems[0];
    const auto& mod = *groups[0].mItems[1];
    EXPECT_EQ(intro.getBounds(), juce::Rectangle<int>(5, header->getBottom() + 4, 100, intro.getHeight()));
    EXPECT_EQ(mod.getY(), intro.getBottom() + 2);
    EXPECT_EQ(intro.GetTextColour(false), juce::Colour(0xFFE0E0E0u));
    EXPECT_EQ(intro.GetTextColour(true), juce::Colour(0xCCE0E0E0u)) << "pressed look";
    EXPECT_FALSE(intro.IsToggleable());
    EXPECT_EQ(groups[1].mHeader->getY(), mod.getBottom() + 2 + 8) << "twice the header gap after a group";
    const auto& last = *groups[2].mItems.back();
    EXPECT_EQ(list.getHeight(), last.getBottom() + 2 + 8);
    EXPECT_EQ(list.getWidth(), 100);
}

TEST_F(TutoListTest, RefreshingAGroupKeepsItsPlace)
{
    auto& list = BuildList();
    list.AddGroup("Synth", {"02_Mod_Wheel"});
    list.AddGroup("Bass", {"04_Sub"});
    const auto& groups = list.GetGroups();
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].mHeader->getName(), "Synth");
    EXPECT_EQ(Texts(groups[0]), (std::vector<std::string>{"Mod"}));
    EXPECT_EQ(groups[3].mHeader->getName(), "Bass");
    // A routing help without the host's entry or "Unknown Host" goes away.
    list.AddGroup("Routing Help", {"Cakewalk"});
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[2].mHeader->getName(), "Bass");
    list.RelayoutList();
    EXPECT_EQ(list.getHeight(), groups.back().mItems.back()->getBottom() + 2 + 8);
}

TEST_F(TutoListTest, ClicksStartAndCloseTutorials)
{
    auto& list = BuildList();
    auto& toolbar = Get<Button>("Toolbar_Preset_Lib");
    toolbar.SetToggled(true);
    EXPECT_EQ(list.GetSavedNextText(), "Next");
    Click(*list.GetGroups()[0].mItems[1]);
    EXPECT_EQ(action->GetCurrentTutorialIndex(), action->GetTutoIdFromName("02_Mod_Wheel")) << "started at once";
    EXPECT_TRUE(toolbar.IsToggled()) << "no popup, the toolbar keeps its state";
    Click(*list.GetGroups()[0].mItems[0]);
    EXPECT_EQ(action->GetCurrentTutorialIndex(), action->GetTutoIdFromName("01_Intro")) << "the running one replaced";
    Click(Find<Button>("tuto_TextBox_Close"));
    EXPECT_EQ(action->GetCurrentTutorialIndex(), -1);
    EXPECT_FALSE(Get<JuceVelmoraLib::MessagePopup>("MessagePopup").isVisible());
}

TEST_F(TutoListTest, AsksBeforeATourLoadsItsPresetOverAModifiedOne)
{
    auto& list = BuildList();
    auto& popup = Get<JuceVelmoraLib::MessagePopup>("MessagePopup");
    auto& toolbar = Get<Button>("Toolbar_Preset_Lib");
    presets.SetPresetModified(true);
    for (const bool ok : {false, true})
    {
        toolbar.SetToggled(true);
        popup.setVisible(false);
        Click(*list.GetGroups()[0].mItems[0]);
        ASSERT_TRUE(popup.isVisible());
        EXPECT_EQ(popup.mTitle->GetNormalDrawable().GetText(), "Warning");
        EXPECT_EQ(popup.mMessage->GetNormalDrawable().GetText(),
                  "Launching tutorial will override your current preset. Make sure you have saved your "
                  "modifications before continuing.");
        EXPECT_EQ(action->GetCurrentTutorialIndex(), -1) << "nothing before the answer";
        EXPECT_TRUE(popup.mButtons[ok ? 0 : 1].mCallback());
        EXPECT_EQ(toolbar.IsToggled(), !ok);
        EXPECT_EQ(action->GetCurrentTutorialIndex(), ok ? action->GetTutoIdFromName("01_Intro") : -1);
    }
    // A tour that loads no preset overrides nothing: it starts at once, without the warning.
    toolbar.SetToggled(true);
    popup.setVisible(false);
    Click(*list.GetGroups()[0].mItems[1]);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(action->GetCurrentTutorialIndex(), action->GetTutoIdFromName("02_Mod_Wheel"));
    EXPECT_TRUE(toolbar.IsToggled());
    presets.SetPresetModified(false);
}

TEST_F(TutoListTest, AnUnknownEntryShowsAnError)
{
    BuildList();
    auto& popup = Get<JuceVelmoraLib::MessagePopup>("MessagePopup");
    auto& toolbar = Get<Button>("Toolbar_Preset_Lib");
    toolbar.SetToggled(true);
    Testing::LogCapture log;
    action->ShouldOverrideCurrentPresetAndLoadTuto(std::string("05_Gone"));
    ASSERT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.mTitle->GetNormalDrawable().GetText(), "Error");
    EXPECT_EQ(popup.mMessage->GetNormalDrawable().GetText(), "Error while loading Tutorial: 05_Gone");
    EXPECT_FALSE(popup.HasFlag(JuceVelmoraLib::ATopLevelComponent::kCloseOnClick));
    EXPECT_TRUE(popup.mButtons[0].mCallback());
    EXPECT_FALSE(toolbar.IsToggled());
    EXPECT_EQ(action->GetCurrentTutorialIndex(), -1);
}

TEST_F(TutoListTest, AClickWithoutTheMessagePopupIsOnlyLogged)
{
    auto& list = BuildList();
    list.AddGroup("Synth", {"05_Gone"});
    list.RelayoutList();
    Shared().GetComponents().erase("MessagePopup");
    Testing::LogCapture log;
    EXPECT_NO_THROW(Click(*list.GetGroups()[0].mItems[0]));
    EXPECT_TRUE(log.Contains("Mandatory component MessagePopup not found"));
    EXPECT_EQ(action->GetCurrentTutorialIndex(), -1);
}

TEST_F(TutoListTest, StepBoxChildrenAreRequiredInOrder)
{
    struct Case
    {
        std::vector<std::string> children;
        const char* error;
    };
    const Case cases[] = {
        {{"tuto_TextBox_Close", "tuto_TextBox_Next", "tuto_TextBox_Prev"},
         "tuto_TextBox_Steps in gui-tuto.xml not found ."},
        {{"tuto_TextBox_Steps", "tuto_TextBox_Next"}, "mTuto_TextBox_Close in gui-tuto.xml not found ."},
        {{"tuto_TextBox_Steps", "tuto_TextBox_Close", "tuto_TextBox_Prev"},
         "mTuto_TextBox_Next in gui-tuto.xml not found ."},
        {{"tuto_TextBox_Steps", "tuto_TextBox_Close", "tuto_TextBox_Next"},
         "mTuto_TextBox_Prev in gui-tuto.xml not found ."}};
    for (const auto& entry : cases)
    {
        DeclarativeUI::SmartComponent holder("holder");
        holder.setSize(101, 100);
        std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> docs;
        Testing::PopupBuilder other(presets, midi, &holder, 0);
        other.GetShared().GetActions()["Tutorial"] = action.get();
        EXPECT_EQ(
            Testing::ErrorTextOf(
                [&] { Testing::BuildUnder(other, holder, docs, std::string(kListXml) + StepBoxXml(entry.children)); }),
            entry.error);
    }
    DeclarativeUI::SmartComponent holder("holder");
    holder.setSize(101, 100);
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> docs;
    Testing::PopupBuilder other(presets, midi, &holder, 0);
    other.GetShared().GetActions()["Tutorial"] = action.get();
    EXPECT_EQ(Testing::ErrorTextOf([&] { Testing::BuildUnder(other, holder, docs, kListXml); }),
              "[gui-tuto.xml] Mandatory component tuto_TextBox not found.");
}

TEST_F(TutoListTest, WithoutTheActionTheListStaysInert)
{
    Shared().GetActions().erase("Tutorial");
    Testing::LogCapture log;
    Build(std::string(kListXml) + StepBoxXml(kAllStepBoxChildren));
    auto& list = Get<TutoListComponent>("Tuto_List");
    EXPECT_TRUE(log.Contains("Tutorial not found"));
    EXPECT_EQ(list.GetTutorialAction(), nullptr);
    list.setSize(100, 10);
    list.RelayoutList();
    EXPECT_EQ(list.GetListTitle(), nullptr);
    EXPECT_EQ(list.getHeight(), 10);
    Click(Find<Button>("tuto_TextBox_Close"));
}

TEST_F(TutoListTest, AStyleNeedsItsOffset)
{
    const std::string xml =
        R"(<tuto-list title="Tuto_List" x="0" y="0" w="100" h="10">)"
        R"(<body font="<Sans-Serif>" fontsize="12" text-color="#FFE0E0E0" text-y="2"/></tuto-list>)";
    EXPECT_EQ(BuildError(xml), "Attribute (text-x) required not defined");
}

TEST_F(TutoListTest, ADestroyedStepButtonIsForgotten)
{
    auto& list = BuildList();
    auto& next = Find<Button>("tuto_TextBox_Next");
    auto* box = &Find<DeclarativeUI::SmartComponent>("tuto_TextBox");
    box->DeleteChildEntry(&next);
    Shared().GetComponents().erase("tuto_TextBox_Next");
    list.SetNextText("Close");
    list.SetNextVisible(true);
    list.SetStepsText("1/2");
    EXPECT_EQ(Find<DeclarativeUI::SmartComponent>("tuto_TextBox_Steps").GetNormalDrawable().GetText(), "1/2");
}

TEST_F(TutoListTest, PictureOfTheListWithItsStepBox)
{
    Testing::PinTestFonts();
    auto& list = BuildList();
    root.setSize(240, 320);
    list.setSize(240, 10);
    list.RelayoutList();
    Find<DeclarativeUI::SmartComponent>("tuto_TextBox").setTopLeftPosition(0, list.getBottom() + 4);
    list.SetStepsText("1/2");
    list.SetPrevVisible(false);
    root.SetBackgroundColour(juce::Colour(0xFF202830u));
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(root, "tuto-list-step-box"));
}

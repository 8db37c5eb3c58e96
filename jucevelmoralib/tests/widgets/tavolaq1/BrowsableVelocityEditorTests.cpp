// The curve library of the older velocity editor: its menu, loading, deleting and Save As.

#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/ModulationManager.h"
#include "jucevelmoralib/src/widgets/dialogs/VelmoraDialog.h"
#include "jucevelmoralib/src/widgets/tavolaq1/BrowsableVelocityEditor.h"
#include "jucevelmoralib/src/widgets/tavolaq1/DeprecatedCurveEditors.h"
#include "jucevelmoralib/src/widgets/tavolaq1/VelocityCurveFiles.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/widgets/MenuTestSupport.h"
#include "jucevelmoralib/tests/widgets/curves/CurveTestSupport.h"

#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/testing/ResourcesFolderScope.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace Velmora;
using JuceVelmoraLib::BrowsableVelocityEditor;
using JuceVelmoraLib::DeprecatedVelocityCurveEditor;
using JuceVelmoraLib::VelocityCurvePopupItem;
namespace Files = JuceVelmoraLib::VelocityCurveFiles;

namespace {

class CurveBrowsers : public Testing::CurveFixture
{
protected:
    CurveBrowsers()
    {
        std::filesystem::create_directories(Folder() / "Factory");
        std::filesystem::create_directories(Folder() / "User");
        Write(Folder() / "Factory" / "Soft.vel", {{0.0f, 0.0f}, {0.5f, 0.25f}, {1.0f, 1.0f}});
        std::ofstream(Folder() / "Factory" / "notes.txt") << "x";
        Write(Folder() / "User" / "Mine.vel", {{0.0f, 0.0f}, {1.0f, 1.0f}});
        mPreviousShower = JuceVelmoraLib::SetMenuPickRunner(
            [this](juce::PopupMenu inMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone) {
                menus.push_back({std::move(inMenu), std::move(inDone)});
            });

        std::string xml = "<velocitycurveeditor>" + ParamList(1000, 128) + ParamList(2000, 1) + ParamList(3000, 64) +
                          "</velocitycurveeditor>";
        generator.mParams[3002].mValue = 1.0f;
        generator.mParams[3003].mValue = 1.0f;
        generator.mParams[2000].mIndex = 2;
        auto built = MakeWith<DeprecatedVelocityCurveEditor>(xml, 200, 100, "B Editor");
        // The browser owns its children, as the builder leaves them.
        editor = built.get();
        auto buttonOwned = std::make_unique<DeclarativeUI::SmartComponent>("B List Button");
        auto* button = buttonOwned.get();
        browser.setSize(200, 150);
        browser.addAndMakeVisible(*editor);
        browser.AddSmartChild(std::move(built));
        button->setSize(100, 20);
        browser.addAndMakeVisible(*button);
        browser.AddSmartChild(std::move(buttonOwned));
        browser.InitAfterBuild();
    }
    ~CurveBrowsers() override { JuceVelmoraLib::SetMenuPickRunner(std::move(mPreviousShower)); }

    std::filesystem::path Folder() const { return temp.Path() / "resources" / "vel_profiles"; }
    static void Write(const std::filesystem::path& inPath, const std::vector<Files::CurvePoint>& inPoints)
    {
        std::ofstream(inPath) << Files::CurveText(inPoints);
    }
    std::vector<std::string> Items(size_t inMenu) const { return Testing::MenuItemTexts(menus.at(inMenu).mMenu); }
    struct CaughtMenu
    {
        juce::PopupMenu mMenu;
        std::function<void(int)> mDone;
    };
    Testing::TempFolder temp{"velbrowser"};
    Testing::ResourcesFolderScope scope{temp.Path()};
    DeprecatedVelocityCurveEditor* editor = nullptr;
    BrowsableVelocityEditor browser{"B"};
    std::vector<CaughtMenu> menus;

private:
    JuceVelmoraLib::MenuPickRunner mPreviousShower;
};

} // namespace

TEST_F(CurveBrowsers, TheMenuListsFactoryThenUserCurvesThenSaveAs)
{
    ASSERT_EQ(browser.GetCurveEditor(), editor);
    browser.ShowCurveMenu();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(Items(0), (std::vector<std::string>{"# Velocity Curve Presets", "1 Soft", "2 Mine", "-", "3 Save As"}));
}

TEST_F(CurveBrowsers, ChoosingAnEntryLoadsItsCurve)
{
    browser.ShowCurveMenu();
    menus[0].mDone(1);
    EXPECT_EQ(browser.GetCurrentName(), "Soft");
    EXPECT_EQ(browser.GetCurrentIndex(), 0);
    ASSERT_EQ(editor->GetNumPoints(), 3u);
    EXPECT_EQ(editor->GetCorner(1), juce::Point<int>(80, 45));
    EXPECT_FALSE(editor->IsModified());

    // A file that does not read keeps the curve and forgets the current name.
    std::ofstream(Folder() / "Factory" / "Soft.vel") << "<rootnode><velocity-curve-point x=\"a\" y=\"0\"/></rootnode>";
    browser.LoadProfile(0);
    EXPECT_EQ(browser.GetCurrentName(), "");
    EXPECT_EQ(editor->GetNumPoints(), 3u);
}

// A user curve saved under a factory curve's name (the Save As field starts with the loaded name) is
// its own entry: choosing it loads the user file, not the factory one.
TEST_F(CurveBrowsers, AUserCurveNamedAsAFactoryOneLoadsTheUserFile)
{
    Write(Folder() / "User" / "Soft.vel", {{0.0f, 0.0f}, {1.0f, 1.0f}});
    browser.ShowCurveMenu();
    ASSERT_EQ(Items(0),
              (std::vector<std::string>{"# Velocity Curve Presets", "1 Soft", "2 Mine", "3 Soft", "-", "4 Save As"}));
    menus[0].mDone(3);
    EXPECT_EQ(browser.GetCurrentName(), "Soft");
    EXPECT_EQ(browser.GetCurrentIndex(), 2);
    EXPECT_EQ(editor->GetNumPoints(), 2u);

    menus[0].mDone(1);
    EXPECT_EQ(browser.GetCurrentIndex(), 0);
    EXPECT_EQ(editor->GetNumPoints(), 3u);
}

// A curve saved after the load moves the loaded one down the list: the mark stays on the loaded curve.
TEST_F(CurveBrowsers, TheLoadedCurveStaysMarkedWhenTheListChanges)
{
    browser.ShowCurveMenu();
    menus[0].mDone(2);
    ASSERT_EQ(browser.GetCurrentName(), "Mine");
    Write(Folder() / "User" / "Aaa.vel", {{0.0f, 0.0f}, {1.0f, 1.0f}});
    browser.ShowCurveMenu();
    ASSERT_EQ(menus.size(), 2u);
    std::vector<std::string> selected;
    juce::PopupMenu::MenuItemIterator it(menus[1].mMenu);
    while (it.next())
        if (auto* wrapper = it.getItem().customComponent.get())
            for (auto* child : wrapper->getChildren())
                if (auto* item = dynamic_cast<VelocityCurvePopupItem*>(child); item != nullptr && item->IsSelected())
                    selected.push_back(item->getName().toStdString());
    EXPECT_EQ(selected, std::vector<std::string>{"Mine"});
    menus[1].mDone(0);
}

TEST_F(CurveBrowsers, ADeleteRequestRemovesOnlyTheUserFileAndReopensTheMenu)
{
    browser.ShowCurveMenu();
    menus[0].mDone(0);
    ASSERT_EQ(menus.size(), 1u) << "dismissed: nothing more";
    browser.ShowCurveMenu();
    // A press on the right 7 % of a user entry asks for its deletion.
    juce::PopupMenu::MenuItemIterator it(menus[1].mMenu);
    VelocityCurvePopupItem* mine = nullptr;
    VelocityCurvePopupItem* soft = nullptr;
    while (it.next())
        if (auto* wrapper = it.getItem().customComponent.get())
            for (auto* child : wrapper->getChildren())
                if (auto* item = dynamic_cast<VelocityCurvePopupItem*>(child))
                    (item->IsUser() ? mine : soft) = item;
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(soft, nullptr);
    const juce::Point<float> right(0.95f * static_cast<float>(mine->getWidth()), 5.0f);
    soft->mouseDown(Testing::MakeMouseEvent(*soft, right, juce::ModifierKeys::leftButtonModifier, right));
    mine->mouseDown(Testing::MakeMouseEvent(*mine, right, juce::ModifierKeys::leftButtonModifier, right));
    menus[1].mDone(2);
    EXPECT_FALSE(std::filesystem::exists(Folder() / "User" / "Mine.vel"));
    EXPECT_TRUE(std::filesystem::exists(Folder() / "Factory" / "Soft.vel"));
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(Items(2), (std::vector<std::string>{"# Velocity Curve Presets", "1 Soft", "-", "2 Save As"}));
}

TEST_F(CurveBrowsers, SaveAsWritesTheCurveUnderASafeName)
{
    Testing::DesktopLock desktopLock;
    browser.ShowCurveMenu();
    menus[0].mDone(3);
    JuceVelmoraLib::OkCancelDialog* dialog = browser.GetSaveDialog();
    ASSERT_NE(dialog, nullptr);
    for (const char* refused : {"", "../x", "a/b"})
    {
        dialog->GetTextField(0).setText(refused, false);
        dialog->CollectValues();
        EXPECT_FALSE(browser.SaveVelocityCurveFile(dialog)) << refused;
    }
    EXPECT_FALSE(std::filesystem::exists(Folder() / "x.vel"));
    dialog->GetTextField(0).setText("Hard", false);
    dialog->CollectValues();
    EXPECT_TRUE(browser.SaveVelocityCurveFile(dialog));
    const std::string text = ReadFileToString((Folder() / "User" / "Hard.vel").string());
    EXPECT_NE(text.find("x=\"0.000000\" y=\"0.000000\""), std::string::npos) << text;
    EXPECT_NE(text.find("x=\"1.000000\" y=\"1.000000\""), std::string::npos) << text;
    ASSERT_NE(dialog->GetWindow(), nullptr);
    dialog->GetWindow()->closeButtonPressed();
    EXPECT_TRUE(Testing::PumpUntil([this] { return browser.GetSaveDialog() == nullptr; }, std::chrono::seconds(5)))
        << "the dialog goes once its window closed";
}

TEST_F(CurveBrowsers, TheMenuTakesItsColoursFromTheElementElseItsStyle)
{
    const auto style = xml_tools::ParseString(R"(<predefined-style browser-hover-color="FF336699"/>)");
    shared.GetStyles()["S"] = style.GetFirstElement();
    const auto node =
        xml_tools::ParseString(R"(<browsablevelocityeditor predefined-style="S" browser-text-color="FFAA0000"/>)");
    const auto made = BrowsableVelocityEditor::CreateBrowsableVelocityEditor(*node.GetFirstElement(), "C", shared);
    auto built =
        MakeWith<DeprecatedVelocityCurveEditor>("<velocitycurveeditor>" + ParamList(1000, 128) + ParamList(2000, 1) +
                                                    ParamList(3000, 64) + "</velocitycurveeditor>",
                                                200, 100, "C Editor");
    made->setSize(200, 150);
    made->addAndMakeVisible(*built);
    made->AddSmartChild(std::move(built));
    made->InitAfterBuild();
    made->LoadProfile(0);
    made->ShowCurveMenu();
    ASSERT_EQ(menus.size(), 1u);

    VelocityCurvePopupItem* selected = nullptr;
    juce::PopupMenu::MenuItemIterator it(menus[0].mMenu);
    while (it.next())
        if (auto* wrapper = it.getItem().customComponent.get())
            for (auto* child : wrapper->getChildren())
                if (auto* item = dynamic_cast<VelocityCurvePopupItem*>(child))
                {
                    EXPECT_EQ(item->GetHoverDrawable().GetBackground().GetColour(), juce::Colour(0xFF336699u))
                        << "the hover colour comes from the style";
                    if (item->IsSelected())
                        selected = item;
                }
    ASSERT_NE(selected, nullptr);
    // The chosen entry writes its name in the element's text colour.
    juce::Image picture(juce::Image::ARGB, selected->getWidth(), selected->getHeight(), true);
    {
        juce::Graphics graphics(picture);
        selected->PaintBackground(graphics);
    }
    bool written = false;
    for (int y = 0; y < picture.getHeight() && !written; ++y)
        for (int x = 0; x < picture.getWidth() && !written; ++x)
            written = picture.getPixelAt(x, y) == juce::Colour(0xFFAA0000u);
    EXPECT_TRUE(written);
}

// Unchosen entries write their names in the list button's text colour and font; the delete cross of
// a user entry comes from the skin's glyph font (a stand-in face here).
TEST_F(CurveBrowsers, EntriesTakeTheListButtonsTextLookAndTheGlyphFont)
{
    const std::filesystem::path face = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    ASSERT_TRUE(std::filesystem::exists(face)) << "fonts-dejavu-core is missing";
    std::filesystem::create_directories(temp.Path() / "fonts");
    std::filesystem::copy_file(face, temp.Path() / "fonts" / "Velmora.ttf");
    CSingleton<JuceVelmoraLib::AFont>::DestroyInstance();
    Resources::GetInstance().AddNewResourcesPath(temp.Path().string());
    DeclarativeUI::SmartComponent* button = browser.GetChild("B List Button", false);
    ASSERT_NE(button, nullptr);
    button->GetTextPart().SetColour(juce::Colour(0xFF00AA00u));
    button->GetTextPart().SetFont(juce::Font("Curve Menu Face", 12.0f, juce::Font::plain));
    browser.ShowCurveMenu();
    ASSERT_EQ(menus.size(), 1u);
    VelocityCurvePopupItem* mine = nullptr;
    juce::PopupMenu::MenuItemIterator it(menus[0].mMenu);
    while (it.next())
        if (auto* wrapper = it.getItem().customComponent.get())
            for (auto* child : wrapper->getChildren())
                if (auto* item = dynamic_cast<VelocityCurvePopupItem*>(child); item != nullptr && item->IsUser())
                    mine = item;
    ASSERT_NE(mine, nullptr);
    ASSERT_FALSE(mine->IsSelected());
    EXPECT_EQ(mine->GetTextPart().GetFont().getTypefaceName(), "Curve Menu Face");
    EXPECT_EQ(mine->GetGlyphFont().getTypefaceName(), "DejaVu Sans Mono");
    juce::Image picture(juce::Image::ARGB, mine->getWidth(), mine->getHeight(), true);
    {
        juce::Graphics graphics(picture);
        mine->PaintBackground(graphics);
    }
    bool written = false;
    for (int y = 0; y < picture.getHeight() && !written; ++y)
        for (int x = 0; x < picture.getWidth() && !written; ++x)
            written = picture.getPixelAt(x, y) == juce::Colour(0xFF00AA00u);
    EXPECT_TRUE(written) << "the name is written in the list button's text colour";
    menus[0].mDone(0);
    CSingleton<JuceVelmoraLib::AFont>::DestroyInstance();
}

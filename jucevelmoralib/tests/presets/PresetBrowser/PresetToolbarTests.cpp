// The preset toolbar: its mandatory buttons, the shown name, load states, debounced stepping, the
// settings and preset context menus, the tool windows and the simple toolbar's filter menu, headless
// over a real browser controller on a temporary database, with scripted menus.

#include "jucevelmoralib/src/presets/PresetBrowser/BrowserToolbarPreset.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SimpleBrowserToolbarPreset.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/ModulationManager.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/presets/PresetBrowser/BankSubMenu.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetSavePopup.h"
#include "jucevelmoralib/src/widgets/ATopLevelComponent.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/DispatchTestSupport.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"
#include "jucevelmoralib/tests/presets/PresetBrowser/BuiltGuiFixture.h"
#include "jucevelmoralib/tests/widgets/PanelPresetTestSupport.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/testing/TempFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>

namespace Velmora::JuceVelmoraLib {
namespace {

using Testing::SignalOf;

class RecordingLoader : public PresetLoader
{
public:
    using PresetLoader::PresetLoader;
    void RequestLoad(const PresetToLoadInfo& inInfo) override { mRequests.push_back(inInfo); }
    void Hold(bool inLoading) { SetLoading(inLoading); }
    std::vector<PresetToLoadInfo> mRequests;
};

// Remembers the paths the load hook hears of.
class HookedController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    void OnPresetLoadRequested(const std::string& inPath) override { mHookedPaths.push_back(inPath); }
    // The bank selection each refresh of the active-filter strip sees.
    void RefreshActiveFilters() override
    {
        mActiveFilterBanks.push_back(mBanksFilter.GetSelection());
        PresetBrowserController::RefreshActiveFilters();
    }
    std::vector<std::string> mHookedPaths;
    std::vector<std::set<std::string>> mActiveFilterBanks;
};

// A preset manager with a browser controller over a temporary database; the modes and the
// product information are the test's to set.
class ToolbarManager : public IPresetManager
{
public:
    explicit ToolbarManager(bool inOpenDatabase = true)
    {
        auto loader = std::make_unique<RecordingLoader>(*this);
        mLoader = loader.get();
        SetPresetLoader(std::move(loader));
        auto controller = std::make_unique<HookedController>((mFolder.Path() / "db.db3").string(), this,
                                                             std::vector<std::string>{"Tessary V2"});
        mController = controller.get();
        SetPresetBrowserController(std::move(controller));
        if (inOpenDatabase)
            mController->Initialize(false, false, false);
    }
    bool IsSoundDesignMode() const override { return mSoundDesign; }
    bool SavePresetAsCurrent(const PresetData& inPreset, int inSlot, int) override
    {
        mSaved.push_back(inPreset.mId.mName + " " + std::to_string(inSlot));
        return mSaveSucceeds;
    }
    bool WritePresetFile(const std::string& inPath, const PresetData&) override
    {
        mWritten.push_back(inPath);
        return mWriteSucceeds;
    }
    bool Import(const std::string&, std::vector<PresetData>& outPresets, std::vector<PresetDataId>& outFailed) override
    {
        outPresets = mImported;
        outFailed = mUnread;
        return true;
    }
    std::vector<PresetDataId> AddPresetsToDataBase(const std::vector<PresetData>&, bool) override
    {
        if (mAddingThrows)
            throw std::runtime_error("the database is gone");
        return {};
    }
    bool IsSoundDesignModeAvailable() const override { return mSoundDesignAvailable; }
    bool IsValidatorMode() const override { return mValidator; }
    IUndoSystem* GetUndoSystem() override { return mHasUndo ? &mUndo : nullptr; }
    bool GetProductInformation(nlohmann::json& outInfo, int32_t) override
    {
        outInfo = mProductInfo;
        return !mProductInfo.is_null();
    }

    Velmora::Testing::TempFolder mFolder{"toolbar"};
    RecordingLoader* mLoader = nullptr;
    HookedController* mController = nullptr;
    bool mSoundDesign = false;
    bool mSoundDesignAvailable = false;
    bool mValidator = false;
    nlohmann::json mProductInfo;
    std::vector<std::string> mSaved;
    bool mSaveSucceeds = true;
    std::vector<std::string> mWritten;
    bool mWriteSucceeds = true;
    std::vector<PresetData> mImported;
    std::vector<PresetDataId> mUnread;
    bool mAddingThrows = false;
    bool mHasUndo = false;
    Velmora::Testing::FakeUndoRecorder mUndo;
};

// Answers every menu by remembering it; the test then picks items by text.
class ScriptedMenus
{
public:
    ScriptedMenus()
    {
        mPrevious = JuceVelmoraLib::SetMenuPickRunner(
            [this](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&, JuceVelmoraLib::MenuPickDone inDone)
            {
                mMenus.push_back(inMenu);
                mDone = std::move(inDone);
            });
    }
    ~ScriptedMenus() { JuceVelmoraLib::SetMenuPickRunner(std::move(mPrevious)); }

    // The items' texts, depth-first; "!" marks a disabled item, "+" a ticked one, ">" a sub-menu.
    static std::vector<std::string> Texts(const juce::PopupMenu& inMenu, const std::string& inIndent = {})
    {
        std::vector<std::string> texts;
        for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            if (item.isSeparator)
            {
                texts.push_back(inIndent + "--");
                continue;
            }
            texts.push_back(inIndent + (item.isEnabled ? "" : "!") + (item.isTicked ? "+" : "") +
                            (item.subMenu != nullptr ? ">" : "") + item.text.toStdString());
            if (item.subMenu != nullptr)
                for (std::string& text : Texts(*item.subMenu, inIndent + "  "))
                    texts.push_back(std::move(text));
        }
        return texts;
    }
    // The item of that text, searched through the sub-menus.
    static const juce::PopupMenu::Item* Find(const juce::PopupMenu& inMenu, const std::string& inText)
    {
        for (juce::PopupMenu::MenuItemIterator it(inMenu, true); it.next();)
            if (it.getItem().text.toStdString() == inText)
                return &it.getItem();
        return nullptr;
    }
    // Runs the item's action as the menu would after closing, then tells the caller.
    void Choose(const std::string& inText)
    {
        ASSERT_FALSE(mMenus.empty());
        const juce::PopupMenu::Item* item = Find(mMenus.back(), inText);
        ASSERT_NE(item, nullptr) << inText;
        const std::function<void()> action = item->action;
        const int id = item->itemID;
        Close(id);
        if (action)
            action();
    }
    void Close(int inResult)
    {
        if (mDone)
            std::exchange(mDone, {})(inResult);
    }

    std::vector<juce::PopupMenu> mMenus;
    JuceVelmoraLib::MenuPickDone mDone;

private:
    JuceVelmoraLib::MenuPickRunner mPrevious;
};

bool Contains(const std::vector<std::string>& inTexts, const std::string& inText)
{
    return std::find(inTexts.begin(), inTexts.end(), inText) != inTexts.end();
}

constexpr const char* kMandatoryButtons[] = {"Toolbar_Preset_Preset", "Toolbar_Settings_Button", "Toolbar_Preset_Next",
                                             "Toolbar_Preset_Previous", "Toolbar_Preset_Favorite"};

class PresetToolbarTest : public ::testing::Test
{
protected:
    explicit PresetToolbarTest(bool inOpenDatabase = true) : mManager(inOpenDatabase) {}

    // A toolbar with the five mandatory buttons (but the one left out), the shared message popup,
    // built up to the end of the whole GUI.
    template <class Toolbar = BrowserToolbarPreset>
    std::unique_ptr<Toolbar> Make(unsigned inSlot = 0, std::string_view inLeftOut = {}, bool inStandalone = false,
                                  int32_t inHost = 0, BrowserToolbarPreset::Settings inSettings = {})
    {
        auto toolbar = std::make_unique<Toolbar>("TB", mManager, inStandalone, inHost, inSlot);
        toolbar->setBounds(0, 0, 300, 30);
        int x = 0;
        for (const char* name : kMandatoryButtons)
            if (name != inLeftOut)
            {
                auto buttonOwned = std::make_unique<Button>(name, true);
                auto* button = buttonOwned.get();
                button->setBounds(x, 0, std::string_view(name) == "Toolbar_Preset_Preset" ? 160 : 30, 30);
                x += button->getWidth();
                toolbar->addAndMakeVisible(button);
                toolbar->AddSmartChild(std::move(buttonOwned));
            }
        toolbar->ApplySettings(inSettings, mShared, nullptr);
        toolbar->UpdateAfterChildrenLoading();
        toolbar->setVisible(true);
        toolbar->InitAfterAllGUILoaded(mShared);
        return toolbar;
    }

    PresetBrowserModel& Model() { return *mManager.mController->GetModel(); }

    // Result rows "P0".."Pn" with files.
    void SetRows(size_t inCount)
    {
        Model().mResultRows.clear();
        const std::filesystem::path folder = mManager.mFolder.Path() / "rows";
        std::filesystem::create_directories(folder);
        for (size_t i = 0; i < inCount; ++i)
        {
            ResultRow row;
            row.mId = PresetDataId("P" + std::to_string(i), "Bank", 0);
            row.mId.mInstrumentKey = 13;
            row.mPresetKey = static_cast<int32_t>(i + 1);
            row.mFilePath = (folder / ("P" + std::to_string(i))).string();
            std::ofstream(row.mFilePath) << "x";
            Model().mResultRows.push_back(row);
        }
    }
    void MakeCurrent(int32_t inRow)
    {
        const ResultRow& row = Model().mResultRows[static_cast<size_t>(inRow)];
        Model().SetCurrentPreset(row.mId, row.mFilePath, inRow);
    }
    void SetCurrentPreset(const std::string& inName, bool inFactory, int32_t inPlaylistPreset = 0)
    {
        PresetDataId id(inName, inFactory ? "Factory" : "Mine", 0);
        id.mFactory = inFactory;
        id.mInstrumentKey = 13;
        id.SetPlaylistPreset(inPlaylistPreset);
        mManager.mCurrentPresetId = id;
    }
    std::string PopupMessage() const { return mMessage->GetText(); }

    ToolbarManager mManager;
    DeclarativeUI::SmartComponent mRoot{"root"};
    DeclarativeUI::SShared mShared{&mRoot, 0};
    // The root owns the popup.
    MessagePopup* mPopup = nullptr;
    DeclarativeUI::SmartComponent* mMessage = nullptr;

    void SetUp() override
    {
        auto popupOwned = std::make_unique<MessagePopup>("MessagePopup");
        mPopup = popupOwned.get();
        for (const char* name : {"MessagePopup Message", "MessagePopup Title"})
        {
            auto child = std::make_unique<DeclarativeUI::SmartComponent>(name);
            mPopup->addChildComponent(child.get());
            DeclarativeUI::SmartComponent* added = mPopup->AddSmartChild(std::move(child));
            if (mMessage == nullptr)
                mMessage = added;
        }
        mRoot.addChildComponent(mPopup);
        mRoot.AddSmartChild(std::move(popupOwned));
        mPopup->UpdateAfterChildrenLoading();
        mShared.GetComponents()["MessagePopup"] = mPopup;
        auto savePopupOwned = std::make_unique<PresetSavePopup>("PresetSavePopup", mManager);
        mSavePopup = savePopupOwned.get();
        mRoot.addChildComponent(mSavePopup);
        mRoot.AddSmartChild(std::move(savePopupOwned));
        mShared.GetComponents()["PresetSavePopup"] = mSavePopup;
    }
    PresetSavePopup* mSavePopup = nullptr;
};

TEST_F(PresetToolbarTest, EachMissingMandatoryButtonFailsTheBuild)
{
    for (const char* missing : kMandatoryButtons)
    {
        try
        {
            Make(0, missing);
            ADD_FAILURE() << missing << " missing was accepted";
        }
        catch (const CException& inError)
        {
            EXPECT_TRUE(std::string(inError.what()).starts_with("Missing at least one mandatory button")) << missing;
        }
    }
    // A part's toolbar looks up no buttons and registers nothing with the controller.
    auto full = Make();
    EXPECT_EQ(mManager.mController->GetToolbar(), full.get());
    auto part = std::make_unique<BrowserToolbarPreset>("Part", mManager, false, 0, 1);
    EXPECT_NO_THROW(part->UpdateAfterChildrenLoading());
    EXPECT_EQ(mManager.mController->GetToolbar(), full.get());
    full.reset();
    EXPECT_EQ(mManager.mController->GetToolbar(), nullptr) << "the controller keeps no dangling toolbar";
}

// The first slot's toolbar saves through the shared save popup: a missing or wrongly typed one
// fails the build; a part's toolbar needs none.
TEST_F(PresetToolbarTest, TheFirstSlotsToolbarRequiresTheSavePopup)
{
    DeclarativeUI::SmartComponent impostor("PresetSavePopup");
    const struct
    {
        DeclarativeUI::SmartComponent* mComponent;
        const char* mError;
    } cases[] = {
        {nullptr, "[(in BrowserToolbarPreset)] Mandatory component PresetSavePopup not found."},
        {&impostor, "[(in BrowserToolbarPreset)] Mandatory component PresetSavePopup has wrong type."},
    };
    for (const auto& c : cases)
    {
        if (c.mComponent == nullptr)
            mShared.GetComponents().erase("PresetSavePopup");
        else
            mShared.GetComponents()["PresetSavePopup"] = c.mComponent;
        try
        {
            Make();
            ADD_FAILURE() << c.mError << " was not raised";
        }
        catch (const CException& inError)
        {
            EXPECT_TRUE(std::string(inError.what()).starts_with(c.mError)) << inError.what();
        }
        EXPECT_NO_THROW(Make(1));
    }
}

// The controller's extra entries close the preset's context menu, under their title.
TEST_F(PresetToolbarTest, TheContextMenuEndsWithTheControllersExtraEntries)
{
    struct Extras : BrowserContextMenus
    {
        using BrowserContextMenus::BrowserContextMenus;
        MenuEntryNode GetResultListSubMenu(std::optional<int> inRow, int inRowNumber) override
        {
            mAsked.emplace_back(inRow, inRowNumber);
            MenuEntryNode menu{"Extras", {}, {}};
            menu.mMenu.addItem(7, "Reveal", mEnabled);
            return menu;
        }
        std::vector<std::pair<std::optional<int>, int>> mAsked;
        bool mEnabled = true;
    };
    auto side = std::make_unique<Extras>(*mManager.mController);
    Extras& extras = *side;
    mManager.mController->SetContextMenuSide(std::move(side));
    SetCurrentPreset("Pad", false);
    ScriptedMenus menus;
    auto toolbar = Make();
    for (const bool enabled : {true, false})
    {
        extras.mEnabled = enabled;
        Testing::CallSlot<void()>(*toolbar, "PresetInfoMenuClicked");
        ASSERT_FALSE(menus.mMenus.empty());
        const std::vector<std::string> texts = ScriptedMenus::Texts(menus.mMenus.back());
        EXPECT_EQ(texts.size() >= 2 && texts[texts.size() - 2] == ">Extras" && texts.back() == "  Reveal", enabled)
            << "shown only with an enabled item";
        menus.Close(0);
    }
    EXPECT_EQ(extras.mAsked, (std::vector<std::pair<std::optional<int>, int>>(2, {std::nullopt, 0})));
}

class PresetToolbarXml : public Velmora::Testing::BuiltGui<DeclarativeUI::SmartComponent, ToolbarManager>
{
protected:
    static std::string Toolbar(const std::string& inTag, const std::string& inTitle, const std::string& inAttributes)
    {
        std::string xml =
            "<" + inTag + " title=\"" + inTitle + "\" x=\"0\" y=\"0\" w=\"300\" h=\"30\" " + inAttributes + ">";
        for (const char* name : kMandatoryButtons)
            xml += std::string("<button title=\"") + name + "\" x=\"0\" y=\"0\" w=\"30\" h=\"30\"/>";
        return xml + "</" + inTag + ">";
    }
};

TEST_F(PresetToolbarXml, BuildersReadTheAttributesAndStoreTheExtensions)
{
    Build(Toolbar("browser_toolbar_preset", "Full",
                  R"(extension="tpr" backup-extension="tpb" preset-load-delay="25" enable-save="false"
                     popup-show-subtype-for-types="Bass,Keys" inline-delete="1")"));
    const auto& full = Get<BrowserToolbarPreset>("Full").GetSettings();
    EXPECT_EQ(presets.mController->mImportFilePattern, "*.tpr;*.tpb");
    EXPECT_EQ(full.mPresetLoadDelay, 25);
    EXPECT_FALSE(full.mEnableSave);
    EXPECT_TRUE(full.mInlineDelete);
    EXPECT_EQ(full.mPopupShowSubtypeForTypes, (std::vector<std::string>{"Bass", "Keys"}));
}

// "preset-load-delay" is an int as atoi reads it: the number the text starts with, up to the type's
// end; no expression and no constant.
TEST_F(PresetToolbarXml, TheLoadDelayIsTheIntTheTextStartsWith)
{
    builder.GetShared().GetDoubleConstants()["DELAY"] = 40.0;
    const std::pair<const char*, int> cases[] = {
        {"25", 25}, {"30ms", 30}, {"2*10", 2}, {"DELAY", 0}, {"99999999999", 2147483647}, {"-5", -5},
    };
    for (const auto& [text, delay] : cases)
    {
        const auto document =
            xml_tools::ParseString(std::string("<browser_toolbar_preset preset-load-delay=\"") + text + "\"/>");
        EXPECT_EQ(BrowserToolbarPreset::ReadSettings(*document.GetFirstElement(), presets, builder.GetShared())
                      .mPresetLoadDelay,
                  delay)
            << text;
    }
}

// Only the extension and the images' path take the text constants; the other texts are as written.
TEST_F(PresetToolbarXml, OnlyTheExtensionAndTheImagesPathTakeTheTextConstants)
{
    const std::pair<const char*, const char*> constants[] = {
        {"EXT", "tpx"}, {"BACKUP", "tpy"}, {"CHARACS", "Warm"}, {"TYPES", "Pad"}, {"IMAGES", "pictures/"}};
    for (const auto& [name, value] : constants)
        builder.GetShared().GetStringConstants()[name] = value;
    Build(Toolbar("browser_toolbar_preset", "Named",
                  R"(extension="EXT" backup-extension="BACKUP" instruments-img-path="IMAGES"
                     popup-shown-characs="CHARACS" popup-show-subtype-for-types="TYPES")"));
    const auto& named = Get<BrowserToolbarPreset>("Named").GetSettings();
    EXPECT_EQ(presets.mController->mImportFilePattern, "*.tpx;*.BACKUP");
    EXPECT_EQ(named.mInstrumentsImagePath, "pictures/");
    EXPECT_EQ(named.mPopupShownCharacs, "CHARACS");
    EXPECT_EQ(named.mPopupShowSubtypeForTypes, (std::vector<std::string>{"TYPES"}));
}

TEST_F(PresetToolbarXml, TheSimpleToolbarReadsTheSameAttributes)
{
    Build(Toolbar("simple_browser_toolbar_preset", "Simple", R"(extension="tpr" preset-load-delay="-5")"));
    const auto& simple = Get<SimpleBrowserToolbarPreset>("Simple").GetSettings();
    EXPECT_EQ(presets.mController->mImportFilePattern, "*.tpr");
    EXPECT_EQ(simple.mPresetLoadDelay, -5) << "as written: the timer runs it as 1 ms";
    EXPECT_TRUE(simple.mEnableSave);
    EXPECT_FALSE(simple.mInlineDelete);
}

TEST_F(PresetToolbarTest, TheNameCarriesTheModifiedMarkAndAPartToolbarShowsItsPart)
{
    auto toolbar = Make();
    std::vector<std::string> names;
    SignalOf<void(const std::string&)>(*toolbar, "ChangeCurrentPresetName")
        ->connect([&](const std::string& inName) { names.push_back(inName); });
    SetCurrentPreset("Pad", false);
    mManager.SetPresetModified(true);
    toolbar->OnCurrentPresetChanged();
    EXPECT_EQ(toolbar->GetPresetButton()->GetText(), "Pad*");
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "Pad*");

    // The toolbar of the second part names that part; without it, the preset itself.
    auto part = std::make_unique<BrowserToolbarPreset>("Part", mManager, false, 0, 2);
    mManager.mCurrentParts = {PresetDataId("Lead", "Mine", 0), PresetDataId("Bass", "Mine", 0)};
    EXPECT_EQ(part->GetToolbarIdentity().mName, "Bass");
    mManager.mCurrentParts.resize(1);
    EXPECT_EQ(part->GetToolbarIdentity().mName, "Pad");
}

// A disabled preset button that takes no clicks cannot be reached by a screen reader, so the toolbar
// carries the name; one that still takes clicks keeps it.
TEST_F(PresetToolbarTest, TheToolbarCarriesTheNameOnlyForADisabledButtonThatTakesNoClicks)
{
    auto toolbar = Make();
    SetCurrentPreset("Pad", false);
    DeclarativeUI::SmartComponent& button = *toolbar->GetPresetButton();
    const struct
    {
        bool mToolbarEnabled;
        bool mButtonEnabled;
        bool mClicksWhenDisabled;
        bool mToolbarTitled;
    } cases[] = {
        {true, true, false, false}, {true, false, false, true}, {true, false, true, false},
        {false, true, false, true}, {false, true, true, false},
    };
    for (const auto& c : cases)
    {
        toolbar->setTitle({});
        button.setTitle({});
        toolbar->setEnabled(c.mToolbarEnabled);
        button.setEnabled(c.mButtonEnabled);
        button.SetReactToMouseWhenDisabled(c.mClicksWhenDisabled);
        toolbar->OnCurrentPresetChanged();
        const std::string row = std::to_string(c.mToolbarEnabled) + std::to_string(c.mButtonEnabled) +
                                std::to_string(c.mClicksWhenDisabled);
        EXPECT_EQ(toolbar->getTitle().toStdString(), c.mToolbarTitled ? "Pad" : "") << row;
        EXPECT_EQ(button.getTitle().toStdString(), c.mToolbarTitled ? "" : "Pad") << row;
        EXPECT_EQ(button.GetText(), "Pad") << row;
    }
}

TEST_F(PresetToolbarTest, PictureOfTheToolbarWithAModifiedPreset)
{
    SetCurrentPreset("Pad", false);
    mManager.SetPresetModified(true);
    auto toolbar = Make();
    toolbar->setSize(280, 30);
    for (const char* name : kMandatoryButtons)
        if (ADrawable* drawable = toolbar->GetChild(name, true)->GetCurrentDrawable())
        {
            drawable->SetBackgroundColour(juce::Colour(0xFF303040));
            drawable->SetTextColour(juce::Colours::white);
        }
    for (const auto& [name, text] : std::vector<std::pair<const char*, const char*>>{{"Toolbar_Preset_Previous", "<"},
                                                                                     {"Toolbar_Preset_Next", ">"},
                                                                                     {"Toolbar_Preset_Favorite", "L"},
                                                                                     {"Toolbar_Settings_Button", "S"}})
        toolbar->GetChild(name, true)->SetText(text);
    toolbar->OnCurrentPresetChanged();
    ASSERT_EQ(toolbar->GetPresetButton()->GetText(), "Pad*");
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*toolbar, "preset-toolbar"));
}

TEST_F(PresetToolbarTest, PartNamesWaitForAPreparedLoadAndShortenToTheButton)
{
    auto toolbar = Make();
    SetCurrentPreset("Pad", false);
    toolbar->OnCurrentPresetChanged();
    const PresetDataId longName("An extremely long preset name that cannot fit", "Mine", 0);
    mManager.mLoader->Hold(true);
    toolbar->OnPresetPartChanged(longName, 0, -1);
    EXPECT_EQ(toolbar->GetPresetButton()->GetText(), "Pad") << "a prepared load replaces the name at once";
    mManager.mLoader->Hold(false);
    toolbar->OnPresetPartChanged(longName, 0, -1);
    const std::string shown = toolbar->GetPresetButton()->GetText();
    EXPECT_TRUE(shown.ends_with("...")) << shown;
    EXPECT_TRUE(shown.starts_with("An ")) << shown;
}

TEST(PresetToolbarNames, ShortenedNamesEndInDotsAndKeepCharactersWhole)
{
    // Ten pixels a code point.
    const auto measure = [](const std::string& inText)
    { return 10.0f * static_cast<float>(juce::String::fromUTF8(inText.c_str()).length()); };
    struct Case
    {
        const char* mName;
        bool mModified;
        float mWidth;
        const char* mShown;
    };
    const Case cases[] = {
        {"Pad", true, 100.0f, "Pad*"},
        {"Padding", true, 60.0f, "Pa...*"},
        {"Padding", false, 60.0f, "Pad..."},
        {"\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89", false, 50.0f, "\xC3\x89\xC3\x89..."},
        {"Pad", true, 5.0f, "...*"},
        {"Pad", false, 5.0f, "..."},
    };
    for (const Case& c : cases)
    {
        const std::string shown = BrowserToolbarPreset::ShortenName(c.mName, c.mModified, c.mWidth, measure);
        EXPECT_EQ(shown, c.mShown) << c.mName << " in " << c.mWidth;
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(shown.c_str(), static_cast<int>(shown.size()))) << shown;
    }
}

// The preset-info pictures of the current size: a type folder with numbered variant folders, or none.
TEST_F(PresetToolbarTest, BackgroundVariantsAreCountedWhereTheImagesOfTheSizeAreAndPickedByTheName)
{
    namespace fs = std::filesystem;
    auto& images = CSingleton<VelmoraImageManager>::GetInstance();
    // The image manager and the resources are the process's: each goes back as it was.
    const struct Restore
    {
        VelmoraImageManager& mImages;
        std::string mResources = Resources::GetInstance().GetResourcesFolder();
        std::string mSize = mImages.GetSizeName();
        ~Restore()
        {
            Resources::GetInstance().SetResourcesFolder(mResources);
            mImages.UpdateSharedFolder();
            mImages.SetSize(mSize);
        }
    } restore{images};
    const fs::path root = mManager.mFolder.Path();
    const fs::path backgrounds = root / "Shared" / "images" / "kr8_images" / "bmp" / "hd" / "preset_bg";
    for (const char* variant : {"Pad/1", "Pad/2", "Pad/3", "Keys"})
        fs::create_directories(backgrounds / variant);
    std::ofstream(backgrounds / "Pad" / "PRESET-INFO.png") << "x";
    std::ofstream(backgrounds / "notes.txt") << "x";
    fs::create_directories(root / "Resources");
    Resources::GetInstance().SetResourcesFolder((root / "Resources").string());
    images.UpdateSharedFolder();
    images.SetSize("hd");
    auto toolbar = Make();

    EXPECT_EQ(toolbar->GetBackgroundVariants(), (std::unordered_map<std::string, int>{{"Pad", 3}, {"Keys", 0}}));
    const std::string pictures = (root / "Resources").string() + "/../Shared/images/kr8_images/bmp/__SIZE__/preset_bg/";
    const struct
    {
        const char* mType;
        const char* mName;
        const char* mSubPath;
    } cases[] = {
        {"Pad", "Warm", nullptr},
        {"Pad", "Glass Choir", nullptr},
        {"Keys", "Warm", "Default/"},
        {"Bass", "Warm", "Default/"},
    };
    for (const auto& c : cases)
    {
        PresetDataId id(c.mName, "Mine", 0);
        id.mType = c.mType;
        // The standard string hash of the name picks one of the type's variants, 1 to 3.
        const std::string subPath =
            c.mSubPath != nullptr
                ? c.mSubPath
                : std::string(c.mType) + "/" + std::to_string(std::hash<std::string>{}(c.mName) % 3 + 1) + "/";
        EXPECT_EQ(toolbar->GetBackgroundImagePath(id), pictures + subPath + "PRESET-INFO.png") << c.mType << c.mName;
    }
}

// The loader reports to the browser controller, which hands the status to the toolbar it holds.
TEST_F(PresetToolbarTest, LoadStatusesReachTheToolbarThroughTheBrowserAndShowTheirMessages)
{
    auto toolbar = Make();
    PresetBrowserController& browser = *mManager.mController;
    const std::string tooNew =
        "This preset can't be opened in this version of Tessary V2.\nPlease update to the latest version.";
    for (const auto& [status, message] :
         std::vector<std::pair<int, std::string>>{{1, "The preset can't be found."}, {2, tooNew}})
    {
        mPopup->setVisible(false);
        browser.OnPresetLoadStatus(status);
        EXPECT_TRUE(mPopup->isVisible()) << status;
        EXPECT_EQ(PopupMessage(), message) << status;
    }
    int started = 0;
    SignalOf<void()>(*toolbar, "StartLoadPreset")->connect([&] { ++started; });
    static_cast<Button*>(toolbar->GetNextButton())->SetToggled(true);
    browser.OnPresetLoadStatus(0);
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(static_cast<Button*>(toolbar->GetNextButton())->IsToggled());
}

class PresetToolbarWithoutDatabase : public PresetToolbarTest
{
protected:
    PresetToolbarWithoutDatabase() : PresetToolbarTest(false) {}
};

TEST_F(PresetToolbarWithoutDatabase, ABadDatabaseAsksForAReinstall)
{
    auto toolbar = Make();
    EXPECT_TRUE(mPopup->isVisible());
    EXPECT_EQ(PopupMessage(), "Some critical files are corrupted. Please reinstall your plugin.");
}

TEST_F(PresetToolbarTest, FiveQuickNextClicksShowEachNameAndLoadOnlyTheFifth)
{
    auto toolbar = Make();
    SetRows(6);
    MakeCurrent(0);
    std::vector<std::string> shown;
    for (int click = 0; click < 5; ++click)
    {
        toolbar->LoadNextPreset();
        shown.push_back(toolbar->GetPresetButton()->GetText());
        EXPECT_TRUE(toolbar->isTimerRunning(BrowserToolbarPreset::kLoadTimer));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"P1", "P2", "P3", "P4", "P5"}));
    EXPECT_EQ(toolbar->getTimerInterval(BrowserToolbarPreset::kLoadTimer), 10);
    EXPECT_TRUE(mManager.mLoader->mRequests.empty()) << "nothing loads within the delay";
    // The controller's load hook hears of every stepped-to preset at once.
    std::vector<std::string> stepped;
    for (size_t row = 1; row <= 5; ++row)
        stepped.push_back(Model().mResultRows[row].mFilePath);
    EXPECT_EQ(mManager.mController->mHookedPaths, stepped);

    toolbar->timerCallback(BrowserToolbarPreset::kLoadTimer);
    ASSERT_EQ(mManager.mLoader->mRequests.size(), 1u);
    EXPECT_EQ(mManager.mLoader->mRequests[0].mPresetPath, Model().mResultRows[5].mFilePath);
    stepped.push_back(Model().mResultRows[5].mFilePath);
    EXPECT_EQ(mManager.mController->mHookedPaths, stepped) << "and the load itself tells it again";
    EXPECT_FALSE(toolbar->isTimerRunning(BrowserToolbarPreset::kLoadTimer));

    // Previous from the first row wraps to the last; a shown save popup stops stepping.
    MakeCurrent(0);
    toolbar->LoadPreviousPreset();
    EXPECT_EQ(toolbar->GetPresetButton()->GetText(), "P5");
    toolbar->mSavePopup.mIsShown = [] { return true; };
    toolbar->LoadNextPreset();
    EXPECT_EQ(toolbar->GetPresetButton()->GetText(), "P5");
}

TEST_F(PresetToolbarTest, APickFromThePresetListNarrowsTheBrowserToItsTypeOnlyFromATypeSection)
{
    Model().UpsertInstrument(13);
    for (const auto& [name, type] : {std::pair{"Deep", "Bass"}, std::pair{"Warm", "Pad"}})
    {
        PresetDataId id(name, "Mine", 0);
        id.mInstrumentKey = 13;
        id.mType = type;
        id.mSoundDesigner = "Jo";
        ASSERT_GT(Model().AddOrUpdatePreset(id, (mManager.mFolder.Path() / name).string(), 0), 0) << name;
    }
    mManager.mCurrentPresetId.mInstrumentKey = 13;
    std::optional<juce::PopupMenu> shown;
    std::function<void(int)> pick;
    const auto previous = JuceVelmoraLib::SetMenuPickRunner(
        [&](juce::PopupMenu inMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone)
        {
            shown = std::move(inMenu);
            pick = std::move(inDone);
        });
    // The id of a preset under a section of the shown list.
    const auto idOf = [&](const std::string& inSection, const std::string& inPreset)
    {
        for (juce::PopupMenu::MenuItemIterator section(*shown); section.next();)
            if (section.getItem().text.toStdString() == inSection && section.getItem().subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator item(*section.getItem().subMenu); item.next();)
                    if (item.getItem().text.toStdString() == inPreset)
                        return item.getItem().itemID;
        return 0;
    };
    auto toolbar = Make();
    int selected = 0;
    SignalOf<void()>(*toolbar, "PresetSelectedInToolbar")->connect([&] { ++selected; });
    PresetBrowserController& controller = *mManager.mController;

    struct Case
    {
        std::string mSection;
        std::set<std::string> mTypes;
    };
    // "Warm" twice: from "All Presets" the browser shows everything, from "Pad" only that type.
    const Case cases[] = {{"All Presets", {}}, {"Pad", {"Pad"}}};
    for (const Case& c : cases)
    {
        controller.mTypesFilter.SetSelectedItems({"Bass"}, false);
        static_cast<Button*>(toolbar->GetPresetButton())->SimulateClick();
        ASSERT_TRUE(pick) << "the preset button opens the list";
        if (&c == &cases[0])
            EXPECT_EQ(ScriptedMenus::Texts(*shown), (std::vector<std::string>{">All Presets", "  Deep", "  Warm", "--",
                                                                              ">Bass", "  Deep", ">Pad", "  Warm"}))
                << "one flat list, no level of banks";
        const int item = idOf(c.mSection, "Warm");
        ASSERT_GT(item, 0) << c.mSection;
        std::exchange(pick, {})(item);
        EXPECT_EQ(controller.mTypesFilter.GetSelection(), c.mTypes) << c.mSection;
        EXPECT_EQ(std::filesystem::path(toolbar->GetPendingPresetPath()).filename(), "Warm") << c.mSection;
        EXPECT_TRUE(toolbar->isTimerRunning(BrowserToolbarPreset::kLoadTimer));
    }
    EXPECT_EQ(selected, 2);
    JuceVelmoraLib::SetMenuPickRunner(previous);
}

// With the GUI's popup container the preset button opens it in place of the list; hiding it takes
// its cover off the editor too, as closing any popup does. The browser controller, which the
// hardware asks, knows while it is open.
TEST_F(PresetToolbarTest, ThePopupContainerOpensInPlaceOfTheListAndHidesWithItsCover)
{
    mRoot.setSize(300, 200);
    auto containerOwned =
        std::make_unique<ATopLevelComponent>("PresetToolbarPopup Container", ATopLevelComponent::kDarkeningParent);
    ATopLevelComponent& container = *containerOwned;
    container.setBounds(0, 0, 100, 100);
    mRoot.addChildComponent(container);
    mRoot.AddSmartChild(std::move(containerOwned));
    container.UpdateAfterChildrenLoading();
    mShared.GetComponents()["PresetToolbarPopup Container"] = &container;
    auto toolbar = Make();
    EXPECT_FALSE(mManager.mController->IsToolbarPopupShown());

    static_cast<Button*>(toolbar->GetPresetButton())->SimulateClick();
    ASSERT_TRUE(container.isVisible());
    ASSERT_TRUE(container.GetTransparentPanel().isVisible());
    EXPECT_TRUE(mManager.mController->IsToolbarPopupShown());
    toolbar->HidePopupContainer();
    EXPECT_FALSE(container.isVisible());
    EXPECT_FALSE(container.GetTransparentPanel().isVisible()) << "no cover left over the editor";
    EXPECT_FALSE(mManager.mController->IsToolbarPopupShown());
}

TEST_F(PresetToolbarTest, NewPresetToLoadGoesToTheToolbarsSlot)
{
    struct Case
    {
        unsigned mToolbarSlot;
        std::string mPath;
        int mSlot;
        int mLoadedSlot; // -1: nothing requested
    };
    const std::string path = (mManager.mFolder.Path() / "x").string();
    std::ofstream(path) << "x";
    const Case cases[] = {{0, path, 0, 0}, {0, path, 2, 2}, {2, path, 0, 2}, {2, {}, 0, -1}, {2, path, 1, 1}};
    for (const Case& c : cases)
    {
        mManager.mLoader->mRequests.clear();
        auto toolbar = std::make_unique<BrowserToolbarPreset>("T", mManager, false, 0, c.mToolbarSlot);
        Testing::CallSlot<void(const std::string&, int)>(*toolbar, "NewPresetToLoad", c.mPath, c.mSlot);
        if (c.mLoadedSlot < 0)
            EXPECT_TRUE(mManager.mLoader->mRequests.empty()) << c.mToolbarSlot;
        else
        {
            ASSERT_EQ(mManager.mLoader->mRequests.size(), 1u) << c.mToolbarSlot << " " << c.mSlot;
            EXPECT_EQ(static_cast<int>(mManager.mLoader->mRequests[0].mSlot), c.mLoadedSlot);
        }
    }
}

// The single/multi slots switch the current preset through the preset manager: to multi-part in one
// undo step "Convert to Multi" (none when nothing is converted), and back to single.
TEST_F(PresetToolbarTest, TheSingleMultiSlotsSwitchTheCurrentPreset)
{
    auto toolbar = Make();
    mManager.mHasUndo = true;
    SetCurrentPreset("Pad", false);
    int multi = 0;
    SignalOf<void()>(*toolbar, "LoadPresetMulti")->connect([&] { ++multi; });

    Testing::CallSlot<void()>(*toolbar, "ConvertSingleToMulti");
    EXPECT_EQ(mManager.mCurrentPresetId.mMode, 0) << "no parameter wrapper to copy part 0 with";
    EXPECT_TRUE(mManager.mUndo.mCalls.empty());

    Testing::CallSlot<void()>(*toolbar, "ConvertSingleToMultiWithoutDuplicatingChild");
    EXPECT_EQ(mManager.mCurrentPresetId.mMode, 1);
    ASSERT_EQ(mManager.mCurrentParts.size(), 12u);
    EXPECT_EQ(mManager.mCurrentParts[11].mName, "Pad");
    EXPECT_EQ(mManager.mUndo.mCalls, (std::vector<std::string>{"begin Convert to Multi 1", "end 0"}));
    EXPECT_EQ(multi, 1) << "the toolbar follows the changed preset";

    Testing::CallSlot<void()>(*toolbar, "ConvertSingleToMultiWithoutDuplicatingChild");
    EXPECT_EQ(mManager.mUndo.mCalls.size(), 2u) << "multi-part already: no step";

    Testing::CallSlot<void()>(*toolbar, "ConvertMultiToSingle");
    EXPECT_EQ(mManager.mCurrentPresetId.mMode, 0);
}

TEST_F(PresetToolbarTest, SavesGoInPlaceOrThroughTheSavePopup)
{
    auto toolbar = Make();
    std::vector<std::string> opened;
    toolbar->mSavePopup.mOpen = [&](const PresetDataId& inId, int inSlot)
    { opened.push_back(inId.mName + " " + std::to_string(inSlot)); };
    int done = 0;
    SignalOf<void()>(*toolbar, "SaveDone")->connect([&] { ++done; });
    struct Case
    {
        bool mFactory;
        const char* mSlot;
        bool mSucceeds;
        std::vector<std::string> mSaved;
        std::vector<std::string> mOpened;
        int mDone;
    };
    const Case cases[] = {
        {false, "Save", true, {"Pad 0"}, {}, 1},
        {false, "Save", false, {"Pad 0"}, {}, 0},
        {false, "SaveAs", true, {}, {"Pad 0"}, 0},
        {true, "Save", true, {}, {"Pad 0"}, 0},
    };
    for (const Case& c : cases)
    {
        SetCurrentPreset("Pad", c.mFactory);
        mManager.mSaved.clear();
        mManager.mSaveSucceeds = c.mSucceeds;
        opened.clear();
        done = 0;
        Testing::CallSlot<void()>(*toolbar, c.mSlot);
        EXPECT_EQ(mManager.mSaved, c.mSaved) << c.mSlot << c.mFactory << c.mSucceeds;
        EXPECT_EQ(opened, c.mOpened) << c.mSlot << c.mFactory << "a factory preset is saved as a new one";
        EXPECT_EQ(done, c.mDone) << c.mSlot << c.mFactory << c.mSucceeds;
    }
}

// The toolbar rebuilt away while the save popup it opened is still open: closing the popup afterwards
// must not report to it.
TEST_F(PresetToolbarTest, AToolbarGoneWhileItsSavePopupIsOpenIsNotToldOfTheClose)
{
    auto toolbar = Make();
    SetCurrentPreset("Pad", false);
    Testing::CallSlot<void()>(*toolbar, "SaveAs");
    // This popup has no parent panel to show over: shown by hand.
    mSavePopup->setVisible(true);
    ASSERT_EQ(mSavePopup->GetListener(), toolbar.get());
    toolbar.reset();
    EXPECT_EQ(mSavePopup->GetListener(), nullptr);
    mSavePopup->Hide();
    EXPECT_FALSE(mSavePopup->isVisible());
}

// The desktop's chooser answers after the menu has closed: the active-filter strip is refreshed once
// the import has ended, so that it shows the imported banks the browser is now filtered by.
TEST_F(PresetToolbarTest, ImportRefreshesTheActiveFiltersOnceItHasEnded)
{
    FileChooserDone answer;
    const FileChooserRunner previous = SetFileChooserRunner([&answer](const FileChooserRequest&, FileChooserDone inDone)
                                                            { answer = std::move(inDone); });
    PresetData imported;
    imported.mId = PresetDataId("Warm", "Imported", 0);
    imported.mId.mInstrumentKey = 7;
    mManager.mImported = {imported};
    ScriptedMenus menus;
    auto toolbar = Make();
    std::vector<std::set<std::string>>& refreshes = mManager.mController->mActiveFilterBanks;

    toolbar->ShowSettingsMenu();
    menus.Choose("Import...");
    ASSERT_TRUE(answer);
    refreshes.clear();
    std::exchange(answer, {})(juce::Array<juce::File>{juce::File((mManager.mFolder.Path() / "bank.zip").string())});
    EXPECT_EQ(PopupMessage(), "Presets imported successfully.\nIt was not loaded: it belongs to another instrument.");
    ASSERT_FALSE(refreshes.empty()) << "the strip is refreshed after the import";
    EXPECT_EQ(refreshes.back(), (std::set<std::string>{"Imported"}));

    // A cancelled chooser refreshes the strip too, as the menu item always has.
    toolbar->ShowSettingsMenu();
    menus.Choose("Import...");
    ASSERT_TRUE(answer);
    refreshes.clear();
    std::exchange(answer, {})(juce::Array<juce::File>{});
    EXPECT_EQ(refreshes.size(), 1u);
    SetFileChooserRunner(previous);
}

// An archive whose presets cannot be filed (the database throws) still names those of its entries
// that did not read: the error popup lists them.
TEST_F(PresetToolbarTest, AnImportThatThrowsStillNamesTheEntriesThatDidNotRead)
{
    const std::string archive = (mManager.mFolder.Path() / "bank.zip").string();
    const FileChooserRunner previous =
        SetFileChooserRunner([&archive](const FileChooserRequest&, FileChooserDone inDone)
                             { inDone(juce::Array<juce::File>{juce::File(archive)}); });
    PresetData imported;
    imported.mId = PresetDataId("Warm", "Imported", 0);
    mManager.mImported = {imported};
    mManager.mUnread = {PresetDataId("Broken", "Imported", 0)};
    mManager.mAddingThrows = true;
    ScriptedMenus menus;
    auto toolbar = Make();

    toolbar->ShowSettingsMenu();
    menus.Choose("Import...");
    EXPECT_EQ(PopupMessage(), "An error occured while importing " + archive + ". List of preset in error :");
    EXPECT_TRUE(mManager.mLoader->mRequests.empty()) << "nothing was filed to load";
    SetFileChooserRunner(previous);
}

TEST_F(PresetToolbarTest, NewPresetLoadsTheTemplateWhenItExists)
{
    ScriptedMenus menus;
    auto toolbar = Make();
    EXPECT_FALSE(Contains(ScriptedMenus::Texts(toolbar->BuildSettingsMenu()), "New Preset"));
    const std::filesystem::path path = mManager.mController->GetDefaultPresetFolder();
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
    const std::vector<std::string> texts = ScriptedMenus::Texts(toolbar->BuildSettingsMenu());
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "New Preset");
    EXPECT_EQ(texts[1], "--");
    toolbar->ShowSettingsMenu();
    menus.Choose("New Preset");
    ASSERT_EQ(mManager.mLoader->mRequests.size(), 1u);
    EXPECT_EQ(mManager.mLoader->mRequests[0].mSlot, 0u);
    EXPECT_EQ(std::filesystem::path(mManager.mLoader->mRequests[0].mPresetPath), path);
}

// The template loads on the loader's thread, after the menu's action has returned: the new preset
// starts unliked, and the liked preset that was current before keeps its mark.
TEST_F(PresetToolbarTest, NewPresetStartsUnlikedAndThePresetBeforeItStaysLiked)
{
    ScriptedMenus menus;
    auto toolbar = Make();
    const auto store = [this](const PresetDataId& inId, const std::string& inPath)
    {
        PresetData preset;
        preset.mId = inId;
        std::filesystem::create_directories(std::filesystem::path(inPath).parent_path());
        EXPECT_TRUE(WritePresetFile(inPath, preset)) << inPath;
        Model().UpsertInstrument(13);
        const int32_t key = Model().AddOrUpdatePreset(preset.mId, inPath, 0);
        EXPECT_GT(key, 0);
        return std::to_string(key);
    };
    const auto liked = [this](const std::string& inKey)
    {
        std::string favorite;
        Model().GetDatabase().execute("SELECT favorite FROM Preset_Id WHERE key_id = " + inKey, ReadSingleText,
                                      &favorite);
        return favorite;
    };
    PresetDataId before("Loved", "Mine", 0);
    before.mInstrumentKey = 13;
    before.mLiked = true;
    const std::string beforePath = mManager.mController->GetPresetFilePath(before);
    const std::string beforeKey = store(before, beforePath);
    PresetDataId blank("Default", "Factory", 0);
    blank.mInstrumentKey = 13;
    blank.mFactory = true;
    blank.mLiked = true;
    const std::string templatePath = mManager.mController->GetDefaultPresetFolder();
    const std::string templateKey = store(blank, templatePath);
    ASSERT_EQ(liked(beforeKey), "1");
    ASSERT_EQ(liked(templateKey), "1");
    mManager.mCurrentPresetId = before;

    toolbar->ShowSettingsMenu();
    menus.Choose("New Preset");
    ASSERT_EQ(mManager.mLoader->mRequests.size(), 1u) << "the load is only requested";
    EXPECT_EQ(liked(beforeKey), "1") << "the preset before keeps its mark";
    EXPECT_FALSE(Contains(mManager.mWritten, beforePath)) << "its file is left alone";
    EXPECT_EQ(liked(templateKey), "0") << "the preset the load makes current is unliked";
    PresetDataId loaded;
    ASSERT_TRUE(ReadPresetId(templatePath, loaded, kReadPresetMatchPlace));
    EXPECT_FALSE(loaded.mLiked) << "the loader reads it unliked";
}

TEST_F(PresetToolbarTest, SettingsMenuEntriesFollowPresetModeHostAndSaving)
{
    struct Case
    {
        const char* mWhat;
        bool mFactory;
        bool mSoundDesign;
        bool mStandalone;
        int32_t mHost;
        bool mEnableSave;
        std::vector<std::string> mPresent;
        std::vector<std::string> mAbsent;
    };
    const Case cases[] = {
        {"user preset",
         false,
         false,
         false,
         0,
         true,
         {"Save Preset", "Save Preset As...", "Save as Opening Preset", "Import...", ">Export", "  Export Preset...",
          "  !>Export Bank", ">Resize Window", "  Zoom Out", "  Zoom In", "Tutorials", ">Help", "  User Manual",
          "  FAQ", "About"},
         {"Audio Midi Settings", "Sound Designer Mode ", "Open Sound Design Window "}},
        {"factory preset", true, false, false, 0, true, {"!Save Preset"}, {"Save Preset"}},
        {"sound design", true, true, false, 0, true, {"Save (SD)", "Open Sound Design Window "}, {"!Save Preset"}},
        {"Pro Tools", false, false, false, 7, true, {"Save Preset"}, {"Save as Opening Preset"}},
        {"stand-alone",
         false,
         false,
         true,
         0,
         true,
         {"  Zoom Out (Ctrl -)", "  Zoom In (Ctrl +)"},
         {"Save as Opening Preset", "  Zoom Out"}},
        {"Live", false, false, false, 1, true, {"  Zoom Out (Ctrl -)", "Save as Opening Preset"}, {}},
        {"saving off",
         false,
         false,
         false,
         0,
         false,
         {">Resize Window"},
         {"Save Preset", "Save Preset As...", "Import...", ">Export"}},
    };
    for (const Case& c : cases)
    {
        SetCurrentPreset("Pad", c.mFactory);
        mManager.mSoundDesign = c.mSoundDesign;
        BrowserToolbarPreset::Settings settings;
        settings.mEnableSave = c.mEnableSave;
        auto toolbar = Make(0, {}, c.mStandalone, c.mHost, settings);
        const std::vector<std::string> texts = ScriptedMenus::Texts(toolbar->BuildSettingsMenu());
        for (const std::string& text : c.mPresent)
            EXPECT_TRUE(Contains(texts, text)) << c.mWhat << ": " << text;
        for (const std::string& text : c.mAbsent)
            EXPECT_FALSE(Contains(texts, text)) << c.mWhat << ": " << text;
    }
}

TEST_F(PresetToolbarTest, ModeEntriesFollowTheSoundDesignAndValidatorModes)
{
    struct Case
    {
        bool mAvailable;
        bool mOn;
        bool mValidator;
        std::vector<std::string> mModes;
    };
    const Case cases[] = {
        {false, false, false, {}},
        {false, false, true, {"Open Sound Design Window "}},
        {true, false, false, {"Sound Designer Mode "}},
        {true, true, false, {"+Sound Designer Mode ", "Open Sound Design Window "}},
    };
    for (const Case& c : cases)
    {
        mManager.mSoundDesignAvailable = c.mAvailable;
        mManager.mSoundDesign = c.mOn;
        mManager.mValidator = c.mValidator;
        auto toolbar = Make();
        std::vector<std::string> texts = ScriptedMenus::Texts(toolbar->BuildSettingsMenu());
        // What follows "About" and its separator.
        const auto about = std::find(texts.begin(), texts.end(), "About");
        ASSERT_NE(about, texts.end());
        std::vector<std::string> modes(about + 1, texts.end());
        std::erase(modes, "--");
        EXPECT_EQ(modes, c.mModes) << c.mAvailable << c.mOn << c.mValidator;
    }
}

TEST_F(PresetToolbarTest, ChosenItemsEmitTheirSignalsAndTheSettingsButtonFollowsTheMenu)
{
    ScriptedMenus menus;
    auto toolbar = Make();
    std::vector<std::string> seen;
    SignalOf<void(int)>(*toolbar, "Save")
        ->connect([&](int inValue) { seen.push_back("Save " + std::to_string(inValue)); });
    for (const char* signal : {"ZoomIn", "ZoomOut", "OpenAbout", "TutoClicked", "OpenAudioSettings"})
        SignalOf<void()>(*toolbar, signal)->connect([&seen, signal] { seen.push_back(signal); });
    Testing::CallSlot<void(int)>(*toolbar, "SetAudioSettingsEnabled", 1);

    for (const char* item : {"Save Preset", "Zoom In", "Zoom Out", "About", "Tutorials", "Audio Midi Settings"})
    {
        Testing::CallSlot<void()>(*toolbar, "OpenSettingsMenu");
        EXPECT_TRUE(static_cast<Button*>(toolbar->GetSettingsButton())->IsToggled()) << "while the menu is up";
        menus.Choose(item);
        EXPECT_FALSE(static_cast<Button*>(toolbar->GetSettingsButton())->IsToggled()) << item;
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Save 1", "ZoomIn", "ZoomOut", "OpenAbout", "TutoClicked",
                                              "OpenAudioSettings"}));
    Testing::CallSlot<void(int)>(*toolbar, "SetAudioSettingsEnabled", 0);
    EXPECT_FALSE(Contains(ScriptedMenus::Texts(toolbar->BuildSettingsMenu()), "Audio Midi Settings"));
}

TEST_F(PresetToolbarTest, ContextMenuDeletesOnlyWhatMayBeDeletedAndPlaylistCopiesGetNoTags)
{
    ScriptedMenus menus;
    int deleted = 0;
    int playlistDeleted = 0;
    struct Case
    {
        bool mFactory;
        int32_t mPlaylistPreset;
        bool mConverted;
        bool mDeleteOffered;
        bool mPlaylistMenu;
    };
    const Case cases[] = {
        {false, 0, false, true, true},
        {true, 0, false, false, true},
        {true, 3, false, true, false},
        {false, 0, true, false, true},
    };
    for (const Case& c : cases)
    {
        SetCurrentPreset("Pad", c.mFactory, c.mPlaylistPreset);
        mManager.mCurrentPresetId.mConvertedToMulti = c.mConverted;
        auto toolbar = Make();
        SignalOf<void()>(*toolbar, "DeletePreset")->connect([&] { ++deleted; });
        SignalOf<void()>(*toolbar, "DeletePlaylistPreset")->connect([&] { ++playlistDeleted; });
        Testing::CallSlot<void()>(*toolbar, "PresetInfoMenuClicked");
        ASSERT_FALSE(menus.mMenus.empty());
        const std::vector<std::string> texts = ScriptedMenus::Texts(menus.mMenus.back());
        EXPECT_EQ(Contains(texts, "Delete Preset"), c.mDeleteOffered) << c.mFactory << c.mPlaylistPreset;
        EXPECT_EQ(Contains(texts, ">Add To Playlist"), c.mPlaylistMenu) << c.mFactory << c.mPlaylistPreset;
        if (c.mPlaylistMenu)
        {
            EXPECT_EQ(texts.back(), "  + New Playlist") << "no playlists: no separator above it";
        }
        if (c.mDeleteOffered)
            menus.Choose("Delete Preset");
        else
            menus.Close(0);
    }
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(playlistDeleted, 1);
}

TEST_F(PresetToolbarTest, TagItemsAreTickedForTheTagsTheCurrentPresetCarries)
{
    PresetData preset;
    preset.mId = PresetDataId("Pad", "Mine", 0);
    preset.mId.mInstrumentKey = 13;
    const std::string path = mManager.mController->GetPresetFilePath(preset.mId);
    ASSERT_TRUE(WritePresetFile(path, preset)) << path;
    Model().UpsertInstrument(13);
    const int32_t key = Model().AddOrUpdatePreset(preset.mId, path, 0);
    ASSERT_GT(key, 0);
    Model().InsertTag("Warm", "Warm Sounds", 0, true, "FF8800");
    Model().InsertTag("Dark", "Dark Sounds", 1, false, "202020");
    ASSERT_EQ(
        Model().GetDatabase().execute("INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added) VALUES (?, ?, '0')",
                                      {SqlValue(key), SqlValue(std::stoi(Model().GetTagKey("Dark")))}),
        0);
    mManager.mCurrentPresetId = preset.mId;
    auto toolbar = Make();
    const std::vector<std::string> texts = ScriptedMenus::Texts(toolbar->BuildPresetContextMenu());
    // Every tag, in its stored order, whether it shows in menus or not.
    const auto warm = std::find(texts.begin(), texts.end(), "Warm Sounds");
    ASSERT_NE(warm, texts.end());
    EXPECT_EQ(*(warm + 1), "+Dark Sounds");
}

TEST_F(PresetToolbarTest, ToolWindowsAreSizedFromTheMainDisplaysArea)
{
    const auto previousArea =
        BrowserToolbarPreset::SetUserAreaFinder([] { return juce::Rectangle<int>(0, 30, 1920, 1080); });
    const auto makeWindow = [](const char* inName) { return std::make_unique<ToolbarToolWindow>(inName); };
    const auto previousSound = BrowserToolbarPreset::SetSoundDesignWindowMaker([&](IPresetManager&, bool, int, int)
                                                                               { return makeWindow("Sound Design"); });
    const auto previousTuto = BrowserToolbarPreset::SetTutoEditorWindowMaker(
        [&](IPresetManager&, DeclarativeUI::UIBuilder*, bool) { return makeWindow("Tuto Editor"); });

    auto toolbar = Make();
    toolbar->OpenSoundDesignWindow();
    ASSERT_NE(toolbar->GetSoundDesignWindow(), nullptr);
    EXPECT_EQ(toolbar->GetSoundDesignWindow()->getBounds(), juce::Rectangle<int>(600, 68, 720, 945));
    toolbar->OpenTutoEditorWindow();
    ToolbarToolWindow* tuto = toolbar->GetTutoEditorWindow();
    ASSERT_NE(tuto, nullptr);
    EXPECT_EQ(tuto->getBounds(), juce::Rectangle<int>(240, 68, 1440, 864));
    toolbar->OpenTutoEditorWindow();
    EXPECT_EQ(toolbar->GetTutoEditorWindow(), tuto) << "one tutorial editor at a time";
    tuto->mOnClose();
    EXPECT_EQ(toolbar->GetTutoEditorWindow(), nullptr);

    BrowserToolbarPreset::SetUserAreaFinder([] { return std::nullopt; });
    toolbar->OpenTutoEditorWindow();
    EXPECT_EQ(toolbar->GetTutoEditorWindow(), nullptr) << "no display, no window";

    BrowserToolbarPreset::SetUserAreaFinder(previousArea);
    BrowserToolbarPreset::SetSoundDesignWindowMaker(previousSound);
    BrowserToolbarPreset::SetTutoEditorWindowMaker(previousTuto);
}

TEST_F(PresetToolbarTest, HelpOpensOnlyWebAddresses)
{
    ScriptedMenus menus;
    std::vector<std::string> opened;
    const auto previous = BrowserToolbarPreset::SetUrlOpener(
        [&](const std::string& inUrl)
        {
            opened.push_back(inUrl);
            return true;
        });
    auto toolbar = Make();
    mManager.mProductInfo = {{"ResourcesUrl", "https://example.com/manual"}, {"FAQUrl", "file:///etc/passwd"}};
    for (const char* item : {"User Manual", "FAQ"})
    {
        toolbar->ShowSettingsMenu();
        menus.Choose(item);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/manual"}));
    BrowserToolbarPreset::SetUrlOpener(previous);
}

TEST_F(PresetToolbarTest, TheSimpleToolbarFiltersByBankOrTypeAndTicksTheLastChoice)
{
    ScriptedMenus menus;
    BrowserToolbarPreset::Settings settings;
    settings.mInlineDelete = true;
    auto toolbar = Make<SimpleBrowserToolbarPreset>(0, {}, false, 0, settings);

    // An empty database: "ALL" ticked, two empty sub-menus (JUCE greys them), then "Delete current".
    toolbar->OpenPresetList();
    EXPECT_EQ(ScriptedMenus::Texts(menus.mMenus.back()),
              (std::vector<std::string>{"+ALL", "--", "!>Banks", "!>Types", "Delete current", "--"}));
    EXPECT_TRUE(static_cast<Button*>(toolbar->GetPresetButton())->IsToggled());
    menus.Close(0);
    EXPECT_FALSE(static_cast<Button*>(toolbar->GetPresetButton())->IsToggled());

    PresetBrowserController& controller = *mManager.mController;
    const std::vector<std::string> banks{"Mine", "Rock'n Roll"};
    const std::vector<std::string> types{"Bass", "Pad"};
    struct Case
    {
        int mResult;
        std::set<std::string> mBanks;
        std::set<std::string> mTypes;
        int mMode;
    };
    const Case cases[] = {{3, {"Rock'n Roll"}, {}, 1}, {5, {}, {"Pad"}, 2}, {1, {}, {}, 0}, {0, {}, {}, 0}};
    controller.mBanksFilter.SetSelectedItems({"Mine"}, false);
    for (const Case& c : cases)
    {
        if (c.mResult == 0)
            controller.mTypesFilter.SetSelectedItems({"Bass"}, false);
        toolbar->ApplyFilterChoice(c.mResult, banks, types);
        EXPECT_EQ(controller.mBanksFilter.GetSelection(), c.mBanks) << c.mResult;
        EXPECT_EQ(controller.mTypesFilter.GetSelection(), c.mResult == 0 ? std::set<std::string>{"Bass"} : c.mTypes)
            << "dismissing changes nothing";
        EXPECT_EQ(toolbar->GetListFilterMode(), c.mMode) << c.mResult;
    }
}

TEST_F(PresetToolbarTest, DeleteCurrentRefusesFactoryPresetsAndTargetsTheToolbarsPart)
{
    SetCurrentPreset("Pad", true);
    auto toolbar = Make<SimpleBrowserToolbarPreset>();
    toolbar->DeleteCurrent();
    EXPECT_EQ(PopupMessage(), "You are not allowed to delete the selected preset");

    mManager.mSoundDesign = true;
    toolbar->DeleteCurrent();
    EXPECT_EQ(PopupMessage(), "Are you sure you want to delete preset Pad?");

    mManager.mSoundDesign = false;
    mManager.mCurrentParts = {PresetDataId("Lead", "Mine", 0), PresetDataId("Bass", "Mine", 0)};
    auto part = std::make_unique<SimpleBrowserToolbarPreset>("Part", mManager, false, 0, 2);
    // A part's toolbar takes no shared popups itself.
    part->mMessagePopup = mPopup;
    part->DeleteCurrent();
    EXPECT_EQ(PopupMessage(), "Are you sure you want to delete preset Bass?");
}

TEST_F(PresetToolbarTest, DeleteCurrentSaysWhenThePresetCannotBeDeleted)
{
    auto toolbar = Make<SimpleBrowserToolbarPreset>();
    // A message popup with its buttons, as the GUI builds it.
    Velmora::Testing::FakeMidiAssignmentManager midi;
    Velmora::Testing::RootedGui gui(mManager, midi, 100, 100);
    gui.Build(Velmora::Testing::MessagePopupXml());
    auto* popup = dynamic_cast<MessagePopup*>(gui.mBuilder.GetComponent("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    toolbar->mMessagePopup = popup;
    const auto message = [popup] { return popup->mMessage->GetText(); };
    Model().UpsertInstrument(13);
    const std::filesystem::path file = mManager.mFolder.Path() / "Kept.tpr";
    std::ofstream(file) << "x";
    PresetDataId stored("Kept", "Mine", 0);
    stored.mInstrumentKey = 13;
    stored.mSoundDesigner = "Jo";
    ASSERT_GT(Model().AddOrUpdatePreset(stored, file.string(), 0), 0);

    struct Case
    {
        std::string mName;
        std::string mError; // empty: deleted
    };
    // "Gone" is no preset of the library any more (deleted from the browser meanwhile).
    const Case cases[] = {{"Gone", "The preset Gone could not be deleted."}, {"Kept", {}}};
    for (const Case& c : cases)
    {
        SetCurrentPreset(c.mName, false);
        toolbar->DeleteCurrent();
        ASSERT_EQ(message(), "Are you sure you want to delete preset " + c.mName + "?");
        ASSERT_TRUE(popup->mButtons[0].mCallback);
        EXPECT_TRUE(popup->mButtons[0].mCallback()) << "the question closes";
        Velmora::Testing::RunPostedMessages();
        if (c.mError.empty())
        {
            EXPECT_FALSE(std::filesystem::exists(file));
            EXPECT_EQ(message(), "Are you sure you want to delete preset Kept?") << "no error follows";
        }
        else
            EXPECT_EQ(message(), c.mError);
    }

    // A library without a folder refuses before asking, with the library's own words.
    ToolbarManager noFolder(false);
    noFolder.SetPresetBrowserController(
        std::make_unique<PresetBrowserController>(std::string(), &noFolder, std::vector<std::string>{"Tessary V2"}));
    std::vector<std::string> told;
    noFolder.GetPresetBrowserController()->SetNoticeSink([&](const PresetBrowserController::Notice& inNotice)
                                                         { told.push_back(inNotice.mText); });
    SetCurrentPreset("Kept", false);
    noFolder.mCurrentPresetId = mManager.mCurrentPresetId;
    SimpleBrowserToolbarPreset refusing("Refusing", noFolder, false, 0, 0);
    refusing.mMessagePopup = popup;
    popup->SetMessage({});
    refusing.DeleteCurrent();
    EXPECT_EQ(told, (std::vector<std::string>{"The preset cannot be deleted: there is no folder for your presets."}));
    EXPECT_EQ(message(), "") << "no question";
}

TEST_F(PresetToolbarTest, AnOpeningPresetThatCannotBeWrittenIsSaid)
{
    ScriptedMenus menus;
    auto toolbar = Make();
    Velmora::Testing::FakeMidiAssignmentManager midi;
    Velmora::Testing::RootedGui gui(mManager, midi, 100, 100);
    gui.Build(Velmora::Testing::MessagePopupXml());
    auto* popup = dynamic_cast<MessagePopup*>(gui.mBuilder.GetComponent("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    toolbar->mMessagePopup = popup;
    const auto message = [popup] { return popup->mMessage->GetText(); };

    for (const bool succeeds : {true, false})
    {
        mManager.mWriteSucceeds = succeeds;
        toolbar->ShowSettingsMenu();
        menus.Choose("Save as Opening Preset");
        ASSERT_EQ(message(), "Are you sure you want to change the opening preset?");
        ASSERT_TRUE(popup->mButtons[0].mCallback);
        EXPECT_EQ(popup->mButtons[0].mCallback(), succeeds) << "\"Overwrite\" answers the write";
        Velmora::Testing::RunPostedMessages();
        EXPECT_EQ(message(), succeeds ? "Are you sure you want to change the opening preset?"
                                      : "The opening preset could not be saved.");
    }
    ASSERT_EQ(mManager.mWritten.size(), 2u);
    EXPECT_TRUE(mManager.mWritten[0].ends_with("tmp/defaultpreset.pref")) << mManager.mWritten[0];
}

} // namespace
} // namespace Velmora::JuceVelmoraLib

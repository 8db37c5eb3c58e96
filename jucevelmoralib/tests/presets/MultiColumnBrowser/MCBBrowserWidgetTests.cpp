// Browsers built from the GUI XML: the toolbar's preset chooser inside a dispatcher, its templates
// taken from its children, its selection written to the bound text parameters and its item signals.

#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserWidget.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBDispatcher.h"

#include "jucevelmoralib/tests/presets/MultiColumnBrowser/MCBFakePresetSource.h"
#include "jucevelmoralib/tests/widgets/tips/TipsAndFilesTestSupport.h"

#include <gtest/gtest.h>

namespace Velmora::JuceVelmoraLib {
namespace {

std::string TextOf(const std::vector<char>& inData)
{
    std::string text(inData.begin(), inData.end());
    return text.substr(0, text.find('\0'));
}

class MCBBrowserWidgets : public Velmora::Testing::TipsFixture
{
protected:
    void SetUp() override
    {
        for (uint32_t id : {20u, 21u, 22u})
            Param(id) = Velmora::Testing::FakeParameter("Text", {}, 0.0f, 0.0f, 64);
        const auto chooser = [](const std::string& inTitle, const std::string& inParams)
        {
            // Component titles are unique in a build: each browser names its own templates.
            const std::string column = "Column" + inTitle;
            const std::string row = "Row" + inTitle;
            return R"(<MCBToolbarPresetBrowser title=")" + inTitle +
                   R"(" x="0" y="0" w="300" h="200" list-template=")" + column + R"(" item-template=")" + row +
                   R"(" pre-selection="0" close-on-return="0">)" + inParams + R"(<MCBBrowserlistcontainer title=")" +
                   column +
                   R"(" x="0" y="0" w="100" h="200"/>)"
                   R"(<MCBBrowsertextitem title=")" +
                   row + R"(" x="0" y="0" w="100" h="20" list-names=")" + column + R"("/></MCBToolbarPresetBrowser>)";
        };
        Build(Velmora::Testing::MessagePopupXml() +
              R"(<MCBDispatcher title="Browsers" x="0" y="0" w="300" h="200" default-browser="Types">)"
              R"(<multiple_params param="22" title="selected-item"/>)" +
              chooser("Types", R"(<multiple_params param="20" title="selected-item"/>)"
                               R"(<multiple_params param="21" title="selected-item-name"/>)") +
              chooser("Others", "") + "</MCBDispatcher>");
        browser = &Get<MCBToolbarBrowserWidget>("Types");
        dispatcher = &Get<MCBDispatcher>("Browsers");
        browser->SetSource(&source);
        browser->RefreshData();
    }

    JuceVelmoraLib::Testing::FakeSource source;
    MCBToolbarBrowserWidget* browser = nullptr;
    MCBDispatcher* dispatcher = nullptr;
};

TEST_F(MCBBrowserWidgets, TheDispatcherCollectsItsBrowserAndMakesTheDefaultOneActive)
{
    EXPECT_EQ(dispatcher->GetActiveBrowser(), static_cast<MCBBrowserCore*>(browser));
    EXPECT_EQ(dispatcher->GetActiveIndex(), std::optional<size_t>(0));
    EXPECT_TRUE(browser->IsOpen());
    EXPECT_FALSE(Get<MCBToolbarBrowserWidget>("Others").IsOpen());
    EXPECT_FALSE(browser->mPreSelection);
    EXPECT_FALSE(browser->mCloseOnReturn);
    // The templates left the component tree for the browser's columns.
    for (juce::Component* child : browser->getChildren())
        EXPECT_TRUE(child->getName() != "RowTypes" && child->getName() != "ColumnTypes") << child->getName();
    ASSERT_NE(browser->GetOrCreateList(0), nullptr);
    EXPECT_FALSE(browser->GetOrCreateList(0)->GetItems().empty());
}

TEST_F(MCBBrowserWidgets, ASelectionWritesTheBoundTextsAndSignalsThroughTheDispatcher)
{
    Record(*dispatcher, "ItemNameChanged");
    Record(*browser, "ItemPathChanged");
    MCBTreeNode* wide = browser->GetTree()->FindByPath("Bass/Bass 2");
    ASSERT_NE(wide, nullptr);
    browser->SelectItem(wide, false, false);
    EXPECT_EQ(TextOf(Param(20).mData), wide->GetPath(false));
    EXPECT_EQ(TextOf(Param(21).mData), "Bass 2");
    EXPECT_EQ(seen, (std::vector<std::string>{"ItemNameChanged Bass 2", "ItemPathChanged " + wide->GetPath(false)}));
    EXPECT_EQ(source.mCalls.back(), "current /p/Bass 2");

    // The browser's own command slots drive it; the dispatcher's reach the active browser.
    browser->SelectItem(browser->GetTree()->FindByPath("Bass/Bass 1"), false, false);
    Velmora::Testing::SlotOf<void()>(*browser, "Next")();
    EXPECT_EQ(browser->GetSelectedNode()->mName, "Bass 2");
    Velmora::Testing::SlotOf<void()>(*dispatcher, "Previous")();
    EXPECT_EQ(browser->GetSelectedNode()->mName, "Bass 1");
}

TEST_F(MCBBrowserWidgets, ThePresetChooserLeavesASelectedItemWrittenFromOutsideAlone)
{
    // Only the file browser follows its stored item; the chooser follows the current preset.
    MCBTreeNode* before = browser->GetSelectedNode();
    MCBTreeNode* bass = browser->GetTree()->FindByPath("Bass/Bass 1");
    ASSERT_NE(bass, nullptr);
    const std::string path = bass->GetPath(false);
    Param(20).mData.assign(path.begin(), path.end());
    browser->UpdateFromParam(20);
    EXPECT_EQ(browser->GetSelectedNode(), before);
}

TEST_F(MCBBrowserWidgets, TheDispatchersSelectedItemMakesActiveTheBrowserHoldingIt)
{
    dispatcher->SetActiveBrowserByName("Others");
    ASSERT_EQ(dispatcher->GetActiveIndex(), std::optional<size_t>(1));
    const std::string path = browser->GetTree()->FindByPath("Keys/EP")->GetPath(false);
    Param(22).mData.assign(path.begin(), path.end());
    dispatcher->UpdateFromParam(22);
    EXPECT_EQ(dispatcher->GetActiveIndex(), std::optional<size_t>(0));

    // An item no browser holds changes nothing.
    dispatcher->SetActiveBrowserByName("Others");
    const std::string unknown = "Nowhere";
    Param(22).mData.assign(unknown.begin(), unknown.end());
    dispatcher->UpdateFromParam(22);
    EXPECT_EQ(dispatcher->GetActiveIndex(), std::optional<size_t>(1));
}

} // namespace
} // namespace Velmora::JuceVelmoraLib

#include "jucevelmoralib/src/tools/Debug/TemplateCatalog.h"
#include "jucevelmoralib/src/tools/Debug/WidgetStyles.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Velmora::Testing {
namespace {

using JuceVelmoraLib::Debug::SplitTemplateFragments;
using JuceVelmoraLib::Debug::TemplateCatalog;

TEST(TemplateFragments, CommaAfterAClosingBracketSplits)
{
    struct Case
    {
        const char* mText;
        std::vector<std::string> mFragments;
    };
    const Case cases[] = {
        {"<a/>,\n<b/>\n", {"<a/>", "<b/>\n"}},
        {"<a x=\"1,2\"/> , <b/>", {"<a x=\"1,2\"/> , <b/>"}}, // no '>' directly before a comma
        {"<a/>,<b/>,  <c/>", {"<a/>", "<b/>", "<c/>"}},
        {"<a/>,   ", {"<a/>"}},
        {"", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitTemplateFragments(c.mText), c.mFragments) << c.mText;
}

class TemplateCatalogTest : public ::testing::Test
{
protected:
    void Write(const std::string& inRelative, const std::string& inText)
    {
        const std::filesystem::path path = mFolder.Path() / inRelative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << inText;
    }
    std::vector<std::string> Names(size_t inFirst, size_t inEnd) const
    {
        std::vector<std::string> names;
        for (size_t i = inFirst; i < inEnd; ++i)
            names.push_back(mCatalog.mEntries[i].mName);
        return names;
    }

    TempFolder mFolder;
    TemplateCatalog mCatalog;
};

TEST_F(TemplateCatalogTest, CategoriesInListingOrderTemplatesInByteOrderWithoutTheUnusable)
{
    for (const char* name : {"b.xml", "a.xml", "C.xml"})
        Write(std::string("Knobs/") + name, std::string("<") + name[0] + "/>,\n<extra/>");
    Write("Knobs/notes.XML", "<n/>");
    Write("Knobs/data.xml.bak", "<d/>");
    Write("Knobs/empty.xml", "");
    // Of any size: a template is a text the catalogue keeps.
    Write("Knobs/huge.xml", "<h/>" + std::string(size_t{1} << 20, ' '));
    Write("Empty/readme.txt", "<r/>");
    Write("Buttons/Button.xml", "<button/>");
    Write("loose.xml", "<loose/>");
    mCatalog = TemplateCatalog::Read(mFolder.Path());

    // Categories come in the folder listing's order, unsorted; templates in byte order.
    std::vector<std::string> categories;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path()))
        if (entry.is_directory() && entry.path().filename() != "Empty")
            categories.push_back(entry.path().filename().string());
    ASSERT_EQ(categories.size(), 2u);
    const bool knobsFirst = categories[0] == "Knobs";
    const std::vector<std::string> knobTemplates{"C", "a", "b", "huge"};
    std::vector<std::string> expected = categories;
    for (const std::string& category : categories)
        if (category == "Knobs")
            expected.insert(expected.end(), knobTemplates.begin(), knobTemplates.end());
        else
            expected.push_back("Button");
    EXPECT_EQ(Names(0, mCatalog.mEntries.size()), expected);
    EXPECT_EQ(mCatalog.mCounts, knobsFirst ? (std::vector<int32_t>{2, 4, 1}) : (std::vector<int32_t>{2, 1, 4}));
    const auto& knobs = mCatalog.mEntries[knobsFirst ? 0 : 1];
    EXPECT_EQ(knobs.mCategory, 0u);
    EXPECT_EQ(knobs.mPosition, knobsFirst ? 0u : 1u);
    EXPECT_EQ(knobs.mXml, "<C/>") << "a category carries its first template";
    EXPECT_EQ(knobs.mExtraFragments, std::vector<std::string>{"<extra/>"});
    EXPECT_EQ(mCatalog.mEntries[knobsFirst ? 2 : 3].mCategory, knobsFirst ? 1u : 2u);

    // The category tile after the folder without templates opens its own templates.
    const auto page = mCatalog.Page(knobs.mPosition + 1, 0, 400);
    EXPECT_EQ(Names(page.mFirst, page.mEnd), (std::vector<std::string>{"C", "a", "b", "huge"}));
    EXPECT_THROW(TemplateCatalog::Read(mFolder.Path() / "missing"), std::filesystem::filesystem_error);
}

TEST_F(TemplateCatalogTest, PagesOfEightWithSquareTiles)
{
    for (int i = 0; i < 9; ++i)
        Write("Knobs/k" + std::to_string(i) + ".xml", "<k/>");
    Write("Pair/x.xml", "<x/>");
    Write("Pair/y.xml", "<y/>");
    mCatalog = TemplateCatalog::Read(mFolder.Path());

    struct Case
    {
        uint64_t mCategory;
        size_t mPage;
        size_t mShown;
        int mSide;
        bool mPrevious, mNext, mBack;
    };
    const Case cases[] = {
        {0, 0, 2, 180, false, false, false}, // the category list: two tiles in 400 px
        {1, 0, 8, 80, false, true, true},
        {1, 1, 1, 80, true, false, true},
        {2, 0, 2, 180, false, false, true},
    };
    for (const Case& c : cases)
    {
        const auto page = mCatalog.Page(c.mCategory, c.mPage, 400);
        EXPECT_EQ(page.mEnd - page.mFirst, c.mShown) << c.mCategory << "/" << c.mPage;
        EXPECT_EQ(page.mSide, c.mSide) << c.mCategory << "/" << c.mPage;
        EXPECT_EQ(page.mPrevious, c.mPrevious) << c.mCategory << "/" << c.mPage;
        EXPECT_EQ(page.mNext, c.mNext) << c.mCategory << "/" << c.mPage;
        EXPECT_EQ(page.mBack, c.mBack) << c.mCategory << "/" << c.mPage;
    }
    EXPECT_EQ(mCatalog.mEntries[mCatalog.Page(1, 1, 400).mFirst].mName, "k8");
    EXPECT_EQ(TemplateCatalog::NextPage(1, 2), 1u) << "next never passes the last page";
    EXPECT_EQ(TemplateCatalog::NextPage(0, 2), 1u);
    EXPECT_EQ(TemplateCatalog::PreviousPage(0), 0u);
}

TEST_F(TemplateCatalogTest, NoTemplatesShowsAnEmptyListWithNextOnly)
{
    Write("Empty/readme.txt", "<r/>");
    mCatalog = TemplateCatalog::Read(mFolder.Path());
    const auto page = mCatalog.Page(0, 0, 400);
    EXPECT_EQ(page.mItemCount, 0u);
    EXPECT_EQ(page.mSide, 0);
    EXPECT_EQ(page.mEnd, page.mFirst);
    EXPECT_FALSE(page.mPrevious);
    EXPECT_TRUE(page.mNext);
    EXPECT_FALSE(page.mBack);
    EXPECT_EQ(TemplateCatalog::NextPage(0, page.mPageCount), 0u) << "a click on next changes nothing";
}

TEST(PredefinedStyleExpansion, ParentsFollowTheirChildAndLoopsStop)
{
    using JuceVelmoraLib::Debug::ExpandPredefinedStyle;
    const std::vector<std::string> styles = {
        "<predefined-style title=\"knob-big:knob\" w=\"80\"/>",
        "<predefined-style title=\"knob\" h=\"40\"/>",
    };
    EXPECT_EQ(ExpandPredefinedStyle("knob-big", styles), " w=\"80\" h=\"40\"");
    EXPECT_EQ(ExpandPredefinedStyle("knob", styles), " h=\"40\"");
    EXPECT_EQ(ExpandPredefinedStyle("missing", styles), "");

    LogCapture log;
    const std::vector<std::string> loop = {
        "<predefined-style title=\"a:b\" x=\"1\"/>",
        "<predefined-style title=\"b:a\" y=\"2\"/>",
    };
    EXPECT_EQ(ExpandPredefinedStyle("a", loop), " x=\"1\" y=\"2\"");
    EXPECT_TRUE(log.Contains("Predefined style loop stopped at: a"));
}

} // namespace
} // namespace Velmora::Testing

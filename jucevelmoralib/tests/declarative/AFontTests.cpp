// The font registry: installed families, font files of the resource folder "fonts/", failures.

#include "jucevelmoralib/src/declarative/AFont.h"

#include "basictools/CException.h"
#include "basictools/Resources.h"
#include "basictools/platform/RuntimeFreeType.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include "jucevelmoralib/tests/declarative/SkinTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace Velmora;
using JuceVelmoraLib::AFont;
using Testing::ThrownText;

namespace fs = std::filesystem;

namespace {

// fonts-dejavu-core, installed with the build dependencies.
const fs::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class AFontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(kDejaVuSans)) << "fonts-dejavu-core is missing";
        fs::create_directories(mTemp / "fonts");
        fs::copy_file(kDejaVuSans, mTemp / "fonts" / "Inter-Regular.ttf");
        fs::copy_file(kDejaVuSans, mTemp / "fonts" / "Copy.ttf");
        Testing::WriteFile(mTemp / "fonts" / "Broken.ttf", "this is no font");
        Resources::GetInstance().AddNewResourcesPath(mTemp.Path().string());
        CLog::GetInstance().SetCategoryLevel("gui", CLog::kInfo);
        mLog.Clear();
    }

    Testing::LogCapture mLog;
    Testing::TempFolder mTemp{"fonts"};
    AFont mFonts;
};

} // namespace

TEST_F(AFontTest, FreshRegistryListsTheFamiliesThenThePlaceholders)
{
    juce::StringArray expected = juce::Font::findAllTypefaceNames();
    expected.addArray(juce::StringArray{"<Sans-Serif>", "<Serif>", "<Monospaced>"});
    EXPECT_EQ(mFonts.GetSystemTypefaceNames(), expected);
    ASSERT_TRUE(expected.contains("DejaVu Sans"));

    // Installed families and placeholders need no file and log nothing.
    EXPECT_EQ(mFonts.GetFont("DejaVu Sans").getTypefaceName(), "DejaVu Sans");
    EXPECT_EQ(mFonts.GetFont("<Monospaced>").getTypefaceName(), "<Monospaced>");
    EXPECT_TRUE(mLog.Lines().empty()) << mLog.Lines()[0];
}

TEST_F(AFontTest, FontFileIsReadOnce)
{
    const juce::Font first = mFonts.GetFont("Inter-Regular.ttf");
    EXPECT_EQ(mLog.Messages(), std::vector<std::string>{"Font Inter-Regular.ttf not available on the system"});
    EXPECT_EQ(first.getTypefaceName(), "DejaVu Sans");
    EXPECT_EQ(first.getHeight(), juce::Font().getHeight());

    mLog.Clear();
    fs::remove(mTemp / "fonts" / "Inter-Regular.ttf");
    const juce::Font second = mFonts.GetFont("Inter-Regular.ttf");
    EXPECT_EQ(second.getTypefacePtr(), first.getTypefacePtr());
    EXPECT_TRUE(mLog.Lines().empty());

    // A second file of the same family keeps the first name under which the family was registered.
    mFonts.GetFont("Copy.ttf");
    EXPECT_EQ(mFonts.GetRegisteredName("DejaVu Sans"), "Inter-Regular.ttf");
    EXPECT_EQ(mFonts.GetRegisteredName("Unknown Family"), "Unknown Family");
}

TEST_F(AFontTest, Failures)
{
    // Family names are matched exactly, so another case is looked for as a file.
    EXPECT_EQ(ThrownText([&] { mFonts.GetFont("dejavu sans"); }), "Font dejavu sans not existing on folder fonts/");
    try
    {
        mFonts.GetFont("helvetica");
        FAIL() << "nothing thrown";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(error.GetText(), "Font helvetica not existing on folder fonts/");
        EXPECT_EQ(error.GetLocation(), "LoadFont");
        EXPECT_EQ(error.GetLine(), 122);
    }
    // A name is one file name: it never leads out of "fonts/".
    EXPECT_EQ(ThrownText([&] { mFonts.GetFont("../fonts/Inter-Regular.ttf"); }),
              "Font ../fonts/Inter-Regular.ttf not existing on folder fonts/");

    // Data that makes no typeface: the default font, nothing registered, so the next request tries again.
    for (int i = 0; i < 2; ++i)
    {
        mLog.Clear();
        EXPECT_EQ(mFonts.GetFont("Broken.ttf").getTypefaceName(), juce::Font().getTypefaceName());
        EXPECT_TRUE(mLog.Contains("Font Broken.ttf could not be loaded.")) << i;
    }
}

// FreeType is loaded at its first need. In a process where it cannot be (this suite has one of its
// own: the toolkit keeps the font list it made first), no installed family is listed, a font file
// gives the default font, text draws nothing, and the absence is said once.
TEST(AFontWithoutFreeType, ListsNoFamilyGivesTheDefaultFontAndDrawsNoText)
{
    struct Restore
    {
        ~Restore() { RuntimeFreeType::UseLibrary(RuntimeFreeType::kLibraryName); }
    } restore;
    if (RuntimeFreeType::UseLibrary("libfreetype-missing.so.6"))
        GTEST_SKIP() << "fonts were used before in this process; the test needs one of its own";
    Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("gui", CLog::kInfo);
    Testing::TempFolder temp{"fonts-without-freetype"};
    fs::create_directories(temp / "fonts");
    fs::copy_file(kDejaVuSans, temp / "fonts" / "Inter-Regular.ttf");
    Resources::GetInstance().AddNewResourcesPath(temp.Path().string());

    AFont fonts;
    EXPECT_EQ(fonts.GetSystemTypefaceNames(), (juce::StringArray{"<Sans-Serif>", "<Serif>", "<Monospaced>"}));
    juce::Image image(juce::Image::ARGB, 300, 80, true);
    {
        juce::Graphics graphics(image);
        graphics.setColour(juce::Colours::white);
        graphics.setFont(fonts.GetFont("Inter-Regular.ttf").withHeight(30.0f));
        graphics.drawText("Hello", 0, 0, 300, 40, juce::Justification::centred);
        graphics.setFont(juce::Font("DejaVu Sans", 30.0f, juce::Font::plain));
        graphics.drawText("Hello", 0, 40, 300, 40, juce::Justification::centred);
    }
    int painted = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            painted += image.getPixelAt(x, y).getAlpha() != 0;
    EXPECT_EQ(painted, 0);
    EXPECT_TRUE(log.Contains("Font Inter-Regular.ttf could not be loaded."));
    int said = 0;
    for (const std::string& message : log.Messages())
        said += message.find("Fonts are not listed or drawn: libfreetype-missing.so.6 cannot be loaded") !=
                std::string::npos;
    EXPECT_EQ(said, 1);
}

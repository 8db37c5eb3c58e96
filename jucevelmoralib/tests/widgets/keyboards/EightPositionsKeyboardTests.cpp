// The keyboard of key folders built from its element: pictures by neighbour state, velocities, notes.

#include "jucevelmoralib/src/widgets/keyboards/EightPositionsKeyboard.h"
#include "jucevelmoralib/src/widgets/keyboards/KeyboardWidgets.h"

#include "jucevelmoralib/tests/widgets/curves/CurveTestSupport.h"

#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"

#include "basictools/CSingleton.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Velmora;
using JuceVelmoraLib::EightPositionsKeyboard;
using JuceVelmoraLib::EightPositionsKeyboardKey;
using Testing::MakeMouseEvent;

namespace {

class EightPositionKeyboards : public Testing::CurveFixture
{
protected:
    EightPositionKeyboards()
    {
        std::ofstream(folder.Path() / "info.txt") << "keys";
        // Position N of every key is 20 + N pixels wide, so a key's width tells its position.
        for (int note : {60, 61, 62})
        {
            const auto key = folder.Path() / ("key_" + std::to_string(note));
            std::filesystem::create_directories(key);
            for (int n = 1; n <= 8; ++n)
                Picture(key / ("pos_" + std::to_string(n) + "_x_" + std::to_string((note - 60) * 20) + ".png"), 20 + n,
                        100, note == 61 ? 60 : 100);
        }
    }
    static void Picture(const std::filesystem::path& inPath, int inWidth, int inHeight, int inOpaque)
    {
        juce::Image image(juce::Image::ARGB, inWidth, inHeight, true);
        juce::Graphics graphics(image);
        graphics.setColour(juce::Colours::white);
        graphics.fillRect(0, 0, inWidth, inOpaque);
        juce::File file(inPath.string());
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    std::unique_ptr<EightPositionsKeyboard> Make(int inNbKeys = 3, const std::string& inAttributes = {},
                                                 const std::string& inPath = {})
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
            "<eight-positions-keyboard param=\"100\" img-path=\"" + (inPath.empty() ? folder.Path().string() : inPath) +
            "\" midi-first=\"60\" nb-keys=\"" + std::to_string(inNbKeys) + "\" " + inAttributes + "/>")));
        auto widget = DeclarativeUI::CreateKeyboardWidget(*documents.back()->GetFirstElement(),
                                                          "eight-positions-keyboard", "E", shared);
        auto* typed = dynamic_cast<EightPositionsKeyboard*>(widget.get());
        EXPECT_NE(typed, nullptr);
        widget.release();
        std::unique_ptr<EightPositionsKeyboard> keyboard(typed);
        keyboard->setSize(68, 100);
        keyboard->setVisible(true);
        keyboard->InitAfterBuild();
        keyboard->InitAsynchronouslyAtTheEnd();
        return keyboard;
    }
    void Down(EightPositionsKeyboard& ioKeyboard, unsigned inNote, bool inDown)
    {
        const uint32_t id = 100 + inNote - 60;
        generator.mParams[id].mValue = inDown ? 1.0f : 0.0f;
        ioKeyboard.GetUpper(inNote)->OnParamChanged(id);
    }

    Testing::TempFolder folder{"eightposkbd"};
};

} // namespace

TEST_F(EightPositionKeyboards, NeighboursDownChooseThePicture)
{
    auto keyboard = Make();
    EightPositionsKeyboardKey* d = keyboard->GetUpper(62);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mPosition, 0);
    EXPECT_EQ(d->getWidth(), 21);
    Down(*keyboard, 60, true);
    EXPECT_TRUE(d->mLeftWhiteDown);
    EXPECT_EQ(d->mPosition, 4);
    Down(*keyboard, 61, true);
    EXPECT_TRUE(d->mLeftBlackDown);
    EXPECT_EQ(d->mPosition, 6) << "both lower neighbours down";
    EXPECT_EQ(d->getWidth(), 27) << "its pos_7 picture";
    Down(*keyboard, 62, true);
    EXPECT_EQ(d->mPosition, 7);
    EXPECT_EQ(d->getWidth(), 28);
    Down(*keyboard, 60, false);
    EXPECT_EQ(d->mPosition, 3);
}

TEST_F(EightPositionKeyboards, KeysAreLeftOutOfSavedLayouts)
{
    auto keyboard = Make();
    for (unsigned note : {60u, 61u, 62u})
    {
        ASSERT_NE(keyboard->GetUpper(note), nullptr);
        EXPECT_FALSE(keyboard->GetUpper(note)->GetShouldSaveBounds()) << note;
    }
    EXPECT_TRUE(keyboard->GetShouldSaveBounds()) << "the keyboard itself keeps its bounds";
}

TEST_F(EightPositionKeyboards, PressesPlayVelocitiesAndReleasesEndThem)
{
    auto keyboard = Make();
    EightPositionsKeyboardKey* c = keyboard->GetUpper(60);
    const juce::Point<float> quarter(5.0f, 25.0f);
    generator.mWrites.clear();
    c->mouseDown(MakeMouseEvent(*c, quarter, juce::ModifierKeys::leftButtonModifier, quarter));
    ASSERT_EQ(WritesTo(100).size(), 1u);
    EXPECT_NEAR(WritesTo(100).front() * 127.0f, 31.0f, 0.01f) << "a quarter down plays 31";
    c->mouseUp(MakeMouseEvent(*c, quarter, {}, quarter));
    EXPECT_EQ(WritesTo(100).back(), 0.0f);
    // The black key's picture is opaque over its upper 60 %: 30 % down is half its zone.
    EightPositionsKeyboardKey* black = keyboard->GetUpper(61);
    const juce::Point<float> at(5.0f, 30.0f);
    black->mouseDown(MakeMouseEvent(*black, at, juce::ModifierKeys::leftButtonModifier, at));
    ASSERT_FALSE(WritesTo(101).empty());
    EXPECT_NEAR(WritesTo(101).front() * 127.0f, 63.0f, 0.01f);
}

TEST_F(EightPositionKeyboards, KeyCountsAndParametersAreChecked)
{
    EXPECT_EQ(Make(2)->GetUpper(62), nullptr) << "a folder outside the range is skipped";
    try
    {
        Make(4);
        ADD_FAILURE() << "four keys asked, three folders";
    }
    catch (const CException& inError)
    {
        EXPECT_EQ(inError.GetText(), "Nb keys in xml (4) is different of nb resources files (3)");
    }
    generator.mParams[101].mItems = {"off", "on"};
    try
    {
        Make();
        ADD_FAILURE() << "a discrete key parameter";
    }
    catch (const CException& inError)
    {
        EXPECT_EQ(inError.GetText(), "Do not use a discrete parameter for EightPositionsKeyboard keys - it makes the "
                                     "top part of the keys inactive due to a velocity < 0.5");
    }
}

// The numbers are the element's text as atoi and atof read it, without the constants that the
// folder takes: the number the text starts with, 0 for an empty or other text (an empty text is no
// absent attribute).
TEST_F(EightPositionKeyboards, NumbersAsAtoiReadsThemWithoutConstants)
{
    shared.GetStringConstants()["SIXTY"] = "60";
    shared.GetStringConstants()["THIRTY"] = "30";
    const auto error = [&](const std::string& inNumbers)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
            xml_tools::ParseString("<eight-positions-keyboard param=\"100\" img-path=\"" + folder.Path().string() +
                                   "\" " + inNumbers + "/>")));
        return Testing::ThrownText(
            [&] { EightPositionsKeyboard::Create(*documents.back()->GetFirstElement(), "E", shared); });
    };
    const std::pair<const char*, const char*> counts[] = {
        {R"(midi-first="SIXTY" nb-keys="3")", "Nb keys in xml (3) is different of nb resources files (0)"},
        {R"(midi-first="60th" nb-keys="4 keys")", "Nb keys in xml (4) is different of nb resources files (3)"},
    };
    for (const auto& [numbers, text] : counts)
        EXPECT_EQ(error(numbers), text) << numbers;
    const std::pair<const char*, float> zones[] = {{"30px", 0.3f}, {"THIRTY", 0.0f}, {"", 0.0f}};
    for (const auto& [height, zone] : zones)
        EXPECT_FLOAT_EQ(Make(3, "black-key-height=\"" + std::string(height) + "\"")->GetBlackKeyZone(), zone) << height;
}

TEST_F(EightPositionKeyboards, AGivenBlackKeyHeightIsAPartOfTheWidgetsHeight)
{
    auto keyboard = Make(3, "black-key-height=\"30\"");
    EXPECT_FLOAT_EQ(keyboard->GetBlackKeyZone(), 0.3f);
    EXPECT_EQ(keyboard->GetContainer().getName(), "E_Transformed");
    EightPositionsKeyboardKey* black = keyboard->GetUpper(61);
    generator.mWrites.clear();
    const juce::Point<float> at(5.0f, 15.0f);
    black->mouseDown(MakeMouseEvent(*black, at, juce::ModifierKeys::leftButtonModifier, at));
    ASSERT_EQ(WritesTo(101).size(), 1u);
    EXPECT_NEAR(WritesTo(101).front() * 127.0f, 63.0f, 0.01f) << "half of a zone of 30 % of the height";
}

TEST_F(EightPositionKeyboards, PicturePathsKeepTheSizeVariable)
{
    auto& images = CSingleton<JuceVelmoraLib::VelmoraImageManager>::GetInstance();
    const std::string previous = images.GetSizeName();
    images.SetSize("200p");
    const auto sized = folder.Path() / "200p";
    std::filesystem::create_directories(sized);
    std::ofstream(sized / "info.txt") << "keys";
    for (int note : {60, 61, 62})
    {
        const auto key = sized / ("key_" + std::to_string(note));
        std::filesystem::create_directories(key);
        Picture(key / ("pos_1_x_" + std::to_string((note - 60) * 20) + ".png"), 21, 100, 100);
    }
    auto keyboard = Make(3, {}, (folder.Path() / "__SIZE__").string());
    const EightPositionsKeyboardKey* c = keyboard->GetUpper(60);
    ASSERT_FALSE(c->mPositionPaths.empty());
    EXPECT_NE(c->mPositionPaths[0].find("/__SIZE__/key_60/"), std::string::npos) << c->mPositionPaths[0];
    EXPECT_EQ(c->GetKeyPositionImagePath(0), (sized / "key_60" / "pos_1_x_0.png").string());
    EXPECT_EQ(c->getWidth(), 21);
    images.SetSize(previous);
}

TEST_F(EightPositionKeyboards, AReleaseWithoutAPressNamesTheMissingNote)
{
    auto keyboard = Make();
    EightPositionsKeyboardKey* c = keyboard->GetUpper(60);
    Testing::LogCapture log;
    generator.mWrites.clear();
    const juce::Point<float> at(5.0f, 25.0f);
    c->mouseUp(MakeMouseEvent(*c, at, {}, at));
    EXPECT_TRUE(log.Contains("[NoteOffMouse] Midi Note sent not enabled on EightPositionsKeyboard"));
    EXPECT_TRUE(log.Contains("[LOG] ## key = 4294967295"));
    EXPECT_TRUE(generator.mWrites.empty());
}

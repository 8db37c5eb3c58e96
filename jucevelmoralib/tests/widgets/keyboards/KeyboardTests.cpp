// The image keyboard built from a picture folder: keys, geometry, notes played by the mouse.

#include "jucevelmoralib/src/widgets/keyboards/Keyboard.h"
#include "jucevelmoralib/src/widgets/keyboards/KeyboardKey.h"
#include "jucevelmoralib/src/widgets/keyboards/KeyboardWidgets.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/curves/CurveTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace Velmora;
using JuceVelmoraLib::Keyboard;
using JuceVelmoraLib::KeyboardKey;
using Testing::MakeMouseEvent;

namespace {

class ImageKeyboards : public Testing::CurveFixture
{
protected:
    ImageKeyboards()
    {
        // White keys 20 x 100; the black key's pictures are as tall, opaque over their upper 60
        // rows; pressed pictures darker.
        Picture("key_up_60_bounds_0_20.png", 20, 100, juce::Colours::white);
        Picture("key_down_60_bounds_0_20.png", 20, 100, juce::Colours::lightgrey);
        Picture("key_up_61_bounds_14_26.png", 12, 100, juce::Colours::black, 60);
        Picture("key_down_61_bounds_14_26.png", 12, 100, juce::Colours::darkgrey, 60);
        Picture("key_up_62_bounds_21_41.png", 20, 100, juce::Colours::white);
        Picture("key_down_62_bounds_21_41.png", 20, 100, juce::Colours::lightgrey);
    }
    void Picture(const std::string& inName, int inWidth, int inHeight, juce::Colour inColour, int inOpaque = -1)
    {
        Picture(folder.Path(), inName, inWidth, inHeight, inColour, inOpaque);
    }
    static void Picture(const std::filesystem::path& inFolder, const std::string& inName, int inWidth, int inHeight,
                        juce::Colour inColour, int inOpaque = -1)
    {
        const int opaque = inOpaque < 0 ? inHeight : inOpaque;
        juce::Image image(juce::Image::ARGB, inWidth, inHeight, true);
        juce::Graphics graphics(image);
        graphics.setColour(inColour);
        graphics.fillRect(0, 0, inWidth, opaque);
        graphics.setColour(juce::Colours::grey);
        graphics.drawRect(0, 0, inWidth, opaque);
        juce::File file((inFolder / inName).string());
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    std::unique_ptr<Keyboard> Make(const std::string& inAttributes = {})
    {
        return MakeFrom(folder.Path().string(), 3, inAttributes);
    }
    std::unique_ptr<Keyboard> MakeFrom(const std::string& inFolder, int inKeys, const std::string& inAttributes = {})
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
            "<keyboard param=\"100\" img-path=\"" + inFolder + "\" midi-first=\"60\" nb-keys=\"" +
            std::to_string(inKeys) + "\" " + inAttributes + "/>")));
        auto widget =
            DeclarativeUI::CreateKeyboardWidget(*documents.back()->GetFirstElement(), "keyboard", "K", shared);
        auto* typed = dynamic_cast<Keyboard*>(widget.get());
        EXPECT_NE(typed, nullptr);
        widget.release();
        std::unique_ptr<Keyboard> keyboard(typed);
        keyboard->setSize(41, 100);
        keyboard->setVisible(true);
        keyboard->InitAsynchronouslyAtTheEnd();
        return keyboard;
    }

    // A folder of these pictures only, each 20 x 100 unless given.
    void Pictures(std::initializer_list<std::pair<const char*, int>> inNamesAndWidths)
    {
        std::filesystem::remove_all(folder.Path());
        std::filesystem::create_directories(folder.Path());
        for (const auto& [name, width] : inNamesAndWidths)
            Picture(name, width, 100, juce::Colours::white);
    }

    Testing::TempFolder folder{"imagekbd"};
};

} // namespace

TEST_F(ImageKeyboards, KeysArePlacedFromTheirPicturesAndStackedLowestInFront)
{
    auto keyboard = Make();
    ASSERT_EQ(keyboard->GetKeyCount(), 3u);
    KeyboardKey* black = keyboard->GetKey(61);
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->getBounds(), juce::Rectangle<int>(14, 0, 12, 100));
    EXPECT_EQ(keyboard->GetKey(62)->getX(), 21);
    EXPECT_EQ(black->getName(), "K_61");
    EXPECT_EQ(keyboard->GetVelocity(0, false, 50, 100), 63u);
}

// The keys' scale is the height over the picture's height in float, the products in double: 100
// pixels over a 3-pixel picture scale by 33.333332, and the key is 99 pixels, not 100.
TEST_F(ImageKeyboards, TheKeyScaleIsAFloatDivision)
{
    Testing::TempFolder small{"imagekbd3"};
    Picture(small.Path(), "key_up_60_bounds_0_3.png", 3, 3, juce::Colours::white);
    Picture(small.Path(), "key_down_60_bounds_0_3.png", 3, 3, juce::Colours::lightgrey);
    auto keyboard = MakeFrom(small.Path().string(), 1);
    keyboard->setSize(100, 100);
    keyboard->LayoutChildren();
    ASSERT_NE(keyboard->GetKey(60), nullptr);
    EXPECT_EQ(keyboard->GetKey(60)->getBounds(), juce::Rectangle<int>(0, 0, 99, 99));
}

TEST_F(ImageKeyboards, SpacingCanBeEqualisedToAMinimum)
{
    EXPECT_EQ(Make("adjust-spacing=\"1\"")->GetKey(60)->getWidth(), 20) << "one gap of 1 is already the spacing";
    EXPECT_EQ(Make("adjust-spacing=\"1\" minimal-spacing=\"5\"")->GetKey(60)->getWidth(), 16)
        << "C narrowed until its gap to D is 5";
    EXPECT_EQ(Make("minimal-spacing=\"5\"")->GetKey(60)->getWidth(), 20) << "only with adjust-spacing";
}

TEST_F(ImageKeyboards, SpacingAndDragMarginAreExpressionsOverTheConstants)
{
    shared.GetDoubleConstants()["GAP"] = 2.0;
    auto keyboard = Make("adjust-spacing=\"1\" minimal-spacing=\"GAP+3\" drag-margin=\"GAP*2.9\"");
    EXPECT_EQ(keyboard->GetSettings().mMinimalSpacing, 5);
    EXPECT_EQ(keyboard->GetKey(60)->getWidth(), 16);
    EXPECT_EQ(keyboard->GetSettings().mDragMargin, 5) << "truncated toward zero";
    EXPECT_EQ(Make()->GetSettings().mDragMargin, 10);
    // The numeric constants only: a text constant's name is no term of the expression.
    shared.GetStringConstants()["MARGIN"] = "4";
    EXPECT_NE(Testing::ThrownText([&] { Make("drag-margin=\"MARGIN\""); }).find("MARGIN"), std::string::npos);
}

TEST_F(ImageKeyboards, SplitKeysStackTheirPartsAndShareTheParameter)
{
    std::filesystem::remove_all(folder.Path());
    std::filesystem::create_directories(folder.Path());
    for (const char* name :
         {"key_up_60_bounds_0_20_top.png", "key_down_60_bounds_0_20_top.png", "key_up_60_bounds_0_20_bottom.png",
          "key_down_60_bounds_0_20_bottom.png", "key_up_61_bounds_14_26_top.png", "key_down_61_bounds_14_26_top.png"})
        Picture(name, 20, 100, juce::Colours::white);
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
        "<keyboard param=\"100\" img-path=\"" + folder.Path().string() + "\" midi-first=\"60\" nb-keys=\"2\"/>")));
    auto widget = DeclarativeUI::CreateKeyboardWidget(*documents.back()->GetFirstElement(), "keyboard", "K", shared);
    widget->setSize(40, 100);
    widget->InitAsynchronouslyAtTheEnd();
    // Front to back: the bottom of 60, the top of 60, the top of 61.
    std::vector<std::string> order;
    for (int i = widget->getNumChildComponents(); --i >= 0;)
        order.push_back(widget->getChildComponent(i)->getName().toStdString());
    EXPECT_EQ(order, (std::vector<std::string>{"K_60_Bottom", "K_60", "K_61"}));
    auto* bottom = dynamic_cast<KeyboardKey*>(widget->getChildComponent(widget->getNumChildComponents() - 1));
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->GetMainParamId(), 100u) << "both parts play the key's parameter";
}

TEST_F(ImageKeyboards, PressesDragsAndReleasesPlayNotes)
{
    auto keyboard = Make();
    KeyboardKey* c = keyboard->GetKey(60);
    generator.mWrites.clear();
    const juce::Point<float> half(5.0f, 50.0f);
    c->mouseDown(MakeMouseEvent(*c, half, juce::ModifierKeys::leftButtonModifier, half));
    EXPECT_EQ(WritesTo(100), (std::vector<float>{63.0f / 127.0f}));
    // Across the black key to D: each note ends before the next. C covers the black key up to x 20.
    for (float x : {18.0f, 23.0f, 30.0f})
        c->mouseDrag(MakeMouseEvent(*c, {x, 20.0f}, juce::ModifierKeys::leftButtonModifier, half));
    EXPECT_EQ(WritesTo(100), (std::vector<float>{63.0f / 127.0f, 0.0f}));
    ASSERT_EQ(WritesTo(101).size(), 2u);
    EXPECT_EQ(WritesTo(101).back(), 0.0f);
    ASSERT_EQ(WritesTo(102).size(), 1u);
    c->mouseUp(MakeMouseEvent(*c, {30.0f, 20.0f}, juce::ModifierKeys::leftButtonModifier, half));
    EXPECT_EQ(WritesTo(102).back(), 0.0f);
}

TEST_F(ImageKeyboards, AReleaseWithoutAPressNamesItsKey)
{
    auto keyboard = Make();
    KeyboardKey* d = keyboard->GetKey(62);
    Testing::LogCapture log;
    generator.mWrites.clear();
    const juce::Point<float> at(5.0f, 50.0f);
    d->mouseUp(MakeMouseEvent(*d, at, juce::ModifierKeys::leftButtonModifier, at));
    EXPECT_TRUE(log.Contains("[NoteOffMouse] Midi Note sent not enabled on Keyboard\n[LOG] ## inParentKey = 62"));
    EXPECT_TRUE(generator.mWrites.empty());
}

TEST_F(ImageKeyboards, PictureWithAKeyDown)
{
    auto keyboard = Make();
    generator.mParams[101].mValue = 1.0f;
    keyboard->GetKey(61)->OnParamChanged(101);
    EXPECT_TRUE(keyboard->GetKey(61)->IsToggled());
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*keyboard, "image-keyboard-key-down"));
}

// The origin is the first key's leftmost picture: every position moves by it, and a key without a
// released picture sits at its "none" position (-1) moved the same way, out of sight.
TEST_F(ImageKeyboards, PositionsMoveByTheFirstKeysOrigin)
{
    Pictures({{"key_up_60_bounds_38_58.png", 20},
              {"key_down_60_bounds_40_60.png", 20},
              {"key_down_61_bounds_52_64.png", 12},
              {"key_up_62_bounds_59_79.png", 20},
              {"key_down_62_bounds_59_79.png", 20}});
    auto keyboard = Make();
    EXPECT_EQ(keyboard->GetOriginX(), 38);
    EXPECT_EQ(keyboard->GetKey(60)->getX(), 0);
    EXPECT_EQ(keyboard->GetKey(62)->getX(), 21);
    // The position the key is given (its layout then places it at that position times the scale).
    const auto& entries = keyboard->GetChildEntries();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const auto& inEntry) { return inEntry.mChild.get() == keyboard->GetKey(61); });
    ASSERT_NE(entry, entries.end());
    EXPECT_EQ(entry->mUnscaled.x, -1 - 38);
}

// A layout gives every key its released geometry, even one that is down; its next toggle gives the
// pressed one back.
TEST_F(ImageKeyboards, ALayoutShowsTheReleasedGeometry)
{
    Pictures({{"key_up_60_bounds_0_20.png", 20},
              {"key_down_60_bounds_0_24.png", 24},
              {"key_up_61_bounds_14_26.png", 12},
              {"key_down_61_bounds_14_26.png", 12},
              {"key_up_62_bounds_21_41.png", 20},
              {"key_down_62_bounds_21_41.png", 20}});
    auto keyboard = Make();
    generator.mParams[100].mValue = 1.0f;
    keyboard->GetKey(60)->OnParamChanged(100);
    ASSERT_TRUE(keyboard->GetKey(60)->IsToggled());
    EXPECT_EQ(keyboard->GetKey(60)->getWidth(), 24);
    keyboard->setSize(41, 50);
    EXPECT_EQ(keyboard->GetKey(60)->getWidth(), 10) << "released: 20 x 0.5";
    generator.mParams[100].mValue = 0.0f;
    keyboard->GetKey(60)->OnParamChanged(100);
    generator.mParams[100].mValue = 1.0f;
    keyboard->GetKey(60)->OnParamChanged(100);
    EXPECT_EQ(keyboard->GetKey(60)->getWidth(), 12) << "pressed: 24 x 0.5";
}

// The element's numbers are its text as atoi and atof read it: the number it starts with, 0 for an
// empty or other text (an empty text is no absent attribute); and "img-path" is a folder with its
// constants substituted, never a parameter's item list.
TEST_F(ImageKeyboards, NumbersAsAtoiReadsThemAndNoItemList)
{
    const auto error = [&](const std::string& inAttributes)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
            xml_tools::ParseString("<keyboard param=\"100\" " + inAttributes + "/>")));
        return Testing::ThrownText([&] { Keyboard::Create(*documents.back()->GetFirstElement(), "K", shared); });
    };
    const std::string folderPath = folder.Path().string();
    const std::pair<const char*, const char*> counts[] = {
        {R"(midi-first="60th" nb-keys="4 keys")", "Nb keys in xml (4) is different of nb resources files (3)"},
        {R"(midi-first="x" nb-keys="3")", "Nb keys in xml (3) is different of nb resources files (0)"},
        {R"(midi-first="59.9" nb-keys="3")", "Nb keys in xml (3) is different of nb resources files (2)"},
    };
    for (const auto& [attributes, text] : counts)
        EXPECT_EQ(error("img-path=\"" + folderPath + "\" " + attributes), text) << attributes;

    const struct
    {
        const char* mAttributes;
        float mScale;
        bool mTransparency;
        bool mAdjustSpacing;
    } rows[] = {
        {R"(scale-keys-pos-x="0.5px")", 0.5f, false, false},
        {R"(scale-keys-pos-x="")", 0.0f, false, false},
        {R"(transparency="2*0" adjust-spacing="1 gap")", 1.0f, true, true},
        {R"(transparency="" adjust-spacing="yes")", 1.0f, false, false},
    };
    for (const auto& row : rows)
    {
        const Keyboard::Settings settings = Make(row.mAttributes)->GetSettings();
        EXPECT_FLOAT_EQ(settings.mScaleKeysPosX, row.mScale) << row.mAttributes;
        EXPECT_EQ(settings.mTransparency, row.mTransparency) << row.mAttributes;
        EXPECT_EQ(settings.mAdjustSpacing, row.mAdjustSpacing) << row.mAttributes;
    }

    generator.mParams[7] = Testing::FakeParameter("mode", {"a", "b"});
    shared.SetParamResolver([](std::string_view, std::string_view inName, bool&)
                            { return inName == "mode" ? 7u : DeclarativeUI::SShared::kUnknownParamId; });
    EXPECT_EQ(error("img-path=\"item_list(mode)\" midi-first=\"60\" nb-keys=\"3\""),
              "Keyboard pictures not found: item_list(mode)");
}

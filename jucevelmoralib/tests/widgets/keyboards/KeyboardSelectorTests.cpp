// The zone keyboard built from its element: checks, key geometry, slots, zone editing by mouse and the
// real-keyboard mode.

#include "jucevelmoralib/src/widgets/keyboards/KeyboardSelector.h"
#include "jucevelmoralib/src/widgets/keyboards/KeyboardWidgets.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/curves/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

using namespace Velmora;
using JuceVelmoraLib::KeyboardSelector;
using Testing::MakeMouseEvent;

namespace {

constexpr const char* kColours = "white-inactive=\"FF808080\" white-active=\"FFFFFFFF\" black-inactive=\"FF000000\" "
                                 "black-active=\"FF202020\" ";

class ZoneKeyboards : public Testing::CurveFixture
{
protected:
    ZoneKeyboards()
    {
        shared.SetParamResolver(
            [](std::string_view, std::string_view inName, bool&)
            {
                uint32_t id = DeclarativeUI::SShared::kUnknownParamId;
                std::from_chars(inName.data(), inName.data() + inName.size(), id);
                return id;
            });
    }
    static std::string Roles(const std::vector<std::string>& inRoles, uint32_t inFirst = 0)
    {
        return ParamList(inFirst, inRoles.size(), inRoles);
    }
    std::unique_ptr<KeyboardSelector> Make(const std::string& inAttributes, const std::string& inChildren,
                                           int inWidth = 280, int inHeight = 50)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
            "<keyboardselector " + std::string(kColours) + inAttributes + ">" + inChildren + "</keyboardselector>")));
        auto widget =
            DeclarativeUI::CreateKeyboardWidget(*documents.back()->GetFirstElement(), "keyboardselector", "K", shared);
        auto* typed = dynamic_cast<KeyboardSelector*>(widget.get());
        EXPECT_NE(typed, nullptr);
        widget.release();
        std::unique_ptr<KeyboardSelector> selector(typed);
        selector->setSize(inWidth, inHeight);
        selector->LayoutChildren();
        return selector;
    }
    std::string CreateError(const std::string& inAttributes, const std::string& inChildren = {})
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
            "<keyboardselector " + std::string(kColours) + inAttributes + ">" + inChildren + "</keyboardselector>")));
        try
        {
            DeclarativeUI::CreateKeyboardWidget(*documents.back()->GetFirstElement(), "keyboardselector", "K", shared);
        }
        catch (const CException& inError)
        {
            return inError.GetText();
        }
        return {};
    }
    void Note(uint32_t inId, int inNote) { generator.mParams[inId].mValue = static_cast<float>(inNote) / 127.0f; }
    static void Press(KeyboardSelector& ioSelector, juce::Point<float> inAt)
    {
        ioSelector.mouseDown(MakeMouseEvent(ioSelector, inAt, juce::ModifierKeys::leftButtonModifier, inAt));
    }
    static void Drag(KeyboardSelector& ioSelector, juce::Point<float> inAt, juce::Point<float> inFrom)
    {
        ioSelector.mouseDrag(MakeMouseEvent(ioSelector, inAt, juce::ModifierKeys::leftButtonModifier, inFrom));
    }
    static void Release(KeyboardSelector& ioSelector, juce::Point<float> inAt)
    {
        ioSelector.mouseUp(MakeMouseEvent(ioSelector, inAt, {}, inAt));
    }
    // The notes written to a parameter (values are n / 127).
    std::vector<int> NotesTo(uint32_t inId) const
    {
        std::vector<int> notes;
        for (const float value : WritesTo(inId))
            notes.push_back(static_cast<int>(std::lround(value * 127.0f)));
        return notes;
    }
    // x at the middle of a note's key.
    static float XOf(const KeyboardSelector& inSelector, int inNote)
    {
        const auto* key = inSelector.KeyOf(inNote);
        return static_cast<float>(key->mX) + static_cast<float>(key->mWidth) / 2.0f;
    }
};

} // namespace

TEST_F(ZoneKeyboards, KeysAndParametersAreCheckedAtCreation)
{
    struct Case
    {
        std::string mAttributes;
        std::string mChildren;
        std::string mError;
    };
    const std::vector<Case> cases = {
        {"nb-keys=\"12\" first-key=\"49\"", "", "K: first key must be white"},
        {"nb-keys=\"2\" first-key=\"48\"", "", "K: last key must be white"},
        {"nb-keys=\"13\" first-key=\"120\"", "", "K: keys must be in [0,127]"},
        {"nb-keys=\"129\"", "", "attribute nb-keys too big"},
        {"nb-keys=\"12\" is-real-kbd=\"1\"", "", "K: Can't be real kbd if no note linked"},
        {"nb-keys=\"12\"", Roles({"FirstNote", "LastNote", "LowFading"}),
         "K: You need to provide both 2 fading parameters or none"},
        {"nb-keys=\"12\"", Roles({"FirstNote"}),
         "K: KeyboardSelector require both FirstNote and LastNote parameters, or none of them."},
        {"nb-keys=\"12\"", Roles({"FirstNote", "NotePressed", "LastNote"}),
         "K: NotePressed must be the last parameter."},
        {"nb-keys=\"13\" first-key=\"48\"", Roles({"FirstNote", "LastNote"}), ""},
    };
    for (const auto& test : cases)
    {
        const std::string error = CreateError(test.mAttributes, test.mChildren);
        if (test.mError.empty())
            EXPECT_EQ(error, "") << test.mAttributes;
        else
            EXPECT_NE(error.find(test.mError), std::string::npos) << test.mAttributes << " gave " << error;
    }
}

TEST_F(ZoneKeyboards, PianoKeysOfTheBuiltWidget)
{
    auto selector = Make("nb-keys=\"24\" first-key=\"48\"", Roles({"FirstNote", "LastNote"}));
    const auto* c = selector->KeyOf(48);
    const auto* d = selector->KeyOf(50);
    const auto* cSharp = selector->KeyOf(49);
    ASSERT_NE(cSharp, nullptr);
    EXPECT_EQ(c->mX, 0);
    EXPECT_EQ(c->mWidth, 19);
    EXPECT_EQ(d->mX, 19);
    EXPECT_EQ(d->mWidth, 20);
    EXPECT_EQ(cSharp->mX, 14);
    EXPECT_EQ(cSharp->mWidth, 10);
    EXPECT_EQ(selector->NoteAt(10.0f), 48);
    EXPECT_EQ(selector->NoteAt(16.0f), 49) << "the black key in front of the white one";
}

TEST_F(ZoneKeyboards, ZoneSlotsWriteTheEnds)
{
    auto selector = Make("nb-keys=\"24\" first-key=\"48\"", Roles({"FirstNote", "LastNote"}));
    selector->SetActiveZone(300, 130);
    EXPECT_EQ(selector->GetZoneLow(), 44);
    EXPECT_EQ(selector->GetZoneHigh(), 0);
    EXPECT_EQ(NotesTo(0).back(), 44);
    EXPECT_EQ(NotesTo(1).back(), 0);
    selector->SetActiveZone(60, 60);
    EXPECT_EQ(NotesTo(0).back(), 60);
    EXPECT_EQ(NotesTo(1).back(), 60);
}

TEST_F(ZoneKeyboards, ParameterChangesKeepTheZoneAndFadesInOrder)
{
    Note(0, 60);
    Note(1, 70);
    generator.mParams[3].mValue = 8.0f / 127.0f;
    generator.mParams[4].mValue = 8.0f / 127.0f;
    auto selector = Make("nb-keys=\"61\" first-key=\"36\"",
                         Roles({"FirstNote", "LastNote", "RootNote", "LowFading", "HighFading"}));
    EXPECT_FLOAT_EQ(selector->GetFadeBandFraction(), 0.2f);
    selector->UpdateFromParam(0);
    selector->UpdateFromParam(1);
    EXPECT_EQ(selector->GetZoneLow(), 60);
    EXPECT_EQ(selector->GetZoneHigh(), 70);
    EXPECT_LE(selector->GetLowFadeMark(), selector->GetHighFadeMark()) << "the low fade never passes the high";
    Note(0, 80);
    selector->UpdateFromParam(0);
    EXPECT_EQ(NotesTo(1).back(), 80) << "a first note above the last drags the last";
}

TEST_F(ZoneKeyboards, PressesEditTheEndsOrMoveTheZone)
{
    Note(0, 60);
    Note(1, 79);
    auto selector = Make("nb-keys=\"85\" first-key=\"36\"", Roles({"FirstNote", "LastNote"}), 850, 50);
    selector->UpdateFromParam(0);
    selector->UpdateFromParam(1);
    std::vector<std::pair<int, int>> dragged;
    selector->mActiveZoneDragged.connect([&](int inLow, int inHigh) { dragged.emplace_back(inLow, inHigh); });

    Press(*selector, {XOf(*selector, 62), 45.0f});
    EXPECT_EQ(selector->GetInteractionZone(), KeyboardSelector::kZoneLow) << "two keys inside";
    Release(*selector, {XOf(*selector, 62), 45.0f});
    EXPECT_EQ(dragged.back(), std::make_pair(127, 0));

    generator.mWrites.clear();
    Press(*selector, {XOf(*selector, 50), 45.0f});
    EXPECT_EQ(selector->GetInteractionZone(), KeyboardSelector::kZoneLow) << "below the zone";
    EXPECT_EQ(NotesTo(0), (std::vector<int>{50}));
    Release(*selector, {XOf(*selector, 50), 45.0f});
    selector->UpdateFromParam(0);

    Note(0, 100);
    Note(1, 120);
    selector->UpdateFromParam(0);
    selector->UpdateFromParam(1);
    Press(*selector, {XOf(*selector, 110), 45.0f});
    ASSERT_EQ(selector->GetInteractionZone(), KeyboardSelector::kZoneWhole);
    generator.mWrites.clear();
    Drag(*selector, {XOf(*selector, 120) + 0.5f, 45.0f}, {XOf(*selector, 110), 45.0f});
    EXPECT_EQ(NotesTo(0), (std::vector<int>{107}));
    EXPECT_EQ(NotesTo(1), (std::vector<int>{127}));
}

TEST_F(ZoneKeyboards, ColourSlotsReadHexadecimalText)
{
    auto selector = Make("nb-keys=\"12\"", "");
    Testing::CallSlot<void(const std::string&)>(*selector, "SetBlackActiveColor", std::string("FF00FF00"));
    EXPECT_EQ(selector->mBlackActive.getARGB(), 0xFF00FF00u);
    Testing::CallSlot<void(const std::string&)>(*selector, "SetBlackActiveColor", std::string("green!"));
    EXPECT_EQ(selector->mBlackActive.getARGB(), 0x00FFFFFFu);
}

TEST_F(ZoneKeyboards, RealKeyboardHoldsOneNoteAtATime)
{
    auto selector = Make("nb-keys=\"12\" first-key=\"48\" is-real-kbd=\"1\"", Roles({"NotePressed"}, 10), 140, 50);
    Press(*selector, {XOf(*selector, 48), 45.0f});
    Drag(*selector, {XOf(*selector, 50), 45.0f}, {XOf(*selector, 48), 45.0f});
    Drag(*selector, {500.0f, 45.0f}, {XOf(*selector, 48), 45.0f});
    Release(*selector, {500.0f, 45.0f});
    EXPECT_EQ(WritesTo(10), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(WritesTo(12), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(WritesTo(21), (std::vector<float>{1.0f, 0.0f})) << "past the last key the last key plays";
    for (const auto& [id, param] : generator.mParams)
        EXPECT_TRUE(id >= 10 && id <= 21) << id;
}

TEST_F(ZoneKeyboards, PictureOfAZoneWithFadesRootAndAPressedKey)
{
    Note(0, 52);
    Note(1, 67);
    Note(2, 60);
    generator.mParams[3].mValue = 3.0f / 127.0f;
    generator.mParams[4].mValue = 4.0f / 127.0f;
    auto selector =
        Make("nb-keys=\"25\" first-key=\"48\" fading-color=\"80FF8000\" root-active=\"FF0000FF\" "
             "root-inactive=\"FFFF0000\"",
             Roles({"FirstNote", "LastNote", "RootNote", "LowFading", "HighFading", "NotePressed"}), 150, 50);
    for (uint32_t id : {0u, 1u, 2u, 3u, 4u})
        selector->UpdateFromParam(id);
    generator.mParams[5 + 62 - 48].mValue = 1.0f;
    selector->UpdateFromParam(5 + 62 - 48);
    EXPECT_TRUE(selector->IsPressed(62));
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*selector, "keyboard-selector-zone"));
}

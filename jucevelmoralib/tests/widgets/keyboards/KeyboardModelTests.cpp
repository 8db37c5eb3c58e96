// The keyboards' arithmetic: picture names, velocities, held notes, soft-key placement, the
// selector's geometry and slot arguments, the range markers' reach.

#include "jucevelmoralib/src/widgets/keyboards/IKeyboard.h"
#include "jucevelmoralib/src/widgets/keyboards/KeyboardNoteInput.h"
#include "jucevelmoralib/src/widgets/keyboards/KeyboardPictures.h"
#include "jucevelmoralib/src/widgets/keyboards/KeyboardSelectorModel.h"
#include "jucevelmoralib/src/widgets/keyboards/SoftKeyboardLayout.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

std::string ReadError(const std::filesystem::path& inFolder, int inMidiFirst, int inNbKeys)
{
    try
    {
        ReadKeyPictures(inFolder.string(), inFolder.string(), inMidiFirst, inNbKeys, 1.0f);
    }
    catch (const CException& inError)
    {
        return inError.GetText();
    }
    return {};
}

void Touch(const std::filesystem::path& inPath)
{
    std::filesystem::create_directories(inPath.parent_path());
    std::ofstream(inPath) << "";
}

} // namespace

TEST(KeyboardPictureNames, MalformedNamesAndCountsFailTheBuild)
{
    Testing::TempFolder folder("kbd");
    Touch(folder / "note_up_60_bounds_0_10.png");
    EXPECT_EQ(ReadError(folder.Path(), 60, 1), "Keyboard bitmap name not well formed : "
                                               "key_up_MIDI_bounds_POSXSTART_POSXEND " +
                                                   (folder / "note_up_60_bounds_0_10.png").string());
    std::filesystem::remove(folder / "note_up_60_bounds_0_10.png");
    Touch(folder / "key_up_60_bounds_0_10_middle.png");
    EXPECT_NE(ReadError(folder.Path(), 60, 1).find("POSXEND_top "), std::string::npos);
    std::filesystem::remove(folder / "key_up_60_bounds_0_10_middle.png");
    Touch(folder / "key_hold_60_bounds_0_10.png");
    EXPECT_NE(ReadError(folder.Path(), 60, 1).find("not well formed"), std::string::npos);
    EXPECT_EQ(ReadError(folder.Path(), 70, 1), "Nb keys in xml (1) is different of nb resources files (0)")
        << "a note outside the range is skipped before its kind is read";
    std::filesystem::remove(folder / "key_hold_60_bounds_0_10.png");

    for (int note = 48; note < 60; ++note)
        Touch(folder / ("key_up_" + std::to_string(note) + "_bounds_" + std::to_string(note * 10) + "_0.png"));
    EXPECT_EQ(ReadError(folder.Path(), 48, 13), "Nb keys in xml (13) is different of nb resources files (12)");
    EXPECT_EQ(ReadError(folder.Path(), 48, 12), "");
    EXPECT_EQ(ReadError(folder.Path(), 48, 0), "") << "\"nb-keys\" 0 builds no keys";
    EXPECT_EQ(ReadError(folder.Path(), 70, -1), "Nb keys in xml (-1) is different of nb resources files (0)")
        << "a negative count matches no folder";
}

TEST(KeyboardPictureNames, TokensPartsAndPositions)
{
    KeyPictureTable table;
    AddKeyPicture(table, "key_up_60_bounds.png", "a", 60, 4, 1.0f);
    EXPECT_TRUE(table.mKeys.empty()) << "four tokens are ignored";
    AddKeyPicture(table, "key_up_60_bounds_101.png", "up", 60, 4, 0.5f);
    EXPECT_EQ(table.mKeys.at(60).mUpX, 50) << "positions are scaled and truncated";
    AddKeyPicture(table, "key_down_61_bounds_120_152_bottom.png", "down-bottom", 60, 4, 1.0f);
    EXPECT_FALSE(table.mSplitKeys) << "only released pictures switch split keys on";
    EXPECT_EQ(table.mKeys.at(61).mDownBottomImage, "down-bottom");
    AddKeyPicture(table, "key_up_62_bounds_0_10_top_x.png", "eight", 60, 4, 1.0f);
    EXPECT_FALSE(table.mSplitKeys) << "eight tokens: a top picture";
    AddKeyPicture(table, "key_up_62_bounds_0_10_bottom.png", "up-bottom", 60, 4, 1.0f);
    EXPECT_TRUE(table.mSplitKeys);
    EXPECT_THROW(AddKeyPicture(table, "key_up_6x_bounds_0_10.png", "p", 60, 4, 1.0f), CException);

    EightPositionPictures key;
    AddEightPositionPicture(key, "pos_1_x_0.png", "whole");
    AddEightPositionPicture(key, "lower_pos_3_x_120.png", "lower");
    EXPECT_EQ(key.mUpper[0], "whole");
    EXPECT_EQ(key.mLower[2], "lower");
    EXPECT_EQ(key.mX[2], 120);
    for (const char* bad : {"pos_0_x_0.png", "pos_9_x_0.png", "upper_pos_-1_x_0.png", "picture.png"})
        EXPECT_THROW(AddEightPositionPicture(key, bad, bad), CException) << bad;
}

TEST(KeyboardPictureNames, EightPositionFoldersAreReadSortedAndInRange)
{
    Testing::TempFolder folder("kbd8");
    Touch(folder / "info.txt");
    Touch(folder / "key_60" / "pos_1_x_0.png");
    Touch(folder / "key_60" / "upper_pos_1_x_5.png");
    Touch(folder / "key_61" / "pos_1_x_9.png");
    Touch(folder / "key_90" / "pos_1_x_9.png");
    const auto keys = FillMapKeysInfos(folder.Path().string(), 60, 2);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys.at(60).mX[0], 5) << "in name order the upper half comes last and wins";
    Touch(folder / "key_61" / "pos_12_x_0.png");
    EXPECT_THROW(FillMapKeysInfos(folder.Path().string(), 60, 2), CException);
    std::filesystem::remove(folder / "key_61" / "pos_12_x_0.png");

    // A folder that is no key ends the scan ("extra" comes first in name order).
    Touch(folder / "extra" / "pos_1_x_0.png");
    Testing::LogCapture log;
    EXPECT_THROW(FillMapKeysInfos(folder.Path().string(), 60, 2), CException) << "no key is read after it";
    EXPECT_TRUE(log.Contains("[FillMapKeysInfos] Folder found in EightPositionsKeyboard path is not a key : extra"));
}

TEST(KeyboardVelocities, ImageKeyboardRatios)
{
    struct Case
    {
        int mBlack;
        bool mPlain;
        int mPosition;
        int mExtent;
        unsigned mVelocity;
    };
    for (const Case& c : std::vector<Case>{{0, false, 0, 100, 1},
                                           {0, false, 50, 100, 63},
                                           {1, false, 50, 100, 127},
                                           {1, true, 50, 100, 63},
                                           {0, false, 150, 100, 127},
                                           {1, false, 25, 100, 63},
                                           // A key of no height: the float division's infinities.
                                           {0, false, 10, 0, 127},
                                           {1, false, 10, 0, 127},
                                           {0, false, -10, 0, 1},
                                           {0, false, 0, 0, 1}})
        EXPECT_EQ(ImageKeyboardVelocity(c.mBlack, c.mPlain, c.mPosition, c.mExtent), c.mVelocity)
            << c.mBlack << c.mPlain << " " << c.mPosition << "/" << c.mExtent;
}

TEST(KeyboardVelocities, EightPositionNeighbours)
{
    EXPECT_EQ(NextWhiteNote(60), 62);
    EXPECT_EQ(NextWhiteNote(64), 65);
    // 60 and 61 down: 62 has both neighbour flags.
    EXPECT_EQ(EightPositionIndex(true, true, false), 6);
    EXPECT_EQ(EightPositionIndex(true, true, true), 7);
    EXPECT_EQ(EightPositionIndex(false, false, true), 1);
}

namespace {

struct NoteWrites
{
    std::vector<std::pair<unsigned, float>> mWrites;
    KeyboardNoteInput MakeInput()
    {
        return KeyboardNoteInput(
            "Keyboard", [](unsigned inNote) { return inNote >= 60 && inNote < 72; },
            [this](unsigned inNote, float inValue) { mWrites.emplace_back(inNote, inValue); });
    }
};

} // namespace

TEST(KeyboardNotes, AGlissandoEndsEachNoteBeforeTheNext)
{
    NoteWrites record;
    KeyboardNoteInput input = record.MakeInput();
    input.NoteOnMouse(60, 127, 60);
    for (unsigned target : {61u, 62u})
        input.MoveTo(60, target, 127, false);
    input.NoteOffMouse(60, false);
    const std::vector<std::pair<unsigned, float>> expected = {{60, 1.0f}, {60, 0.0f}, {61, 1.0f},
                                                              {61, 0.0f}, {62, 1.0f}, {62, 0.0f}};
    EXPECT_EQ(record.mWrites, expected);
    EXPECT_EQ(input.GetHeldCount(), 0u);
}

TEST(KeyboardNotes, ASecondPressOnAKeyTakesItsRecordAndUnknownNotesAreRefused)
{
    NoteWrites record;
    KeyboardNoteInput input = record.MakeInput();
    input.NoteOnMouse(64, 64, 64);
    input.NoteOnMouse(62, 64, 62);
    input.NoteOnMouse(64, 64, 64);
    EXPECT_EQ(input.GetHeldCount(), 2u) << "one record per key the presses began on";
    input.MoveTo(64, 65, 100, false);
    EXPECT_TRUE(input.NoteOffMouse(64, false));
    EXPECT_EQ(record.mWrites.back(), std::make_pair(65u, 0.0f)) << "the note the key's record holds ends";
    EXPECT_EQ(input.GetHeldCount(), 1u);
    record.mWrites.clear();
    Testing::LogCapture log;
    EXPECT_FALSE(input.NoteOffMouse(64, false)) << "the second release finds nothing sounding for that key";
    EXPECT_TRUE(log.Contains("[NoteOffMouse] Midi Note sent not enabled on Keyboard\n[LOG] ## inParentKey = 64"));
    EXPECT_FALSE(input.NoteOnMouse(20, 100, 20)) << "notes outside the keys are ignored";
    EXPECT_TRUE(log.Contains("[NoteOnMouse] Midi Note sent not enabled on Keyboard\n[LOG] ## inKeyNum = 20\n"
                             "[LOG] ## inParentKey = 20"));
    EXPECT_TRUE(record.mWrites.empty());
    EXPECT_TRUE(input.NoteOffMouse(62, false));
}

TEST(KeyboardNotes, SplitKeysNeedTheMarginBeforeChangingNote)
{
    KeyboardNoteInput::HeldNote held{60, 100, 80};
    EXPECT_FALSE(KeyboardNoteInput::AcceptsSplitMove(held, 62, 115, 80, 15));
    EXPECT_TRUE(KeyboardNoteInput::AcceptsSplitMove(held, 62, 116, 80, 15));
    held = {64, 100, 80};
    EXPECT_TRUE(KeyboardNoteInput::AcceptsSplitMove(held, 63, 84, 80, 15)) << "left of the last point";
    EXPECT_TRUE(KeyboardNoteInput::AcceptsSplitMove(held, 63, 100, 64, 15)) << "above it onto the black key";
    EXPECT_FALSE(KeyboardNoteInput::AcceptsSplitMove(held, 63, 100, 65, 15));
}

TEST(SoftKeyboardLayouts, StretchedKeysShareTheLeftOverPixels)
{
    const auto keys = LayOutSoftKeys(64, 4, 0, 101, 30, 20, true);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].mX, 0);
    EXPECT_EQ(keys[1].mX, 35);
    EXPECT_TRUE(keys[2].mBlack);
    EXPECT_EQ(keys[2].mX, 35 + 30 + (5 - 20) / 2);
    EXPECT_EQ(keys[3].mX, 70);
    EXPECT_EQ(keys[3].mWidth, 31) << "G takes the pixel the truncated gaps left over";
    const auto centred = LayOutSoftKeys(64, 4, 0, 101, 30, 20, false);
    EXPECT_EQ(centred[3].mWidth, 30);
    EXPECT_EQ(centred[0].mX, 0) << "trunc((1.5 - 0.5) x 0.5)";
}

TEST(SoftKeyboardLayouts, GesturesWriteOnlyListedParametersAndReleaseWhatThePressWrote)
{
    std::vector<std::pair<int, float>> writes;
    SoftKeyGestures gestures(4, [&](int inParam, float inValue) { writes.emplace_back(inParam, inValue); });
    gestures.Press(0, 0, 127);
    gestures.Drag(0, 1, 0, 64);
    EXPECT_EQ(writes, (std::vector<std::pair<int, float>>{{0, 1.0f}, {0, 0.0f}, {1, 64.0f / 127.0f}}))
        << "white to black: the white key is written 0, then the black key v / 127";
    writes.clear();
    gestures.Release(0);
    EXPECT_EQ(writes, (std::vector<std::pair<int, float>>{{1, 0.0f}}));
    EXPECT_FALSE(gestures.IsHeld(0));
    // The offset changes while a key is held: the release frees the parameter pressed.
    writes.clear();
    gestures.Press(2, 1, 100);
    gestures.Release(2);
    EXPECT_EQ(writes, (std::vector<std::pair<int, float>>{{3, 100.0f / 127.0f}, {3, 0.0f}}));
    writes.clear();
    gestures.Press(3, 1, 100);
    gestures.Press(0, -1, 100);
    gestures.Release(3);
    gestures.Release(0);
    EXPECT_TRUE(writes.empty()) << "parameters 4 and -1 are outside the list";
}

TEST(KeyboardSelectors, PianoAndConstantGeometry)
{
    const auto keys = ComputeSelectorKeys(48, 24, 280.0f, 100.0f, true, 0.5f, 0.75f);
    ASSERT_EQ(keys.size(), 24u);
    EXPECT_EQ(keys[0].mX, 0);
    EXPECT_EQ(keys[0].mWidth, 19);
    EXPECT_EQ(keys[2].mX, 19);
    EXPECT_EQ(keys[2].mWidth, 20);
    EXPECT_TRUE(keys[1].mBlack);
    EXPECT_EQ(keys[1].mX, 14) << "C sharp centred at 0.95 x 20";
    EXPECT_EQ(keys[1].mWidth, 10);
    EXPECT_EQ(keys[1].mHeight, 75);
    EXPECT_EQ(keys[6].mX, 73) << "F sharp at 3.9 x 20 - 5";
    const auto constant = ComputeSelectorKeys(48, 3, 10.0f, 10.0f, false, 0.5f, 0.6f);
    EXPECT_EQ(constant[1].mX, 3);
    EXPECT_EQ(constant[1].mWidth, 4);
}

TEST(KeyboardSelectors, SlotArgumentsColoursAndChecks)
{
    EXPECT_EQ(ActiveZoneFromArguments(36, 60), std::make_pair(36, 60));
    EXPECT_EQ(ActiveZoneFromArguments(300, 130), std::make_pair(44, 0));
    EXPECT_EQ(ActiveZoneFromArguments(200, -5), std::make_pair(127, 0));
    EXPECT_EQ(ActiveZoneFromArguments(127, 127), std::make_pair(127, 127));
    EXPECT_EQ(ColourFromHexText("FF00FF00"), 0xFF00FF00u);
    EXPECT_EQ(ColourFromHexText("0xFF00FF00"), 0xFF00FF00u);
    for (const char* bad : {"#FF00FF00", "", "green", "1FF00FF00FF00FF00"})
        EXPECT_EQ(ColourFromHexText(bad), 0x00FFFFFFu) << bad;
    EXPECT_EQ(CheckSelectorKeys(49, 12), ": first key must be white");
    EXPECT_EQ(CheckSelectorKeys(48, 2), ": last key must be white");
    EXPECT_EQ(CheckSelectorKeys(120, 10), ": keys must be in [0,127]");
    EXPECT_EQ(CheckSelectorKeys(48, 25), "");
}

TEST(KeyboardSelectors, RangeMarkersAreGrabbedWithinReach)
{
    EXPECT_EQ(GrabRangeMarker(109.0f, 10.0f, 100.0f, 200.0f, 10.0f), RangeGrab::kStart);
    EXPECT_EQ(GrabRangeMarker(110.0f, 0.0f, 100.0f, 200.0f, 10.0f), RangeGrab::kNone);
    EXPECT_EQ(GrabRangeMarker(100.0f, 11.0f, 100.0f, 200.0f, 10.0f), RangeGrab::kNone);
    EXPECT_EQ(GrabRangeMarker(191.0f, 5.0f, 100.0f, 200.0f, 10.0f), RangeGrab::kStop);
}

TEST(KeyboardSelectors, SizeEntriesAreAddedOnce)
{
    std::map<std::string, std::string> map;
    AddSizeEntry(map, "200p");
    AddSizeEntry(map, "100p");
    EXPECT_EQ(map.at("__SIZE__"), "200p");
}

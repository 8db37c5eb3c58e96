// The free piano roll: building, the data block, scales, the whole-pattern operations, the MIDI
// import, mouse and key editing, and its velocity lane and range bar.

#include "jucevelmoralib/src/widgets/pianoroll/FreePianoRollCompanions.h"

#include "jucevelmoralib/src/declarative/SShared.h"

#include "jucevelmoralib/tests/JuceAssertionCapture.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/testing/AllocationCounter.h"
#include "basictools/testing/ThrownText.h"
#include "basictools/xml_tools.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;

namespace {

using Roll = FreePianoRoll<kFreePianoRollNotes>;
using Lane = FreeVelocityRoll<kFreePianoRollNotes>;
using Bar = FreePianoRollRangeDisplay<kFreePianoRollNotes>;

constexpr uint32_t kRunning = 1, kPosition = 2, Data = 3, kLength = 4, Scale = 5, kMode = 6;

PianoRollNote Note(float inStart, float inLength, int inPitch, bool inSelected = false, int inVelocity = 100)
{
    PianoRollNote note;
    note.mStart = inStart;
    note.mLength = inLength;
    note.mPitch = static_cast<uint8_t>(inPitch);
    note.mRawPitch = note.mPitch;
    note.mVelocity = static_cast<uint8_t>(inVelocity);
    note.mFlags = inSelected ? PianoRollNote::kSelected : 0;
    return note;
}

std::vector<std::string> Items(int inCount)
{
    return std::vector<std::string>(static_cast<size_t>(inCount), "v");
}

// A roll of 32 steps by 16 rows from note 60, 320 x 128 pixels: a step is 10 px, a row 8 px.
class FreePianoRollFixture : public ::testing::Test
{
protected:
    FreePianoRollFixture()
    {
        generator.mStoreWrites = true;
        generator.mParams[kRunning] = {"Running"};
        generator.mParams[kPosition] = {"Position"};
        generator.mParams[Data] = {"Pattern", {}, 0.0f, 0.0f, PianoRollData::kSize};
        generator.mParams[kLength] = {"Track length", Items(32), 0.0f};
        generator.mParams[Scale] = {"Scale", Items(18), 0.0f};
        generator.mParams[kMode] = {"Scale mode", Items(4), 0.0f};
    }

    std::unique_ptr<Roll> Make(const std::string& inAttributes = R"(rows-count="16" min-midi-note="60")")
    {
        const std::string xml = "<freepianoroll " + inAttributes + R"(>
            <multiple_params param="1" title="IsRunning"/><multiple_params param="2" title="CurentPosition"/>
            <multiple_params param="3" title="Data"/><multiple_params param="4" title="TrackLength"/>
            <multiple_params param="5" title="Scale"/><multiple_params param="6" title="ScaleMode"/></freepianoroll>)";
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(xml)));
        auto roll = Roll::Create(*documents.back()->GetFirstElement(), "roll", shared);
        roll->setBounds(0, 0, 320, 128);
        return roll;
    }

    // The parameter takes the block, as the host would, and tells the roll.
    void Load(Roll& ioRoll, const std::vector<PianoRollNote>& inNotes, uint32_t inCount = 0)
    {
        PianoRollNotes notes;
        for (const auto& note : inNotes)
            notes.mNotes[notes.mCount++] = note;
        PianoRollData data;
        data.Pack(notes);
        if (inCount != 0)
            for (int i = 0; i < 4; ++i)
                data.mBytes[static_cast<size_t>(i)] = static_cast<uint8_t>(inCount >> (8 * i));
        generator.mParams[Data].mData.assign(data.mBytes.begin(), data.mBytes.end());
        ioRoll.UpdateFromParam(Data);
    }
    void SetIndex(Roll& ioRoll, uint32_t inId, int inIndex)
    {
        generator.mParams[inId].mIndex = inIndex;
        ioRoll.UpdateFromParam(inId);
    }
    // The stored pattern as the roll last wrote it.
    PianoRollNotes Stored()
    {
        PianoRollData data;
        const auto& bytes = generator.mParams[Data].mData;
        std::memcpy(data.mBytes.data(), bytes.data(), std::min(bytes.size(), data.mBytes.size()));
        PianoRollNotes notes;
        data.Unpack(notes);
        return notes;
    }
    size_t DataWrites() const
    {
        return static_cast<size_t>(std::count_if(generator.mWrites.begin(), generator.mWrites.end(),
                                                 [](const std::string& inWrite)
                                                 { return inWrite.rfind("data 3 ", 0) == 0; }));
    }
    // The pixel centre of a step and a note's row.
    static juce::Point<float> At(float inStep, int inPitch)
    {
        return {inStep * 10.0f, 128.0f - (inPitch - 60 + 0.5f) * 8.0f};
    }

    Testing::FakeParameterGenerator generator;
    SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
};

TEST_F(FreePianoRollFixture, TheBuilderRefusesBadGeometryAndPatternSizes)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(rows-count="0")", "Number of rows should be between 1 and 128 to be a valid piano roll"},
        {R"(rows-count="129")", "Number of rows should be between 1 and 128 to be a valid piano roll"},
        {R"(rows-count="128" min-midi-note="1")", "Minimum midi note should be smaller than 128 - 128"},
        {R"(rows-count="8" min-midi-note="-1")", "Minimum midi note should positive or null"},
        {R"(track-max-length="-1")", "Track length note should positive or null"},
    };
    for (const auto& [attributes, message] : cases)
        EXPECT_EQ(ThrownText([&, &attributes = attributes] { Make(attributes); }), message) << attributes;
    EXPECT_NO_THROW(Make(R"(rows-count="128" min-midi-note="0")"));
    {
        // An empty track is a track: the next sort and trim drops every note, and it still draws.
        auto empty = Make(R"(rows-count="16" min-midi-note="60" track-max-length="0")");
        Load(*empty, {Note(0.0f, 1.0f, 60, true), Note(2.0f, 1.0f, 62)});
        ASSERT_EQ(empty->mNotes.mCount, 2u);
        empty->Legato();
        EXPECT_EQ(empty->mNotes.mCount, 0u);
        EXPECT_EQ(Stored().mCount, 0u);
        juce::Image image(juce::Image::ARGB, 320, 128, true);
        juce::Graphics g(image);
        empty->PaintBackground(g);
        const juce::Point<float> press{50.0f, 60.0f};
        empty->mouseDown(MakeMouseEvent(*empty, press, juce::ModifierKeys::leftButtonModifier, press));
        empty->mouseUp(MakeMouseEvent(*empty, press, {}, press));
    }
    generator.mParams[Data].mDataSize = 500;
    EXPECT_EQ(ThrownText([&] { Make(); }),
              "data param must be size of 12292 because you have specified 1024 notes, you can change it with the "
              "attribute 'nb-notes'.");
}

TEST_F(FreePianoRollFixture, ThreeNotesPackToTheLittleEndianLayout)
{
    PianoRollNotes notes;
    notes.mNotes[0] = Note(0.0f, 1.0f, 60);
    notes.mNotes[1] = Note(2.5f, 0.25f, 64, true, 90);
    notes.mNotes[2] = Note(31.0f, 1.0f, 75);
    notes.mNotes[2].mChannel = 16;
    notes.mCount = 3;
    PianoRollData data;
    data.mBytes.fill(0xEE);
    data.Pack(notes);
    EXPECT_EQ(data.mBytes.size(), 12292u);
    const std::vector<uint8_t> head(data.mBytes.begin(), data.mBytes.begin() + 40);
    const std::vector<uint8_t> expected = {3, 0, 0,    0,                                      // count
                                           0, 0, 0,    0,    0, 0, 0x80, 0x3F, 60, 100, 0,  0, // 0, 1
                                           0, 0, 0x20, 0x40, 0, 0, 0x80, 0x3E, 64, 90,  0,  1, // 2.5, 0.25
                                           0, 0, 0xF8, 0x41, 0, 0, 0x80, 0x3F, 75, 100, 16, 0};
    EXPECT_EQ(head, expected);
    EXPECT_EQ(data.mBytes[40], 0xEE) << "entries past the count stay as they were";
}

// A block written by hand reads field by field: a pitch past the MIDI range stops at 127, the selected
// bit goes and the other bits stay, a note whose time is unusable is left out without a trace.
TEST_F(FreePianoRollFixture, AStoredRecordReadsBackFieldByField)
{
    PianoRollData data;
    const std::vector<uint8_t> head = {3, 0, 0,    0,                                           // count
                                       0, 0, 0x20, 0x40, 0, 0, 0x80, 0x3E, 200, 90,  3,  0x07,  // 2.5, 0.25
                                       0, 0, 0xC0, 0x7F, 0, 0, 0x80, 0x3F, 64,  1,   0,  0,     // NaN start
                                       0, 0, 0xF8, 0x41, 0, 0, 0x80, 0x3F, 75,  127, 16, 0x01}; // 31, 1
    std::copy(head.begin(), head.end(), data.mBytes.begin());
    PianoRollNotes notes;
    notes.mNotes.fill(Note(9.0f, 9.0f, 9, true, 9));
    notes.mNotes[2] = PianoRollNote{};
    data.Unpack(notes);
    ASSERT_EQ(notes.mCount, 2u);
    PianoRollNote first = Note(2.5f, 0.25f, 127, false, 90);
    first.mChannel = 3;
    first.mFlags = PianoRollNote::kHighlighted | PianoRollNote::kHovered;
    PianoRollNote second = Note(31.0f, 1.0f, 75, false, 127);
    second.mChannel = 16;
    EXPECT_EQ(std::memcmp(&notes.mNotes[0], &first, sizeof(PianoRollNote)), 0);
    EXPECT_EQ(std::memcmp(&notes.mNotes[1], &second, sizeof(PianoRollNote)), 0);
    const PianoRollNote empty{};
    EXPECT_EQ(std::memcmp(&notes.mNotes[2], &empty, sizeof(PianoRollNote)), 0) << "the unusable note leaves no bytes";
    // Written again, the read notes give their own record.
    PianoRollData again;
    again.Pack(notes);
    const std::vector<uint8_t> written(again.mBytes.begin(), again.mBytes.begin() + 28);
    const std::vector<uint8_t> expected = {2, 0,    0, 0, 0,    0,    0x20, 0x40, 0,    0,    0x80, 0x3E, 127, 90,
                                           3, 0x06, 0, 0, 0xF8, 0x41, 0,    0,    0x80, 0x3F, 75,   127,  16,  0};
    EXPECT_EQ(written, expected);
}

TEST_F(FreePianoRollFixture, AnArrivingBlockClearsSelectionsAndStopsAtTheCapacity)
{
    auto roll = Make();
    Load(*roll, {Note(1.0f, 1.0f, 64, true)});
    ASSERT_EQ(roll->mNotes.mCount, 1u);
    EXPECT_FALSE(roll->mNotes.mNotes[0].IsSelected());
    EXPECT_EQ(roll->mNotes.mNotes[0].mRawPitch, 64);
    EXPECT_EQ(generator.mParams[Data].mData[15], 1) << "the stored block keeps its bits";
    Load(*roll, {Note(1.0f, 1.0f, 64)}, 5000);
    EXPECT_EQ(roll->mNotes.mCount, 1024u);
    // Times that are not finite or beyond any track are left out, and the roll still paints.
    Load(*roll, {Note(std::numeric_limits<float>::quiet_NaN(), 1.0f, 64),
                 Note(2.0f, std::numeric_limits<float>::infinity(), 64), Note(3.0f, 1.0f, 65), Note(-1.0f, 1.0f, 66),
                 Note(1e30f, 1.0f, 67)});
    ASSERT_EQ(roll->mNotes.mCount, 1u);
    EXPECT_FLOAT_EQ(roll->mNotes.mNotes[0].mStart, 3.0f);
    EXPECT_TRUE(Testing::RenderComponent(*roll).isValid());
    // Another size is not a pattern of this roll: ignored.
    generator.mParams[Data].mData.assign(500, 0);
    roll->UpdateFromParam(Data);
    EXPECT_EQ(roll->mNotes.mCount, 1u);
    EXPECT_FLOAT_EQ(roll->mNotes.mNotes[0].mStart, 3.0f);
}

TEST_F(FreePianoRollFixture, AScaleChangeSnapsAgainFromTheRawPitches)
{
    auto roll = Make();
    Load(*roll, {Note(0.0f, 1.0f, 61), Note(2.0f, 1.0f, 66)});
    // Major: 61 lies between 60 and 62, 66 between 65 and 67.
    const int expected[4][2] = {{60, 65}, {60, 65}, {62, 67}, {62, 67}};
    for (int mode = 0; mode < 4; ++mode)
    {
        SetIndex(*roll, kMode, mode);
        SetIndex(*roll, Scale, 1);
        EXPECT_EQ(roll->mNotes.mNotes[0].mPitch, expected[mode][0]) << mode;
        EXPECT_EQ(roll->mNotes.mNotes[1].mPitch, expected[mode][1]) << mode;
        EXPECT_EQ(Stored().mNotes[0].mPitch, expected[mode][0]) << "written back";
        SetIndex(*roll, Scale, 0);
        EXPECT_EQ(roll->mNotes.mNotes[0].mPitch, 61) << "the placed pitch comes back";
    }
    SetIndex(*roll, Scale, 99);
    EXPECT_EQ(roll->mScale, 17) << "confined to the table";
}

TEST_F(FreePianoRollFixture, DuplicateWithoutSelectionDoublesTheTrack)
{
    auto roll = Make();
    SetIndex(*roll, kLength, 15);
    Load(*roll, {Note(0.0f, 1.0f, 64), Note(8.0f, 2.0f, 65)});
    Testing::CallSlot<void()>(*roll, "duplicate");
    ASSERT_EQ(roll->mNotes.mCount, 4u);
    EXPECT_FLOAT_EQ(roll->mNotes.mNotes[2].mStart, 16.0f);
    EXPECT_FLOAT_EQ(roll->mNotes.mNotes[3].mStart, 24.0f);
    for (const auto& note : roll->mNotes)
        EXPECT_FALSE(note.IsSelected());
    EXPECT_FLOAT_EQ(roll->mRange[0], 16.0f);
    EXPECT_FLOAT_EQ(roll->mRange[1], 32.0f);
    EXPECT_EQ(roll->mTrackLength, 32);
    EXPECT_FLOAT_EQ(generator.mParams[kLength].mValue, 1.0f);
    EXPECT_EQ(Stored().mCount, 4u);
}

// A note whose start grew goes to the place the full sort would give it, whether the notes after it
// are walked or (standing in order, as here) searched.
TEST(PianoRollNotesOrder, ANoteMovedLaterTakesThePlaceOfTheFullSort)
{
    struct Case
    {
        std::vector<float> mStarts;
        uint32_t mMoved;
    };
    const Case cases[] = {
        {{0.0f, 1.0f, 2.0f}, 1},
        {{0.0f, 5.0f, 1.0f, 2.0f}, 1},
        {{0.0f, 1.0f, 2.0f, 9.0f}, 3},
        {{7.0f, 1.0f, 2.0f, 3.0f}, 0},
        {{0.0f, 4.0f, 1.0f, 2.0f, 3.0f, 5.0f}, 1},
    };
    for (const Case& test : cases)
        for (const bool restInOrder : {false, true})
        {
            SCOPED_TRACE(restInOrder ? "searched" : "walked");
            PianoRollNotes moved;
            for (const float start : test.mStarts)
                moved.mNotes[moved.mCount++] = Note(start, 1.0f, 64 + static_cast<int>(moved.mCount % 2));
            PianoRollNotes sorted = moved;
            const PianoRollNotes before = moved;
            PianoRollRows rows;
            rows.Build(moved);
            MoveLaterInOrder(moved, test.mMoved, rows, restInOrder);
            EXPECT_TRUE(moved.SameBytes(before)) << "the records stay where they are";
            const PianoRollRows followed = rows;
            rows.Reorder(moved);
            SortAndTrim(sorted, 32.0f);
            ASSERT_EQ(moved.mCount, sorted.mCount);
            for (uint32_t i = 0; i < sorted.mCount; ++i)
                EXPECT_FLOAT_EQ(moved.mNotes[i].mStart, sorted.mNotes[i].mStart) << test.mMoved << " at " << i;
            // The rows followed the move as if made again on the reordered notes: each slot holds the note
            // standing at the rebuilt slot's place.
            PianoRollRows rebuilt;
            rebuilt.Build(moved);
            std::array<uint16_t, kFreePianoRollNotes> placeOf{};
            for (uint32_t place = 0; place < moved.mCount; ++place)
                placeOf[followed.mSequence[place]] = static_cast<uint16_t>(place);
            EXPECT_EQ(followed.mFirst, rebuilt.mFirst) << test.mMoved;
            for (uint32_t slot = 0; slot < moved.mCount; ++slot)
            {
                EXPECT_EQ(placeOf[followed.mOrder[slot]], rebuilt.mOrder[slot]) << test.mMoved << " slot " << slot;
                EXPECT_EQ(followed.mSlot[followed.mOrder[slot]], slot) << test.mMoved << " slot " << slot;
            }
            EXPECT_EQ(rows.mSequence, rebuilt.mSequence) << "reordered, the sequence is the notes' own order";
        }
}

// Ordering and trimming: starts in order with NaN last, notes at or past the length dropped, and a
// pattern already in order left exactly as it is (its notes of one start keep their order, however
// many there are).
TEST(PianoRollNotesOrder, SortAndTrimOrdersTrimsAndKeepsAnOrderedPatternAsItIs)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* mName;
        std::vector<float> mStarts;
        std::vector<float> mExpected;
    };
    const Case cases[] = {
        {"out of order", {3.0f, 1.0f, 2.0f}, {1.0f, 2.0f, 3.0f}},
        {"NaN goes last and is dropped", {nan, 1.0f, 0.0f}, {0.0f, 1.0f}},
        {"at or past the length dropped", {31.0f, 32.0f, 40.0f, 0.5f}, {0.5f, 31.0f}},
        {"in order", {0.0f, 1.0f, 1.0f, 2.0f}, {0.0f, 1.0f, 1.0f, 2.0f}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        PianoRollNotes notes;
        for (const float start : test.mStarts)
            notes.mNotes[notes.mCount++] = Note(start, 1.0f, 60);
        SortAndTrim(notes, 32.0f);
        ASSERT_EQ(notes.mCount, test.mExpected.size());
        for (uint32_t i = 0; i < notes.mCount; ++i)
            EXPECT_FLOAT_EQ(notes.mNotes[i].mStart, test.mExpected[i]) << i;
    }
    // Forty notes on one start, each on its own pitch: a sort of that many may exchange them.
    PianoRollNotes chord;
    for (int i = 0; i < 40; ++i)
        chord.mNotes[chord.mCount++] = Note(i < 20 ? 0.0f : 4.0f, 1.0f, 40 + i);
    const PianoRollNotes before = chord;
    SortAndTrim(chord, 32.0f);
    EXPECT_TRUE(chord.SameBytes(before));
}

// The sort must leave the notes in the order the library's sort of the records themselves gives, notes
// of one start included (an unstable sort may exchange those): patterns up to the capacity on a few
// starts, with the starts a stored or edited pattern may hold (zero of either sign, NaN, infinity).
TEST(PianoRollNotesOrder, SortingGivesTheOrderOfTheRecordsOwnSort)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const float starts[] = {0.0f, -0.0f, 0.5f, 1.0f, 1.0f, 2.0f, 7.25f, 31.0f, 33.0f, nan, infinity, -infinity, -1.0f};
    const auto before = [infinity](const PianoRollNote& inA, const PianoRollNote& inB)
    {
        if (std::isnan(inA.mStart))
            return false;
        return std::isnan(inB.mStart) ? inA.mStart < infinity : inA.mStart < inB.mStart;
    };
    std::mt19937 random(1462);
    for (int pattern = 0; pattern < 60; ++pattern)
    {
        const uint32_t count = pattern == 0 ? kFreePianoRollNotes : 2 + random() % (pattern % 3 == 0 ? 1023 : 40);
        const size_t kinds = 2 + static_cast<size_t>(pattern) % (std::size(starts) - 1);
        PianoRollNotes notes;
        for (uint32_t i = 0; i < count; ++i)
        {
            // Each note told apart by its velocity and pitch.
            notes.mNotes[notes.mCount++] =
                Note(starts[random() % kinds], 1.0f, static_cast<int>(i % 128), false, static_cast<int>(i / 128));
        }
        // A pattern in order stays as it is (the other test); any other goes through the sort.
        PianoRollNotes expected = notes;
        if (!std::is_sorted(expected.begin(), expected.end(), before))
            std::sort(expected.begin(), expected.end(), before);
        while (expected.mCount > 0 && !(expected.mNotes[expected.mCount - 1].mStart < 32.0f))
            --expected.mCount;
        SortAndTrim(notes, 32.0f);
        ASSERT_EQ(notes.mCount, expected.mCount) << "pattern " << pattern;
        EXPECT_EQ(std::memcmp(notes.mNotes.data(), expected.mNotes.data(), sizeof(PianoRollNote) * notes.mCount), 0)
            << "pattern " << pattern;
    }
}

// Legato as it was first written down: every selected note checked against all notes, and moved to
// its place one swap at a time. The roll's row index must give the same notes, byte for byte.
namespace LegatoReference {

bool Resolve(PianoRollNotes& ioNotes, uint32_t inIndex, float inMaxLength)
{
    bool started = false;
    PianoRollNote& moved = ioNotes.mNotes[inIndex];
    for (uint32_t j = 0; j < ioNotes.mCount; ++j)
    {
        PianoRollNote& other = ioNotes.mNotes[j];
        if (j == inIndex || !(other.mStart < inMaxLength) || other.mPitch != moved.mPitch ||
            !(moved.mLength > 0.0f && other.mLength > 0.0f) ||
            !(other.mStart < moved.End() && moved.mStart < other.End()))
            continue;
        if (other.IsSelected())
        {
            if (moved.mStart < other.mStart)
                moved.mLength = other.mStart - moved.mStart;
            else
            {
                const float end = moved.End();
                moved.mStart = other.End();
                moved.mLength = end - other.End();
                started = true;
            }
        }
        else if (other.mStart + 0.1f > moved.mStart)
            other.mStart = inMaxLength + 1.0f;
        else
            other.mLength = moved.mStart - other.mStart;
    }
    return started;
}

void Legato(PianoRollNotes& ioNotes, float inMaxLength, float inTrackLength)
{
    if (std::none_of(ioNotes.begin(), ioNotes.end(), [](const auto& inNote) { return inNote.IsSelected(); }))
        for (PianoRollNote& note : ioNotes)
            note.mFlags |= PianoRollNote::kSelected;
    SortAndTrim(ioNotes, inMaxLength);
    for (uint32_t i = 0; i < ioNotes.mCount; ++i)
    {
        if (!ioNotes.mNotes[i].IsSelected())
            continue;
        const float start = ioNotes.mNotes[i].mStart;
        float length = -1.0f;
        const auto follows = [&](const PianoRollNote& inNote)
        { return inNote.mStart > start && inNote.mStart < inMaxLength; };
        for (uint32_t j = i + 1; j < ioNotes.mCount && length < 0.0f; ++j)
            if (follows(ioNotes.mNotes[j]) && ioNotes.mNotes[j].IsSelected())
                length = ioNotes.mNotes[j].mStart - start;
        for (uint32_t j = i + 1; j < ioNotes.mCount && length < 0.0f; ++j)
            if (follows(ioNotes.mNotes[j]))
                length = ioNotes.mNotes[j].mStart - start;
        if (length < 0.0f && start < inTrackLength)
            length = inTrackLength - start;
        if (length >= 0.0f)
            ioNotes.mNotes[i].mLength = length;
        if (Resolve(ioNotes, i, inMaxLength))
            for (uint32_t k = i; k + 1 < ioNotes.mCount && ioNotes.mNotes[k + 1].mStart < ioNotes.mNotes[k].mStart; ++k)
                std::swap(ioNotes.mNotes[k], ioNotes.mNotes[k + 1]);
    }
    SortAndTrim(ioNotes, inMaxLength);
}

} // namespace LegatoReference

// Random patterns up to the capacity, crowded on few rows and few starts (equal starts, notes without
// length, notes past the end), and the all-zero pattern of a short stored block.
TEST_F(FreePianoRollFixture, LegatoByRowsGivesTheNotesOfTheFullComparison)
{
    std::mt19937 random(146);
    const float starts[] = {0.0f, 0.0f, 0.5f, 1.0f, 2.0f, 3.25f, 4.0f, 8.0f, 15.5f, 16.0f, 31.0f, 33.0f};
    const float lengths[] = {0.0f, 0.05f, 0.5f, 1.0f, 2.5f, 8.0f, 40.0f};
    for (int pattern = 0; pattern < 64; ++pattern)
    {
        const uint32_t count = pattern == 0 ? kFreePianoRollNotes : 1 + random() % (pattern % 8 == 0 ? 1024 : 64);
        const int rows = 1 + pattern % 5;
        // The last patterns have no selection: legato takes every note, and none is pushed out.
        const bool someSelected = pattern < 48;
        std::vector<PianoRollNote> notes;
        for (uint32_t i = 0; i < count; ++i)
            notes.push_back(pattern == 0
                                ? Note(0.0f, 0.0f, 0)
                                : Note(starts[random() % std::size(starts)], lengths[random() % std::size(lengths)],
                                       60 + static_cast<int>(random() % rows), someSelected && random() % 3 == 0));
        auto roll = Make();
        SetIndex(*roll, kLength, 15);
        Load(*roll, notes);
        for (size_t i = 0; i < notes.size(); ++i)
            roll->mNotes.mNotes[i].mFlags = notes[i].mFlags;
        PianoRollNotes expected = roll->mNotes;
        LegatoReference::Legato(expected, static_cast<float>(roll->mMaxLength), static_cast<float>(roll->mTrackLength));
        Testing::CallSlot<void()>(*roll, "legato");
        ASSERT_EQ(roll->mNotes.mCount, expected.mCount) << "pattern " << pattern;
        EXPECT_TRUE(roll->mNotes.SameBytes(expected)) << "pattern " << pattern;
    }
}

// Selected notes reach the next selected start, else the next start, else the track's end; the
// pattern is written a fixed number of times however many notes there are.
TEST_F(FreePianoRollFixture, LegatoFillsTheGapsAndWritesThePatternOnce)
{
    struct Case
    {
        const char* mName;
        std::vector<PianoRollNote> mNotes;
        std::vector<float> mLengths;
    };
    const Case cases[] = {
        {"two selected, one not",
         {Note(0.0f, 1.0f, 64, true), Note(4.0f, 1.0f, 65, true), Note(10.0f, 2.0f, 66)},
         {4.0f, 6.0f, 2.0f}},
        {"none selected: all, the last to the end",
         {Note(0.0f, 1.0f, 64), Note(4.0f, 1.0f, 65), Note(10.0f, 2.0f, 66)},
         {4.0f, 6.0f, 6.0f}},
        {"a selected note skips an unselected one to the next selected",
         {Note(0.0f, 1.0f, 64, true), Note(2.0f, 1.0f, 65), Note(8.0f, 1.0f, 66, true)},
         {8.0f, 1.0f, 8.0f}},
        {"an unselected note on the row under a lengthened one goes",
         {Note(0.0f, 1.0f, 64, true), Note(0.05f, 1.0f, 64), Note(4.0f, 1.0f, 65, true)},
         {4.0f, 12.0f}},
    };
    for (const Case& test : cases)
    {
        auto roll = Make();
        SetIndex(*roll, kLength, 15);
        Load(*roll, test.mNotes);
        // An arriving block clears the selection: select again as a user would.
        for (size_t i = 0; i < test.mNotes.size(); ++i)
            roll->mNotes.mNotes[i].mFlags = test.mNotes[i].mFlags;
        const size_t before = DataWrites();
        Testing::CallSlot<void()>(*roll, "legato");
        const PianoRollNotes stored = Stored();
        ASSERT_EQ(stored.mCount, test.mLengths.size()) << test.mName;
        for (size_t i = 0; i < test.mLengths.size(); ++i)
        {
            EXPECT_FLOAT_EQ(roll->mNotes.mNotes[i].mLength, test.mLengths[i]) << test.mName << " note " << i;
            EXPECT_FLOAT_EQ(stored.mNotes[i].mLength, test.mLengths[i]) << test.mName << " note " << i;
        }
        EXPECT_LE(DataWrites() - before, 2u) << test.mName;
    }
}

// An arrow key's move and a drag of either edge resolve the overlaps of each selected note; looked for
// in the note's row alone, they must give the notes of the full comparison, byte for byte. Crowded
// random patterns, some selected (the arrow) or all (the drags).
TEST_F(FreePianoRollFixture, MovesAndEdgeDragsResolveByRowsAsAgainstEveryNote)
{
    std::mt19937 random(1461);
    const float starts[] = {0.0f, 0.0f, 1.0f, 2.0f, 2.5f, 4.0f, 8.0f, 15.0f};
    const float lengths[] = {0.0f, 0.05f, 0.5f, 1.0f, 2.0f, 4.0f, 16.0f};
    const float maxLength = 32.0f;
    int dragged = 0;
    for (int pattern = 0; pattern < 40; ++pattern)
    {
        const uint32_t count = 1 + random() % (pattern % 4 == 0 ? 1024 : 64);
        const int rows = 1 + pattern % 4;
        std::vector<PianoRollNote> notes;
        for (uint32_t i = 0; i < count; ++i)
            notes.push_back(Note(starts[random() % std::size(starts)], lengths[random() % std::size(lengths)],
                                 72 + static_cast<int>(random() % rows), i == 0 || random() % 3 == 0));
        SCOPED_TRACE("pattern " + std::to_string(pattern));

        // Up: the selected notes (at least 0.1 long first) go one row up, less at the top row.
        {
            auto roll = Make();
            Load(*roll, notes);
            for (size_t i = 0; i < notes.size(); ++i)
                roll->mNotes.mNotes[i].mFlags = notes[i].mFlags;
            PianoRollNotes expected = roll->mNotes;
            int semitones = 1;
            for (PianoRollNote& note : expected)
                if (note.IsSelected())
                {
                    note.mLength = std::max(note.mLength, 0.1f);
                    semitones = std::min(semitones, 75 - note.mPitch);
                }
            for (PianoRollNote& note : expected)
                if (note.IsSelected())
                    note.mPitch = note.mRawPitch = static_cast<uint8_t>(note.mRawPitch + semitones);
            for (uint32_t i = 0; i < expected.mCount; ++i)
                if (expected.mNotes[i].IsSelected())
                    LegatoReference::Resolve(expected, i, maxLength);
            SortAndTrim(expected, maxLength);
            roll->PlaceKeyCursor();
            ASSERT_TRUE(roll->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
            EXPECT_TRUE(roll->mWorking.SameBytes(expected));
        }

        // Either edge of the last note of a whole length dragged by two steps, all notes selected.
        const auto last = std::find_if(notes.rbegin(), notes.rend(),
                                       [](const PianoRollNote& inNote)
                                       { return inNote.mLength >= 1.0f && inNote.End() == std::floor(inNote.End()); });
        if (last == notes.rend())
            continue;
        for (const bool endEdge : {true, false})
        {
            auto roll = Make();
            Load(*roll, notes);
            ASSERT_TRUE(roll->keyPressed(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0)));
            const auto press = At(endEdge ? last->End() - 0.05f : last->mStart + 0.05f, last->mPitch);
            roll->mouseDown(MakeMouseEvent(*roll, press, juce::ModifierKeys::leftButtonModifier, press));
            // An earlier note of the row under the pointer takes the press.
            if (roll->mMode != (endEdge ? Roll::EditMode::ResizeEnd : Roll::EditMode::ResizeStart))
                continue;
            ++dragged;
            PianoRollNotes expected = roll->mNotes;
            const float steps = endEdge ? 2.0f : -2.0f;
            if (endEdge)
                for (uint32_t i = expected.mCount; i-- > 0;)
                {
                    PianoRollNote& note = expected.mNotes[i];
                    note.mLength =
                        steps < 0.1f - note.mLength ? 0.1f : note.mLength + std::min(steps, maxLength - note.mStart);
                    LegatoReference::Resolve(expected, i, maxLength);
                }
            else
                for (uint32_t i = 0; i < expected.mCount; ++i)
                {
                    PianoRollNote& note = expected.mNotes[i];
                    float w = steps;
                    if (note.mLength - w < 0.1f)
                        w = note.mLength - 0.1f;
                    else if (note.mStart + w < 0.0f)
                        w = -note.mStart;
                    note.mStart += w;
                    note.mLength -= w;
                    LegatoReference::Resolve(expected, i, maxLength);
                }
            roll->mouseDrag(MakeMouseEvent(*roll, press.translated(10.0f * steps, 0.0f),
                                           juce::ModifierKeys::leftButtonModifier, press));
            EXPECT_TRUE(roll->mWorking.SameBytes(expected)) << (endEdge ? "end" : "start");
        }
    }
    EXPECT_GE(dragged, 20) << "the drags reached the edges they aimed at";
}

// A stored note may be a million steps long: painted, it stays within what the renderer can draw.
TEST_F(FreePianoRollFixture, ANoteReachingFarPastTheWidgetPaintsWithoutAssertions)
{
    auto roll = Make();
    Load(*roll, {Note(0.5f, 1000000.0f, 64, false, 90), Note(2.0f, 1.0f, 65)});
    roll->mNotes.mNotes[0].mFlags = PianoRollNote::kSelected;
    juce::Image image(juce::Image::ARGB, 320, 128, true);
    const Testing::JuceAssertionCapture capture;
    {
        juce::Graphics g(image);
        roll->PaintBackground(g);
    }
    EXPECT_TRUE(capture.Failures().empty()) << capture.Failures().front();
    // The note fills its row to the widget's right edge, and no cut frame edge shows there.
    const juce::Colour inside = image.getPixelAt(200, 128 - 4 * 8 - 4);
    EXPECT_EQ(image.getPixelAt(319, 128 - 4 * 8 - 4), inside);
}

TEST_F(FreePianoRollFixture, TransposeRefusesToLeaveTheRowsButWritesAgain)
{
    auto roll = Make();
    Load(*roll, {Note(0.0f, 1.0f, 64), Note(2.0f, 1.0f, 75)});
    const size_t before = DataWrites();
    Testing::CallSlot<void(int)>(*roll, "transpose", 12);
    EXPECT_EQ(roll->mNotes.mNotes[0].mPitch, 64);
    EXPECT_EQ(roll->mNotes.mNotes[1].mPitch, 75);
    EXPECT_GT(DataWrites(), before);
    Testing::CallSlot<void(int)>(*roll, "transpose", -4);
    EXPECT_EQ(roll->mNotes.mNotes[0].mPitch, 60);
    EXPECT_EQ(Stored().mNotes[1].mPitch, 71);
}

class FreePianoRollImport : public FreePianoRollFixture
{
protected:
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string Write(const std::string& inName, const juce::MidiFile& inFile)
    {
        std::filesystem::create_directories(folder);
        const juce::File file(juce::String((folder / inName).string()));
        juce::FileOutputStream stream(file);
        inFile.writeTo(stream);
        return file.getFullPathName().toStdString();
    }
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("freepianoroll-" + std::to_string(juce::Time::currentTimeMillis()));
};

TEST_F(FreePianoRollImport, MissingAndInvalidFilesGiveTheirTexts)
{
    auto roll = Make();
    Load(*roll, {Note(0.0f, 1.0f, 64)});
    std::filesystem::create_directories(folder);
    const std::string prefix = "An error occured when trying to open the file ";
    EXPECT_EQ(roll->LoadFile(folder.string()), prefix + folder.string() + ". The file may be missing.");
    EXPECT_EQ(roll->LoadFile(""), prefix + ". The file may be missing.");
    const auto text = folder / "notes.txt";
    juce::File(juce::String(text.string())).replaceWithText("not a midi file");
    EXPECT_EQ(roll->LoadFile(text.string()), prefix + text.string() + ". The file is not a valid MIDI file.");
    juce::MidiFile smpte;
    smpte.setSmpteTimeFormat(25, 40);
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::noteOn(1, 64, 0.5f), 0);
    track.addEvent(juce::MidiMessage::noteOff(1, 64), 40);
    track.updateMatchedPairs();
    smpte.addTrack(track);
    const std::string path = Write("smpte.mid", smpte);
    EXPECT_EQ(roll->LoadFile(path), prefix + path + ". The file is not a valid MIDI file.");
    // A readable file above 4 MiB is refused before it is read whole.
    juce::MidiFile large;
    large.setTicksPerQuarterNote(96);
    large.addTrack(track);
    const std::string bigPath = Write("large.mid", large);
    {
        juce::FileOutputStream append{juce::File(juce::String(bigPath))};
        const std::vector<char> padding(4 * 1024 * 1024, 0);
        append.write(padding.data(), padding.size());
    }
    EXPECT_EQ(roll->LoadFile(bigPath), prefix + bigPath + ". The file is not a valid MIDI file.");
    EXPECT_EQ(roll->mNotes.mCount, 1u) << "a failed import changes nothing";
}

// A file whose name is not whole UTF-8 (from a drop or a host) is refused by its name: the name
// with its broken byte replaced is another file, here a MIDI file the roll would have read.
TEST_F(FreePianoRollImport, AFileWhoseNameIsNotWholeUtf8IsRefusedNotReplaced)
{
    auto roll = Make();
    Load(*roll, {Note(0.0f, 1.0f, 64)});
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(96);
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::noteOn(1, 70, uint8_t{80}), 0);
    track.addEvent(juce::MidiMessage::noteOff(1, 70), 48);
    track.updateMatchedPairs();
    midi.addTrack(track);
    Write("Bass\xEF\xBF\xBD.mid", midi);
    const std::string broken = (folder / "Bass\xFF.mid").string();
    std::filesystem::copy_file(folder / "Bass\xEF\xBF\xBD.mid", broken);
    EXPECT_EQ(roll->LoadFile(broken),
              "An error occured when trying to open the file " + broken + ". Its name is not valid UTF-8.");
    ASSERT_EQ(roll->mNotes.mCount, 1u) << "a refused import changes nothing";
    EXPECT_EQ(roll->mNotes.mNotes[0].mPitch, 64);
}

TEST_F(FreePianoRollImport, EveryTrackIsReadAndShiftedIntoTheRows)
{
    auto roll = Make();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(96);
    for (int t = 0; t < 2; ++t)
    {
        juce::MidiMessageSequence track;
        // One octave below the rows: shifted up by 12.
        track.addEvent(juce::MidiMessage::noteOn(t + 1, 50 + t, uint8_t{80}), 96.0 * t);
        track.addEvent(juce::MidiMessage::noteOff(t + 1, 50 + t), 96.0 * t + 48);
        // Ends past the track: skipped, not cut.
        track.addEvent(juce::MidiMessage::noteOn(t + 1, 52, uint8_t{80}), 96.0 * 31);
        track.addEvent(juce::MidiMessage::noteOff(t + 1, 52), 96.0 * 33);
        track.updateMatchedPairs();
        midi.addTrack(track);
    }
    EXPECT_EQ(roll->LoadFile(Write("two.mid", midi)), "");
    ASSERT_EQ(roll->mNotes.mCount, 2u);
    EXPECT_FLOAT_EQ(roll->mNotes.mNotes[0].mStart, 0.0f);
    EXPECT_FLOAT_EQ(roll->mNotes.mNotes[0].mLength, 0.5f);
    EXPECT_EQ(roll->mNotes.mNotes[0].mPitch, 62);
    EXPECT_EQ(roll->mNotes.mNotes[1].mPitch, 63);
    EXPECT_EQ(roll->mNotes.mNotes[1].mChannel, 2);
    EXPECT_EQ(roll->mNotes.mNotes[1].mVelocity, 80);
    EXPECT_EQ(Stored().mCount, 2u);
}

// Escape events (F7, a length, that many bytes) carry no note: the bytes they hold are skipped, not
// read as events (a note in them stays out), and reading them raises no JUCE assertion, wherever the
// event ends, the end of the track included. A channel message whose data bytes have the top bit
// (JUCE reads them as data: a note 144) is taken as saying nothing, and asserts nothing either.
TEST_F(FreePianoRollImport, EventsJuceWouldMisreadAreSkippedWhole)
{
    const std::vector<uint8_t> note = {0x00, 0x90, 0x40, 0x50};
    const std::vector<uint8_t> rest = {0x30, 0x80, 0x40, 0x00, 0x00, 0xff, 0x2f, 0x00};
    const std::vector<uint8_t> hiddenNote = {0x90, 0x3e, 0x50, 0x00, 0x80, 0x3e, 0x00};
    struct Case
    {
        const char* mName;
        std::vector<uint8_t> mEscape; // after the delta time
        bool mAtTheEnd;
    };
    std::vector<uint8_t> long_(3 + 200, 0x11);
    long_[0] = 0xf7;
    long_[1] = 0x81; // 200 in two bytes
    long_[2] = 0x48;
    const Case cases[] = {
        {"empty", {0xf7, 0x00}, false},
        {"one byte", {0xf7, 0x01, 0x7f}, false},
        {"two bytes", {0xf7, 0x02, 0xf8, 0xfa}, false},
        {"a note's bytes",
         [&]
         {
             std::vector<uint8_t> e = {0xf7, 0x07};
             e.insert(e.end(), hiddenNote.begin(), hiddenNote.end());
             return e;
         }(),
         false},
        {"two hundred bytes", long_, false},
        {"the track's last byte", {0xf7}, true},
        {"longer than the track", {0xf7, 0x7f, 0x01}, true},
        // Channel messages whose data bytes have the top bit, which JUCE takes as data.
        {"a note-on of note 144", {0x90, 0x90, 0x90}, false},
        {"a note-on of velocity 144", {0x90, 0x40, 0x90}, false},
        {"a controller of number 129", {0xb0, 0x81, 0x00}, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        std::vector<uint8_t> track = note;
        track.push_back(0x00);
        track.insert(track.end(), test.mEscape.begin(), test.mEscape.end());
        if (!test.mAtTheEnd)
            track.insert(track.end(), rest.begin(), rest.end());
        std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
        for (int shift = 24; shift >= 0; shift -= 8)
            file.push_back(static_cast<uint8_t>(track.size() >> shift));
        file.insert(file.end(), track.begin(), track.end());
        std::filesystem::create_directories(folder);
        const juce::File midi(juce::String((folder / "escape.mid").string()));
        midi.replaceWithData(file.data(), file.size());

        auto roll = Make();
        Velmora::Testing::JuceAssertionCapture assertions;
        EXPECT_EQ(roll->LoadFile(midi.getFullPathName().toStdString()), "");
        EXPECT_TRUE(assertions.Failures().empty());
        // Without its note-off (the track ends in the escape) the note is not taken.
        ASSERT_EQ(roll->mNotes.mCount, test.mAtTheEnd ? 0u : 1u);
        if (!test.mAtTheEnd)
        {
            EXPECT_EQ(roll->mNotes.mNotes[0].mPitch, 64);
            EXPECT_FLOAT_EQ(roll->mNotes.mNotes[0].mStart, 0.0f);
            EXPECT_FLOAT_EQ(roll->mNotes.mNotes[0].mLength, 0.5f);
        }
    }
}

TEST_F(FreePianoRollFixture, ALeftEdgeDragStopsAtTheShortestLengthWithoutAllocating)
{
    auto roll = Make();
    Load(*roll, {Note(4.0f, 1.0f, 64)});
    const auto press = At(4.0f, 64).translated(1.0f, 0.0f);
    roll->mouseMove(MakeMouseEvent(*roll, press, {}, press));
    EXPECT_EQ(roll->mMode, Roll::EditMode::ResizeStart);
    roll->mouseDown(MakeMouseEvent(*roll, press, juce::ModifierKeys::leftButtonModifier, press));
    const auto to = press.translated(20.0f, 0.0f);
    const auto drag = MakeMouseEvent(*roll, to, juce::ModifierKeys::leftButtonModifier, press);
    {
        Testing::AllocationCounter counter;
        roll->mouseDrag(drag);
        EXPECT_EQ(counter.GetAllocations(), 0u);
    }
    roll->mouseUp(drag);
    ASSERT_EQ(roll->mNotes.mCount, 1u);
    EXPECT_NEAR(roll->mNotes.mNotes[0].mLength, 0.1f, 1e-5);
    EXPECT_NEAR(roll->mNotes.mNotes[0].mStart, 4.9f, 1e-5);
    EXPECT_NEAR(Stored().mNotes[0].mStart, 4.9f, 1e-5);
}

TEST_F(FreePianoRollFixture, RightArrowAlternatesBetweenTheFractionAndTheGrid)
{
    auto roll = Make();
    Load(*roll, {Note(2.3f, 0.5f, 64)});
    const auto press = At(2.55f, 64);
    roll->mouseMove(MakeMouseEvent(*roll, press, {}, press));
    roll->mouseDown(MakeMouseEvent(*roll, press, juce::ModifierKeys::leftButtonModifier, press));
    roll->mouseUp(MakeMouseEvent(*roll, press, juce::ModifierKeys::leftButtonModifier, press));
    ASSERT_EQ(roll->mKey.mIndex, 0);
    for (const float expected : {3.0f, 3.3f, 4.0f, 4.3f})
    {
        EXPECT_TRUE(roll->keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
        EXPECT_NEAR(roll->mWorking.mNotes[0].mStart, expected, 1e-4);
        EXPECT_NEAR(Stored().mNotes[0].mStart, expected, 1e-4);
    }
    // Delete during the pending nudge deletes the main notes' selection.
    EXPECT_TRUE(roll->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(roll->mNotes.mCount, 0u);
    EXPECT_FALSE(roll->keyPressed(juce::KeyPress(juce::KeyPress::rightKey))) << "no note under the key cursor";
}

TEST_F(FreePianoRollFixture, UpOntoAPitchOutsideTheScaleKeepsNoOffset)
{
    auto roll = Make();
    SetIndex(*roll, Scale, 1);
    Load(*roll, {Note(2.0f, 1.0f, 60)});
    const auto press = At(2.5f, 60);
    roll->mouseMove(MakeMouseEvent(*roll, press, {}, press));
    roll->mouseDown(MakeMouseEvent(*roll, press, juce::ModifierKeys::leftButtonModifier, press));
    roll->mouseUp(MakeMouseEvent(*roll, press, juce::ModifierKeys::leftButtonModifier, press));
    ASSERT_EQ(roll->mKey.mIndex, 0);
    // C# snaps down to C in major: the note stays, so pressing on must not creep up to D.
    for (int press = 0; press < 3; ++press)
    {
        EXPECT_TRUE(roll->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
        EXPECT_EQ(roll->mWorking.mNotes[0].mPitch, 60) << press;
        EXPECT_EQ(Stored().mNotes[0].mPitch, 60) << press;
        EXPECT_EQ(roll->mKey.mSemitones, 0) << press;
    }
}

TEST_F(FreePianoRollFixture, ShiftClickOnEmptySpaceExtendsTheRange)
{
    auto roll = Make();
    const std::pair<float, std::array<float, 2>> cases[] = {
        {7.0f, {4.0f, 7.0f}}, {5.0f, {5.0f, 8.0f}}, {6.0f, {4.0f, 6.0f}}};
    for (const auto& [step, range] : cases)
    {
        roll->mRange = {4.0f, 8.0f};
        const auto at = At(step, 70);
        const auto event =
            MakeMouseEvent(*roll, at, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier, at);
        roll->mouseDown(event);
        roll->mouseUp(event);
        EXPECT_EQ(roll->mRange, range) << step;
    }
}

TEST_F(FreePianoRollFixture, DoubleClicksDrawInTheScaleAndErase)
{
    auto roll = Make();
    SetIndex(*roll, Scale, 1);
    const auto outside = At(3.5f, 61);
    roll->mouseDoubleClick(MakeMouseEvent(*roll, outside, {}, outside));
    EXPECT_EQ(roll->mNotes.mCount, 0u) << "C# is not in the major scale";
    const auto inside = At(3.5f, 64);
    roll->mouseDoubleClick(MakeMouseEvent(*roll, inside, {}, inside));
    ASSERT_EQ(roll->mNotes.mCount, 1u);
    EXPECT_FLOAT_EQ(roll->mNotes.mNotes[0].mStart, 3.0f);
    EXPECT_EQ(roll->mNotes.mNotes[0].mVelocity, 100);
    EXPECT_EQ((std::array<float, 2>{3.0f, 4.0f}), roll->mRange);
    roll->mouseDoubleClick(MakeMouseEvent(*roll, inside, {}, inside));
    EXPECT_EQ(roll->mNotes.mCount, 0u);
    EXPECT_EQ(Stored().mCount, 0u);
}

TEST_F(FreePianoRollFixture, ASecondHoveredNoteRequestKeepsItsSignal)
{
    auto roll = Make();
    SignalInfo first;
    ASSERT_TRUE(roll->GetSignal("HoveredNote", first));
    auto* signal = roll->mHoveredSignal.get();
    EXPECT_TRUE(roll->RegisterSignalImpl("HoveredNote"));
    EXPECT_EQ(roll->mHoveredSignal.get(), signal);
    std::vector<int> notes;
    signal->connect([&](int inNote) { notes.push_back(inNote); });
    const auto at = At(1.0f, 67);
    roll->mouseMove(MakeMouseEvent(*roll, at, {}, at));
    roll->mouseExit(MakeMouseEvent(*roll, at, {}, at));
    EXPECT_EQ(notes, (std::vector<int>{67, -1}));
}

// ---- The velocity lane and the range bar ----

class FreeVelocityLaneFixture : public FreePianoRollFixture
{
protected:
    FreeVelocityLaneFixture()
    {
        roll = Make();
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
            xml_tools::ParseString(R"(<freevelocityroll free-piano-roll="roll"/>)")));
        lane = Lane::Create(*documents.back()->GetFirstElement(), "lane", shared);
        lane->setBounds(0, 0, 320, 100);
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
            xml_tools::ParseString(R"(<freepianoroll-rangedisplay free-piano-roll="roll"/>)")));
        bar = Bar::Create(*documents.back()->GetFirstElement(), "bar", shared);
        bar->setBounds(0, 0, 320, 24);
        shared.GetComponents()["roll"] = roll.get();
        lane->InitAfterAllGUILoaded(shared);
        bar->InitAfterAllGUILoaded(shared);
        lane->mSelectedRangeSignal.connect([this](int inLow, int inHigh) { ranges.emplace_back(inLow, inHigh); });
    }
    // The middle of a note's handle band.
    juce::Point<float> Handle(const PianoRollNote& inNote, float inStepOffset = 0.1f) const
    {
        const float top = 0.95f * 100.0f * (1.0f - static_cast<float>(inNote.mVelocity - 1) / 127.0f);
        return {(inNote.mStart + inStepOffset) * 10.0f, top + 2.5f};
    }

    std::unique_ptr<Roll> roll;
    std::unique_ptr<Lane> lane;
    std::unique_ptr<Bar> bar;
    std::vector<std::pair<int, int>> ranges;
};

TEST_F(FreeVelocityLaneFixture, DraggingUpByTheUsableHeightReachesTheTop)
{
    Load(*roll, {Note(2.5f, 0.75f, 64, false, 40), Note(8.0f, 1.0f, 66, false, 60)});
    ASSERT_EQ(lane->mNotes.mCount, 2u);
    const auto press = Handle(lane->mNotes.mNotes[0]);
    lane->mouseDown(MakeMouseEvent(*lane, press, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_EQ(roll->mRange, (std::array<float, 2>{2.0f, 4.0f})) << "whole steps around the note";
    EXPECT_EQ(bar->mRange, (std::array<float, 2>{2.0f, 4.0f}));
    const auto up =
        MakeMouseEvent(*lane, press.translated(0.0f, -95.0f), juce::ModifierKeys::leftButtonModifier, press);
    lane->mouseDrag(up);
    EXPECT_TRUE(roll->mWorkingMode);
    EXPECT_EQ(roll->mWorking.mNotes[0].mVelocity, 127) << "shown live";
    lane->mouseUp(up);
    EXPECT_EQ(roll->mNotes.mNotes[0].mVelocity, 127);
    EXPECT_EQ(roll->mNotes.mNotes[1].mVelocity, 60);
    EXPECT_EQ(Stored().mNotes[0].mVelocity, 127);
    EXPECT_EQ(ranges.back(), (std::pair<int, int>{127, 127}));
}

TEST_F(FreeVelocityLaneFixture, EmptySpaceDeselectsAndAReleaseWithoutChangeWritesNothing)
{
    Load(*roll, {Note(2.0f, 1.0f, 64, false, 40)});
    const size_t before = DataWrites();
    const juce::Point<float> empty(207.0f, 50.0f);
    lane->mouseMove(MakeMouseEvent(*lane, empty, {}, empty));
    lane->mouseDown(MakeMouseEvent(*lane, empty, juce::ModifierKeys::leftButtonModifier, empty));
    lane->mouseUp(MakeMouseEvent(*lane, empty, juce::ModifierKeys::leftButtonModifier, empty));
    lane->mouseExit(MakeMouseEvent(*lane, empty, {}, empty));
    EXPECT_EQ(DataWrites(), before);
    EXPECT_EQ(ranges.back(), (std::pair<int, int>{128, -1}));
    EXPECT_EQ(bar->mRange, (std::array<float, 2>{21.0f, 21.0f})) << "a cursor on the nearest step";
}

// Records what a component asks to repaint.
struct RepaintRecorder : juce::CachedComponentImage
{
    juce::Component& mComponent;
    std::vector<juce::Rectangle<int>> mAreas;
    explicit RepaintRecorder(juce::Component& inComponent) : mComponent(inComponent) {}
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        mAreas.push_back(mComponent.getLocalBounds());
        return false;
    }
    bool invalidate(const juce::Rectangle<int>& inArea) override
    {
        mAreas.push_back(inArea);
        return false;
    }
    void releaseResources() override {}
};

TEST_F(FreeVelocityLaneFixture, ParameterChangesRepaintOnlyNarrowStrips)
{
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
        R"(<freevelocityroll free-piano-roll="roll"><multiple_params param="1" title="IsRunning"/>
            <multiple_params param="2" title="CurentPosition"/><multiple_params param="4" title="TrackLength"/>
            </freevelocityroll>)")));
    auto bound = Lane::Create(*documents.back()->GetFirstElement(), "bound", shared);
    bound->setBounds(0, 0, 320, 100);
    bound->setVisible(true);
    auto* recorder = new RepaintRecorder(*bound);
    bound->setCachedComponentImage(recorder);
    recorder->mAreas.clear();
    // A step is 10 px: strips start 2 px left of the line and are 10 px wide (cut at the left edge).
    generator.mParams[kPosition].mValue = 0.25f;
    bound->UpdateFromParam(kPosition);
    EXPECT_EQ(recorder->mAreas, (std::vector<juce::Rectangle<int>>{{0, 0, 8, 100}, {78, 0, 10, 100}}))
        << "the old and the new line";
    recorder->mAreas.clear();
    generator.mParams[kRunning].mValue = 0.5f;
    bound->UpdateFromParam(kRunning);
    EXPECT_TRUE(bound->mIsRunning);
    EXPECT_EQ(recorder->mAreas, (std::vector<juce::Rectangle<int>>{{78, 0, 10, 100}}));
    recorder->mAreas.clear();
    SetIndex(*roll, kLength, 15);
    bound->UpdateFromParam(kLength);
    EXPECT_EQ(bound->mTrackLength, 16);
    EXPECT_EQ(recorder->mAreas, (std::vector<juce::Rectangle<int>>{{0, 0, 168, 100}}))
        << "from the lower end across both lines";
    recorder->mAreas.clear();
    bound->UpdateFromParam(kLength);
    EXPECT_TRUE(recorder->mAreas.empty()) << "an unchanged value repaints nothing";
}

TEST_F(FreeVelocityLaneFixture, EitherSideMayGoFirst)
{
    lane.reset();
    EXPECT_EQ(roll->mListeners.size(), 1u);
    Load(*roll, {Note(2.0f, 1.0f, 64)});
    roll.reset();
    EXPECT_EQ(bar->mPianoRoll, nullptr);
    bar.reset();
}

TEST_F(FreeVelocityLaneFixture, TheRollOverItsLaneAndBarLooksRight)
{
    SetIndex(*roll, Scale, 1);
    SetIndex(*roll, kLength, 23);
    generator.mParams[kRunning].mValue = 1.0f;
    roll->UpdateFromParam(kRunning);
    generator.mParams[kPosition].mValue = 0.25f;
    roll->UpdateFromParam(kPosition);
    Load(*roll, {Note(1.0f, 2.0f, 64, false, 30), Note(4.0f, 1.5f, 67, false, 90), Note(8.0f, 4.0f, 71, false, 127),
                 Note(13.0f, 1.0f, 60, false, 64)});
    const auto press = Handle(lane->mNotes.mNotes[1]);
    lane->mouseDown(MakeMouseEvent(*lane, press, juce::ModifierKeys::leftButtonModifier, press));
    lane->mouseUp(MakeMouseEvent(*lane, press, juce::ModifierKeys::leftButtonModifier, press));
    lane->mTrackLength = 24;
    Testing::PaintedComponent stack(320, 252,
                                    [&](juce::Graphics& g)
                                    {
                                        g.drawImageAt(Testing::RenderComponent(*bar), 0, 0);
                                        g.drawImageAt(Testing::RenderComponent(*roll), 0, 24);
                                        g.drawImageAt(Testing::RenderComponent(*lane), 0, 152);
                                    });
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(stack, "free-piano-roll"));
}

} // namespace

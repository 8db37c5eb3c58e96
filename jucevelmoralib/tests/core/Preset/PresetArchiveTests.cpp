// The preset text archive: what it keeps, its header, the files it must read and the ones it refuses.

#include "jucevelmoralib/tests/core/Preset/PresetTestSupport.h"

#include "jucevelmoralib/src/core/Preset/PresetArchive.h"

#include "basictools/CException.h"
#include "basictools/testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <stdexcept>
#include <string>

using namespace Velmora::JuceVelmoraLib;
using Velmora::JuceVelmoraLib::Testing::FullId;
using Velmora::JuceVelmoraLib::Testing::FullRecord;
using Velmora::JuceVelmoraLib::Testing::ReadBytes;
using Velmora::JuceVelmoraLib::Testing::TestDataPath;
using Velmora::Testing::AllocationCounter;

namespace {

// The text with its first occurrence of inWhat replaced; the test fails when there is none.
std::string Replaced(std::string inText, const std::string& inWhat, const std::string& inBy)
{
    const size_t at = inText.find(inWhat);
    EXPECT_NE(at, std::string::npos) << inWhat;
    if (at != std::string::npos)
        inText.replace(at, inWhat.size(), inBy);
    return inText;
}

// The exception's text, or "(nothing thrown)".
std::string ReadError(std::string_view inText, PresetData& ioPreset)
{
    try
    {
        ReadPresetArchive(inText, ioPreset);
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return "(nothing thrown)";
}

PresetData Read(std::string_view inText)
{
    PresetData preset;
    ReadPresetArchive(inText, preset);
    return preset;
}

} // namespace

TEST(PresetArchive, RoundTripKeepsEveryArchivedFieldAndDropsTheRunTimeOnes)
{
    const PresetData written = FullRecord();
    EXPECT_EQ(Read(WritePresetArchive(written)), written);

    PresetData withRunTime = written;
    for (PresetDataId* id : {&withRunTime.mId, &withRunTime.mChildren[0], &withRunTime.mChildLists[0][0]})
    {
        id->mFromState = true;
        id->mReadVersion = "2.0";
        id->mReadMark1 = 1;
        id->mReadMark2 = 2;
        id->mConvertedToMulti = true;
        id->mEditLocked = true;
    }
    EXPECT_EQ(WritePresetArchive(withRunTime), WritePresetArchive(written));
    EXPECT_EQ(Read(WritePresetArchive(withRunTime)), written);

    // A blank record goes through as well, and the same record always gives the same text.
    EXPECT_EQ(Read(WritePresetArchive(PresetData())), PresetData());
    EXPECT_EQ(WritePresetArchive(written), WritePresetArchive(FullRecord()));
}

TEST(PresetArchive, TextHasOurHeaderRecordVersionSevenAndEndsWithALineFeed)
{
    const std::string text = WritePresetArchive(PresetData());
    EXPECT_TRUE(text.starts_with("22 serialization::archive 10 0 7 ")) << text;
    EXPECT_TRUE(text.ends_with("\n"));
}

TEST(PresetArchive, GoldenFilesPinTheLayout)
{
    // The field order lives in one place; this file is what that place writes.
    const std::string golden = ReadBytes(TestDataPath("presets/full-v7"));
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(WritePresetArchive(FullRecord()), golden);
    EXPECT_EQ(Read(golden), FullRecord());

    // Record version 1: no mapping mode after the byte flags, no metadata, so the string values carry
    // the class information of their map.
    PresetData old;
    old.mId = PresetDataId("Old", "Legacy", 0);
    old.mId.mLegacyType = "Pad";
    old.mId.mReservedFlag = 7;
    old.mId.mFollowMapControllerTab = 1;
    old.mId.mPartMappingFlag2 = 1;
    old.mId.mLegacyTags = {"Soundtrack", "Ambient"};
    old.mFloatValues = {{"Level", 0.75f}};
    old.mStringValues = {{"Data", "ab"}};
    old.mChildren = {PresetDataId("P1", "B1", 0)};
    EXPECT_EQ(Read(ReadBytes(TestDataPath("presets/old-v1"))), old);
}

TEST(PresetArchive, LibraryAndRecordVersionsBeyondOursAreRefused)
{
    const std::string golden = ReadBytes(TestDataPath("presets/full-v7"));
    const std::string head = "22 serialization::archive 10 0 7 0 7 ";
    struct Case
    {
        const char* mHead;
        const char* mError; // "" when the archive reads as the golden record
    };
    const Case cases[] = {
        {"22 serialization::archive 11 0 7 0 7 ", "unsupported version"},
        {"22 serialization::archive 18 0 7 0 7 ", "unsupported version"},
        {"22 serialization::archive 99999999999 0 7 0 7 ", "unsupported version"},
        {"22 serialization::archive 10 0 10 0 7 ", "class version"},
        {"22 serialization::archive 10 0 7 0 10 ", "class version"},
        {"22 serialization::archive 10 0 8 0 8 ", ""},
        {"22 serialization::archive 10 0 9 0 9 ", ""},
        {"22 serialization::archive 9 0 7 0 7 ", ""},
        {"22 serialization::archivex 10 0 7 0 7 ", "invalid signature"},
        {"22 serialization::archive x 0 7 0 7 ", "invalid signature"},
        {" 22 serialization::archive 10 0 7 0 7 ", "invalid signature"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mHead);
        PresetData preset;
        const std::string error = ReadError(Replaced(golden, head, c.mHead), preset);
        if (*c.mError == '\0')
        {
            EXPECT_EQ(error, "(nothing thrown)");
            EXPECT_EQ(preset, FullRecord());
        }
        else
        {
            EXPECT_NE(error.find(c.mError), std::string::npos) << error;
            EXPECT_EQ(preset, PresetData());
        }
    }
}

TEST(PresetArchive, CraftedCountsFailFastWithoutAskingForMemory)
{
    const std::string golden = ReadBytes(TestDataPath("presets/full-v7"));
    // "6 Cutoff 2.5..." is the first float value; the map's count and item version come just before.
    const std::string floats = "0 0 5 0 0 0 6 Cutoff";
    const std::string name = "13 Full \"Preset\"";
    const std::string tooLong = "a count of 1099511627776 exceeds the ";
    struct Case
    {
        const char* mName;
        std::string mText;
        std::string mError;
    };
    const Case cases[] = {
        {"count 2^40", Replaced(golden, floats, "0 0 1099511627776 0 0 0 6 Cutoff"), tooLong},
        {"negative count", Replaced(golden, floats, "0 0 -1 0 0 0 6 Cutoff"), "a count of 18446744073709551615"},
        {"count beyond the text", Replaced(golden, floats, "0 0 " + std::to_string(golden.size()) + " 0 0 0 6 Cutoff"),
         "a count of " + std::to_string(golden.size()) + " exceeds the "},
        {"count larger than the items", Replaced(golden, floats, "0 0 900 0 0 0 6 Cutoff"), "input stream error"},
        {"text length past the end", Replaced(golden, name, "99999999 Full \"Preset\""),
         "a text length of 99999999 exceeds the "},
        {"text length 2^63", Replaced(golden, name, "9223372036854775808 Full \"Preset\""),
         "a text length of 9223372036854775808 exceeds the "},
        {"negative text length", Replaced(golden, name, "-13 Full \"Preset\""),
         "a text length of 18446744073709551603"},
        {"vector count 2^40", Replaced(golden, "3 0 -1 0 2147483647", "1099511627776 0 -1 0 2147483647"), tooLong},
        {"tracked items", Replaced(golden, floats, "0 0 5 0 1 0 6 Cutoff"), "input stream error"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        PresetData preset = FullRecord();
        preset.mId.mName = "kept";
        const PresetData before = preset;
        const auto start = std::chrono::steady_clock::now();
        AllocationCounter counter;
        const std::string error = ReadError(c.mText, preset);
        EXPECT_NE(error.find(c.mError), std::string::npos) << error;
        EXPECT_LT(counter.GetLargestRequest(), 2 * golden.size());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(preset, before);
    }
}

TEST(PresetArchive, TruncatedArchivesThrowAndLeaveTheRecord)
{
    const std::string golden = ReadBytes(TestDataPath("presets/full-v7"));
    for (const size_t length :
         {size_t{0}, size_t{20}, size_t{31}, size_t{40}, size_t{200}, golden.size() / 2, golden.size() - 5})
    {
        SCOPED_TRACE(length);
        PresetData preset = FullRecord();
        EXPECT_THROW(ReadPresetArchive(std::string_view(golden).substr(0, length), preset), std::exception);
        EXPECT_EQ(preset, FullRecord());
    }
    // The closing line feed is the archive's, not the record's.
    EXPECT_EQ(Read(std::string_view(golden).substr(0, golden.size() - 1)), FullRecord());
}

TEST(PresetArchive, IdentityAloneIsReadFromTheHead)
{
    const std::string golden = ReadBytes(TestDataPath("presets/full-v7"));
    // Everything after the identity may be anything: the reader stops before it.
    const size_t valuesStart = golden.find(" 0 0 5 0 0 0 6 Cutoff");
    ASSERT_NE(valuesStart, std::string::npos);
    PresetDataId id;
    ReadPresetIdArchive(golden.substr(0, valuesStart) + " garbage", id);
    EXPECT_EQ(id, FullRecord().mId);

    PresetDataId kept("kept", "bank", 0);
    EXPECT_THROW(ReadPresetIdArchive(golden.substr(0, 100), kept), std::exception);
    EXPECT_EQ(kept, PresetDataId("kept", "bank", 0));
}

TEST(PresetArchive, NonFiniteValuesAreRefusedBeforeWriting)
{
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()})
    {
        PresetData preset = FullRecord();
        preset.mFloatValues["Broken"] = value;
        try
        {
            WritePresetArchive(preset);
            ADD_FAILURE() << "nothing thrown for " << value;
        }
        catch (const Velmora::CException& error)
        {
            EXPECT_EQ(error.GetText(), "Cannot archive the value of parameter Broken, which is not a finite number");
        }
    }
}

TEST(PresetArchive, FactoryEditableRecordRoundTrips)
{
    for (const bool liked : {false, true})
    {
        const std::string text = WriteFactoryModifiedArchive(PresetDataFactoryModified{liked});
        EXPECT_TRUE(text.starts_with("22 serialization::archive 10 0 0 ")) << text;
        PresetDataFactoryModified read{!liked};
        ReadFactoryModifiedArchive(text, read);
        EXPECT_EQ(read.mLiked, liked);
    }
    PresetDataFactoryModified kept{true};
    EXPECT_THROW(ReadFactoryModifiedArchive("22 serialization::archive 10 0 1 1\n", kept), std::exception)
        << "a newer layout than ours";
    EXPECT_TRUE(kept.mLiked);
}

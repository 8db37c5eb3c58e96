// Our reader and writer of the preset archive against the serialisation library they replace: the
// same bytes for every record, and for any text the same record or the same failure.

#include "jucevelmoralib/tests/core/Preset/PresetTestSupport.h"
#include "jucevelmoralib/tests/core/Preset/support/BoostPresetArchive.h"

#include "jucevelmoralib/src/core/Preset/PresetArchive.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
namespace Reference = Velmora::JuceVelmoraLib::Testing::BoostArchive;
using Velmora::JuceVelmoraLib::Testing::FullId;
using Velmora::JuceVelmoraLib::Testing::FullRecord;
using Velmora::JuceVelmoraLib::Testing::ReadBytes;
using Velmora::JuceVelmoraLib::Testing::TestDataPath;

namespace {

// What a reader made of a text: the record, or the failure's text.
template <class Record> struct Outcome
{
    bool mRead = false;
    Record mRecord;
    std::string mError;
};

template <class Record>
Outcome<Record> ReadWith(const std::function<void(std::string_view, Record&)>& inRead, std::string_view inText)
{
    Outcome<Record> outcome;
    try
    {
        inRead(inText, outcome.mRecord);
        outcome.mRead = true;
    }
    catch (const Velmora::CException& error)
    {
        outcome.mError = error.GetText();
    }
    catch (const std::exception& error)
    {
        outcome.mError = error.what();
    }
    return outcome;
}

// Both readers of every kind agree on the text.
void ExpectSameReading(std::string_view inText, const std::string& inWhat)
{
    const auto ours = ReadWith<PresetData>(ReadPresetArchive, inText);
    const auto theirs = ReadWith<PresetData>(Reference::ReadPresetArchive, inText);
    EXPECT_EQ(ours.mRead, theirs.mRead) << inWhat << "\nours: " << ours.mError << "\ntheirs: " << theirs.mError;
    EXPECT_EQ(ours.mError, theirs.mError) << inWhat;
    EXPECT_TRUE(ours.mRecord == theirs.mRecord) << inWhat;

    const auto ourId = ReadWith<PresetDataId>(ReadPresetIdArchive, inText);
    const auto theirId = ReadWith<PresetDataId>(Reference::ReadPresetIdArchive, inText);
    EXPECT_EQ(ourId.mError, theirId.mError) << inWhat;
    EXPECT_TRUE(ourId.mRecord == theirId.mRecord) << inWhat;

    const auto ourLike = ReadWith<PresetDataFactoryModified>(ReadFactoryModifiedArchive, inText);
    const auto theirLike = ReadWith<PresetDataFactoryModified>(Reference::ReadFactoryModifiedArchive, inText);
    EXPECT_EQ(ourLike.mError, theirLike.mError) << inWhat;
    EXPECT_EQ(ourLike.mRecord.mLiked, theirLike.mRecord.mLiked) << inWhat;
}

// The words of an archive's body between blanks: where each starts and its length.
std::vector<std::pair<size_t, size_t>> Tokens(const std::string& inText)
{
    std::vector<std::pair<size_t, size_t>> tokens;
    for (size_t at = kPresetArchiveHeader.size(); at < inText.size();)
    {
        const size_t end = std::min(inText.find(' ', at), inText.size());
        tokens.emplace_back(at, end - at);
        at = end + 1;
    }
    return tokens;
}

PresetData ManyEntries()
{
    PresetData preset = FullRecord();
    for (int k = 0; k < 3000; ++k)
        preset.mFloatValues["Param " + std::to_string(k)] = static_cast<float>(k) / 7.0f;
    for (int k = 0; k < 200; ++k)
    {
        preset.mStringValues["Data" + std::to_string(k)] = std::string(static_cast<size_t>(k), 'x');
        preset.mChildren.push_back(FullId("Child " + std::to_string(k), k));
    }
    preset.mChildLists.assign(20, std::vector<PresetDataId>(5, FullId("Listed", 3)));
    return preset;
}

} // namespace

TEST(PresetArchiveCompatibility, OurTextIsTheLibrarysForEveryKindOfRecord)
{
    PresetData unicode;
    unicode.mId = PresetDataId("Pad \xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", "Bank\nwith a line", 4);
    unicode.mId.mComment = std::string("nul\0inside", 10);
    unicode.mId.mMetadata = {{"", ""}, {" ", "  "}, {"key with blanks", "\t\r\n"}};
    unicode.mId.mCharacteristics = {{"Empty", {}}, {"Genres", {"", "\xF0\x9F\x8E\xB9"}}};
    unicode.mStringValues = {{"Blob", std::string("\0\xFF\x01 ", 4)}};

    PresetData extremes;
    extremes.mId.mInstrumentKey = std::numeric_limits<int32_t>::min();
    extremes.mId.mMode = std::numeric_limits<int32_t>::max();
    extremes.mId.mSaveTime = std::numeric_limits<int64_t>::min();
    extremes.mId.mHidden = -1;
    extremes.mId.mReservedFlag = 255;
    extremes.mId.mFactory = true;
    extremes.mId.mProductIds = {0, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    const float floats[] = {0.0f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            std::ldexp(1.0f, -15), // 3.0517578125e-05: a tie at the last digit written
                            1.0f / 3.0f,
                            0.1f,
                            16777216.0f,
                            123456.789f,
                            1e-30f,
                            -2.5f};
    for (size_t k = 0; k < std::size(floats); ++k)
        extremes.mFloatValues["F" + std::to_string(k)] = floats[k];

    PresetData longTexts;
    longTexts.mId.mName = std::string(100000, 'n');
    longTexts.mStringValues["State"] = std::string(1 << 20, '\x7F');

    const std::pair<const char*, PresetData> records[] = {
        {"blank", PresetData()}, {"full", FullRecord()},    {"unicode", unicode},
        {"extremes", extremes},  {"long texts", longTexts}, {"many entries", ManyEntries()},
    };
    for (const auto& [name, record] : records)
    {
        SCOPED_TRACE(name);
        const std::string ours = WritePresetArchive(record);
        const std::string theirs = Reference::WritePresetArchive(record);
        ASSERT_EQ(ours.size(), theirs.size());
        EXPECT_TRUE(ours == theirs) << "first difference at byte "
                                    << std::mismatch(ours.begin(), ours.end(), theirs.begin()).first - ours.begin();
        PresetData read;
        ReadPresetArchive(ours, read);
        EXPECT_TRUE(read == record);
        ExpectSameReading(ours, name);
    }
    for (const bool liked : {false, true})
        EXPECT_EQ(WriteFactoryModifiedArchive(PresetDataFactoryModified{liked}),
                  Reference::WriteFactoryModifiedArchive(PresetDataFactoryModified{liked}));
}

TEST(PresetArchiveCompatibility, CheckedInFilesReadAndWriteAsTheLibraryDoes)
{
    for (const char* file : {"presets/full-v7", "presets/old-v1"})
    {
        SCOPED_TRACE(file);
        const std::string text = ReadBytes(TestDataPath(file));
        ASSERT_FALSE(text.empty());
        ExpectSameReading(text, file);
        PresetData read;
        ReadPresetArchive(text, read);
        EXPECT_EQ(WritePresetArchive(read), Reference::WritePresetArchive(read));
    }
}

TEST(PresetArchiveCompatibility, DamagedTextsFailOrReadAsTheLibraryHas)
{
    const std::string golden = ReadBytes(TestDataPath("presets/full-v7"));
    const std::string old = ReadBytes(TestDataPath("presets/old-v1"));
    const std::string factory = WriteFactoryModifiedArchive(PresetDataFactoryModified{true});

    // Cut anywhere.
    for (const std::string* text : {&golden, &old, &factory})
        for (size_t length = 0; length <= text->size(); ++length)
            ExpectSameReading(std::string_view(*text).substr(0, length), "cut at " + std::to_string(length));

    // Any token replaced by numbers as a stream reads them (signs, zeros, white space, hexadecimal,
    // exponents, overflow, the tracking flag's other values) or by what is not a number.
    const char* variants[] = {"+0",
                              "-0",
                              "+1",
                              "-1",
                              "007",
                              "\t1",
                              "\n\n0",
                              "1\v",
                              "0x1",
                              "1e",
                              "1e+",
                              "1.5e3",
                              ".5",
                              "5.",
                              "-.e1",
                              "e5",
                              "2",
                              "3",
                              "9",
                              "256",
                              "65536",
                              "4294967296",
                              "9223372036854775808",
                              "-9223372036854775809",
                              "18446744073709551616",
                              "1e39",
                              "-1e39",
                              "1e-50",
                              "nan",
                              "inf",
                              "",
                              "a",
                              "0 1 0",
                              "1 0",
                              "1 1 0",
                              "1 0 0 0"};
    for (const std::string* text : {&golden, &old})
        for (const auto& [at, length] : Tokens(*text))
            for (const char* variant : variants)
            {
                std::string changed = *text;
                changed.replace(at, length, variant);
                ExpectSameReading(changed, "token at " + std::to_string(at) + " as \"" + variant + "\"");
                if (HasFailure())
                    return;
            }
}

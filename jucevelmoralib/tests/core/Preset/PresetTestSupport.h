#pragma once

#include "jucevelmoralib/src/core/Preset/PresetData.h"

#include "basictools/serialization/PortableBinary.h"
#include "basictools/testing/TestData.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace Velmora::JuceVelmoraLib::Testing {

// An identity whose every archived field differs from its default.
inline PresetDataId FullId(const std::string& inName, int32_t inKey)
{
    PresetDataId id(inName, "Bank \xC3\xA9", 1);
    id.mLegacyType = "Bass";
    id.mLegacySubtype = "Old Sub";
    id.mType = "Bass";
    id.mSubtype = "Sub Bass";
    id.mSoundDesigner = "Designer";
    id.mComment = "Two lines\nof comment.";
    id.mArtist = "Artist";
    id.mInstrumentVersion = "2.13.4.6366";
    id.mPart1Version = "1.0";
    id.mPart2Version = "1.1";
    id.mInstrumentKey = inKey;
    id.mVariation = 3;
    id.mPart1Variation = 0;
    id.mPart2Variation = 5;
    id.mSaveTime = 5'000'000'000; // past 32 bits
    id.mHidden = 2;
    id.mFactory = true;
    id.mLiked = true;
    id.mReservedFlag = 7;
    id.mPartMappingMode = -2;
    id.mFollowMapControllerTab = 1;
    id.mPartMappingFlag1 = 1;
    id.mPartMappingFlag2 = 255;
    id.mCharacteristics = {{"Characteristics", {"Analog", "Short"}}, {"Genres", {}}, {"Styles", {"Dark"}}};
    id.mProductIds = {-1, 0, 2147483647};
    id.mLegacyTags = {"Soft", "Dark"};
    id.mMetadata = {{"PlaylistPreset", "4"}, {"InstrumentPart1", "13"}, {"Empty", ""}};
    return id;
}

// The payload an audio-sample parameter stores: length, path bytes, two integers, least significant first.
inline std::string AudioSamplePayload()
{
    PortableBinary::Writer writer;
    const std::string path("/samples/kick 01.wav");
    writer.WriteUInt32(static_cast<uint32_t>(path.size()));
    writer.WriteBytes(path);
    writer.WriteInt32(-1);
    writer.WriteInt32(2);
    return writer.TakeBytes();
}

// A preset with every archived field set, text values holding NUL, line-feed and high bytes.
inline PresetData FullRecord()
{
    PresetData preset;
    preset.mId = FullId("Full \"Preset\"", 13);
    preset.mFloatValues = {
        {"Cutoff", 0.25f}, {"Tiny", 1.0e-30f}, {"Negative", -0.125f}, {"Third", 1.0f / 3.0f}, {"Denormal", 1.0e-40f}};
    preset.mStringValues = {{"Block", std::string("\0\n\r \xFF\x01", 6)},
                            {"Sample", AudioSamplePayload()},
                            {"Empty", ""},
                            {"With space", " leading and trailing "}};
    preset.mChildren = {FullId("Part One", 22), PresetDataId("Part Two", "Other", 0)};
    preset.mChildLists = {{FullId("Nested", 60)}, {}};
    return preset;
}

inline std::string TestDataPath(const std::string& inName)
{
    return (Velmora::Testing::TestDataFolder() / inName).string();
}

inline std::string ReadBytes(const std::string& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace Velmora::JuceVelmoraLib::Testing

#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {

struct PresetTypeTables;

// The identity of a preset: what the browser, the database and the file name know of it. Copied by
// value. The fields under "run time" describe the identity's life in this process and are never
// written to a preset file or a host state.
struct PresetDataId
{
    PresetDataId() = default;
    PresetDataId(std::string inName, std::string inBank, int32_t inMode);

    // Texts.
    std::string mName;              // also the preset file's name
    std::string mBank;              // the pack; also the folder of the preset file
    std::string mLegacyType = "Unknown";
    std::string mLegacySubtype = "Custom";
    std::string mType;
    std::string mSubtype;
    std::string mSoundDesigner;
    std::string mComment;
    std::string mArtist;
    std::string mInstrumentVersion; // dotted, major first: the instrument that last saved the preset
    std::string mPart1Version;
    std::string mPart2Version;

    // Numbers.
    int32_t mInstrumentKey = 0; // 0: none
    int32_t mMode = 0;          // 0 single, 1 multi-part
    int32_t mVariation = -1;    // -1: none
    int32_t mPart1Variation = -1;
    int32_t mPart2Variation = -1;
    int64_t mSaveTime = 0; // seconds since 1970
    int32_t mHidden = 0;   // non-zero: not shown in the browser

    // Flags. The byte after the liked flag is kept as read; no reader gives it a meaning.
    bool mFactory = false;
    bool mLiked = false;
    uint8_t mReservedFlag = 0;
    int32_t mPartMappingMode = 0;     // "M": how the parts' mappings are reloaded
    uint8_t mFollowMapControllerTab = 0; // "B": the displayed part follows "MapControllerTab"
    uint8_t mPartMappingFlag1 = 0;    // "C1"
    uint8_t mPartMappingFlag2 = 0;    // "C2"

    // Containers.
    std::map<std::string, std::vector<std::string>> mCharacteristics; // characteristic type -> tags
    std::vector<int32_t> mProductIds;
    std::vector<std::string> mLegacyTags; // flat tags of older presets, filed by RemapTypes
    std::map<std::string, std::string> mMetadata;

    // Run time.
    bool mFromState = false;       // read from the host's state rather than a file
    std::string mReadVersion;      // the version text of the state it was read with
    uint8_t mReadMark1 = 0;
    uint8_t mReadMark2 = 0;
    bool mConvertedToMulti = false; // the single preset of part 1 was turned into a multi-part preset
    bool mEditLocked = false;       // the information panel may not edit it

    // Every field, run-time ones included.
    bool operator==(const PresetDataId& inOther) const = default;
    // The same preset as far as the browser and the hardware tell presets apart: name, bank, instrument.
    bool IsSamePreset(const PresetDataId& inOther) const noexcept;

    // Typed views of the metadata. A number that does not parse reads as 0.
    // "PlaylistPreset": the number of the playlist's own copy; stored only above 0.
    int32_t GetPlaylistPreset() const;
    void SetPlaylistPreset(int32_t inNumber);
    // "InstrumentPart1", "InstrumentPart2": the parts' instrument keys of a multi-part preset; 0 (none)
    // is not stored.
    int32_t GetInstrumentPart1() const;
    int32_t GetInstrumentPart2() const;
    void SetInstrumentPart1(int32_t inKey);
    void SetInstrumentPart2(int32_t inKey);
    // "QBVersionFirst", "QBVersionLast": versions of the preset player that first and last saved it.
    std::string GetQBVersionFirst() const;
    std::string GetQBVersionLast() const;
    void SetQBVersionFirst(std::string_view inVersion);
    void SetQBVersionLast(std::string_view inVersion);
    // "OriginalPackName", "OriginalPresetName", "OriginalFactory": where a user copy of a factory
    // preset comes from. The flag is stored as "1" or "0".
    std::string GetOriginalPackName() const;
    std::string GetOriginalPresetName() const;
    bool GetOriginalFactory() const;
    void SetOriginalPackName(std::string_view inBank);
    void SetOriginalPresetName(std::string_view inName);
    void SetOriginalFactory(bool inFactory);

    // Brings an older identity's type, subtype and tags up to the current vocabulary with the given
    // tables; the form without tables uses the process-wide ones (GetPresetTypeTables).
    void RemapTypes(const PresetTypeTables& inTables);
    void RemapTypes();

private:
    std::string GetMetadataText(std::string_view inKey) const;
    int32_t GetMetadataNumber(std::string_view inKey) const;
    // An empty text erases the key.
    void SetMetadataText(std::string_view inKey, std::string_view inValue);
};

// One line for logs: name, sound designer, pack, instrument and variation, type, subtype, mode,
// characteristics and origin.
std::string PresetDataIdToString(const PresetDataId& inId);
// A shorter line: bank, name, instrument, mode and version.
std::string PresetDataIdToShortString(const PresetDataId& inId);

} // namespace Velmora::JuceVelmoraLib

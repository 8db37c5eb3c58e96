#include "jucevelmoralib/src/Preset/PresetDataId.h"

#include "jucevelmoralib/src/Preset/PresetTypeTables.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <utility>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kPlaylistPresetKey = "PlaylistPreset";
constexpr std::string_view kInstrumentPart1Key = "InstrumentPart1";
constexpr std::string_view kInstrumentPart2Key = "InstrumentPart2";
constexpr std::string_view kQBVersionFirstKey = "QBVersionFirst";
constexpr std::string_view kQBVersionLastKey = "QBVersionLast";
constexpr std::string_view kOriginalPackNameKey = "OriginalPackName";
constexpr std::string_view kOriginalPresetNameKey = "OriginalPresetName";
constexpr std::string_view kOriginalFactoryKey = "OriginalFactory";

constexpr std::string_view kBrassAndWinds = "Brass & Winds";
constexpr std::string_view kFirstCharacteristicType = "Characteristics";

std::string NumberText(int32_t inValue)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), inValue);
    return std::string(buffer, result.ptr);
}

// The sample-based instruments keep the renamed subtype under "Brass & Winds".
bool IsSampleBasedInstrument(int32_t inKey)
{
    static constexpr int32_t kSampleBased[] = {22, 26, 35, 53, 69, 71, 77, 78, 82, 84};
    return inKey >= 86 || std::find(std::begin(kSampleBased), std::end(kSampleBased), inKey) != std::end(kSampleBased);
}

const std::string* Find(const std::map<std::string, std::string>& inMap, const std::string& inKey)
{
    const auto found = inMap.find(inKey);
    return found == inMap.end() ? nullptr : &found->second;
}

// A subtype for an older preset from its old type and its tags, in their stored order.
void GiveSubtypeFromLegacyTags(PresetDataId& ioId, const std::string& inOldType, const PresetTypeTables& inTables)
{
    const auto map = inTables.mSubtypeByLegacyTag.find(inOldType);
    if (map == inTables.mSubtypeByLegacyTag.end())
        return;
    for (const std::string& tag : ioId.mLegacyTags)
    {
        const std::string* subtype = Find(map->second, tag);
        if (subtype == nullptr)
            continue;
        ioId.mSubtype = *subtype;
        if (inOldType == "SFX")
            ioId.mType = "Sound Effects";
        if (ioId.mSubtype == "Ambient Pad")
        {
            const auto& tags = ioId.mLegacyTags;
            ioId.mSubtype = std::find(tags.begin(), tags.end(), "Soundtrack") != tags.end() ? "Atmosphere"
                                                                                             : "Classic Synth Pad";
        }
        return;
    }
}

// The first characteristic type, in key order, whose built-in list holds the tag.
const std::string& CharacteristicTypeOf(const std::string& inTag,
                                        const std::map<std::string, std::vector<std::string>>& inVocabulary)
{
    static const std::string kDefault(kFirstCharacteristicType);
    for (const auto& [type, tags] : inVocabulary)
        if (std::find(tags.begin(), tags.end(), inTag) != tags.end())
            return type;
    return kDefault;
}

} // namespace

PresetDataId::PresetDataId(std::string inName, std::string inBank, int32_t inMode)
    : mName(std::move(inName)), mBank(std::move(inBank)), mMode(inMode)
{
}

bool PresetDataId::IsSamePreset(const PresetDataId& inOther) const noexcept
{
    return mName == inOther.mName && mBank == inOther.mBank && mInstrumentKey == inOther.mInstrumentKey;
}

std::string PresetDataId::GetMetadataText(std::string_view inKey) const
{
    const auto found = mMetadata.find(std::string(inKey));
    return found == mMetadata.end() ? std::string() : found->second;
}

int32_t PresetDataId::GetMetadataNumber(std::string_view inKey) const
{
    const std::string text = GetMetadataText(inKey);
    int32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() ? value : 0;
}

void PresetDataId::SetMetadataText(std::string_view inKey, std::string_view inValue)
{
    if (inValue.empty())
        mMetadata.erase(std::string(inKey));
    else
        mMetadata[std::string(inKey)] = std::string(inValue);
}

int32_t PresetDataId::GetPlaylistPreset() const
{
    return GetMetadataNumber(kPlaylistPresetKey);
}

void PresetDataId::SetPlaylistPreset(int32_t inNumber)
{
    SetMetadataText(kPlaylistPresetKey, inNumber > 0 ? NumberText(inNumber) : std::string());
}

int32_t PresetDataId::GetInstrumentPart1() const
{
    return GetMetadataNumber(kInstrumentPart1Key);
}

int32_t PresetDataId::GetInstrumentPart2() const
{
    return GetMetadataNumber(kInstrumentPart2Key);
}

void PresetDataId::SetInstrumentPart1(int32_t inKey)
{
    SetMetadataText(kInstrumentPart1Key, inKey != 0 ? NumberText(inKey) : std::string());
}

void PresetDataId::SetInstrumentPart2(int32_t inKey)
{
    SetMetadataText(kInstrumentPart2Key, inKey != 0 ? NumberText(inKey) : std::string());
}

std::string PresetDataId::GetQBVersionFirst() const
{
    return GetMetadataText(kQBVersionFirstKey);
}

std::string PresetDataId::GetQBVersionLast() const
{
    return GetMetadataText(kQBVersionLastKey);
}

void PresetDataId::SetQBVersionFirst(std::string_view inVersion)
{
    SetMetadataText(kQBVersionFirstKey, inVersion);
}

void PresetDataId::SetQBVersionLast(std::string_view inVersion)
{
    SetMetadataText(kQBVersionLastKey, inVersion);
}

std::string PresetDataId::GetOriginalPackName() const
{
    return GetMetadataText(kOriginalPackNameKey);
}

std::string PresetDataId::GetOriginalPresetName() const
{
    return GetMetadataText(kOriginalPresetNameKey);
}

bool PresetDataId::GetOriginalFactory() const
{
    return GetMetadataNumber(kOriginalFactoryKey) != 0;
}

void PresetDataId::SetOriginalPackName(std::string_view inBank)
{
    SetMetadataText(kOriginalPackNameKey, inBank);
}

void PresetDataId::SetOriginalPresetName(std::string_view inName)
{
    SetMetadataText(kOriginalPresetNameKey, inName);
}

void PresetDataId::SetOriginalFactory(bool inFactory)
{
    SetMetadataText(kOriginalFactoryKey, inFactory ? "1" : "0");
}

void PresetDataId::RemapTypes(const PresetTypeTables& inTables)
{
    if (mType.empty())
        mType = mLegacyType;
    const std::string oldType = mType;

    if (const std::string* renamed = Find(inTables.mTypeRenames, mType))
        mType = *renamed;

    if (mFactory)
    {
        const auto subtypes = inTables.mSubtypeRenames.find(mType);
        const std::string* renamed =
            subtypes == inTables.mSubtypeRenames.end() ? nullptr : Find(subtypes->second, mSubtype);
        if (renamed != nullptr && mType == kBrassAndWinds && !IsSampleBasedInstrument(mInstrumentKey))
            mSubtype = renamed->find("Brass") != std::string::npos ? "Brass Synth" : "Winds Synth";
        else if (renamed != nullptr)
            mSubtype = *renamed;
    }

    const bool effect = inTables.mEffectInstrumentKeys.count(mInstrumentKey) != 0;
    if (!effect && mSubtype.empty() && !mLegacyTags.empty())
        GiveSubtypeFromLegacyTags(*this, oldType, inTables);

    // The old flat tags move under their characteristic types; once filed they are not kept twice, so
    // a tag the user removes later does not come back at the next read.
    const auto& vocabulary = effect ? inTables.mFxCharacteristicsByType : inTables.mCharacteristicsByType;
    for (std::string& tag : mLegacyTags)
    {
        const std::string& type = CharacteristicTypeOf(tag, vocabulary);
        mCharacteristics[type].push_back(std::move(tag));
    }
    mLegacyTags.clear();

    for (auto& [type, tags] : mCharacteristics)
    {
        std::set<std::string> current;
        for (const std::string& tag : tags)
        {
            const std::string* renamed = Find(inTables.mCharacteristicRenames, tag);
            if (renamed == nullptr)
                current.insert(tag);
            else if (!renamed->empty())
                current.insert(*renamed);
        }
        tags.assign(current.begin(), current.end());
    }
}

void PresetDataId::RemapTypes()
{
    RemapTypes(GetPresetTypeTables());
}

const PresetTypeTables& GetPresetTypeTables()
{
    static const PresetTypeTables kTables;
    return kTables;
}

std::string PresetDataIdToString(const PresetDataId& inId)
{
    std::string text = "[" + inId.mBank + "] " + inId.mName + " (instrument " + NumberText(inId.mInstrumentKey);
    text += inId.mMode == 1 ? ", multi" : ", single";
    if (!inId.mInstrumentVersion.empty())
        text += ", version " + inId.mInstrumentVersion;
    if (inId.mFactory)
        text += ", factory";
    return text + ")";
}

} // namespace Velmora::JuceVelmoraLib

#include "jucevelmoralib/src/core/Preset/PresetDataId.h"

#include "jucevelmoralib/src/core/Preset/PresetTypeTables.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"

#include "basictools/stlutils/Numbers.h"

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

// A subtype for an older preset from its old type and its tags, in their stored order.
void GiveSubtypeFromLegacyTags(PresetDataId& ioId, const std::string& inOldType, const PresetTypeTables& inTables)
{
    const auto subtype = GetSubtypeFromLegacyTags(inTables.mSubtypeByLegacyTag, inOldType, ioId.mLegacyTags);
    if (!subtype)
        return;
    ioId.mSubtype = *subtype;
    if (inOldType == "SFX")
        ioId.mType = "Sound Effects";
    if (ioId.mSubtype == "Ambient Pad")
    {
        const auto& tags = ioId.mLegacyTags;
        ioId.mSubtype =
            std::find(tags.begin(), tags.end(), "Soundtrack") != tags.end() ? "Atmosphere" : "Classic Synth Pad";
    }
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
    return WholeNumber<int32_t>::Exact(GetMetadataText(inKey)).value_or(0);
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

    if (const std::string_view* renamed = FindInTable(inTables.mTypeRenames, mType))
        mType = *renamed;

    if (mFactory)
    {
        const WordMap* subtypes = FindInTable(inTables.mSubtypeRenames, mType);
        const std::string_view* renamed = subtypes == nullptr ? nullptr : FindInTable(*subtypes, mSubtype);
        if (renamed != nullptr && mType == kBrassAndWinds && !IsSampleBasedInstrument(mInstrumentKey))
            mSubtype = renamed->find("Brass") != std::string_view::npos ? "Brass Synth" : "Winds Synth";
        else if (renamed != nullptr)
            mSubtype = *renamed;
    }

    const bool effect = IsEffectInstrument(static_cast<uint32_t>(mInstrumentKey));
    if (!effect && mSubtype.empty() && !mLegacyTags.empty())
        GiveSubtypeFromLegacyTags(*this, oldType, inTables);

    // The old flat tags move under their characteristic types; once filed they are not kept twice, so
    // a tag the user removes later does not come back at the next read.
    const WordListMap vocabulary = effect ? inTables.mFxCharacteristicsByType : inTables.mCharacteristicsByType;
    for (std::string& tag : mLegacyTags)
        mCharacteristics[std::string(GetCharacteristicTypeOfTag(vocabulary, tag))].push_back(std::move(tag));
    mLegacyTags.clear();

    for (auto& [type, tags] : mCharacteristics)
    {
        // A tag that the current vocabulary lists under its type is current whatever it once meant
        // ("Long", or an effect's "Hip Hop / Trap"): renaming it would take a chosen tag away at
        // every read.
        const WordList* current = FindInTable(vocabulary, type);
        std::set<std::string> result;
        for (const std::string& tag : tags)
        {
            const std::string_view* renamed = FindInTable(inTables.mCharacteristicRenames, tag);
            if (renamed == nullptr || (current != nullptr && HoldsWord(*current, tag)))
                result.insert(tag);
            else if (!renamed->empty())
                result.emplace(*renamed);
        }
        tags.assign(result.begin(), result.end());
    }
}

void PresetDataId::RemapTypes()
{
    RemapTypes(GetPresetTypeTables());
}

std::string PresetDataIdToString(const PresetDataId& inId)
{
    const auto key = static_cast<uint32_t>(inId.mInstrumentKey);
    std::string text = "p : " + inId.mName + " sd : " + inId.mSoundDesigner + " pk : " + inId.mBank;
    text += " i : " + std::string(GetInstrumentInfo(key).mName) + " " + NumberText(inId.mVariation);
    text += " t : " + inId.mType + " st : " + inId.mSubtype;
    text += inId.mMode == 0 ? " m : Single" : " m : Multi";
    text += " c : [";
    for (const auto& [type, names] : inId.mCharacteristics)
    {
        text += " [" + type + ", ";
        for (size_t i = 0; i < names.size(); ++i)
            text += (i == 0 ? "" : ", ") + names[i];
        text += "] ";
    }
    text += inId.mFactory ? "] (Factory)" : "] (User)";
    return text;
}

std::string PresetDataIdToShortString(const PresetDataId& inId)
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

// The built-in preset vocabulary: its tables and the look-ups the browser, the database and the
// preset upgrade make on them.

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

using Words = std::vector<std::string>;

Words ToWords(WordList inList)
{
    return Words(inList.begin(), inList.end());
}

constexpr uint32_t kEffectKey = 30;

} // namespace

TEST(PresetVocabulary, TablesHoldTheStatedWords)
{
    ASSERT_EQ(SubtypesByType.size(), 15u);
    ASSERT_EQ(FxSubtypesByType.size(), 18u);
    EXPECT_EQ(ToWords(*FindInTable(SubtypesByType, "Bass")),
              (Words{"Bass Line", "Hard Bass", "Plucked Bass", "Soft Bass", "Sub Bass"}));
    EXPECT_EQ(ToWords(*FindInTable(FxSubtypesByType, "Stereo")), (Words{"Enhancer", "Modulated Stereo"}));
    EXPECT_EQ(FxSubtypesByType[6].mKey, "FX Chain") << "an upper-case letter sorts first";
    EXPECT_EQ(FxSubtypesByType[7].mKey, "Filter");

    // The subtypes whose names are ours keep their stated places and lengths.
    struct Named
    {
        WordListMap mTable;
        std::string_view mType;
        size_t mIndex;
        size_t mLength;
    };
    const Named named[] = {
        {SubtypesByType, "Lead", 2, 8},           {SubtypesByType, "Sound Effects", 1, 13},
        {SubtypesByType, "Sound Effects", 4, 12}, {FxSubtypesByType, "Filter", 0, 8},
        {FxSubtypesByType, "Filter", 7, 16},      {FxSubtypesByType, "Filter", 10, 13},
        {FxSubtypesByType, "Reverb", 3, 17},      {FxSubtypesByType, "Delay", 7, 15},
        {FxSubtypesByType, "Delay", 8, 15},       {FxSubtypesByType, "Distortion", 2, 17},
        {FxSubtypesByType, "Distortion", 6, 20},  {FxSubtypesByType, "Distortion", 10, 15},
        {FxSubtypesByType, "Utilities", 0, 12},   {FxSubtypesByType, "Rhythmic", 3, 14},
    };
    for (const Named& n : named)
    {
        SCOPED_TRACE(std::string(n.mType) + " " + std::to_string(n.mIndex));
        const WordList* subtypes = FindInTable(n.mTable, n.mType);
        ASSERT_NE(subtypes, nullptr);
        ASSERT_LT(n.mIndex, subtypes->size());
        EXPECT_EQ((*subtypes)[n.mIndex].size(), n.mLength);
    }

    // Only "Doubler" and "Enhancer" stand under two types; no instrument subtype does.
    const auto repeated = [](WordListMap inTable)
    {
        std::map<std::string_view, int> count;
        for (const auto& [type, subtypes] : inTable)
            for (const std::string_view subtype : subtypes)
                ++count[subtype];
        std::set<std::string_view> twice;
        for (const auto& [subtype, n] : count)
            if (n > 1)
                twice.insert(subtype);
        return twice;
    };
    EXPECT_EQ(repeated(FxSubtypesByType), (std::set<std::string_view>{"Doubler", "Enhancer"}));
    EXPECT_TRUE(repeated(SubtypesByType).empty());

    ASSERT_EQ(TypeDisplayOrder.size(), 15u);
    for (const std::string_view type : TypeDisplayOrder)
        EXPECT_NE(FindInTable(SubtypesByType, type), nullptr) << type;

    const auto sizes = [](WordListMap inTable)
    {
        std::map<std::string_view, size_t> result;
        for (const auto& [type, tags] : inTable)
            result[type] = tags.size();
        return result;
    };
    EXPECT_EQ(sizes(CharacteristicsByType),
              (std::map<std::string_view, size_t>{{"Characteristics", 46}, {"Genres", 51}, {"Styles", 25}}));
    EXPECT_EQ(sizes(FxCharacteristicsByType),
              (std::map<std::string_view, size_t>{{"Characteristics", 39}, {"Genres", 51}, {"Styles", 27}}));
    EXPECT_EQ(CharacteristicsByType[0].mValue[2], " Ad Libs") << "the third tag begins with a space";
    const WordList genres = GetTagsOfCharacteristicType(13, "Genres");
    const WordList fxGenres = GetTagsOfCharacteristicType(kEffectKey, "Genres");
    EXPECT_TRUE(HoldsWord(genres, "Hip Hop/Trap") && HoldsWord(fxGenres, "Hip Hop / Trap"));
    EXPECT_TRUE(HoldsWord(genres, "Latin") && !HoldsWord(fxGenres, "Latin"));
    EXPECT_TRUE(HoldsWord(fxGenres, "Neo-Classical") && !HoldsWord(genres, "Neo-Classical"));
}

TEST(PresetVocabulary, VocabularyOfAnInstrumentKey)
{
    for (const uint32_t key : {13u, 0u, 200u})
    {
        SCOPED_TRACE(key);
        EXPECT_FALSE(UsesEffectVocabulary(key));
        EXPECT_EQ(GetSubtypesByType(key).data(), SubtypesByType.data());
        EXPECT_EQ(GetCharacteristicsByType(key).data(), CharacteristicsByType.data());
    }
    EXPECT_TRUE(UsesEffectVocabulary(kEffectKey));
    EXPECT_EQ(GetSubtypesByType(kEffectKey).data(), FxSubtypesByType.data());
    EXPECT_EQ(GetVocabularyTypes(13).front(), "Bass");
    EXPECT_EQ(GetVocabularyTypes(kEffectKey).size(), 18u);
}

TEST(PresetVocabulary, TypesAndSubtypes)
{
    EXPECT_TRUE(GetSubtypesOfType(13, "Template").empty());
    EXPECT_TRUE(GetSubtypesOfType(13, "Custom").empty());
    EXPECT_TRUE(GetSubtypesOfType(13, "Drone").empty()) << "not a type";
    EXPECT_EQ(GetSubtypesOfType(13, "Vocal").size(), 3u);

    struct Case
    {
        uint32_t mKey;
        std::string_view mSubtype;
        std::optional<std::string_view> mType;
    };
    const Case cases[] = {
        {kEffectKey, "Doubler", "Delay"},        {kEffectKey, "Enhancer", "Other"}, {kEffectKey, "High pass", "Filter"},
        {kEffectKey, "High Pass", std::nullopt}, {13, "Hard Bass", "Bass"},         {13, "hard bass", std::nullopt},
        {13, "Drone", "Sound Effects"},          {13, "Doubler", std::nullopt},     {200, "Sub Bass", "Bass"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mSubtype);
        EXPECT_EQ(GetTypeOfSubtype(c.mKey, c.mSubtype), c.mType);
    }

    EXPECT_EQ(SortTypesByDisplayOrder(Words{"Pad", "Bass", "Drone"}), (Words{"Bass", "Pad"}));
    EXPECT_EQ(SortTypesByDisplayOrder(Words{"Template", "Keys", "Custom", "Bass"}),
              (Words{"Bass", "Keys", "Custom", "Template"}));

    EXPECT_TRUE(IsBuiltInType(13, "Brass & Winds"));
    EXPECT_FALSE(IsBuiltInType(13, "Brass"));
    EXPECT_FALSE(IsBuiltInType(kEffectKey, "Bass"));
    EXPECT_TRUE(IsBuiltInSubtype(13, "Pad", "Choir"));
    EXPECT_FALSE(IsBuiltInSubtype(13, "Vocal", "Choir"));
}

TEST(PresetVocabulary, CharacteristicTypesOfTags)
{
    struct Case
    {
        uint32_t mKey;
        std::string_view mTag;
        std::string_view mType;
    };
    const Case cases[] = {
        {13, "Ambient", "Genres"},
        {13, "Soundtrack", "Genres"},
        {13, "Acid", "Styles"},
        {13, "Short", "Characteristics"},
        {13, "Unheard", "Characteristics"},
        {13, "Ad Libs", "Characteristics"},
        {kEffectKey, "Slow", "Styles"},
        {kEffectKey, "Acid", "Characteristics"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetCharacteristicTypeOfTag(c.mKey, c.mTag), c.mType) << c.mTag;
    EXPECT_FALSE(HoldsWord(GetTagsOfCharacteristicType(13, "Characteristics"), "Ad Libs"));

    std::map<std::string, std::vector<std::string>> tags = {
        {"Characteristics", {"Analog", "Invented"}}, {"Styles", {"Dark", "Slow"}}, {"Moods", {"Invented"}}};
    KeepBuiltInTags(13, tags);
    EXPECT_EQ(tags, (std::map<std::string, std::vector<std::string>>{
                        {"Characteristics", {"Analog"}}, {"Styles", {"Dark"}}, {"Moods", {"Invented"}}}));
}

TEST(PresetVocabulary, FactoryBanks)
{
    EXPECT_EQ(ToWords(GetFactoryBankNames(48)),
              (Words{"Factory", "Factory 2.0", "Factory 3.0", "Harrowmax 12 Factory"}));
    EXPECT_EQ(ToWords(GetFactoryBankNames(13)), (Words{"Factory", "Calvenne Factory"}));
    EXPECT_EQ(ToWords(GetFactoryBankNames(200)), (Words{"Factory", "Calvenne Factory"}));
    EXPECT_EQ(ToWords(GetFactoryBankNames(kEffectKey)), (Words{"Factory", "Mono", "Stereo", "MonoToStereo"}));
    EXPECT_EQ(GetFactoryBankNames(78).data(), FactoryBankNamesKeys77And78.data());

    // The banks named after instruments follow the catalogue.
    const std::string key22(GetInstrumentTableName(22));
    const std::string key66(GetInstrumentTableName(66));
    const std::string_view base77 = GetInstrumentTableName(77);
    const std::string first77(base77.substr(0, base77.find(' ')));
    EXPECT_EQ(first77, GetInstrumentTableName(78).substr(0, base77.find(' ')));
    EXPECT_EQ(ToWords(GetFactoryBankNames(22)),
              (Words{"Factory", "Calvenne Factory", key22 + " 2.0", key22 + " 3.0", key22 + " 3.5", key22 + " 4.0",
                     key22 + " 5.0", key22 + " 6.0"}));
    EXPECT_EQ(ToWords(GetFactoryBankNames(66)), (Words{"Factory", key66 + " 2.0", key66 + " 3.0", key66 + " 4.0"}));
    EXPECT_EQ(ToWords(GetFactoryBankNames(77)), (Words{"Factory", first77 + " 2.0"}));
    EXPECT_EQ(ToWords(GetFactoryBankNames(60)),
              (Words{"Factory", "Calvenne Factory", key22 + " 2.0", key22 + " 3.0", key22 + " 3.5", key22 + " 4.0",
                     key66 + " 2.0", key66 + " 3.0", key22 + " 5.0", key22 + " 6.0", first77 + " 2.0"}));

    EXPECT_TRUE(IsProductFactoryBank("Factory"));
    EXPECT_TRUE(IsProductFactoryBank("Calvenne Factory"));
    EXPECT_TRUE(IsProductFactoryBank(std::string(GetInstrumentTableName(60)) + " Factory"));
    EXPECT_FALSE(IsProductFactoryBank("Mono")) << "the product is an instrument";
    EXPECT_FALSE(IsProductFactoryBank("factory"));
    EXPECT_FALSE(IsProductFactoryBank(" Factory"));
}

TEST(PresetVocabulary, SubtypesFromLegacyTags)
{
    struct Case
    {
        std::string_view mOldType;
        Words mTags;
        std::optional<std::string_view> mSubtype;
    };
    const Case cases[] = {
        {"Bass", {"Soft", "Dark", "Short"}, "Sub Bass"},
        {"Bass", {"Digital"}, "Digital Bass"},
        {"Lead", {"Digital"}, std::nullopt},
        {"Pad", {"Long", "Bright"}, "Ambient Pad"},
        {"SFX", {"Noise"}, "Noise"},
        {"Strings", {"Short"}, "Plucked Strings"},
        {"Keys", {"Short"}, std::nullopt},
        {"Bass", {}, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mOldType);
        EXPECT_EQ(GetSubtypeFromLegacyTags(SubtypeByLegacyTagOfType, c.mOldType, c.mTags), c.mSubtype);
    }
    EXPECT_EQ(BassSubtypeByLegacyTag.size() + LeadSubtypeByLegacyTag.size() + PadSubtypeByLegacyTag.size() +
                  SoundEffectsSubtypeByLegacyTag.size() + StringsSubtypeByLegacyTag.size(),
              6u + 10u + 14u + 3u + 3u);
    EXPECT_EQ(TypeRenames.size(), 6u);
    EXPECT_EQ(SubtypeRenames.size(), 2u);
    EXPECT_EQ(CharacteristicRenames.size(), 14u);
}

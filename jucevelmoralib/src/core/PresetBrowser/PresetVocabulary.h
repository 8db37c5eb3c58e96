#pragma once

#include "basictools/stlutils/KeyedTable.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib
{

// The built-in words of presets: types and subtypes, characteristic tags, factory banks, the maps that
// give an older preset a subtype from its tags, and the renames of older words. The browser merges them
// with the words the presets on disk use; no look-up trims or folds case. Maps are in key order (byte by
// byte, unsigned), lists in their given order. Constants made at compile time; any thread reads them.

// Type -> its subtypes, for instrument presets (15 types) and effect presets (18 types).
extern const WordListMap SubtypesByType;
extern const WordListMap FxSubtypesByType;
// The instrument types in the order of the types filter.
extern const WordList TypeDisplayOrder;
// Characteristic type ("Characteristics", "Genres", "Styles") -> its built-in tags.
extern const WordListMap CharacteristicsByType;
extern const WordListMap FxCharacteristicsByType;

inline constexpr std::string_view kCharacteristicsType = "Characteristics";
inline constexpr std::string_view kGenresType = "Genres";
inline constexpr std::string_view kStylesType = "Styles";

inline constexpr std::string_view FactoryBankName = "Factory";
inline constexpr std::string_view SecondFactoryBankName = "Calvenne Factory";
extern const WordList FactoryBankNames;
extern const WordList FxFactoryBankNames;
// The factory banks of particular instruments of the catalogue.
extern const WordList FactoryBankNamesKey22;
extern const WordList FactoryBankNamesKey66;
extern const WordList FactoryBankNamesKey48;
extern const WordList FactoryBankNamesKeys77And78;
extern const WordList FactoryBankNamesKey60;

// Old tag -> subtype, one map per old type.
extern const WordMap BassSubtypeByLegacyTag;
extern const WordMap LeadSubtypeByLegacyTag;
extern const WordMap PadSubtypeByLegacyTag;
extern const WordMap SoundEffectsSubtypeByLegacyTag;
extern const WordMap StringsSubtypeByLegacyTag;
// Old type ("Bass", "Lead", "Pad", "SFX", "Strings") -> its map above.
extern const NestedWordMap SubtypeByLegacyTagOfType;

// Renames of older words: old type -> current type; current type -> (old subtype -> current subtype);
// old tag -> current tag, empty for a dropped tag.
extern const WordMap TypeRenames;
extern const NestedWordMap SubtypeRenames;
extern const WordMap CharacteristicRenames;

// Look-ups. Each is made for an instrument key: the effects' tables serve the keys whose row is an
// effect, the instruments' tables every other key (keys outside the catalogue included). Where no
// preset is at hand the key is the product's own.

bool UsesEffectVocabulary(uint32_t inKey) noexcept;
WordListMap GetSubtypesByType(uint32_t inKey) noexcept;
WordListMap GetCharacteristicsByType(uint32_t inKey) noexcept;
// The types of the vocabulary, in key order.
std::vector<std::string> GetVocabularyTypes(uint32_t inKey);
// The built-in subtypes of a type; empty for a type the vocabulary lacks.
WordList GetSubtypesOfType(uint32_t inKey, std::string_view inType) noexcept;
// The first type, in key order, whose list holds the subtype; none when no list does.
std::optional<std::string_view> GetTypeOfSubtype(uint32_t inKey, std::string_view inSubtype) noexcept;
// The types that stand in TypeDisplayOrder, in its order; other types are dropped.
std::vector<std::string> SortTypesByDisplayOrder(std::span<const std::string> inTypes);
// The built-in tags of a characteristic type; empty for another type.
WordList GetTagsOfCharacteristicType(uint32_t inKey, std::string_view inCharacteristicType) noexcept;
// The first characteristic type, in key order, whose list holds the tag; "Characteristics" otherwise.
std::string_view GetCharacteristicTypeOfTag(WordListMap inVocabulary, std::string_view inTag) noexcept;
std::string_view GetCharacteristicTypeOfTag(uint32_t inKey, std::string_view inTag) noexcept;
// Under each characteristic type of the vocabulary, keeps only the tags its list holds; tags under
// other characteristic types stay.
void KeepBuiltInTags(uint32_t inKey, std::map<std::string, std::vector<std::string>>& ioCharacteristics);
// What preset validation accepts as built-in.
bool IsBuiltInType(uint32_t inKey, std::string_view inType) noexcept;
bool IsBuiltInSubtype(uint32_t inKey, std::string_view inType, std::string_view inSubtype) noexcept;
// The factory banks of an instrument, as the database population chooses them.
WordList GetFactoryBankNames(uint32_t inKey) noexcept;
// Whether the bank views count a bank of this product as a factory bank (they offer no deletion then).
bool IsProductFactoryBank(std::string_view inBank);
// The subtype an older preset gets from its old type and its tags: the first tag, in stored order,
// that the type's map holds. None for another type or when no tag is held.
std::optional<std::string_view> GetSubtypeFromLegacyTags(NestedWordMap inMaps, std::string_view inOldType,
                                                         std::span<const std::string> inTags) noexcept;

} // namespace Velmora::JuceVelmoraLib

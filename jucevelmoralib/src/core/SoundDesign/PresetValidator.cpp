#include "jucevelmoralib/src/core/SoundDesign/PresetValidator.h"

#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetCheckMessages.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

namespace {

using Kind = PresetCheckError;

constexpr int K(Kind inKind) noexcept { return static_cast<int>(inKind); }

constexpr std::array<int32_t, 11> kSupersededInstruments{1, 3, 4, 6, 7, 8, 9, 16, 17, 18, 28};

constexpr std::array<std::string_view, 31> kSmallWords{
    "and", "to", "in", "of", "is", "as", "at", "a", "an", "it", "or", "on", "the", "&", "n", "for",
    "into", "w", "with", "m7", "m9", "bpm", "la", "du", "le", "un", "les", "des", "ne", "de", "it)"};

constexpr std::array<std::string_view, 32> kPacksOfInstrument26{
    "ANALOG", "BELLS", "CYMBALS1", "DRUMS2", "EFFECTS3", "GUITARS2", "HUMANS2", "LOSTRING",
    "MODE1", "PIANO", "STRINGS3", "ANIMALS", "BRASS1", "CYMBALS2", "EFFECTS1", "EFFECTS4",
    "HISTRING", "KEYBOARD1", "MACHINES", "PERCUSN1", "REEDS1", "WIND", "BASS", "BRASS2",
    "DRUMS1", "EFFECTS2", "GUITARS1", "HUMANS1", "KEYBOARD2", "MALLETS", "PERCUSN2", "REEDS2"};
constexpr std::array<std::string_view, 1> kPacksOfInstrument66{"Zintra 2.0"};
constexpr std::array<std::string_view, 5> kPacksOfInstrument22{"Lustrane 2.0", "Lustrane 3.0", "Lustrane 3.5",
                                                                "Lustrane 4.0", "Lustrane 5.0"};

constexpr std::string_view kReservedMark = "__STATE__RESERVED__";
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

template <size_t N> bool Holds(const std::array<std::string_view, N>& inList, std::string_view inText)
{
    return std::find(inList.begin(), inList.end(), inText) != inList.end();
}

bool IsStartCharacter(char inChar) noexcept
{
    return (inChar >= '0' && inChar <= '9') || inChar == '\'' || inChar == '"';
}

bool IsLower(char inChar) noexcept { return inChar >= 'a' && inChar <= 'z'; }
bool IsUpper(char inChar) noexcept { return inChar >= 'A' && inChar <= 'Z'; }
bool IsDigit(char inChar) noexcept { return inChar >= '0' && inChar <= '9'; }

bool Contains(std::string_view inText, std::string_view inPart) { return inText.find(inPart) != std::string_view::npos; }

const float* FindFloat(const PresetData& inPreset, const std::string& inKey)
{
    const auto found = inPreset.mFloatValues.find(inKey);
    return found != inPreset.mFloatValues.end() ? &found->second : nullptr;
}

std::string Trim(std::string_view inText)
{
    const size_t first = inText.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    const size_t last = inText.find_last_not_of(kWhiteSpace);
    return std::string(inText.substr(first, last - first + 1));
}


bool PackWordFails(std::string_view inWord)
{
    return !IsSmallWord(inWord) && !IsStartCharacter(inWord.front()) && IsLower(inWord.front());
}

bool NameWordFails(std::string_view inWord)
{
    if (inWord.empty() || IsSmallWord(inWord) || IsStartCharacter(inWord.front()))
        return false;
    if (inWord.size() >= 2)
    {
        const char second = inWord[1];
        if ((inWord[0] == 'w' && IsUpper(second)) || inWord.starts_with("d'") || inWord.starts_with("dB") ||
            (inWord[0] == '\'' && IsDigit(second)) || (inWord[0] == '(' && (IsUpper(second) || IsDigit(second))))
            return false;
    }
    return IsLower(inWord.front());
}

void CheckMacroRanges(PresetCheckResultContainer& ioWarnings, const PresetData& inPreset, const std::string& inPrefix,
                      const std::string& inLabel)
{
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 36; ++j)
        {
            const std::string macro = inPrefix + "Macro" + std::to_string(i);
            const std::string mapped = macro + "_Mapped" + std::to_string(j);
            if (inPreset.mStringValues.count(mapped) == 0)
                continue;
            for (const char* bound : {"_MinValue", "_MaxValue"})
            {
                const float* value = FindFloat(inPreset, macro + bound + std::to_string(j));
                if (value == nullptr || std::fabs(*value) <= 1e-5f || std::fabs(*value - 1.0f) <= 1e-5f)
                    continue;
                if (*value < 0.0f || *value > 1.0f)
                    ioWarnings.Add(K(Kind::MacroRange), mapped + " " + FormatFixedSix(*value) + " in " + inLabel, inPreset);
            }
        }
}

void CheckPartIsOn(PresetCheckResultContainer& ioIssues, const PresetData& inPreset, int inPart,
                   const std::string& inLabel)
{
    const float* value = FindFloat(inPreset, "Part" + std::to_string(inPart) + "_OnOff");
    if (value != nullptr && *value <= 0.5f)
        ioIssues.Add(K(Kind::PartsActive), "Part " + std::to_string(inPart) + " should be ON in " + inLabel, inPreset);
}

std::string PackLengthInstrumentName(int32_t inKey)
{
    if (inKey < 0 || static_cast<uint32_t>(inKey) >= kInstrumentCount)
        return {};
    return std::string(GetInstrumentDisplayName(static_cast<uint32_t>(inKey)));
}

template <class Table> std::map<std::string, std::vector<std::string>> ToMap(Table inTable)
{
    std::map<std::string, std::vector<std::string>> map;
    for (const auto& row : inTable)
    {
        auto& list = map[std::string(row.mKey)];
        for (std::string_view word : row.mValue)
            list.emplace_back(word);
    }
    return map;
}

bool ListHolds(const std::vector<std::string>& inList, std::string_view inText)
{
    return std::find(inList.begin(), inList.end(), inText) != inList.end();
}

} // namespace

TypeVocabulary GetTypeVocabularyFor(int32_t inInstrumentKey)
{
    return ToMap(GetSubtypesByType(static_cast<uint32_t>(std::max(inInstrumentKey, 0))));
}

StyleVocabulary GetStyleVocabularyFor(int32_t inInstrumentKey)
{
    return ToMap(GetCharacteristicsByType(static_cast<uint32_t>(std::max(inInstrumentKey, 0))));
}

bool IsSmallWord(std::string_view inWord) { return Holds(kSmallWords, inWord); }

std::string FormatFixedSix(float inValue)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(6) << inValue;
    return text.str();
}

bool IsMappedMacroValue(const std::string& inValue)
{
    if (inValue.size() < 4)
        return true;
    const uint32_t word = static_cast<uint32_t>(static_cast<uint8_t>(inValue[0])) |
                          (static_cast<uint32_t>(static_cast<uint8_t>(inValue[1])) << 8) |
                          (static_cast<uint32_t>(static_cast<uint8_t>(inValue[2])) << 16) |
                          (static_cast<uint32_t>(static_cast<uint8_t>(inValue[3])) << 24);
    return static_cast<int32_t>(word) != -1;
}

std::string GetPresetLabel(const PresetDataId& inId)
{
    return GetInstrumentNameFromKey(static_cast<uint32_t>(std::max(inId.mInstrumentKey, 0)), true) + "/" +
           GetPresetPath(inId, "", inId.mFactory);
}

std::string GetPresetStringValue(const PresetData& inPreset, const std::string& inKey)
{
    const auto found = inPreset.mStringValues.find(inKey);
    if (found == inPreset.mStringValues.end())
        return {};
    const std::string& value = found->second;
    return value.substr(0, value.find('\0'));
}

namespace {

void AddGuideline(PresetCheckResultContainer& ioContainer, const PresetData& inPreset, const std::string& inText,
                  std::string_view inJoin)
{
    const int32_t key = inPreset.mId.mInstrumentKey;
    const std::string_view instrument =
        key >= 0 && static_cast<uint32_t>(key) < kInstrumentCount ? GetInstrumentInfo(static_cast<uint32_t>(key)).mName
                                                                  : std::string_view();
    std::string message = "[";
    message.append(instrument).append("] ").append(inPreset.mId.mName).append(inJoin).append(inText).append(".");
    VLOG("common", CLog::kWarning, message);
    ioContainer.Add(K(Kind::Guideline), message, inPreset);
}

} // namespace

void AddGuidelineLine(PresetCheckResultContainer& ioContainer, const PresetData& inPreset, const std::string& inText)
{
    AddGuideline(ioContainer, inPreset, inText, " - ");
}

void AddGuidelineFailure(PresetCheckResultContainer& ioContainer, const PresetData& inPreset,
                         const std::string& inText)
{
    AddGuideline(ioContainer, inPreset, inText, " (failed). ");
}

void CheckGenericPresetRules(PresetCheckResultContainer& ioIssues, PresetCheckResultContainer& ioWarnings,
                             PresetData& ioPreset, const TypeVocabulary& inTypes, const StyleVocabulary& inStyles,
                             const std::vector<std::string>& inPackNames, const ValidationContent& inContent,
                             bool& ioRunFlag)
{
    PresetDataId& id = ioPreset.mId;
    const int32_t key = id.mInstrumentKey;
    if (std::find(kSupersededInstruments.begin(), kSupersededInstruments.end(), key) != kSupersededInstruments.end())
        return;
    const std::string label = GetPresetLabel(id);
    const bool single = id.mMode == 0;

    if (!id.mFactory)
    {
        ioIssues.Add(K(Kind::FactoryFlag), label, ioPreset);
        ioRunFlag = true;
    }
    if (id.mLiked)
    {
        ioIssues.Add(K(Kind::FavoriteFlag), label, ioPreset);
        ioRunFlag = true;
    }
    if (key == 60 && single)
        ioIssues.Add(K(Kind::PlayerPresetMode), label, ioPreset);
    if (!IsVariationConsistent(ioPreset, 0) || !IsVariationConsistent(ioPreset, 1) ||
        !IsVariationConsistent(ioPreset, 2))
        ioIssues.Add(K(Kind::InstrumentVariation), label, ioPreset);

    if (!inTypes.empty())
    {
        const auto type = inTypes.find(id.mType);
        if (type == inTypes.end())
            ioIssues.Add(K(Kind::Type), "Invalid Type " + id.mType + " for file " + label, ioPreset);
        else if (!(key == 26 && single))
        {
            const bool bad = id.mSubtype.empty() ? id.mType != "Template" : !ListHolds(type->second, id.mSubtype);
            if (bad)
                ioIssues.Add(K(Kind::Subtype),
                             "Invalid SubType " + id.mSubtype + " [Type:" + id.mType + "] for file " + label, ioPreset);
        }
    }

    if (inContent.mSoundDesigners.count(id.mSoundDesigner) == 0)
        ioIssues.Add(K(Kind::SoundDesigner), "Invalid Sound Designer " + id.mSoundDesigner + " for file " + label,
                     ioPreset);
    if (!id.mArtist.empty() && inContent.mTributeArtists.count(id.mArtist) == 0)
        ioIssues.Add(K(Kind::TributeArtist), "Invalid Tribute Artist " + id.mArtist + " for file " + label, ioPreset);
    else if (id.mArtist.empty() && Contains(id.mBank, " Tribute"))
        ioIssues.Add(K(Kind::TributeArtist), "Tribute pack " + id.mBank + " have empty Tribute Artist for file" + label,
                     ioPreset);

    if (id.mName == "Default")
    {
        if (id.mType != "Template" && !IsEffectInstrument(kProductInstrumentKey))
            ioIssues.Add(K(Kind::Type), "Expected Type:Template for file " + label, ioPreset);
        if (!id.mSubtype.empty())
            ioIssues.Add(K(Kind::Subtype), "Expected empty Subtype for file " + label, ioPreset);
        for (const auto& [category, styles] : id.mCharacteristics)
            if (!styles.empty())
                ioIssues.Add(K(Kind::Styles), "Expected empty characs for file " + label, ioPreset);
    }
    else
    {
        bool anyStyle = false;
        for (const auto& [category, styles] : id.mCharacteristics)
        {
            const auto known = inStyles.find(category);
            for (const std::string& style : styles)
            {
                anyStyle = true;
                if (known == inStyles.end() || !ListHolds(known->second, style))
                    ioIssues.Add(K(Kind::Styles), category + "|" + style + " for file " + label, ioPreset);
            }
        }
        if (!anyStyle)
            ioWarnings.Add(K(Kind::Styles), "No characteristic on file " + label, ioPreset);
    }

    bool packAccepted = ListHolds(inPackNames, id.mBank);
    bool ownSet = true;
    if (key == 26 && single)
        packAccepted = packAccepted || Holds(kPacksOfInstrument26, id.mBank);
    else if (key == 66)
        packAccepted = packAccepted || Holds(kPacksOfInstrument66, id.mBank);
    else if (key == 22)
        packAccepted = packAccepted || Holds(kPacksOfInstrument22, id.mBank);
    else
        ownSet = false;
    if (!packAccepted)
    {
        ioIssues.Add(K(Kind::Pack), id.mBank + " for file " + label, ioPreset);
        if (!ownSet)
            ioRunFlag = true;
    }

    if (std::any_of(ioPreset.mStringValues.begin(), ioPreset.mStringValues.end(),
                    [](const auto& inEntry) { return Contains(inEntry.first, kReservedMark); }))
        ioWarnings.Add(K(Kind::ReservedStateParameter), "Data param __STATE__RESERVED__ found for file " + label,
                       ioPreset);

    id.mComment = Trim(id.mComment);
    const std::string& comment = id.mComment;
    if (comment.size() < 2)
        ioWarnings.Add(K(Kind::NoComment), label, ioPreset);
    else
    {
        if (comment.size() <= 19)
            ioWarnings.Add(K(Kind::CommentTooShort), label, ioPreset);
        const char last = comment.back();
        if (last != '.' && last != '?' && last != '!')
            ioWarnings.Add(K(Kind::CommentFullStop), label, ioPreset);
        const char first = comment.front();
        if (!IsUpper(first) && !IsStartCharacter(first) && !(key == 26 && comment.starts_with(".IN")))
            ioWarnings.Add(K(Kind::CommentCapital), label, ioPreset);
    }

    const auto packWords = SplitStringView(id.mBank, " ", SplitMode::AnyCharacter);
    if (std::any_of(packWords.begin(), packWords.end(), PackWordFails))
        ioIssues.Add(K(Kind::PackWordCapitals), "Pack " + id.mBank + " for file " + label, ioPreset);
    if (Contains(id.mBank, "_"))
        ioIssues.Add(K(Kind::PackUnderscore), id.mBank, ioPreset);
    if (id.mName != "Moody Mooguy" && PresetNameHoldsForbiddenWord(id.mName))
        ioIssues.Add(K(Kind::ForbiddenWord), id.mName, ioPreset);
    if (id.mBank.size() > 24)
        ioIssues.Add(K(Kind::PackNameLength), "24 characters max for instrument " + PackLengthInstrumentName(key),
                     ioPreset);

    if (Contains(id.mName, "( "))
        ioIssues.Add(K(Kind::NameOpeningParenthesis), label, ioPreset);
    if (Contains(id.mName, " )"))
        ioIssues.Add(K(Kind::NameClosingParenthesis), label, ioPreset);
    if (Contains(id.mName, "_"))
        ioIssues.Add(K(Kind::NameUnderscore), label, ioPreset);
    const auto nameWords = SplitStringView(id.mName, " ", SplitMode::AnyCharacter);
    if (std::any_of(nameWords.begin(), nameWords.end(), NameWordFails))
        ioIssues.Add(K(Kind::NameWordCapitals), label, ioPreset);

    CheckMacroRanges(ioWarnings, ioPreset, "", label);
    if (key == 60)
    {
        CheckMacroRanges(ioWarnings, ioPreset, "_Slot1_", label);
        CheckMacroRanges(ioWarnings, ioPreset, "_Slot2_", label);
        CheckPartIsOn(ioIssues, ioPreset, 1, label);
        CheckPartIsOn(ioIssues, ioPreset, 2, label);
        if (id.mMode != 1 || id.GetInstrumentPart1() == 0 || id.GetInstrumentPart2() == 0)
            for (int i = 1; i <= 4; ++i)
                for (int j = 1; j <= 36; ++j)
                {
                    const std::string mapped = "Macro" + std::to_string(i) + "_Mapped" + std::to_string(j);
                    const auto found = ioPreset.mStringValues.find(mapped);
                    if (found != ioPreset.mStringValues.end() && IsMappedMacroValue(found->second))
                        ioIssues.Add(K(Kind::MainSlotMacro), mapped + " mapped in " + label, ioPreset);
                }
    }

    for (const char* flag : {"HardwareMappingChanged", "_Slot1_HardwareMappingChanged", "_Slot2_HardwareMappingChanged"})
        if (const float* value = FindFloat(ioPreset, flag); value != nullptr && *value == 1.0f)
            ioIssues.Add(K(Kind::ControlPanelAssignments), "Kesh mappings changed in preset " + label, ioPreset);
}

namespace {

void NoteWord(const ISpellDictionary& inDictionary, const std::string& inPiece, std::vector<std::string>& ioNotes)
{
    if (inPiece.empty() || inDictionary.IsCorrect(inPiece))
        return;
    std::string note = inPiece;
    if (const auto suggestions = inDictionary.Suggest(inPiece); !suggestions.empty())
    {
        note += " -> (";
        for (size_t i = 0; i < suggestions.size(); ++i)
            note += (i == 0 ? "" : ", ") + suggestions[i];
        note += ")";
    }
    ioNotes.push_back(std::move(note));
}

} // namespace

void CheckCommentSpelling(PresetCheckResultContainer& ioWarnings, const PresetData& inPreset,
                          const ISpellDictionary& inDictionary)
{
    const int32_t key = inPreset.mId.mInstrumentKey;
    if (key == 16 || key == 18)
        return;
    constexpr std::string_view kTrailing = "?,;:!+&-;.";
    std::vector<std::string> notes;
    for (std::string_view piece : SplitStringView(inPreset.mId.mComment, kWhiteSpace, SplitMode::AnyCharacter))
    {
        std::string word(piece);
        if (kTrailing.find(word.back()) != std::string_view::npos)
            word.pop_back();
        if (word.size() > 1)
        {
            const char open = word.front();
            const char close = word.back();
            const bool paired = (open == '"' && close == '"') || (open == '\'' && close == '\'') ||
                                (open == '(' && close == ')') || (open == '[' && close == ']');
            if (paired)
            {
                const std::string inner = word.substr(1, word.size() - 2);
                NoteWord(inDictionary, inner.size() < 2 ? word : inner, notes);
                continue;
            }
        }
        const size_t slash = word.find('/');
        if (slash != std::string::npos && slash != 0 && slash != word.size() - 1)
        {
            NoteWord(inDictionary, word.substr(0, slash), notes);
            NoteWord(inDictionary, word.substr(slash + 1), notes);
        }
        else
            NoteWord(inDictionary, word, notes);
    }
    for (const std::string& note : notes)
        ioWarnings.Add(K(Kind::CommentSpelling), inPreset.mId.mName + ": " + note, inPreset);
}

//--- Preset data checks and repairs.

namespace {

int32_t PartInstrument(const PresetData& inPreset, int inPart)
{
    switch (inPart)
    {
    case 0: return inPreset.mId.mInstrumentKey;
    case 1: return inPreset.mId.GetInstrumentPart1();
    default: return inPreset.mId.GetInstrumentPart2();
    }
}

int32_t& PartVariation(PresetDataId& ioId, int inPart)
{
    return inPart == 0 ? ioId.mVariation : (inPart == 1 ? ioId.mPart1Variation : ioId.mPart2Variation);
}

std::string SlotPrefix(int inSlot) { return inSlot == 0 ? std::string() : "_Slot" + std::to_string(inSlot) + "_"; }

int32_t VariationFromValue(float inValue, size_t inCount)
{
    const double scaled = std::trunc(static_cast<double>(inCount) * static_cast<double>(inValue));
    return static_cast<int32_t>(std::clamp(scaled, 0.0, static_cast<double>(inCount) - 1.0));
}

} // namespace

bool IsVariationConsistent(const PresetData& inPreset, int inPart)
{
    const int32_t key = PartInstrument(inPreset, inPart);
    if (key <= 0)
        return true;
    const InstrumentVariationInfo* variations = FindInstrumentVariations(static_cast<uint32_t>(key));
    if (variations == nullptr || variations->mVariationNames.empty())
        return true;
    const float* value = FindFloat(inPreset, SlotPrefix(inPart) + std::string(variations->mParamName));
    if (value == nullptr)
    {
        const int32_t owner = inPreset.mId.mInstrumentKey;
        const bool completeMulti = (owner == 60 || owner == 1) && inPreset.mId.mMode == 1 &&
                                   inPreset.mId.GetInstrumentPart1() != 0 && inPreset.mId.GetInstrumentPart2() != 0;
        return key == 26 && !completeMulti;
    }
    PresetDataId id = inPreset.mId;
    const int32_t stored = PartVariation(id, inPart);
    const size_t count = variations->mVariationNames.size();
    return stored >= 0 && static_cast<size_t>(stored) < count && VariationFromValue(*value, count) == stored;
}

bool UpdateVariationFromParameter(PresetData& ioPreset, int inPart)
{
    const int32_t key = PartInstrument(ioPreset, inPart);
    if (key <= 0)
        return false;
    const InstrumentVariationInfo* variations = FindInstrumentVariations(static_cast<uint32_t>(key));
    if (variations == nullptr || variations->mVariationNames.empty())
        return false;
    const float* value = FindFloat(ioPreset, SlotPrefix(inPart) + std::string(variations->mParamName));
    if (value == nullptr)
        return false;
    const int32_t index = VariationFromValue(*value, variations->mVariationNames.size());
    PartVariation(ioPreset.mId, inPart) = index;
    if (inPart > 0 && static_cast<size_t>(inPart) <= ioPreset.mChildren.size())
        ioPreset.mChildren[static_cast<size_t>(inPart) - 1].mVariation = index;
    return true;
}

bool RemoveUnknownStyles(PresetDataId& ioId)
{
    const auto before = ioId.mCharacteristics;
    KeepBuiltInTags(static_cast<uint32_t>(std::max(ioId.mInstrumentKey, 0)), ioId.mCharacteristics);
    return before != ioId.mCharacteristics;
}

bool FixTypeFromSubtype(PresetDataId& ioId)
{
    for (const auto& [type, subtypes] : GetTypeVocabularyFor(ioId.mInstrumentKey))
        if (type != ioId.mType && ListHolds(subtypes, ioId.mSubtype))
        {
            ioId.mType = type;
            return true;
        }
    return false;
}

bool RemoveMacrosParameters(PresetData& ioPreset, int inSlot, int inMacro, bool inOneOnly)
{
    return PresetData::RemoveMacrosParameters(ioPreset, inSlot, 0, inMacro, inOneOnly);
}

void CheckPresetNameAndFileName(const PresetData& inPreset, PresetCheckResultContainer& ioContainer,
                                const std::string& inFileName, bool inCheckLength)
{
    const std::string& name = inPreset.mId.mName;
    const int32_t key = inPreset.mId.mInstrumentKey;
    if (inCheckLength)
    {
        const size_t limit = key == 66 ? 13 : 32;
        if (name.size() > limit)
            ioContainer.AddWithoutPreset(K(Kind::PresetNameTooLong), name + " (" + std::to_string(limit) +
                                                                         " characters max for instrument " +
                                                                         PackLengthInstrumentName(key) + ")");
    }
    if (const int32_t validity = GetNameValidity(name); validity != kNameValid)
        ioContainer.AddWithoutPreset(K(Kind::FileNameCheck), GetNameValidityMessage("Preset", validity));
    const auto outside = [](const std::string& inText) {
        return inText.find_first_not_of(kAllowedFileNameCharacters) != std::string::npos;
    };
    if (outside(name))
        ioContainer.AddWithoutPreset(K(Kind::PresetNameCharacter), name + " - [PDATA]");
    if (outside(inFileName))
        ioContainer.AddWithoutPreset(K(Kind::PresetNameCharacter), inFileName + " - [DISK]");
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager

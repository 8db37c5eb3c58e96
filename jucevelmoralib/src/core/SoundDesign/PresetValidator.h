#pragma once

// The content rules a factory preset is checked against before a pack ships. Findings go into two
// containers (issues and warnings) under the kinds of PresetCheckMessages.h; several rules repair
// the preset they check, and each finding keeps a copy of the preset as it was when it was added.

#include "jucevelmoralib/src/core/Preset/PresetReportStore.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {
class IPresetManager;
}

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

using PresetCheckResultContainer = PresetReportStore;

// Type -> subtypes, and style category -> styles.
using TypeVocabulary = std::map<std::string, std::vector<std::string>>;
using StyleVocabulary = std::map<std::string, std::vector<std::string>>;

// The vocabularies a preset of this instrument is checked with: the effects' for an effect.
TypeVocabulary GetTypeVocabularyFor(int32_t inInstrumentKey);
StyleVocabulary GetStyleVocabularyFor(int32_t inInstrumentKey);

// The people and the tribute tags a factory preset may name. They ship with the content, so the
// owner hands them in.
struct ValidationContent
{
    std::set<std::string> mSoundDesigners;
    std::set<std::string> mTributeArtists;
};

// Answers whether a word is spelt right, and what it might be.
class ISpellDictionary
{
public:
    virtual ~ISpellDictionary() = default;
    virtual bool IsCorrect(const std::string& inWord) const = 0;
    virtual std::vector<std::string> Suggest(const std::string& inWord) const = 0;
};

// Words that may stay lower case in pack and preset names.
bool IsSmallWord(std::string_view inWord);

// Instrument folder name + "/" + factory-or-user folder + "/" + pack + "/" + name.
std::string GetPresetLabel(const PresetDataId& inId);

// A macro assignment's stored value: its first four bytes, little-endian, are -1 when unassigned; a
// shorter value counts as assigned.
bool IsMappedMacroValue(const std::string& inValue);

// A value in fixed notation with six decimals, whatever the host's locale.
std::string FormatFixedSix(float inValue);

// The string value up to its first NUL; empty when absent.
std::string GetPresetStringValue(const PresetData& inPreset, const std::string& inKey);

// Kind-17 lines: "[instrument] name - text." (a failure has " (failed). " for " - "), logged too.
void AddGuidelineLine(PresetCheckResultContainer& ioContainer, const PresetData& inPreset, const std::string& inText);
void AddGuidelineFailure(PresetCheckResultContainer& ioContainer, const PresetData& inPreset,
                         const std::string& inText);

// The rules every preset goes through, in their fixed order. The run flag outlives one preset: the
// validation clears it once per run.
void CheckGenericPresetRules(PresetCheckResultContainer& ioIssues, PresetCheckResultContainer& ioWarnings,
                             PresetData& ioPreset, const TypeVocabulary& inTypes, const StyleVocabulary& inStyles,
                             const std::vector<std::string>& inPackNames, const ValidationContent& inContent,
                             bool& ioRunFlag);

// Kind 44 for each comment word the dictionary refuses.
void CheckCommentSpelling(PresetCheckResultContainer& ioWarnings, const PresetData& inPreset,
                          const ISpellDictionary& inDictionary);

// The per-instrument conversion and guideline rules. Reads never insert keys (a save would write the
// zeros); only repairs set values.
void CheckInstrumentRules(PresetCheckResultContainer& ioIssues, PresetCheckResultContainer& ioWarnings,
                          PresetData& ioPreset, bool& ioRunFlag);
void CheckLustraneGuidelines(PresetCheckResultContainer& ioIssues, PresetCheckResultContainer& ioWarnings,
                             const PresetData& inPreset);
void CheckPolySynthGuidelines(PresetCheckResultContainer& ioIssues, PresetCheckResultContainer& ioWarnings,
                              const PresetData& inPreset);

//--- Checks and repairs of preset data the validator and its fixes share.

// inPart: 0 the main part, 1 and 2 the parts. Whether the stored variation agrees with the variation parameter.
bool IsVariationConsistent(const PresetData& inPreset, int inPart);
// Stores the variation the parameter selects; false when the part's instrument has no variations.
bool UpdateVariationFromParameter(PresetData& ioPreset, int inPart);
// Keeps, in each style category the vocabulary knows, only its styles.
bool RemoveUnknownStyles(PresetDataId& ioId);
// The first type (key order) listing the subtype that differs from the current type.
bool FixTypeFromSubtype(PresetDataId& ioId);
// The parameters of one macro of a slot (0 main, 1 and 2 the parts), or of all four.
bool RemoveMacrosParameters(PresetData& ioPreset, int inSlot, int inMacro, bool inOneOnly);

// Repairs a finding in its own copy of the preset by its kind; the path follows a new name, pack or
// factory flag, rebuilt from the identity below the root. False when the repair could not be made
// (nothing changes when the preset has no name or pack).
bool FixPresetFinding(PresetCheckResult& ioFinding, const std::string& inRootFolder, IPresetManager* inManager);
// Kinds 5 and 18: capitals for the words of a name; true when every word that needs one has one.
bool CapitaliseNameWords(std::string& ioName);

// Name length (kind 32), name validity (31) and file-name characters (30), without a preset copy.
void CheckPresetNameAndFileName(const PresetData& inPreset, PresetCheckResultContainer& ioContainer,
                                const std::string& inFileName, bool inCheckLength);

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager

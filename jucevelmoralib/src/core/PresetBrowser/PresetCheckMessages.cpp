#include "jucevelmoralib/src/core/PresetBrowser/PresetCheckMessages.h"

#include "basictools/stlutils/utils.h"

#include <iterator>
#include <mutex>

namespace Velmora::JuceVelmoraLib {

namespace {

using E = PresetCheckError;
using MessageRow = KeyedRow<E, std::string_view>;

// The texts are the tools' own, misspellings and the trailing space of code 0 included; reports strip
// commas, so none holds one.
constexpr MessageRow kMessages[] = {
    {E::CommentCapital, "Comment shoud start with a capital letter "},
    {E::CommentFullStop, "Comment shoud finish with '.'"},
    {E::NameOpeningParenthesis, "[Preset] invalid [( ] instead of [(]"},
    {E::NameClosingParenthesis, "[Preset] invalid [ )] instead of [)]"},
    {E::NameUnderscore, "[Preset] name should not contain _"},
    {E::NameWordCapitals, "[Preset] All word should start with a capital letter"},
    {E::PackUnderscore, "Pack name should not contain _"},
    {E::InstrumentVariation, "Invalid Instrument Variation"},
    {E::FactoryFlag, "Invalid Factory for file"},
    {E::FavoriteFlag, "Invalid Favorite for file"},
    {E::Styles, "Invalid Styles"},
    {E::Subtype, "Invalid Subtype"},
    {E::MacroRange, "Macro - invalid min or max value"},
    {E::MainSlotMacro, "Macro - corrupted macro on main slot"},
    {E::PartsActive, "Quill Bay - All parts should be ON in the studio"},
    {E::ReservedStateParameter, "Invalid param __STATE__RESERVED__ on the preset"},
    {E::ControlPanelAssignments, "Preset have custom Kesh control panel assignments"},
    {E::Guideline, "Guideline"},
    {E::PackWordCapitals, "All pack word should start with a capital letter"},
    {E::CommentTooShort, "Comment must have at least 20 characters"},
    {E::NoComment, "No comments"},
    {E::PackNameLength, "Pack name length should be"},
    {E::Type, "Invalid Type"},
    {E::SoundDesigner, "Invalid Sound Designer"},
    {E::TributeArtist, "Invalid Tribute Artist"},
    {E::Pack, "Invalid Pack"},
    {E::PackNameForFile, "Invalid PackName for file"},
    {E::PresetNameForFile, "Invalid PresetName for file (does not match the filesystem)"},
    {E::MissingSample, "The sample used by the preset cannot be found on the filesystem"},
    {E::ForbiddenWord, "The preset name shouldn't contain the word "},
    {E::PresetNameCharacter, "Invalid char in preset name"},
    {E::FileNameCheck, "Filename Check not passed"},
    {E::PresetNameTooLong, "Preset name is too long"},
    {E::SampleNameCharacter, "Invalid char in sample name"},
    {E::InvalidFile, "Invalid file"},
    {E::PlayerPresetMode, "Invalid Mode for Quill Bay preset file"},
    {E::PresetDataVersionSpaced, "Invalid PresetData Version for file"},
    {E::PresetDataVersion, "Invalid PresetDataVersion for file"},
    {E::ArchiveHeader, "Invalid Header Boost for file"},
    {E::PlaylistPresetMetadata, "Invalid Metadata PlaylistPreset for file"},
    {E::InstrumentId, "Invalid Instrument ID"},
    {E::OrganConversion, "Invalid Organ Conversion for file"},
    {E::AlgorithmError, "Error in algorithm"},
    {E::PresetData, "Invalid Preset Data for file"},
    {E::CommentSpelling, "Preset's comment may contain spell errors"},
    {E::NameSpelling, "Preset's name may contain spell errors"},
    {E::InstrumentVersion, "Missing or Invalid instrument version"},
    {E::NegativeValues, "Preset contains negative parameter values"},
};
static_assert(std::size(kMessages) == kPresetCheckErrorCount);
static_assert(IsInKeyOrder<E, std::string_view>(kMessages));

constexpr MessageRow kFixDescriptions[] = {
    {E::Styles, "Remove characteristics not authorized."},
    {E::Subtype, "Force the type according to the subtype."},
    {E::MacroRange, "Reset Min-Max to 0-1 and change macro value while keeping the parameter value when it's possible"},
    {E::MainSlotMacro, "Reset invalid (invisible) macro on slot 0, keep existing macros on slot 1."},
    {E::PartsActive, "Set Parts to Active."},
};

struct ForbiddenWordSetting
{
    std::mutex mMutex;
    std::string mWord;
};

ForbiddenWordSetting& ForbiddenWord()
{
    static ForbiddenWordSetting setting;
    return setting;
}

} // namespace

constinit const KeyedTable<PresetCheckError, std::string_view> PresetCheckMessages{kMessages};
constinit const KeyedTable<PresetCheckError, std::string_view> PresetCheckFixDescriptions{kFixDescriptions};

std::string GetPresetCheckMessage(PresetCheckError inCode)
{
    const std::string_view* message = FindInTable(PresetCheckMessages, inCode);
    if (message == nullptr)
        return {};
    std::string text(*message);
    if (inCode == PresetCheckError::ForbiddenWord)
    {
        std::string word = ToLowerCopy(GetForbiddenPresetNameWord());
        if (!word.empty())
            word.replace(0, 1, ToUpperCopy(word.substr(0, 1)));
        text.append("\"").append(word).append("\"");
    }
    return text;
}

std::string_view GetPresetCheckFixDescription(PresetCheckError inCode) noexcept
{
    const std::string_view* description = FindInTable(PresetCheckFixDescriptions, inCode);
    return description != nullptr ? *description : std::string_view();
}

void SetForbiddenPresetNameWord(std::string_view inWord)
{
    ForbiddenWordSetting& setting = ForbiddenWord();
    const std::lock_guard lock(setting.mMutex);
    setting.mWord = inWord;
}

std::string GetForbiddenPresetNameWord()
{
    ForbiddenWordSetting& setting = ForbiddenWord();
    const std::lock_guard lock(setting.mMutex);
    return setting.mWord;
}

bool PresetNameHoldsForbiddenWord(std::string_view inName)
{
    const std::string word = ToLowerCopy(GetForbiddenPresetNameWord());
    return !word.empty() && ToLowerCopy(inName).find(word) != std::string::npos;
}

} // namespace Velmora::JuceVelmoraLib

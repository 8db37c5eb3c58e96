// The automatic repairs of validation findings, made in each finding's own copy of the preset.

#include "jucevelmoralib/src/core/SoundDesign/PresetValidator.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetCheckMessages.h"

#include "basictools/stlutils/utils.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

namespace {

using Kind = PresetCheckError;

bool IsDigit(char inChar) noexcept { return inChar >= '0' && inChar <= '9'; }
bool IsUpper(char inChar) noexcept { return inChar >= 'A' && inChar <= 'Z'; }

char Upper(char inChar) noexcept { return inChar >= 'a' && inChar <= 'z' ? static_cast<char>(inChar - 'a' + 'A') : inChar; }

bool NeedsCapital(std::string_view inWord) { return !inWord.empty() && !IsSmallWord(inWord) && !IsDigit(inWord.front()); }

void RebuildPath(PresetCheckResult& ioFinding, const std::string& inRootFolder)
{
    const PresetDataId& id = ioFinding.mPreset.mId;
    const std::string base =
        inRootFolder + "/" + GetInstrumentNameFromKey(static_cast<uint32_t>(std::max(id.mInstrumentKey, 0)), true);
    ioFinding.mDisplayPath = GetPresetPath(id, base, id.mFactory);
}

void TrimEnd(std::string& ioText)
{
    const size_t last = ioText.find_last_not_of(" \t\n\v\f\r");
    ioText.erase(last == std::string::npos ? 0 : last + 1);
}

void TrimBoth(std::string& ioText)
{
    TrimEnd(ioText);
    ioText.erase(0, std::min(ioText.size(), ioText.find_first_not_of(" \t\n\v\f\r")));
}

} // namespace

bool CapitaliseNameWords(std::string& ioName)
{
    std::vector<std::string> words = SplitString(ioName, " ", SplitMode::WholeSeparator);
    if (ioName.starts_with(' '))
        words.insert(words.begin(), std::string());
    bool changed = false;
    for (std::string& word : words)
        if (NeedsCapital(word) && Upper(word.front()) != word.front())
        {
            word.front() = Upper(word.front());
            changed = true;
        }
    if (changed)
    {
        std::string joined;
        for (size_t i = 0; i < words.size(); ++i)
            joined += (i == 0 ? "" : " ") + words[i];
        ioName = joined;
    }
    return std::all_of(words.begin(), words.end(),
                       [](const std::string& inWord) { return !NeedsCapital(inWord) || IsUpper(inWord.front()); });
}

bool FixPresetFinding(PresetCheckResult& ioFinding, const std::string& inRootFolder, IPresetManager* inManager)
{
    PresetData& preset = ioFinding.mPreset;
    PresetDataId& id = preset.mId;
    if (id.mName.empty() || id.mBank.empty())
        return false;
    const auto renamed = [&](bool inResult) {
        RebuildPath(ioFinding, inRootFolder);
        return inResult;
    };
    switch (static_cast<Kind>(ioFinding.mProblemCode))
    {
    case Kind::CommentCapital:
        if (id.mComment.empty())
            return false;
        id.mComment.front() = Upper(id.mComment.front());
        return IsUpper(id.mComment.front()) || IsDigit(id.mComment.front()) ||
               (id.mInstrumentKey == 26 && id.mComment.starts_with(".IN"));
    case Kind::CommentFullStop:
        TrimEnd(id.mComment);
        id.mComment += ".";
        return true;
    case Kind::NameOpeningParenthesis:
        ReplaceAll(id.mName, "( ", "(");
        return renamed(id.mName.find("( ") == std::string::npos);
    case Kind::NameClosingParenthesis:
        ReplaceAll(id.mName, " )", ")");
        return renamed(id.mName.find(" )") == std::string::npos);
    case Kind::NameUnderscore:
        ReplaceAll(id.mName, "_", " ");
        return renamed(id.mName.find('_') == std::string::npos);
    case Kind::NameWordCapitals: return renamed(CapitaliseNameWords(id.mName));
    case Kind::PackUnderscore:
        ReplaceAll(id.mBank, "_", " ");
        TrimBoth(id.mBank);
        return renamed(id.mBank.find('_') == std::string::npos);
    case Kind::InstrumentVariation:
        for (int part = 0; part <= 2; ++part)
            if (!IsVariationConsistent(preset, part))
            {
                UpdateVariationFromParameter(preset, part);
                break;
            }
        return true;
    case Kind::FactoryFlag:
        if (!id.mFactory)
        {
            id.mFactory = true;
            RebuildPath(ioFinding, inRootFolder);
        }
        return true;
    case Kind::FavoriteFlag: id.mLiked = false; return true;
    case Kind::Styles: RemoveUnknownStyles(id); return true;
    case Kind::Subtype: FixTypeFromSubtype(id); return true;
    case Kind::MacroRange:
    {
        if (inManager == nullptr)
            return false;
        inManager->ApplyPresetData(preset);
        if (!inManager->RepairMacroValues())
            return false;
        const PresetData current = inManager->GetCurrentPresetData();
        preset.mFloatValues = current.mFloatValues;
        preset.mStringValues = current.mStringValues;
        return true;
    }
    case Kind::MainSlotMacro: RemoveMacrosParameters(preset, 0, 0, false); return true;
    case Kind::PartsActive:
        if (id.mInstrumentKey == 60)
            for (const char* key : {"Part1_OnOff", "Part2_OnOff"})
                if (auto found = preset.mFloatValues.find(key); found != preset.mFloatValues.end() && found->second <= 0.5f)
                    found->second = 1.0f;
        return true;
    case Kind::ReservedStateParameter: PresetData::RemoveReservedStateParameters(preset); return true;
    case Kind::ControlPanelAssignments:
        PresetData::RemoveParameters(preset,
                                     {"HardwareMappingChanged", "_Slot1_HardwareMappingChanged", "_Slot2_HardwareMappingChanged"},
                                     {});
        return true;
    case Kind::PackWordCapitals: return renamed(CapitaliseNameWords(id.mBank));
    default: return true;
    }
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager

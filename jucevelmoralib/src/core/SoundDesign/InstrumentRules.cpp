// The per-instrument rules: how presets of some instruments must be set up to play well from the
// preset player's fixed controls, and the sound-design guidelines of two instruments.

#include "jucevelmoralib/src/core/SoundDesign/PresetValidator.h"

#include "jucevelmoralib/src/core/PresetBrowser/PresetCheckMessages.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <regex>
#include <sstream>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

namespace {

// A missing key reads as 0 and stays missing.
float Read(const PresetData& inPreset, const std::string& inKey)
{
    const auto found = inPreset.mFloatValues.find(inKey);
    return found != inPreset.mFloatValues.end() ? found->second : 0.0f;
}

void Set(PresetData& ioPreset, const std::string& inKey, float inValue)
{
    ioPreset.mFloatValues[inKey] = inValue;
}

void Log(const PresetData& inPreset, const std::string& inTag, const std::string& inText)
{
    VLOG("common", CLog::kWarning, "[", inTag, "] ", inPreset.mId.mName, inText);
}

void CheckModWheelUse(PresetCheckResultContainer& ioWarnings, const PresetData& inPreset)
{
    if (const float value = Read(inPreset, "VST3_CtrlModWheel"); value != 0.0f)
        AddGuidelineLine(ioWarnings, inPreset, "Mod Wheel activated " + FormatFixedSix(value));
}

bool IsTemplate(const PresetData& inPreset)
{
    return inPreset.mId.mType == "Template";
}

struct FxRow
{
    float mSelector;
    const char* mSwitch;
};
constexpr std::array<FxRow, 5> kFxRows{{{0.0f, "Flanger On/Off"},
                                        {0.25f, "Phaser On/Off"},
                                        {0.5f, "Chorus On/Off"},
                                        {0.75f, "Delay On/Off"},
                                        {1.0f, "Overdrive On/Off"}}};

std::string FxSlot(int inSlot)
{
    return "FX " + std::to_string(inSlot);
}

const FxRow* FindFxRow(float inValue)
{
    const auto row =
        std::find_if(kFxRows.begin(), kFxRows.end(), [&](const FxRow& inRow) { return inRow.mSelector == inValue; });
    return row != kFxRows.end() ? &*row : nullptr;
}

bool IsFxSlotActive(PresetCheckResultContainer& ioWarnings, const PresetData& inPreset, int inSlot)
{
    const FxRow* row = FindFxRow(Read(inPreset, FxSlot(inSlot)));
    if (row == nullptr)
    {
        ioWarnings.Add(static_cast<int>(PresetCheckError::OrganConversion), "[Orlaine] " + inPreset.mId.mName,
                       inPreset);
        return false;
    }
    return Read(inPreset, row->mSwitch) > 0.0f;
}

std::vector<std::string> ListActiveFxSlots(const PresetData& inPreset)
{
    std::vector<std::string> active;
    for (int k = 1; k <= 5; ++k)
        if (const FxRow* row = FindFxRow(Read(inPreset, FxSlot(k)));
            row != nullptr && Read(inPreset, row->mSwitch) != 0.0f)
            active.emplace_back(row->mSwitch);
    return active;
}

void CheckFxSlotOrder(PresetCheckResultContainer& ioIssues, PresetCheckResultContainer& ioWarnings,
                      PresetData& ioPreset, bool& ioRunFlag)
{
    const std::vector<std::string> active = ListActiveFxSlots(ioPreset);
    int slot = 1;
    while (slot <= 5 && IsFxSlotActive(ioWarnings, ioPreset, slot))
        ++slot;
    if (slot > 5)
    {
        AddGuidelineLine(ioWarnings, ioPreset, "All slots active. Knob 5 will not be accessible on Quill Bay");
        return;
    }
    if (!IsFxSlotActive(ioWarnings, ioPreset, 5))
        return;
    AddGuidelineLine(ioWarnings, ioPreset, "FX 5 active will not be accessible on Quill Bay - please reorder your fx");
    std::vector<float> order;
    for (const std::string& name : active)
        for (const FxRow& row : kFxRows)
            if (name == row.mSwitch)
                order.push_back(row.mSelector);
    for (const FxRow& row : kFxRows)
        if (std::find(active.begin(), active.end(), row.mSwitch) == active.end())
            order.push_back(row.mSelector);
    if (order.size() != 5)
    {
        ioIssues.Add(static_cast<int>(PresetCheckError::AlgorithmError), "[Orlaine] " + ioPreset.mId.mName, ioPreset);
        return;
    }
    for (int k = 1; k <= 5; ++k)
        Set(ioPreset, FxSlot(k), order[static_cast<size_t>(k - 1)]);
    ioRunFlag = true;
    if (ListActiveFxSlots(ioPreset) != active)
        AddGuidelineFailure(ioIssues, ioPreset, "Conversion failed");
}

void CheckSectionVolumes(PresetCheckResultContainer& ioWarnings, PresetData& ioPreset, bool& ioRunFlag)
{
    const bool bass = Read(ioPreset, "Contrabass") > 0.0f || Read(ioPreset, "Cello") > 0.0f;
    if (Read(ioPreset, "Bass Volume") == 0.0f && bass)
    {
        AddGuidelineLine(
            ioWarnings, ioPreset,
            "Some Bass instrument active but Bass Volume is 0 => disable Contrabass and Cello and set Bass "
            "Volume to 0.5 for QB integration");
        Set(ioPreset, "Bass Volume", 0.5f);
        Set(ioPreset, "Contrabass", 0.0f);
        Set(ioPreset, "Cello", 0.0f);
        ioRunFlag = true;
    }
    constexpr std::array<const char*, 5> kUpper{"Violin", "Viola", "Trumpet", "Humana", "Horn"};
    const bool upper =
        std::any_of(kUpper.begin(), kUpper.end(), [&](const char* inKey) { return Read(ioPreset, inKey) > 0.0f; });
    if (Read(ioPreset, "Upper Volume") == 0.0f && upper)
    {
        AddGuidelineLine(ioWarnings, ioPreset,
                         "Some Upper instrument active but Upper Volume is 0 => disable Violin, Viola, Trumpet, Horn "
                         "and Humana and set Upper Volume to 0.5 for QB integration");
        Set(ioPreset, "Upper Volume", 0.5f);
        for (const char* key : {"Violin", "Viola", "Trumpet", "Horn", "Humana"})
            Set(ioPreset, key, 0.0f);
        ioRunFlag = true;
    }
}

void CheckLfoToCutoffSlot(PresetCheckResultContainer& ioWarnings, PresetData& ioPreset, bool& ioRunFlag)
{
    constexpr float kLfo = 0.53333336f;
    constexpr float kCutoff = 0.31428573f;
    const auto slotKey = [](int inSlot, const char* inPart) { return "MODULATION0" + std::to_string(inSlot) + inPart; };
    bool routed = false;
    int freeSlot = 0;
    for (int k = 1; k <= 8; ++k)
    {
        const float input = Read(ioPreset, slotKey(k, "_INPUT"));
        if (input == kLfo && Read(ioPreset, slotKey(k, "_OUTPUT")) == kCutoff)
            routed = true;
        if (input == 0.8f)
            freeSlot = k;
    }
    if (!routed)
    {
        std::string text = "LFO must be connected on CUTOFF on modulation matrix";
        if (freeSlot != 0)
            text += " (Slot " + std::to_string(freeSlot) + " Available)";
        AddGuidelineLine(ioWarnings, ioPreset, text);
        if (freeSlot != 0)
        {
            Set(ioPreset, slotKey(freeSlot, "_INPUT"), kLfo);
            Set(ioPreset, slotKey(freeSlot, "_AMOUNT"), 0.5f);
            Set(ioPreset, slotKey(freeSlot, "_OUTPUT"), kCutoff);
            Log(ioPreset, "Brume", " (modified)");
            ioRunFlag = true;
        }
    }
    if (Read(ioPreset, "TRAPPE_MODUL") == 0.0f)
        AddGuidelineLine(ioWarnings, ioPreset, "Modulation Matrix OFF");
    CheckModWheelUse(ioWarnings, ioPreset);
}

void CheckLfoModulation(PresetCheckResultContainer& ioIssues, PresetCheckResultContainer& ioWarnings,
                        PresetData& ioPreset, bool& ioRunFlag)
{
    const auto source = [](int inSlot) { return "Modulation " + std::to_string(inSlot) + " Source"; };
    if (Read(ioPreset, "VCF Modulation Source") != 0.0f)
        return;
    if (Read(ioPreset, "VCO1 Modulation Source") != 0.0f && Read(ioPreset, "VCO1 Mix") != 0.5f)
        return;
    if (Read(ioPreset, "VCO2 Modulation Source") != 0.0f && Read(ioPreset, "VCO2 Mix") != 0.5f)
        return;
    for (float routedValue : {0.875f, 1.0f})
        for (int k = 1; k <= 8; ++k)
            if (Read(ioPreset, source(k)) == routedValue)
                return;
    AddGuidelineLine(ioWarnings, ioPreset, "LFO not connected on modulation matrix / filter / vco1 / vco2");
    if (ioRunFlag)
        return;
    for (int k = 1; k <= 8; ++k)
        if (Read(ioPreset, source(k)) == 0.0f)
        {
            Set(ioPreset, source(k), 0.875f);
            Set(ioPreset, "Modulation " + std::to_string(k) + " Amount", 0.5f);
            Set(ioPreset, "Modulation " + std::to_string(k) + " Destination", 0.30769232f);
            Log(ioPreset, "Kolt", " (modified)");
            ioRunFlag = true;
            return;
        }
    AddGuidelineFailure(ioIssues, ioPreset, "LFO not connected - no empty slot");
}

void CheckMatrixLine1(PresetCheckResultContainer& ioWarnings, PresetData& ioPreset, bool& ioRunFlag)
{
    if (Read(ioPreset, "SYNTH_MODE") != 0.0f && Read(ioPreset, "MATRIX_LINE_1") == 0.0f)
    {
        AddGuidelineLine(ioWarnings, ioPreset, "LFO not connected");
        Set(ioPreset, "MATRIX_LINE_1", 64.0f);
        Set(ioPreset, "MATRIX_AMOUNT1", 0.0f);
        Log(ioPreset, "Avalen", " (modified)");
        ioRunFlag = true;
    }
    CheckModWheelUse(ioWarnings, ioPreset);
}

void CheckSustainAndChorus(PresetCheckResultContainer& ioWarnings, PresetData& ioPreset, bool& ioRunFlag)
{
    if (Read(ioPreset, "SUSTAIN_TIME") != 0.0f && Read(ioPreset, "PEDALE_SUSTAIN_ON") == 0.0f)
        AddGuidelineLine(ioWarnings, ioPreset, "Sustain Time defined but Pedal not activated");
    if (Read(ioPreset, "SUSTAIN_TIME") == 0.0f)
    {
        AddGuidelineLine(ioWarnings, ioPreset, "Sustain Time = 0, No Sustain Effect");
        Log(ioPreset, "Dunmor", " (modified)");
        Set(ioPreset, "SUSTAIN_TIME", 1.0f);
        Set(ioPreset, "PEDALE_SUSTAIN_ON", 1.0f);
        ioRunFlag = true;
    }
    if (Read(ioPreset, "ON_CHORUS") == 0.0f && Read(ioPreset, "TYPE_CHORUS") == 0.0f &&
        Read(ioPreset, "DEPTH_CHORUS") == 0.0f)
        AddGuidelineLine(ioWarnings, ioPreset,
                         "Chorus Off / Tremolo Off / Depth = 0. Set the depth to a value > 0 to improve efficiency "
                         "into Quill Bay");
    CheckModWheelUse(ioWarnings, ioPreset);
}

void CheckEnvelopeAmounts(PresetCheckResultContainer& ioWarnings, const PresetData& inPreset)
{
    constexpr std::array<const char*, 5> kAmounts{"AMOUNT_FM3_OSC1", "AMOUNT_FM3_OSC2", "AMOUNT_FM3_OSC3",
                                                  "AMOUNT_FM2_FILTER", "AMOUNT_AM_EXP_VCA"};
    if (std::all_of(kAmounts.begin(), kAmounts.end(), [&](const char* inKey) { return Read(inPreset, inKey) == 0.0f; }))
        AddGuidelineLine(ioWarnings, inPreset, "Amount ADSR empty");
    CheckModWheelUse(ioWarnings, inPreset);
}

void CheckEnvelopeAndLfoRouting(PresetCheckResultContainer& ioIssues, PresetCheckResultContainer& ioWarnings,
                                PresetData& ioPreset, bool& ioRunFlag)
{
    const auto slot = [](int inSlot, const char* inPart) { return "Voice1_ModSlot" + std::to_string(inSlot) + inPart; };
    const auto envelope = [](int inN) { return static_cast<float>(10 + inN) / 27.0f; };
    const auto lfo = [](int inN) { return static_cast<float>(15 + inN) / 27.0f; };
    const float filterFreq = 7.0f / 47.0f;
    const float filterRes = 8.0f / 47.0f;
    const float vca2 = 10.0f / 47.0f;
    const auto isEnvelope = [&](float inValue)
    {
        for (int n = 1; n <= 5; ++n)
            if (inValue == envelope(n))
                return true;
        return false;
    };
    const auto isLfo = [&](float inValue)
    {
        for (int n = 1; n <= 5; ++n)
            if (inValue == lfo(n))
                return true;
        return false;
    };

    bool envToFilter = false;
    for (int k = 1; k <= 40; ++k)
    {
        const float dest = Read(ioPreset, slot(k, "_dest"));
        if ((dest == filterFreq || dest == filterRes) && isEnvelope(Read(ioPreset, slot(k, "_src"))))
            envToFilter = true;
    }
    if (!envToFilter)
    {
        AddGuidelineLine(ioWarnings, ioPreset, "No Envelope assigned to filter");
        int freeSlot = 0;
        for (int k = 1; k <= 40 && freeSlot == 0; ++k)
            if (Read(ioPreset, slot(k, "_src")) == 0.0f)
                freeSlot = k;
        std::vector<float> inputs;
        for (int k = 1; k <= 40; ++k)
            inputs.push_back(Read(ioPreset, slot(k, "_src")));
        inputs.push_back(Read(ioPreset, "Voice1_Lag_In"));
        for (int t = 1; t <= 2; ++t)
            inputs.push_back(Read(ioPreset, "Voice1_Track" + std::to_string(t) + "_Input"));
        for (int m = 1; m <= 4; ++m)
            inputs.push_back(Read(ioPreset, "Voice1_LFO" + std::to_string(m) + "_Input"));
        int unused = 0;
        for (int n = 1; n <= 5 && unused == 0; ++n)
            if (std::find(inputs.begin(), inputs.end(), envelope(n)) == inputs.end())
                unused = n;
        if (unused == 0 || freeSlot == 0)
            AddGuidelineFailure(ioIssues, ioPreset, "No Env mapped on Filter Freq/Res - no Env available");
        else
        {
            Log(ioPreset, "Tessary",
                " (failed). Assign unused Env " + std::to_string(unused) + " to Filter Freq on modulation slot " +
                    std::to_string(freeSlot));
            Set(ioPreset, slot(freeSlot, "_src"), envelope(unused));
            Set(ioPreset, slot(freeSlot, "_dest"), filterFreq);
            Set(ioPreset, slot(freeSlot, "_amount"), 0.5f);
            const std::string env = "Voice1_Env" + std::to_string(unused);
            Set(ioPreset, env + "_Delay", 0.0f);
            Set(ioPreset, env + "_Attack", 0.0f);
            Set(ioPreset, env + "_Decay", 26.0f / 63.0f);
            Set(ioPreset, env + "_Sustain", 0.0f);
            Set(ioPreset, env + "_Release", 0.0f);
            Set(ioPreset, env + "_Amp", 1.0f);
            ioRunFlag = true;
        }
    }
    bool envToVca = false;
    bool lfoToCutoff = false;
    for (int k = 1; k <= 40; ++k)
    {
        const float dest = Read(ioPreset, slot(k, "_dest"));
        const float src = Read(ioPreset, slot(k, "_src"));
        envToVca = envToVca || (std::fabs(dest - vca2) <= 1e-5f && isEnvelope(src));
        lfoToCutoff = lfoToCutoff || (isLfo(src) && std::fabs(dest - filterFreq) <= 1e-5f);
    }
    if (!envToVca)
        AddGuidelineFailure(ioIssues, ioPreset, "No Env mapped on VCA2");
    if (!lfoToCutoff)
        AddGuidelineLine(ioWarnings, ioPreset, "No LFO as input of CUTOFF on modulation");
}

void CheckVoiceSlots(PresetCheckResultContainer& ioWarnings, const PresetData& inPreset)
{
    if (inPreset.mChildren.size() != 10)
        return;
    int lastEmpty = -1;
    int used = 0;
    for (int i = 0; i < 10; ++i)
    {
        if (inPreset.mChildren[static_cast<size_t>(i)].mName == "Empty")
        {
            lastEmpty = i;
            continue;
        }
        ++used;
        if (i > 3 && lastEmpty >= 0 && lastEmpty <= 3)
            Log(inPreset, "Pellow",
                " (failed). There is an empty slot on the 4 first slot, but more than 4 slot defined.");
    }
    if (used > 8)
        AddGuidelineLine(
            ioWarnings, inPreset,
            "More than 8 Voices defined, cannot access all voices level in Quill Bay (8 faders available)");
}

void CheckDefaultMacroNames(PresetCheckResultContainer& ioWarnings, const PresetData& inPreset)
{
    if (GetPresetStringValue(inPreset, "Macro 3 Name") == "Carr Env RM" ||
        GetPresetStringValue(inPreset, "Macro 4 Name") == "Mods Env RM")
        AddGuidelineLine(ioWarnings, inPreset,
                         "Default Macro. Probably no real effect => please make sure the macros are well connected and "
                         "update the name to what the macro do");
}

void CheckEqualizerDefaults(PresetCheckResultContainer& ioWarnings, PresetData& ioPreset, bool& ioRunFlag)
{
    for (const char* shelf : {"Low", "High"})
    {
        const std::string base = std::string("Equalizer ") + shelf + " Shelf";
        if (Read(ioPreset, base + " Active") == 0.0f)
        {
            AddGuidelineLine(ioWarnings, ioPreset, base + " Not Active");
            Set(ioPreset, base + " Active", 1.0f);
            Set(ioPreset, base + " Gain", 0.5f);
            ioRunFlag = true;
        }
    }
    for (int i = 1; i <= 3; ++i)
    {
        const std::string band = "Equalizer Band " + std::to_string(i);
        if (Read(ioPreset, band + " Gain") != 0.5f && Read(ioPreset, band + " Active") != 0.0f)
            continue;
        if (Read(ioPreset, band + " Q") != 0.1f)
        {
            AddGuidelineLine(ioWarnings, ioPreset,
                             "Bad Equalizer Band " + std::to_string(i) + " Q default value -> set to 0.1f");
            Set(ioPreset, band + " Q", 0.1f);
            ioRunFlag = true;
        }
    }
    if (ioRunFlag)
        Log(ioPreset, "Tavola", " (modified).");
}

// A switch that the preset holds and that is off gets a line; an absent one says nothing.
void ReportSwitchOff(PresetCheckResultContainer& ioWarnings, const PresetData& inPreset, const std::string& inKey)
{
    if (const auto found = inPreset.mFloatValues.find(inKey);
        found != inPreset.mFloatValues.end() && found->second == 0.0f)
        AddGuidelineLine(ioWarnings, inPreset, ": " + inKey + " is OFF");
}

void CheckNamedMacrosAndEffects(PresetCheckResultContainer& ioWarnings, const PresetData& inPreset)
{
    const PresetDataId& id = inPreset.mId;
    const bool completeMulti = id.mMode == 1 && id.GetInstrumentPart1() != 0 && id.GetInstrumentPart2() != 0;
    const std::string prefix = completeMulti ? "" : "_Slot1_";
    for (int d = 1; d <= 4; ++d)
    {
        if (GetPresetStringValue(inPreset, "__Macro" + std::to_string(d) + "_Name").empty())
            continue;
        bool mapped = false;
        for (int j = 1; j <= 4 && !mapped; ++j)
        {
            const auto found =
                inPreset.mStringValues.find(prefix + "Macro" + std::to_string(d) + "_Mapped" + std::to_string(j));
            if (found == inPreset.mStringValues.end())
                continue;
            mapped = IsMappedMacroValue(found->second);
        }
        if (!mapped)
            AddGuidelineLine(ioWarnings, inPreset,
                             "Macro " + std::to_string(d) + " has a defined name but no assigned paramaters");
    }
    for (const char* key : {"FX1_OnOff", "FX2_OnOff", "MasterDelay_OnOff", "MasterReverb_OnOff"})
        ReportSwitchOff(ioWarnings, inPreset, key);
}

struct LustraneClass
{
    int mSourceCount;
    int mModWheel;
    int mMacro1;
};

LustraneClass GetLustraneClass(const std::string& inVersion)
{
    if (inVersion < "1.2")
        return {26, 18, 12};
    if (inVersion < "2.81.1")
        return {27, 18, 12};
    if (inVersion < "3.1.2")
        return {29, 20, 14};
    return {31, 22, 16};
}

int SourceIndex(int inCount, float inValue)
{
    if (inCount <= 0)
        return 0;
    const double scaled = std::trunc(static_cast<double>(inCount) * static_cast<double>(inValue));
    return static_cast<int>(std::clamp(scaled, 0.0, static_cast<double>(inCount - 1)));
}

} // namespace

void CheckLustraneGuidelines(PresetCheckResultContainer& ioIssues, PresetCheckResultContainer& ioWarnings,
                             const PresetData& inPreset)
{
    if (inPreset.mId.mInstrumentKey != 22 || inPreset.mId.mName == "Default")
        return;
    static const std::regex kHighlight("^Highlight_.*");
    static const std::regex kModWheel("^Modulations_.*?_MW_Amount.*");
    static const std::regex kSideChain("^Modulations_.*?_SideChain");
    static const std::regex kCombinateSource("^Combinate.*?_Source");
    static const std::regex kCombinateMod("^Combinate.*?_Mod");
    static const std::regex kMacroAmount("^Modulations_.*?_Macro ([1-4])_Amount.*");

    int highlighted = 0;
    for (const auto& entry : inPreset.mStringValues)
        if (std::regex_match(entry.first, kHighlight))
            ++highlighted;
    const std::string& version = inPreset.mId.mInstrumentVersion;
    const LustraneClass versionClass = GetLustraneClass(version);
    int modWheel = 0;
    std::array<int, 4> macros{};
    bool fx1 = false;
    bool fx2 = false;
    bool noVersion = false;
    for (const auto& [key, value] : inPreset.mFloatValues)
    {
        if (std::regex_match(key, kModWheel))
            ++modWheel;
        if (std::regex_match(key, kSideChain) || std::regex_match(key, kCombinateSource) ||
            std::regex_match(key, kCombinateMod) || key == "VCA_Source")
        {
            if (version.empty())
                noVersion = true;
            else
            {
                const int source = SourceIndex(versionClass.mSourceCount, value);
                if (source == versionClass.mModWheel)
                    ++modWheel;
                if (source >= versionClass.mMacro1 && source <= versionClass.mMacro1 + 3)
                    ++macros[static_cast<size_t>(source - versionClass.mMacro1)];
            }
        }
        if (std::smatch match; std::regex_search(key, match, kMacroAmount))
            ++macros[static_cast<size_t>(match[1].str()[0] - '1')];
        if (key == "FX1_ModuleType" && value > 0.0f)
            fx1 = true;
        if (key == "FX2_ModuleType" && value > 0.0f)
            fx2 = true;
    }
    if (noVersion)
    {
        VLOG("Preset Guideline", CLog::kError, "No Lustrane version in the preset");
        AddGuidelineFailure(ioIssues, inPreset, "ERROR : No Lustrane version in the preset");
    }
    if (highlighted < 2 || highlighted > 8)
        AddGuidelineLine(ioWarnings, inPreset,
                         ": Invalid number (2-8) of highlighted parameters. Current: " + std::to_string(highlighted));
    if (modWheel == 0)
        AddGuidelineLine(ioWarnings, inPreset, ": Modwheel is not assigned");
    for (size_t m = 0; m < macros.size(); ++m)
        if (macros[m] == 0)
            AddGuidelineLine(ioWarnings, inPreset, ": Macro" + std::to_string(m + 1) + " is not assigned");
    if (!fx1 || !fx2)
        AddGuidelineLine(ioWarnings, inPreset, ": Invalid FX configuration");
}

void CheckPolySynthGuidelines(PresetCheckResultContainer& ioIssues, PresetCheckResultContainer& ioWarnings,
                              const PresetData& inPreset)
{
    if (inPreset.mId.mInstrumentKey != 51 || inPreset.mId.mName == "Default")
        return;
    bool modWheel = false;
    for (int i = 5; i <= 10 && !modWheel; ++i)
        modWheel = Read(inPreset, "ModMatrixAmount_Src8_Dest" + std::to_string(i)) != 0.5f &&
                   Read(inPreset, "ModMatrixDest" + std::to_string(i)) != 0.0f;
    if (!modWheel)
        AddGuidelineFailure(ioIssues, inPreset, ": Modwheel is not assigned");
    for (int f = 1; f <= 2; ++f)
    {
        const std::string fx = "FX" + std::to_string(f);
        if (Read(inPreset, fx + "_ModuleType") == 0.0f)
            AddGuidelineFailure(ioIssues, inPreset, ": No FX is selected on slot " + std::to_string(f));
        if (Read(inPreset, fx + "_Bypass") == 0.0f)
            AddGuidelineFailure(ioIssues, inPreset, ": FX " + std::to_string(f) + " is bypassed");
    }
    const float unisonValue = Read(inPreset, "UnisonNb");
    const float polyValue = Read(inPreset, "Polyphony");
    const float unisonOn = Read(inPreset, "UnisonOn");
    const int p = SourceIndex(10, polyValue);
    if (p > 7)
        return;
    const int u = SourceIndex(8, unisonValue);
    const int poly = p + 1;
    const int unison = u + 1;
    if (p < u)
        AddGuidelineLine(ioWarnings, inPreset,
                         "Uni = " + std::to_string(unison) + " and poly = " + std::to_string(poly) +
                             ". You should consider changing the poly to " + std::to_string(poly * unison));
    if (poly == 4 && unison == 4 && unisonOn <= 0.5f)
        AddGuidelineLine(ioWarnings, inPreset, "Poly and unison are equal to 4. Maybe switch to 8/8 configuration");
}

void CheckInstrumentRules(PresetCheckResultContainer& ioIssues, PresetCheckResultContainer& ioWarnings,
                          PresetData& ioPreset, bool& ioRunFlag)
{
    const int32_t key = ioPreset.mId.mInstrumentKey;
    const bool notTemplate = !IsTemplate(ioPreset);
    switch (key)
    {
    case 14:
        CheckFxSlotOrder(ioIssues, ioWarnings, ioPreset, ioRunFlag);
        break;
    case 12:
        CheckSectionVolumes(ioWarnings, ioPreset, ioRunFlag);
        break;
    case 3:
        if (notTemplate)
            CheckLfoToCutoffSlot(ioWarnings, ioPreset, ioRunFlag);
        break;
    case 7:
        if (notTemplate)
            CheckModWheelUse(ioWarnings, ioPreset);
        break;
    case 8:
        if (notTemplate)
            CheckLfoModulation(ioIssues, ioWarnings, ioPreset, ioRunFlag);
        break;
    case 6:
        if (notTemplate)
            CheckMatrixLine1(ioWarnings, ioPreset, ioRunFlag);
        break;
    case 4:
        CheckSustainAndChorus(ioWarnings, ioPreset, ioRunFlag);
        break;
    case 5:
        CheckEnvelopeAmounts(ioWarnings, ioPreset);
        break;
    case 13:
        CheckEnvelopeAndLfoRouting(ioIssues, ioWarnings, ioPreset, ioRunFlag);
        break;
    case 26:
        CheckVoiceSlots(ioWarnings, ioPreset);
        break;
    case 25:
        CheckDefaultMacroNames(ioWarnings, ioPreset);
        break;
    case 28:
        CheckEqualizerDefaults(ioWarnings, ioPreset, ioRunFlag);
        break;
    case 60:
        CheckNamedMacrosAndEffects(ioWarnings, ioPreset);
        break;
    case 22:
        CheckLustraneGuidelines(ioIssues, ioWarnings, ioPreset);
        break;
    case 51:
        CheckPolySynthGuidelines(ioIssues, ioWarnings, ioPreset);
        break;
    default:
        break;
    }
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager

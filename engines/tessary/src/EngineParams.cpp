#include "EngineParams.h"

#include "basictools/mapping/MappingDisplay.h"
#include "basictools/mapping/PotardMappingVariant.h"

#include <array>
#include <cmath>

namespace Velmora::TessaryEngine {

namespace {

using MappingTools::PotardMappingVariant;

constexpr ParamSpec Cont(std::string_view inName, float inMin, float inMax, float inDefault,
                         Curve inCurve = Curve::Linear, float inOrder = 0.0f)
{
    return {inName, ParamKind::Continuous, 0, inCurve, inOrder, inMin, inMax, inDefault};
}
constexpr ParamSpec Items(std::string_view inName, int32_t inCount, int32_t inDefault)
{
    return {inName, ParamKind::Items, inCount, Curve::Linear, 0.0f, 0.0f, 1.0f, static_cast<float>(inDefault)};
}
constexpr ParamSpec Output(std::string_view inName, int32_t inCount)
{
    return {inName, ParamKind::Output, inCount, Curve::Linear, 0.0f, 0.0f, 1.0f, 0.0f};
}

// ln(20000 / 20) and ln(50 / 0.01): exponential frequency curves.
constexpr float kCutoffOrder = 6.907755f;
constexpr float kLfoRateOrder = 8.517193f;
constexpr float kMaxTime = 10.0f;
constexpr float kMaxGlide = 5.0f;

constexpr ParamSpec Env(std::string_view inName, EnvParam inParam, bool inAmp)
{
    switch (inParam)
    {
    case kEnvAttack:
        return Cont(inName, 0.0f, kMaxTime, inAmp ? 0.002f : 0.005f, Curve::EnvelopeTime);
    case kEnvDecay:
        return Cont(inName, 0.0f, kMaxTime, inAmp ? 0.3f : 0.4f, Curve::EnvelopeTime);
    case kEnvSustain:
        return Cont(inName, 0.0f, 100.0f, inAmp ? 80.0f : 30.0f);
    case kEnvRelease:
        return Cont(inName, 0.0f, kMaxTime, inAmp ? 0.25f : 0.3f, Curve::EnvelopeTime);
    case kEnvAttackCurve:
        return Cont(inName, 0.0f, 100.0f, 0.0f);
    case kEnvDecayCurve:
        return Cont(inName, 0.0f, 100.0f, 70.0f);
    default:
        return Cont(inName, 0.0f, 100.0f, inAmp ? 70.0f : 0.0f);
    }
}

constexpr ParamSpec Osc(std::string_view inName, OscParam inParam, bool inSecond)
{
    switch (inParam)
    {
    case kOscWave:
        return Items(inName, kWaveCount, kWaveSaw);
    case kOscOctave:
        return Items(inName, 7, 3);
    case kOscSemitone:
        return Items(inName, 25, 12);
    case kOscFine:
        return Cont(inName, -100.0f, 100.0f, inSecond ? 7.0f : 0.0f);
    case kOscPulseWidth:
        return Cont(inName, 5.0f, 95.0f, 50.0f);
    default:
        return Cont(inName, -60.0f, 0.0f, inSecond ? -6.0f : 0.0f);
    }
}

constexpr ParamSpec Lfo(std::string_view inName, LfoParam inParam)
{
    switch (inParam)
    {
    case kLfoShape:
        return Items(inName, kLfoShapeCount, kLfoSine);
    case kLfoRate:
        return Cont(inName, 0.01f, 50.0f, 2.0f, Curve::Exponential, kLfoRateOrder);
    case kLfoSync:
    case kLfoRetrigger:
        return Items(inName, 2, 0);
    default:
        return Items(inName, kSyncRateCount, 10);
    }
}

constexpr ParamSpec Mod(std::string_view inName, ModParam inParam)
{
    switch (inParam)
    {
    case kModSource:
        return Items(inName, kModSourceCount, kSourceNone);
    case kModDestination:
        return Items(inName, kModDestinationCount, kDestNone);
    default:
        return Cont(inName, -100.0f, 100.0f, 0.0f);
    }
}

#define TESSARY_CHANNELS(prefix)                                                                                       \
    prefix "0", prefix "1", prefix "2", prefix "3", prefix "4", prefix "5", prefix "6", prefix "7", prefix "8",        \
        prefix "9", prefix "10", prefix "11", prefix "12", prefix "13", prefix "14", prefix "15"

constexpr std::string_view kOscNames[kOscCount][kOscParamCount] = {
    {"Osc1_Wave", "Osc1_Octave", "Osc1_Semitone", "Osc1_Fine", "Osc1_PulseWidth", "Osc1_Level"},
    {"Osc2_Wave", "Osc2_Octave", "Osc2_Semitone", "Osc2_Fine", "Osc2_PulseWidth", "Osc2_Level"},
};
constexpr std::string_view kEnvNames[kEnvelopeCount][kEnvParamCount] = {
    {"AmpEnv_Attack", "AmpEnv_Decay", "AmpEnv_Sustain", "AmpEnv_Release", "AmpEnv_AttackCurve", "AmpEnv_DecayCurve",
     "AmpEnv_Velocity"},
    {"FilterEnv_Attack", "FilterEnv_Decay", "FilterEnv_Sustain", "FilterEnv_Release", "FilterEnv_AttackCurve",
     "FilterEnv_DecayCurve", "FilterEnv_Velocity"},
};
constexpr std::string_view kLfoNames[kLfoCount][kLfoParamCount] = {
    {"LFO1_Shape", "LFO1_Rate", "LFO1_Sync", "LFO1_SyncRate", "LFO1_Retrigger"},
    {"LFO2_Shape", "LFO2_Rate", "LFO2_Sync", "LFO2_SyncRate", "LFO2_Retrigger"},
};
constexpr std::string_view kModNames[kModSlotCount][kModParamCount] = {
    {"Mod1_Source", "Mod1_Destination", "Mod1_Amount"}, {"Mod2_Source", "Mod2_Destination", "Mod2_Amount"},
    {"Mod3_Source", "Mod3_Destination", "Mod3_Amount"}, {"Mod4_Source", "Mod4_Destination", "Mod4_Amount"},
    {"Mod5_Source", "Mod5_Destination", "Mod5_Amount"}, {"Mod6_Source", "Mod6_Destination", "Mod6_Amount"},
    {"Mod7_Source", "Mod7_Destination", "Mod7_Amount"}, {"Mod8_Source", "Mod8_Destination", "Mod8_Amount"},
};
constexpr std::string_view kMpePitchBendNames[kMidiChannels] = {TESSARY_CHANNELS("MPE_PitchBend_")};
constexpr std::string_view kMpeAftertouchNames[kMidiChannels] = {TESSARY_CHANNELS("MPE_Aftertouch_")};
constexpr std::string_view kMpeBrightnessNames[kMidiChannels] = {TESSARY_CHANNELS("MPE_Brightness_")};
#undef TESSARY_CHANNELS

constexpr std::array<ParamSpec, kParamCount> MakeTable()
{
    std::array<ParamSpec, kParamCount> table{};
    table[kVolume] = Cont("Volume", -60.0f, 6.0f, 0.0f);
    table[kPolyphony] = Items("Polyphony", kMaxVoices, kMaxVoices - 1);
    table[kVoiceMode] = Items("VoiceMode", kVoiceModeCount, kModePoly);
    table[kGlide] = Cont("Glide", 0.0f, kMaxGlide, 0.0f, Curve::EnvelopeTime);
    table[kBendRange] = Items("BendRange", 25, 2);
    for (uint32_t osc = 0; osc < kOscCount; ++osc)
        for (uint32_t p = 0; p < kOscParamCount; ++p)
            table[OscParamId(osc, static_cast<OscParam>(p))] =
                Osc(kOscNames[osc][p], static_cast<OscParam>(p), osc == 1);
    table[kSubWave] = Items("Sub_Wave", kSubWaveCount, kSubSquare);
    table[kSubOctave] = Items("Sub_Octave", 2, 0);
    table[kSubLevel] = Cont("Sub_Level", -60.0f, 0.0f, -60.0f);
    table[kUnisonVoices] = Items("Unison_Voices", kMaxUnison, 0);
    table[kUnisonDetune] = Cont("Unison_Detune", 0.0f, 100.0f, 20.0f);
    table[kUnisonSpread] = Cont("Unison_Spread", 0.0f, 100.0f, 50.0f);
    table[kFilterType] = Items("FilterType", kFilterTypeCount, kLowPass24);
    table[kCutoff] = Cont("Cutoff", 20.0f, 20000.0f, 1200.0f, Curve::Exponential, kCutoffOrder);
    table[kResonance] = Cont("Resonance", 0.0f, 100.0f, 20.0f);
    table[kKeyTrack] = Cont("KeyTrack", 0.0f, 100.0f, 50.0f);
    table[kDrive] = Cont("Drive", 0.0f, 24.0f, 0.0f);
    table[kFilterEnvAmount] = Cont("FilterEnvAmount", -100.0f, 100.0f, 30.0f);
    for (uint32_t env = 0; env < kEnvelopeCount; ++env)
        for (uint32_t p = 0; p < kEnvParamCount; ++p)
            table[EnvParamId(env, static_cast<EnvParam>(p))] =
                Env(kEnvNames[env][p], static_cast<EnvParam>(p), env == 0);
    for (uint32_t lfo = 0; lfo < kLfoCount; ++lfo)
        for (uint32_t p = 0; p < kLfoParamCount; ++p)
            table[LfoParamId(lfo, static_cast<LfoParam>(p))] = Lfo(kLfoNames[lfo][p], static_cast<LfoParam>(p));
    for (uint32_t slot = 0; slot < kModSlotCount; ++slot)
        for (uint32_t p = 0; p < kModParamCount; ++p)
            table[ModParamId(slot, static_cast<ModParam>(p))] = Mod(kModNames[slot][p], static_cast<ModParam>(p));
    table[kPitchBend] = Cont("PitchBend", -1.0f, 1.0f, 0.0f);
    table[kModWheel] = Cont("ModWheel", 0.0f, 100.0f, 0.0f);
    table[kAftertouch] = Cont("Aftertouch", 0.0f, 100.0f, 0.0f);
    table[kSustain] = Items("Sustain", 2, 0);
    table[kAllSoundsOff] = Items("AllSoundsOff", 2, 0);
    table[kAllNotesOff] = Items("AllNotesOff", 2, 0);
    table[kPresetLoading] = Items("PresetLoading", 2, 0);
    table[kPolyLimiter] = Items("PolyLimiter", kPolyLimiterCount, 0);
    table[kMpeEnabled] = Items("MPE_Enabled", 2, 0);
    table[kVoiceCount] = Output("VoiceCount", kMaxVoices + 1);
    table[kLevelLeft] = Output("LevelL", 0);
    table[kLevelRight] = Output("LevelR", 0);
    for (uint32_t channel = 0; channel < kMidiChannels; ++channel)
    {
        // Defaults as the plug-in's loader gives them: the bend centred, the pressure and the
        // brightness at the middle (the pressure only reaches a voice while MPE is on).
        table[kMpePitchBendFirst + channel] = Cont(kMpePitchBendNames[channel], -1.0f, 1.0f, 0.0f);
        table[kMpeAftertouchFirst + channel] = Cont(kMpeAftertouchNames[channel], 0.0f, 1.0f, 0.5f);
        table[kMpeBrightnessFirst + channel] = Cont(kMpeBrightnessNames[channel], 0.0f, 1.0f, 0.5f);
    }
    table[kMpeGlobalBrightness] = Cont("MPE_GlobalBrightness", 0.0f, 1.0f, 0.5f);
    return table;
}

constexpr std::array<ParamSpec, kParamCount> kTable = MakeTable();

PotardMappingVariant MakeMapping(const ParamSpec& inSpec)
{
    PotardMappingVariant mapping;
    switch (inSpec.mCurve)
    {
    case Curve::Exponential:
        mapping = PotardMappingVariant(MappingTools::ExponentialPotardMapping(inSpec.mOrder));
        break;
    case Curve::EnvelopeTime:
        mapping = PotardMappingVariant(MappingTools::EnvelopeTimePotardMapping());
        break;
    case Curve::Linear:
        break;
    }
    mapping.SetRange(inSpec.mMin, inSpec.mMax);
    return mapping;
}

struct Mappings
{
    Mappings()
    {
        for (uint32_t id = 0; id < kParamCount; ++id)
        {
            const ParamSpec& spec = kTable[id];
            mMappings[id] = MakeMapping(spec);
            if (spec.mKind == ParamKind::Continuous)
                mDefaults[id] = MappingTools::MappedToNormalized(mMappings[id], spec.mDefault);
            else if (spec.mKind == ParamKind::Items && spec.mCount > 1)
                mDefaults[id] = spec.mDefault / static_cast<float>(spec.mCount - 1);
            else
                mDefaults[id] = 0.0f;
        }
    }

    std::array<PotardMappingVariant, kParamCount> mMappings;
    std::array<float, kParamCount> mDefaults{};
};

const Mappings& GetMappings() noexcept
{
    static const Mappings mappings;
    return mappings;
}

// In quarter notes: 1/64 ... 8 bars, with triplets (T) and dotted values (D) between.
constexpr float kSyncQuarters[kSyncRateCount] = {
    0.0625f,        // 1/64
    0.125f * 2 / 3, // 1/32T
    0.125f,         // 1/32
    0.25f * 2 / 3,  // 1/16T
    0.25f,          // 1/16
    0.375f,         // 1/16D
    0.5f * 2 / 3,   // 1/8T
    0.5f,           // 1/8
    0.75f,          // 1/8D
    1.0f * 2 / 3,   // 1/4T
    1.0f,           // 1/4
    1.5f,           // 1/4D
    2.0f * 2 / 3,   // 1/2T
    2.0f,           // 1/2
    3.0f,           // 1/2D
    4.0f,           // 1/1
    8.0f,           // 2/1
    16.0f,          // 4/1
    32.0f,          // 8/1
};

} // namespace

const ParamSpec& GetParamSpec(uint32_t inId) noexcept
{
    return kTable[inId < kParamCount ? inId : kVolume];
}

float MapParamValue(uint32_t inId, float inNormalised) noexcept
{
    if (inId >= kParamCount)
        return 0.0f;
    return MappingTools::ToMapped(GetMappings().mMappings[inId], inNormalised);
}

float UnmapParamValue(uint32_t inId, float inMapped) noexcept
{
    if (inId >= kParamCount)
        return 0.0f;
    return MappingTools::MappedToNormalized(GetMappings().mMappings[inId], inMapped);
}

int32_t ItemOfValue(int32_t inCount, float inNormalised) noexcept
{
    if (inCount <= 1 || !(inNormalised > 0.0f))
        return 0;
    if (inNormalised >= 1.0f)
        return inCount - 1;
    return static_cast<int32_t>(std::lround(inNormalised * static_cast<float>(inCount - 1)));
}

float GetDefaultNormalised(uint32_t inId) noexcept
{
    return inId < kParamCount ? GetMappings().mDefaults[inId] : 0.0f;
}

float SyncRateQuarters(int32_t inItem) noexcept
{
    return kSyncQuarters[inItem < 0 ? 0 : (inItem >= kSyncRateCount ? kSyncRateCount - 1 : inItem)];
}

} // namespace Velmora::TessaryEngine

#pragma once

// The engine's parameters: identifiers, names as the contents file binds them, and how a
// normalised value becomes the value the sound uses. Continuous parameters arrive normalised
// (0 to 1) and go through the same curve the contents file gives them; discrete ones arrive as
// index / (count - 1).

#include <cstdint>
#include <string_view>

namespace Velmora::TessaryEngine {

inline constexpr uint32_t kOscCount = 2;
inline constexpr uint32_t kEnvelopeCount = 2;
inline constexpr uint32_t kLfoCount = 2;
inline constexpr uint32_t kModSlotCount = 8;
inline constexpr uint32_t kMidiChannels = 16;

// The parameters of one oscillator, one envelope, one LFO and one matrix slot, in block order.
enum OscParam : uint32_t
{
    kOscWave,
    kOscOctave,
    kOscSemitone,
    kOscFine,
    kOscPulseWidth,
    kOscLevel,
    kOscParamCount
};
enum EnvParam : uint32_t
{
    kEnvAttack,
    kEnvDecay,
    kEnvSustain,
    kEnvRelease,
    kEnvAttackCurve,
    kEnvDecayCurve,
    kEnvVelocity,
    kEnvParamCount
};
enum LfoParam : uint32_t
{
    kLfoShape,
    kLfoRate,
    kLfoSync,
    kLfoSyncRate,
    kLfoRetrigger,
    kLfoParamCount
};
enum ModParam : uint32_t
{
    kModSource,
    kModDestination,
    kModAmount,
    kModParamCount
};

enum ParamId : uint32_t
{
    kVolume,
    kPolyphony,
    kVoiceMode,
    kGlide,
    kBendRange,
    kOsc1First,
    kOsc2First = kOsc1First + kOscParamCount,
    kSubWave = kOsc2First + kOscParamCount,
    kSubOctave,
    kSubLevel,
    kUnisonVoices,
    kUnisonDetune,
    kUnisonSpread,
    kFilterType,
    kCutoff,
    kResonance,
    kKeyTrack,
    kDrive,
    kFilterEnvAmount,
    kAmpEnvFirst,
    kFilterEnvFirst = kAmpEnvFirst + kEnvParamCount,
    kLfo1First = kFilterEnvFirst + kEnvParamCount,
    kLfo2First = kLfo1First + kLfoParamCount,
    kModFirst = kLfo2First + kLfoParamCount,
    kPitchBend = kModFirst + kModSlotCount * kModParamCount,
    kModWheel,
    kAftertouch,
    kSustain,
    kAllSoundsOff,
    kAllNotesOff,
    kPresetLoading,
    kPolyLimiter,
    // The per-channel expressions below count only while this is on.
    kMpeEnabled,
    // Reported back when they change.
    kVoiceCount,
    kLevelLeft,
    kLevelRight,
    // The per-channel expressions the host maps MIDI polyphonic expression onto.
    kMpePitchBendFirst,
    kMpeAftertouchFirst = kMpePitchBendFirst + kMidiChannels,
    kMpeBrightnessFirst = kMpeAftertouchFirst + kMidiChannels,
    kMpeGlobalBrightness = kMpeBrightnessFirst + kMidiChannels,
    kParamCount
};

constexpr uint32_t OscParamId(uint32_t inOsc, OscParam inParam) noexcept
{
    return kOsc1First + inOsc * kOscParamCount + inParam;
}
constexpr uint32_t EnvParamId(uint32_t inEnvelope, EnvParam inParam) noexcept
{
    return kAmpEnvFirst + inEnvelope * kEnvParamCount + inParam;
}
constexpr uint32_t LfoParamId(uint32_t inLfo, LfoParam inParam) noexcept
{
    return kLfo1First + inLfo * kLfoParamCount + inParam;
}
constexpr uint32_t ModParamId(uint32_t inSlot, ModParam inParam) noexcept
{
    return kModFirst + inSlot * kModParamCount + inParam;
}

enum class ParamKind : uint8_t
{
    Continuous, // a value on the parameter's curve
    Items,      // one of mCount values
    Output,     // reported by the engine; a value sent to it is kept and otherwise ignored
};

enum class Curve : uint8_t
{
    Linear,
    Exponential,  // the contents file's "exp(order)": min x (max / min)^x when order = ln(max / min)
    EnvelopeTime, // "envtime": min + (max - min) x^3
};

struct ParamSpec
{
    std::string_view mName;
    ParamKind mKind;
    int32_t mCount; // items (Items and discrete outputs); 0 for a continuous value
    Curve mCurve;
    float mOrder; // of an exponential curve
    float mMin;
    float mMax;
    float mDefault; // on the curve (continuous) or an item index
};

// Indexed by ParamId.
const ParamSpec& GetParamSpec(uint32_t inId) noexcept;

// The value the sound uses for a normalised value (NaN and values outside 0..1 land on an end).
float MapParamValue(uint32_t inId, float inNormalised) noexcept;
// The normalised value of a value on a continuous parameter's curve (clamped into its range).
float UnmapParamValue(uint32_t inId, float inMapped) noexcept;
// The item of a discrete value sent as index / (count - 1).
int32_t ItemOfValue(int32_t inCount, float inNormalised) noexcept;
// The normalised default of a parameter, as the contents file's default maps it.
float GetDefaultNormalised(uint32_t inId) noexcept;

// Items of the selectors the voice reads.
enum Wave : int32_t
{
    kWaveSine,
    kWaveTriangle,
    kWaveSaw,
    kWaveSquare,
    kWaveNoise,
    kWaveCount
};
enum SubWave : int32_t
{
    kSubSine,
    kSubSquare,
    kSubWaveCount
};
enum VoiceMode : int32_t
{
    kModePoly,
    kModeMono,
    kModeLegato,
    kVoiceModeCount
};
enum FilterType : int32_t
{
    kLowPass12,
    kLowPass24,
    kBandPass12,
    kBandPass24,
    kHighPass12,
    kHighPass24,
    kFilterTypeCount
};
enum LfoShape : int32_t
{
    kLfoSine,
    kLfoTriangle,
    kLfoSaw,
    kLfoSquare,
    kLfoSampleHold,
    kLfoShapeCount
};
enum ModSource : int32_t
{
    kSourceNone,
    kSourceLfo1,
    kSourceLfo2,
    kSourceAmpEnv,
    kSourceFilterEnv,
    kSourceVelocity,
    kSourceKey,
    kSourceModWheel,
    kSourceAftertouch,
    kSourcePitchBend,
    kSourceSlide,
    kSourceRandom,
    kModSourceCount
};
enum ModDestination : int32_t
{
    kDestNone,
    kDestPitch,
    kDestOsc1Pitch,
    kDestOsc2Pitch,
    kDestOsc1PulseWidth,
    kDestOsc2PulseWidth,
    kDestOsc1Level,
    kDestOsc2Level,
    kDestSubLevel,
    kDestCutoff,
    kDestResonance,
    kDestDrive,
    kDestAmp,
    kDestPan,
    kDestDetune,
    kModDestinationCount
};

inline constexpr int32_t kMaxVoices = 16;
inline constexpr int32_t kMaxUnison = 4;
inline constexpr int32_t kPolyLimiterCount = 513;
inline constexpr int32_t kSyncRateCount = 19;
// The length of each tempo-synced LFO period, in quarter notes.
float SyncRateQuarters(int32_t inItem) noexcept;

} // namespace Velmora::TessaryEngine

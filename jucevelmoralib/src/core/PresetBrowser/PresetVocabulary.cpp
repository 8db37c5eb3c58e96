#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"

#include "jucevelmoralib/src/core/Preset/PresetTypeTables.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

namespace {

using sv = std::string_view;
using WordRow = KeyedRow<sv, sv>;
using WordListRow = KeyedRow<sv, WordList>;
using WordMapRow = KeyedRow<sv, WordMap>;

// Instrument types and subtypes. Three subtypes are names of ours: the third of "Lead", the second
// and the fifth of "Sound Effects".
constexpr sv kBass[] = {"Bass Line", "Hard Bass", "Plucked Bass", "Soft Bass", "Sub Bass"};
constexpr sv kBrassAndWinds[] = {"Brass Acoustic", "Brass Hybrid", "Brass Synth",
                                 "Winds Acoustic", "Winds Hybrid", "Winds Synth"};
constexpr sv kDrums[] = {"Clap",  "Cowbell", "Cymbal",     "High Hat",       "Kick",     "Drum Kit",
                         "Snare", "Tom",     "Percussion", "Creative Drums", "Drum Loop"};
constexpr sv kElectricPiano[] = {"Clavinet", "Classic EP", "Creative EP", "Digital Piano"};
constexpr sv kKeys[] = {"Classic Synth Keys", "Lofi Keys", "Evolving Keys", "Percussive Keys",
                        "Plucked Keys",       "Bells",     "Mallets"};
constexpr sv kLead[] = {"Solo Lead",       "Poly Lead",    "Big Lead",   "Hard Lead",  "Soft Lead",
                        "Percussive Lead", "Plucked Lead", "Dirty Lead", "Synced Lead"};
constexpr sv kOrgan[] = {"Combo Organ", "Synth Organ", "Tonewheel Organ", "Pipe Organ"};
constexpr sv kPad[] = {"Choir", "Atmosphere", "Classic Synth Pad", "Evolving Pad", "Bright Pad", "Strings Pad"};
constexpr sv kPiano[] = {"Acoustic Grand", "Acoustic Upright", "Hybrid", "Percussive"};
constexpr sv kSequence[] = {"Arpeggio", "Rhythmic Sequence", "Noise Sequence", "Melodic Sequence"};
constexpr sv kSoundEffects[] = {"Ambient SFX", "Nature Sounds", "Soundtrack", "Noise", "Foley Sounds",
                                "Machines",    "Hit",           "Sweeps",     "Drone"};
constexpr sv kStrings[] = {"Bowed Strings", "Plucked Strings", "String Ensemble", "Guitar"};
constexpr sv kVocal[] = {"Real Choir", "Synth Choir", "Vocoder"};

constexpr WordListRow kSubtypesByType[] = {
    {"Bass", kBass},
    {"Brass & Winds", kBrassAndWinds},
    {"Custom", {}},
    {"Drums", kDrums},
    {"Electric Piano", kElectricPiano},
    {"Keys", kKeys},
    {"Lead", kLead},
    {"Organ", kOrgan},
    {"Pad", kPad},
    {"Piano", kPiano},
    {"Sequence", kSequence},
    {"Sound Effects", kSoundEffects},
    {"Strings", kStrings},
    {"Template", {}},
    {"Vocal", kVocal},
};

// Effect types and subtypes. Eleven subtypes are names of ours: the eighth and ninth of "Delay", the
// third, seventh and eleventh of "Distortion", the first, eighth and eleventh of "Filter", the fourth
// of "Reverb" and of "Rhythmic", the first of "Utilities".
constexpr sv kDelay[] = {"Analog Delay",    "Creative Delay", "Digital Delay",   "Doubler",
                         "Looper",          "M/S Delay",      "Modulated Delay", "Ping Pong Delay",
                         "Reversed Echoes", "Slap Delay",     "Tape Delay"};
constexpr sv kDistortion[] = {"Bass Amp", "Bitcrusher", "Crunch Distortion",    "Feedback",
                              "Fuzz",     "Guitar Amp", "Multiband Distortion", "Overdrive",
                              "Preamp",   "Saturation", "Tube Distortion",      "Waveshaper"};
constexpr sv kDynamics[] = {"Clipper",   "Compressor", "De-Esser",       "Ducker",    "Expander",         "Gate",
                            "Glue Comp", "Limiter",    "Multiband Comp", "Levelling", "Transient Shaper", "Wobble"};
constexpr sv kEq[] = {"Classic EQ",  "Dynamic EQ",   "Graphical EQ", "Loudness Curve", "M/S EQ",
                      "Resonant EQ", "Telephone FX", "Tilt",         "Vocal Presence"};
constexpr sv kExperimental[] = {"Glitches", "Sci-Fi"};
constexpr sv kFxChain[] = {"Bus Processing", "Channel Strip", "Mastering", "Mixing", "Multi FX"};
constexpr sv kFilter[] = {"Bandpass",     "Comb Filter",      "Envelope Filter",  "Formant",
                          "High pass",    "Low pass",         "Modulated Filter", "Multimode Filter",
                          "Notch Filter", "Sequenced Filter", "Stereo Filter",    "Wah FX"};
constexpr sv kModulation[] = {
    "Chorus",  "Flanger", "Rotator",          "Panner", "Phaser", "Ring Mod", "Sequenced Modulation",
    "Tremolo", "Vibrato", "Frequency Shifter"};
constexpr sv kOther[] = {"Enhancer", "Exciter",  "Imaging", "Mechanical", "Phase Shifter", "Spectral FX",
                         "Sub Bass", "Surround", "Tape",    "Template",   "Time Stretch",  "Vinyl"};
constexpr sv kPitch[] = {"Arpeggiator",      "Pitch Shifter", "Doubler",       "Granular", "Harmonizer", "MicroShift",
                         "Pitch Correction", "Octaver",       "Unison/Spread", "Vocoder",  "Tape Stop"};
constexpr sv kReverb[] = {"Ambience Reverb", "Chamber", "Church Reverb", "Early Reflections", "FX Reverb",
                          "Gated Reverb",    "Hall",    "IR Reverb",     "Non Linear",        "Plate",
                          "Reverse Reverb",  "Room",    "Spring",        "Studio Reverb"};
constexpr sv kRhythmic[] = {"Gated Rhythm", "Stutter", "Beat Repeat", "Pattern Slicer", "Sequenced"};
constexpr sv kStereo[] = {"Enhancer", "Modulated Stereo"};
constexpr sv kTexture[] = {"Crackles", "Ambiance", "Slow Movement", "Reverse"};
constexpr sv kTransition[] = {"Sweeps", "Risers"};
constexpr sv kUtilities[] = {"Channel Tool",     "Dithering", "Gain",      "Metering",        "Noise Reduction",
                             "Signal Generator", "Tuner",     "Modulator", "Phase Correction"};

constexpr WordListRow kFxSubtypesByType[] = {
    {"Custom", {}},
    {"Delay", kDelay},
    {"Distortion", kDistortion},
    {"Dynamics", kDynamics},
    {"EQ", kEq},
    {"Experimental", kExperimental},
    {"FX Chain", kFxChain},
    {"Filter", kFilter},
    {"Modulation", kModulation},
    {"Other", kOther},
    {"Pitch", kPitch},
    {"Reverb", kReverb},
    {"Rhythmic", kRhythmic},
    {"Stereo", kStereo},
    {"Template", {}},
    {"Texture", kTexture},
    {"Transition", kTransition},
    {"Utilities", kUtilities},
};

constexpr sv kTypeDisplayOrder[] = {"Bass",           "Keys",  "Lead",          "Pad",           "Piano",
                                    "Electric Piano", "Organ", "Strings",       "Brass & Winds", "Drums",
                                    "Sequence",       "Vocal", "Sound Effects", "Custom",        "Template"};

// The third instrument tag begins with a space.
constexpr sv kCharacteristics[] = {
    "Acoustic",    "Additive",  " Ad Libs",     "Amp",           "Analog",    "Arpeggiated", "Chord",  "Delay",
    "Digital",     "Distorted", "Dry",          "Ensemble",      "Evolving",  "Filtered",    "FM",     "Gated",
    "Glide",       "Glitch",    "Granular",     "Hoover",        "Hybrid",    "Layered",     "Leslie", "Long",
    "Multi/Split", "Natural",   "Noise",        "Phrases",       "Processed", "Random",      "Reese",  "Reverb",
    "Reversed",    "Rise",      "Sample-based", "Sequence/Loop", "Short",     "Slow Attack", "Solo",   "Stab",
    "Synced",      "Synth",     "Transient",    "Tribute",       "Vibrato",   "Wah"};
constexpr sv kGenres[] = {
    "60s",         "70s",         "80s",        "90s",         "Ambient",      "Bass Music",  "Berlin",
    "Breakbeat",   "Chiptune",    "Cinematic",  "Classical",   "Disco",        "Detroit",     "Downtempo",
    "Drum & Bass", "Dub/Reggae",  "Dubstep",    "Electro",     "Experimental", "Footwork",    "Funk",
    "Fusion",      "Future Bass", "Game Audio", "Grime",       "Hard Techno",  "Heavy Metal", "Hip Hop/Trap",
    "House",       "IDM",         "Industrial", "Indie Dance", "Jazz/Blues",   "Jungle",      "Latin",
    "Lofi",        "Minimal",     "Modern",     "Pop",         "Psytrance",    "Reggaeton",   "Rock",
    "Soundtrack",  "Soul/R&B",    "Synthwave",  "Techno",      "Trance",       "Trip Hop",    "Tropical House",
    "UK Garage",   "World"};
constexpr sv kStyles[] = {"Acid",    "Airy",       "Atmospheric", "Bizarre", "Bright", "Classic", "Clean",
                          "Complex", "Dark",       "Deep",        "Dirty",   "Funky",  "Hard",    "Harsh",
                          "Huge",    "Mellow",     "Melodic",     "Punchy",  "Sad",    "Sharp",   "Simple",
                          "Soft",    "Soundscape", "Thin",        "Warm"};
constexpr WordListRow kCharacteristicsByType[] = {
    {kCharacteristicsType, kCharacteristics}, {kGenresType, kGenres}, {kStylesType, kStyles}};

constexpr sv kFxCharacteristics[] = {
    "Acoustic",      "Bass",         "Digital",      "Distorted",  "Drums",       "Envelope Follower",
    "Evolving",      "Feedback",     "Filtered",     "Gated",      "Guitar",      "Keys",
    "LFO",           "Long Release", "Mechanical",   "Mono",       "Noise",       "Orchestral",
    "Parallel",      "Piano",        "Plucks",       "Random",     "Resonant",    "Reverse",
    "Rhythmic",      "Rotating",     "Sequenced",    "Short Tail", "Side Chain",  "Solid State",
    "Sound Effects", "Synth",        "Tempo-Synced", "Threshold",  "Transformer", "Transient",
    "Triggered",     "Tube",         "Vocals"};
constexpr sv kFxGenres[] = {
    "60s",         "70s",          "80s",           "90s",        "Ambient",      "Bass Music",  "Berlin",
    "Breakbeat",   "Chiptune",     "Cinematic",     "Classical",  "Detroit",      "Disco",       "Downtempo",
    "Drum & Bass", "Dub / Reggae", "Dubstep",       "Electro",    "Experimental", "Footwork",    "Funk",
    "Fusion",      "Future Bass",  "Game Audio",    "Grime",      "Hard Techno",  "Heavy Metal", "Hip Hop / Trap",
    "House",       "IDM",          "Indie Dance",   "Industrial", "Jazz / Blues", "Jungle",      "Lofi",
    "Minimal",     "Modern",       "Neo-Classical", "Pop",        "Psytrance",    "Reggaeton",   "Rock",
    "Soul / R&B",  "Soundtrack",   "Synthwave",     "Techno",     "Trance",       "Trip Hop",    "Tropical House",
    "UK Garage",   "World"};
constexpr sv kFxStyles[] = {"Airy",   "Atmospheric", "Bizarre",  "Bright",    "Chaotic",  "Dark",    "Dusty",
                            "Fast",   "Glitchy",     "Harsh",    "Hissy",     "Hypnotic", "Loud",    "Lush",
                            "Mellow", "Metallic",    "Piercing", "Pulsating", "Sci-Fi",   "Shimmer", "Slammed",
                            "Slow",   "Subtle",      "Thick",    "Thin",      "Warm",     "Wide"};
constexpr WordListRow kFxCharacteristicsByType[] = {
    {kCharacteristicsType, kFxCharacteristics}, {kGenresType, kFxGenres}, {kStylesType, kFxStyles}};

// Factory banks. The banks named after instruments follow the catalogue's base names (keys 22 and 66,
// and the first word of keys 77 and 78).
constexpr sv kFactoryBankNames[] = {FactoryBankName, SecondFactoryBankName};
constexpr sv kFxFactoryBankNames[] = {FactoryBankName, "Mono", "Stereo", "MonoToStereo"};
constexpr sv kFactoryBankNamesKey22[] = {FactoryBankName,     SecondFactoryBankName, "Instrument 22 2.0",
                                         "Instrument 22 3.0", "Instrument 22 3.5",   "Instrument 22 4.0",
                                         "Instrument 22 5.0", "Instrument 22 6.0"};
constexpr sv kFactoryBankNamesKey66[] = {FactoryBankName, "Instrument 66 2.0", "Instrument 66 3.0",
                                         "Instrument 66 4.0"};
constexpr sv kFactoryBankNamesKey48[] = {FactoryBankName, "Factory 2.0", "Factory 3.0", "Harrowmax 12 Factory"};
constexpr sv kFactoryBankNamesKeys77And78[] = {FactoryBankName, "Expansion 2.0"};
constexpr sv kFactoryBankNamesKey60[] = {FactoryBankName,     SecondFactoryBankName, "Instrument 22 2.0",
                                         "Instrument 22 3.0", "Instrument 22 3.5",   "Instrument 22 4.0",
                                         "Instrument 66 2.0", "Instrument 66 3.0",   "Instrument 22 5.0",
                                         "Instrument 22 6.0", "Expansion 2.0"};

// Old tag -> subtype. "Digital Bass" and "Ambient Pad" are no current subtypes: the upgrade turns
// "Ambient Pad" into a current one.
constexpr WordRow kBassByLegacyTag[] = {{"Aggressive", "Hard Bass"}, {"Dark", "Sub Bass"},  {"Digital", "Digital Bass"},
                                        {"Hard", "Hard Bass"},       {"Quiet", "Sub Bass"}, {"Short", "Plucked Bass"}};
constexpr WordRow kLeadByLegacyTag[] = {{"Aggressive", "Hard Lead"}, {"Ambient", "Soft Lead"},  {"Dark", "Soft Lead"},
                                        {"Ensemble", "Poly Lead"},   {"Funky", "Solo Lead"},    {"Hard", "Hard Lead"},
                                        {"Quiet", "Soft Lead"},      {"Short", "Plucked Lead"}, {"Simple", "Solo Lead"},
                                        {"Soft", "Soft Lead"}};
constexpr WordRow kPadByLegacyTag[] = {
    {"Acid", "Bright Pad"},   {"Aggressive", "Bright Pad"},  {"Ambient", "Ambient Pad"}, {"Bizarre", "Evolving Pad"},
    {"Bright", "Bright Pad"}, {"Complex", "Evolving Pad"},   {"Dark", "Ambient Pad"},    {"Digital", "Bright Pad"},
    {"Hard", "Bright Pad"},   {"Long", "Ambient Pad"},       {"Quiet", "Ambient Pad"},   {"Simple", "Ambient Pad"},
    {"Soft", "Ambient Pad"},  {"Soundtrack", "Evolving Pad"}};
constexpr WordRow kSoundEffectsByLegacyTag[] = {
    {"Ambient", "Ambient SFX"}, {"Noise", "Noise"}, {"Soundtrack", "Soundtrack"}};
constexpr WordRow kStringsByLegacyTag[] = {
    {"Ensemble", "String Ensemble"}, {"Long", "Bowed Strings"}, {"Short", "Plucked Strings"}};
constexpr WordMapRow kSubtypeByLegacyTagOfType[] = {{"Bass", kBassByLegacyTag},
                                                    {"Lead", kLeadByLegacyTag},
                                                    {"Pad", kPadByLegacyTag},
                                                    {"SFX", kSoundEffectsByLegacyTag},
                                                    {"Strings", kStringsByLegacyTag}};

// Renames of older words.
constexpr WordRow kTypeRenames[] = {{"Brass", "Brass & Winds"}, {"Guitar", "Keys"},       {"Percussion", "Drums"},
                                    {"Percussive", "Drums"},    {"SFX", "Sound Effects"}, {"Synth Lead", "Lead"}};
constexpr WordRow kBrassAndWindsRenames[] = {{"Creative Brass", "Brass Hybrid"},
                                             {"Orchestral Brass", "Brass Acoustic"},
                                             {"Synth Brass", "Brass Synth"},
                                             {"Wind Ensemble", "Winds Hybrid"},
                                             {"Woodwind", "Winds Acoustic"}};
constexpr WordRow kPianoRenames[] = {{"Cinematic Piano", "Hybrid"},
                                     {"Creative Piano", "Hybrid"},
                                     {"Grand Piano", "Acoustic Grand"},
                                     {"Upright Piano", "Acoustic Upright"}};
constexpr WordMapRow kSubtypeRenames[] = {{"Brass & Winds", kBrassAndWindsRenames}, {"Piano", kPianoRenames}};
constexpr WordRow kCharacteristicRenames[] = {
    {"Aggressive", ""},  {"Arpeggio", ""}, {"Hip Hop / Trap", "Hip Hop/Trap"}, {"Initial", ""},
    {"Kick", ""},        {"Long", ""},     {"Overdrive", "Distorted"},         {"Phase", ""},
    {"Pop/Rock", "Pop"}, {"Quiet", ""},    {"Sequence", "Sequence/Loop"},      {"Soundscapes", "Soundscape"},
    {"Synth Choir", ""}, {"Woodwind", ""}};

template <typename Value, size_t N> constexpr bool InKeyOrder(const KeyedRow<sv, Value> (&inRows)[N])
{
    return IsInKeyOrder<sv, Value>(inRows);
}
static_assert(InKeyOrder(kSubtypesByType) && InKeyOrder(kFxSubtypesByType));
static_assert(InKeyOrder(kCharacteristicsByType) && InKeyOrder(kFxCharacteristicsByType));
static_assert(InKeyOrder(kBassByLegacyTag) && InKeyOrder(kLeadByLegacyTag) && InKeyOrder(kPadByLegacyTag) &&
              InKeyOrder(kSoundEffectsByLegacyTag) && InKeyOrder(kStringsByLegacyTag) &&
              InKeyOrder(kSubtypeByLegacyTagOfType));
static_assert(InKeyOrder(kTypeRenames) && InKeyOrder(kBrassAndWindsRenames) && InKeyOrder(kPianoRenames) &&
              InKeyOrder(kSubtypeRenames) && InKeyOrder(kCharacteristicRenames));

constinit const PresetTypeTables kPresetTypeTables{kTypeRenames,           kSubtypeRenames,
                                                   kCharacteristicRenames, kSubtypeByLegacyTagOfType,
                                                   kCharacteristicsByType, kFxCharacteristicsByType};

} // namespace

constinit const WordListMap SubtypesByType{kSubtypesByType};
constinit const WordListMap FxSubtypesByType{kFxSubtypesByType};
constinit const WordList TypeDisplayOrder{kTypeDisplayOrder};
constinit const WordListMap CharacteristicsByType{kCharacteristicsByType};
constinit const WordListMap FxCharacteristicsByType{kFxCharacteristicsByType};

constinit const WordList FactoryBankNames{kFactoryBankNames};
constinit const WordList FxFactoryBankNames{kFxFactoryBankNames};
constinit const WordList FactoryBankNamesKey22{kFactoryBankNamesKey22};
constinit const WordList FactoryBankNamesKey66{kFactoryBankNamesKey66};
constinit const WordList FactoryBankNamesKey48{kFactoryBankNamesKey48};
constinit const WordList FactoryBankNamesKeys77And78{kFactoryBankNamesKeys77And78};
constinit const WordList FactoryBankNamesKey60{kFactoryBankNamesKey60};

constinit const WordMap BassSubtypeByLegacyTag{kBassByLegacyTag};
constinit const WordMap LeadSubtypeByLegacyTag{kLeadByLegacyTag};
constinit const WordMap PadSubtypeByLegacyTag{kPadByLegacyTag};
constinit const WordMap SoundEffectsSubtypeByLegacyTag{kSoundEffectsByLegacyTag};
constinit const WordMap StringsSubtypeByLegacyTag{kStringsByLegacyTag};
constinit const NestedWordMap SubtypeByLegacyTagOfType{kSubtypeByLegacyTagOfType};

constinit const WordMap TypeRenames{kTypeRenames};
constinit const NestedWordMap SubtypeRenames{kSubtypeRenames};
constinit const WordMap CharacteristicRenames{kCharacteristicRenames};

const PresetTypeTables& GetPresetTypeTables()
{
    return kPresetTypeTables;
}

bool UsesEffectVocabulary(uint32_t inKey) noexcept
{
    return IsEffectInstrument(inKey);
}

WordListMap GetSubtypesByType(uint32_t inKey) noexcept
{
    return UsesEffectVocabulary(inKey) ? FxSubtypesByType : SubtypesByType;
}

WordListMap GetCharacteristicsByType(uint32_t inKey) noexcept
{
    return UsesEffectVocabulary(inKey) ? FxCharacteristicsByType : CharacteristicsByType;
}

std::vector<std::string> GetVocabularyTypes(uint32_t inKey)
{
    std::vector<std::string> types;
    for (const auto& [type, subtypes] : GetSubtypesByType(inKey))
        types.emplace_back(type);
    return types;
}

WordList GetSubtypesOfType(uint32_t inKey, std::string_view inType) noexcept
{
    const WordList* subtypes = FindInTable(GetSubtypesByType(inKey), inType);
    return subtypes != nullptr ? *subtypes : WordList();
}

std::optional<std::string_view> GetTypeOfSubtype(uint32_t inKey, std::string_view inSubtype) noexcept
{
    for (const auto& [type, subtypes] : GetSubtypesByType(inKey))
        if (HoldsWord(subtypes, inSubtype))
            return type;
    return std::nullopt;
}

std::vector<std::string> SortTypesByDisplayOrder(std::span<const std::string> inTypes)
{
    std::vector<std::string> sorted;
    for (const std::string_view type : TypeDisplayOrder)
        if (std::find(inTypes.begin(), inTypes.end(), type) != inTypes.end())
            sorted.emplace_back(type);
    return sorted;
}

WordList GetTagsOfCharacteristicType(uint32_t inKey, std::string_view inCharacteristicType) noexcept
{
    const WordList* tags = FindInTable(GetCharacteristicsByType(inKey), inCharacteristicType);
    return tags != nullptr ? *tags : WordList();
}

std::string_view GetCharacteristicTypeOfTag(WordListMap inVocabulary, std::string_view inTag) noexcept
{
    for (const auto& [type, tags] : inVocabulary)
        if (HoldsWord(tags, inTag))
            return type;
    return kCharacteristicsType;
}

std::string_view GetCharacteristicTypeOfTag(uint32_t inKey, std::string_view inTag) noexcept
{
    return GetCharacteristicTypeOfTag(GetCharacteristicsByType(inKey), inTag);
}

void KeepBuiltInTags(uint32_t inKey, std::map<std::string, std::vector<std::string>>& ioCharacteristics)
{
    for (auto& [type, tags] : ioCharacteristics)
    {
        const WordList* builtIn = FindInTable(GetCharacteristicsByType(inKey), type);
        if (builtIn != nullptr)
            std::erase_if(tags, [&](const std::string& tag) { return !HoldsWord(*builtIn, tag); });
    }
}

bool IsBuiltInType(uint32_t inKey, std::string_view inType) noexcept
{
    return FindInTable(GetSubtypesByType(inKey), inType) != nullptr;
}

bool IsBuiltInSubtype(uint32_t inKey, std::string_view inType, std::string_view inSubtype) noexcept
{
    return HoldsWord(GetSubtypesOfType(inKey, inType), inSubtype);
}

WordList GetFactoryBankNames(uint32_t inKey) noexcept
{
    switch (inKey)
    {
    case 22:
        return FactoryBankNamesKey22;
    case 77:
    case 78:
        return FactoryBankNamesKeys77And78;
    case 48:
        return FactoryBankNamesKey48;
    case 66:
        return FactoryBankNamesKey66;
    case 60:
        return FactoryBankNamesKey60;
    default:
        return UsesEffectVocabulary(inKey) ? FxFactoryBankNames : FactoryBankNames;
    }
}

bool IsProductFactoryBank(std::string_view inBank)
{
    if (HoldsWord(FactoryBankNames, inBank))
        return true;
    if (UsesEffectVocabulary(kProductInstrumentKey) && HoldsWord(FxFactoryBankNames, inBank))
        return true;
    const std::string_view player = GetInstrumentTableName(kPresetPlayerInstrumentKey);
    constexpr std::string_view kSuffix = " Factory";
    return inBank.size() == player.size() + kSuffix.size() && inBank.starts_with(player) && inBank.ends_with(kSuffix);
}

std::optional<std::string_view> GetSubtypeFromLegacyTags(NestedWordMap inMaps, std::string_view inOldType,
                                                         std::span<const std::string> inTags) noexcept
{
    const WordMap* map = FindInTable(inMaps, inOldType);
    if (map == nullptr)
        return std::nullopt;
    for (const std::string& tag : inTags)
        if (const std::string_view* subtype = FindInTable(*map, tag))
            return *subtype;
    return std::nullopt;
}

} // namespace Velmora::JuceVelmoraLib

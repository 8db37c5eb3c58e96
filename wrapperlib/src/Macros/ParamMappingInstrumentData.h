#pragma once

#include <rapidxml/rapidxml.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib {

// Where a mapped parameter may point, as the mapping configuration describes it, and the
// per-instrument display data that comes with it. Plain records; the readers below keep no state.

// One instrument key per entry of the per-instrument tables (0 = none).
inline constexpr size_t kMappingInstrumentCount = 105;
// An envelope has at most this many steps (one point more than steps).
inline constexpr size_t kMaxEnvelopeSteps = 31;
// Float fields of a condition that no attribute set.
inline constexpr float kUnsetTest = -1.0f;

// The curve of a macro towards one destination, kept as texts for the consumers to evaluate.
struct MappingEnvelope
{
    std::string min;
    std::string max;
    std::string env_ymin;
    std::string env_xmid;
    std::string env_ymid;
    std::string env_ymax;
    std::vector<std::string> steps;
};

// One conditional target of a destination.
struct MappingCondition
{
    std::string if_param; // "if"
    float value = kUnsetTest;
    float greater_than = kUnsetTest;
    float less_than = kUnsetTest;
    float discrete_value = kUnsetTest;
    float not_discrete_value = kUnsetTest;
    bool sample_active = false;
    std::string param;
    std::string display_name;
    std::string and_if;
    float and_discrete_value = kUnsetTest;
    float and_not_discrete_value = kUnsetTest;
    float and_value = kUnsetTest;
    float and_not_value = kUnsetTest;
    float and_greater_than = kUnsetTest;
    float and_less_than = kUnsetTest;
    std::string and2_if;
    float and2_value = kUnsetTest;
    float and2_not_value = kUnsetTest;
    float and2_discrete_value = kUnsetTest;
    float and2_not_discrete_value = kUnsetTest;
    std::string else_param;
    std::string else_display_name;
    MappingEnvelope envelope;
};

// A hardware controller's name and the parameter that goes with that controller.
struct MappingLayout
{
    std::string name;
    std::string param;
};

// One "dest" node. A destination with envelope steps is discrete, one without is continuous.
struct MappingDest
{
    std::string name;
    std::string display_name;
    std::string display_param_name;
    bool selectable = true;
    MappingEnvelope envelope;
    std::vector<MappingCondition> conditions;
    std::vector<MappingLayout> layouts;

    bool IsDiscrete() const noexcept { return !envelope.steps.empty(); }
};

using DestinationList = std::vector<MappingDest>;

// When the parameter `name` changes, linked_param takes linked_value (if linked_if_value is unset
// or equals its current value), then the same for the second pair.
struct MappingLink
{
    std::string name;
    std::string linked_param;
    float linked_value = 0.0f;
    float linked_if_value = kUnsetTest;
    std::string linked_param2;
    float linked_value2 = 1.0f;
    float linked_if_value2 = kUnsetTest;
};

// The name to show for a parameter, optionally only while cond_param stands on one item.
struct MappingDisplay
{
    std::string param;
    std::string display_name;
    std::string cond_param;
    int32_t cond_discrete_value = 0;
};

struct InstrumentMappingData
{
    std::vector<MappingLink> links;
    // (parameter name, name of the parameter whose text is shown as its name)
    std::vector<std::pair<std::string, std::string>> names;
    std::vector<MappingDisplay> displays;
    std::vector<std::string> bipolars;
};

struct DefaultMappingMacro
{
    DestinationList destinations;
    std::string name;
    std::string display_param_name;
};

using DefaultMacroTable = std::array<std::vector<DefaultMappingMacro>, kMappingInstrumentCount>;
using InstrumentMappingTable = std::array<InstrumentMappingData, kMappingInstrumentCount>;

using XmlNode = rapidxml::xml_node<char>;

// Fills outDests from the node's "dest" children and rebuilds outData's four lists from the node's
// "link", "names", "display", "bipolar" and "for" children and the destinations read. True when a
// destination was read. Malformed input throws CException.
bool LoadDefaultParams(const XmlNode& inNode, DestinationList& outDests, InstrumentMappingData& outData);

// Sizes ioPerInstrument to one list per instrument key and fills those of the "instrument"
// children. False (logged) for an unknown instrument or an instrument without destinations.
bool LoadInstrumentParams(const XmlNode& inParamNode, std::vector<DestinationList>& ioPerInstrument,
                          DefaultMacroTable& ioMacros, InstrumentMappingTable& ioData);

// Replaces the instrument's default macros by the node's "macro" children (none without a node).
void LoadDefaultMappingMacros(const XmlNode* inNode, DefaultMacroTable& ioMacros, InstrumentMappingTable& ioData,
                              uint32_t inInstrumentKey);

// Overwrites the envelope texts the node carries and appends its "env_step1", "env_step2", ...
// Returns the number of steps; more than 31 throws.
size_t ReadMappingEnvelope(const XmlNode& inNode, MappingEnvelope& ioEnvelope);

// False when the node is not a usable condition. inIdx and inIdx2 replace "IDX" and "IDX2" in the
// parameter names; -1 replaces nothing.
bool ReadMappingCondition(const XmlNode& inNode, MappingCondition& ioCondition, int64_t inIdx, int64_t inIdx2);

// "IDX2" by inIdx2, then "IDX" by inIdx, each unless -1.
std::string SubstituteIndices(std::string_view inText, int64_t inIdx, int64_t inIdx2);

// Numbers of the configuration, by std::stoi and std::stof: the leading number of the text counts. A
// text that does not begin with a number ends the load with their std::invalid_argument, a number
// beyond the type with their std::out_of_range.
int32_t ReadMappingInt(std::string_view inText);
float ReadMappingFloat(std::string_view inText);

} // namespace Velmora::WrapperLib

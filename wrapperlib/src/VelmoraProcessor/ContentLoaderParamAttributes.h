#pragma once

#include <rapidxml/rapidxml.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace Velmora::WrapperLib {

// The attributes a "param" element may carry. Any other attribute is ignored without a message.
enum class ParamAttribute : size_t
{
    Name,
    DisplayName,
    ShortDisplayName,
    GroupName,
    ParentGroupName,
    TextDesc,
    ProcessorInstance,
    ProcessorParamName,
    Unit,
    Resetable,
    ResetValNorm,
    DefaultValNorm,
    DefaultValNormEval,
    DefaultValMapped,
    DefaultItem,
    MidiAssignable,
    MidiPrefixName,
    Mappable,
    MappingParam,
    NbMapping,
    MappedSlot,
    MapAssignable,
    IsMappingParam,
    IsMappingAmountParam,
    IsMappingAmountEnvParam,
    IsMappingBaseValueParam,
    IsMappingTotalValueParam,
    IsMappingMinValueParam,
    IsMappingMaxValueParam,
    MappableParam,
    MappingIndex,
    IsMacroNameParam,
    IgnoreOnLoad,
    ResetOnLoad,
    NotSetModified,
    SendAtEndLoading,
    SingleId,
    EngineListener,
    CanLoseMessageFromProcessor,
    Stream,
    OptimizeSave,
    OptimizeLoad,
    OptimizeSaveLoad,
    HideOnMono,
    DataSize,
    VariableSize,
    DataInitVal,
    DataInitType,
    VstNoFlag,
    Bypass,
    Automatable,
    MidiCc,
    IsMeterValue,
    IsProgramChange,
    SavedInState,
    SavedInPreset,
    SavedInPrefFile,
    SavedInPresetIfUserChangeMacro,
    TransmittedToProcessor,
    UpdatePresetChangeFromEngine,
    HistoryIgnoreFromUI,
    HistoryIgnoreFromProcessor,
    IsFileIndexer,
    IndexerMaxPathsCount,
    IsAudioSampleObject,
    DefaultSamplePath,
    IsAudioSamplePath,
    RpnScaleFactor,
    RealtimeMidi,
    Mapping,
    MappingMin,
    MappingMax,
    MappingPrecision,
    MappingPrecisionFinetune,
    MappingFlipped,
    MappingTable,
    ParamTransferTarget,
    PreProcessor,
    SharedByPreAndProcessor,
    SendToPreproDuringTransition,
    TriggerTransition,
    Count
};

inline constexpr size_t kParamAttributeCount = static_cast<size_t>(ParamAttribute::Count);

// The names as the file writes them, in the order of ParamAttribute.
inline constexpr std::array<std::string_view, kParamAttributeCount> kParamAttributeNames = {
    "name",
    "display_name",
    "short_display_name",
    "group_name",
    "parent_group_name",
    "text_desc",
    "processor_instance",
    "processor_paramname",
    "unit",
    "resetable",
    "resetvalnorm",
    "defaultvalnorm",
    "defaultvalnormeval",
    "defaultvalmapped",
    "default_item",
    "midiassignable",
    "midiprefixname",
    "mappable",
    "mapping_param",
    "nb_mapping",
    "mapped_slot",
    "map_assignable",
    "is_mapping_param",
    "is_mapping_amount_param",
    "is_mapping_amount_env_param",
    "is_mapping_basevalue_param",
    "is_mapping_totalvalue_param",
    "is_mapping_minvalue_param",
    "is_mapping_maxvalue_param",
    "mappable_param",
    "mapping_index",
    "is_macro_name_param",
    "ignoreonload",
    "resetonload",
    "notsetmodified",
    "sendatendloading",
    "singleid",
    "enginelistener",
    "can-lose-message-from-processor",
    "stream",
    "optimizesave",
    "optimizeload",
    "optimizesaveload",
    "hide-on-mono",
    "datasize",
    "variablesize",
    "datainitval",
    "datainittype",
    "vstnoflag",
    "bypass",
    "automatable",
    "midicc",
    "ismetervalue",
    "isprogramchange",
    "savedinstate",
    "savedinpreset",
    "savedinpreffile",
    "savedinpresetifuserchangemacro",
    "transmittedtoprocessor",
    "updatepresetchangefromengine",
    "historyignorefromUI",
    "historyignorefromprocessor",
    "is_file_indexer",
    "indexer_max_paths_count",
    "is_audio_sample_object",
    "default_sample_path",
    "is_audio_sample_path",
    "rpnscalefactor",
    "realtimemidi",
    "mapping",
    "mapping-min",
    "mapping-max",
    "mapping-precision",
    "mapping-precision-finetune",
    "mapping-flipped",
    "mapping-table",
    "param-transfer-target",
    "preprocessor",
    "shared_by_pre_and_processor",
    "send_to_prepro_during_transition",
    "trigger_transition",
};
static_assert(!kParamAttributeNames.back().empty(), "one name per attribute");

inline constexpr std::string_view NameOf(ParamAttribute inAttribute) noexcept
{
    return kParamAttributeNames[static_cast<size_t>(inAttribute)];
}

// A set of attributes, one bit each: a reader asks once whether an element has any of its
// attributes, and most elements have none of most readers'.
class ParamAttributeSet
{
public:
    constexpr ParamAttributeSet() noexcept = default;
    constexpr ParamAttributeSet(std::initializer_list<ParamAttribute> inAttributes) noexcept
    {
        for (const ParamAttribute attribute : inAttributes)
            Add(attribute);
    }

    constexpr void Add(ParamAttribute inAttribute) noexcept
    {
        mWords[Index(inAttribute) / 64] |= uint64_t{1} << (Index(inAttribute) % 64);
    }
    constexpr bool Has(ParamAttribute inAttribute) const noexcept
    {
        return (mWords[Index(inAttribute) / 64] >> (Index(inAttribute) % 64) & 1) != 0;
    }
    constexpr bool Intersects(const ParamAttributeSet& inOther) const noexcept
    {
        uint64_t common = 0;
        for (size_t i = 0; i < kWordCount; ++i)
            common |= mWords[i] & inOther.mWords[i];
        return common != 0;
    }

private:
    static constexpr size_t kWordCount = (kParamAttributeCount + 63) / 64;
    static constexpr size_t Index(ParamAttribute inAttribute) noexcept { return static_cast<size_t>(inAttribute); }

    std::array<uint64_t, kWordCount> mWords{};
};

// The known attributes of one "param" element, collected once. Names compare exactly (case
// included); when a name occurs twice on the element, the last one counts.
class ParamAttributes
{
public:
    explicit ParamAttributes(const rapidxml::xml_node<>& inElement) noexcept;

    bool Has(ParamAttribute inAttribute) const noexcept { return mPresent.Has(inAttribute); }
    // Whether the element has any of the attributes.
    bool HasAny(const ParamAttributeSet& inAttributes) const noexcept { return mPresent.Intersects(inAttributes); }
    const rapidxml::xml_attribute<>* Find(ParamAttribute inAttribute) const noexcept
    {
        return Has(inAttribute) ? mAttributes[static_cast<size_t>(inAttribute)] : nullptr;
    }
    // The attribute's text, when present.
    std::optional<std::string_view> Value(ParamAttribute inAttribute) const noexcept
    {
        const auto* attribute = Find(inAttribute);
        if (attribute == nullptr)
            return std::nullopt;
        return std::string_view(attribute->value(), attribute->value_size());
    }

private:
    // Only the entries of present attributes are written: clearing them all for every element
    // cost more than reading its attributes.
    ParamAttributeSet mPresent;
    std::array<const rapidxml::xml_attribute<>*, kParamAttributeCount> mAttributes;
};

} // namespace Velmora::WrapperLib

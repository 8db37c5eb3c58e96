#include "VelmoraProcessor/ContentLoader.h"
#include "VelmoraProcessor/ContentLoaderParamReaders.h"
#include "VelmoraProcessor/ContentLoaderXml.h"
#include "VelmoraProcessor/ContentNumbers.h"
#include "VelmoraProcessor/ProcessorDescriptors.h"

#include "basictools/CException.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/stlutils/Numbers.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Velmora::WrapperLib {

namespace {

using Attr = ParamAttribute;

// Engines receive data sizes as 32-bit numbers.
constexpr double kMaxDataSize = std::numeric_limits<uint32_t>::max();

using ParamReaders::ReadBool;

// value, "_" + value or nothing, as a name joins its prefix.
std::string Suffix(std::string_view inValue, bool inSeparator)
{
    if (inValue.empty())
        return {};
    return inSeparator ? "_" + std::string(inValue) : std::string(inValue);
}

using ParamReaders::LeadingInteger;

bool IsByte(std::optional<int64_t> inValue)
{
    return inValue && *inValue >= 0 && *inValue <= 255;
}

// Step 3: names and groups.
void ReadNamesAndGroups(const ContentLoader::SParamTagInput& inInput, ParamDescriptor& ioDescriptor)
{
    const ParamAttributes& attributes = inInput.mAttributes;
    const ContentLoader::SNamingContext& naming = inInput.mNaming;

    const auto* name = attributes.Find(Attr::Name);
    xml_tools::CheckRequiredAttribute(name, ContentXml::SourceFile(__FILE__), __LINE__, NameOf(Attr::Name), {});
    const std::string_view rawName = ContentXml::ValueOf(*name);
    ioDescriptor.mName = naming.inBlockNodeName.empty() ? std::string(rawName)
                                                        : naming.inBlockNodeName + Suffix(rawName, naming.inUnderscore);
    const std::string& fullName = ioDescriptor.mName;

    const auto displayName = attributes.Value(Attr::DisplayName);
    if (!displayName && naming.inBlockDisplayName.empty())
        ioDescriptor.SetDisplayName(rawName); // mostly the name itself: nothing to build
    else
    {
        std::string display = displayName ? ExpandBlockIndices(*displayName, fullName, 0) : std::string(rawName);
        if (!naming.inBlockDisplayName.empty())
            display = naming.inBlockDisplayName + (display.empty() ? std::string() : " " + display);
        ioDescriptor.SetDisplayName(display);
    }

    if (const auto shortName = attributes.Value(Attr::ShortDisplayName))
        ioDescriptor.SetShortDisplayName(ExpandBlockIndices(*shortName, fullName, 0));

    std::string_view parentGroupName = attributes.Value(Attr::ParentGroupName).value_or("");
    if (parentGroupName.empty())
        parentGroupName = naming.inParentGroupName;
    std::string_view groupName = attributes.Value(Attr::GroupName).value_or("");
    if (groupName.empty())
        groupName = naming.inGroupName;
    ioDescriptor.SetGroupNames(parentGroupName, groupName);

    if (const auto description = attributes.Value(Attr::TextDesc))
        ioDescriptor.SetTextDescription(std::string(*description));
}

// Step 4: the engine processor.
void ReadEngineProcessor(const ContentLoader::SParamTagInput& inInput, ParamDescriptor& ioDescriptor)
{
    std::string_view processorName;
    if (const auto instance = inInput.mAttributes.Value(Attr::ProcessorInstance))
        processorName = *instance;
    else
    {
        if (inInput.mMainProcessorName.empty())
            xml_tools::CheckRequiredAttribute(nullptr, ContentXml::SourceFile(__FILE__), __LINE__,
                                              NameOf(Attr::ProcessorInstance), {});
        processorName = inInput.mMainProcessorName;
    }
    ContentLoader::SPredefinedInfo& info = inInput.mInfo;
    if (processorName.empty() || processorName != info.mLastProcessorName)
    {
        const ProcessorDescriptor& processor = ProcessorDescriptors::GetInstance().FindByInstanceName(processorName);
        if (processor.mProcessorInstanceName.empty())
            VELMORA_THROW("Processor name not defined " + std::string(processorName));
        info.mLastProcessorName = processorName;
        info.mLastProcessorId = processor.mProcessorId;
    }
    ioDescriptor.mProcessorIndex = info.mLastProcessorId;
}

// The attributes that choose between the engine and its preprocessor, rare in files.
constexpr ParamAttributeSet kEngineSideAttributes{Attr::PreProcessor, Attr::SharedByPreAndProcessor,
                                                  Attr::SendToPreproDuringTransition, Attr::TriggerTransition};
// The attributes that make a data parameter.
constexpr ParamAttributeSet kDataAttributes{Attr::DataInitType, Attr::DataSize};

// Step 5: how the value travels to the engine, and under which name.
void ReadTransmission(const ContentLoader::SParamTagInput& inInput, ParamDescriptor& ioDescriptor)
{
    const ParamAttributes& attributes = inInput.mAttributes;
    const ContentLoader::SNamingContext& naming = inInput.mNaming;
    const std::string& name = ioDescriptor.mName;

    const auto transmitted = attributes.Value(Attr::TransmittedToProcessor);
    int32_t mode = TransmissionMode::kProcessor;
    if (!transmitted || ReadBool(*transmitted, ioDescriptor, Attr::TransmittedToProcessor))
    {
        if (const auto engineName = attributes.Value(Attr::ProcessorParamName))
        {
            const std::string* prefix = nullptr;
            if (!naming.inBlockProcName.empty())
                prefix = &naming.inBlockProcName;
            else if (!naming.inProcNameNoPrefix && !naming.inBlockNodeName.empty())
                prefix = &naming.inBlockNodeName;
            if (prefix != nullptr)
                ioDescriptor.SetEngineParamName(*prefix + Suffix(*engineName, naming.inUnderscore));
            else
                ioDescriptor.SetEngineParamName(*engineName);
        }
        else
            ioDescriptor.SetEngineParamName(name);

        if (const auto update = attributes.Value(Attr::UpdatePresetChangeFromEngine))
            ioDescriptor.mUpdatePresetChangeFromEngine =
                ReadBool(*update, ioDescriptor, Attr::UpdatePresetChangeFromEngine);
    }
    else
        mode = TransmissionMode::kNotTransmitted;

    ioDescriptor.mTransmissionMode = mode;
    if (!attributes.HasAny(kEngineSideAttributes))
        return;

    if (const auto preProcessor = attributes.Value(Attr::PreProcessor))
    {
        if (mode == TransmissionMode::kNotTransmitted)
            VELMORA_THROW(name + ": `preprocessor` param MUST have transmittedtoprocessor=\"1\"");
        if (ReadBool(*preProcessor, ioDescriptor, Attr::PreProcessor))
            mode = TransmissionMode::kPreProcessor;
    }
    if (const auto shared = attributes.Value(Attr::SharedByPreAndProcessor))
    {
        if (mode == TransmissionMode::kNotTransmitted)
            VELMORA_THROW(name + ": `shared_by_pre_and_processor` param MUST have transmittedtoprocessor=\"1\"");
        if (ReadBool(*shared, ioDescriptor, Attr::SharedByPreAndProcessor))
        {
            if (mode == TransmissionMode::kPreProcessor)
                VELMORA_THROW(name + ": `shared_by_pre_and_processor=\"1\"` and `processor=\"1\"` are exclusive");
            mode = TransmissionMode::kBoth;
        }
    }
    if (attributes.Has(Attr::SendToPreproDuringTransition))
    {
        if (mode != TransmissionMode::kPreProcessor && mode != TransmissionMode::kBoth)
            VELMORA_THROW(name + ": `send_to_prepro_during_transition=\"1\"` requires to have `preprocessor=\"1\"` or "
                                 "`shared_by_pre_and_processor=\"1\"`");
        ioDescriptor.mSendToPreProcessorDuringTransition = true;
    }
    if (attributes.Has(Attr::TriggerTransition))
    {
        if (mode == TransmissionMode::kNotTransmitted)
            VELMORA_THROW(name + ": `trigger_transition=\"1\"` requires to be sent to processor or preprocessor");
        ioDescriptor.mTriggerTransition = true;
    }
    ioDescriptor.mTransmissionMode = mode;
}

// The evaluated "datasize": a block of that many bytes must be possible, and an engine must be
// able to receive it.
size_t ReadDataSize(std::string_view inText, const std::string& inName, const DoubleConstantTable& inConstants)
{
    const double value = std::trunc(ArithmeticExpression::Evaluate(inText, inConstants));
    if (!(value >= 0.0 && value <= kMaxDataSize))
        VELMORA_THROW(inName + ": datasize must be a number from 0 to " + std::to_string(uint32_t(kMaxDataSize)) +
                      ": " + std::string(inText));
    return static_cast<size_t>(value);
}

// A block of the given size filled from "datainitval" as "datainittype" says.
ParamValue FilledDataBlock(std::string_view inType, std::string_view inInit, size_t inSize, const std::string& inName)
{
    if (inType != "byte" && inType != "float" && inType != "bytes")
        VELMORA_THROW(inName + ": unknown value `" + std::string(inType) + "` for attribute `datainittype`");
    if (inType == "float" && inSize % sizeof(float) != 0)
        VELMORA_THROW(inName + ": When using datainitval, the datasize should be a multiple of " + "4");
    std::vector<std::string> pieces;
    if (inType == "bytes")
    {
        pieces = SplitString(inInit, ",", SplitMode::WholeSeparator);
        if (pieces.size() != inSize)
            VELMORA_THROW(inName + ": you need to provide as many values as there are bytes in the data. Expected `" +
                          std::to_string(inSize) + "` but found `" + std::to_string(pieces.size()) + "`");
    }

    ParamValue block(nullptr, inSize);
    std::byte* bytes = block.MutableBytes();
    if (inType == "byte")
    {
        const auto value = LeadingInteger(inInit);
        if (!IsByte(value))
            VELMORA_THROW(inName + ": byte datainitval must be between 0 and 255.");
        std::memset(bytes, static_cast<int>(*value), inSize);
    }
    else if (inType == "float")
    {
        // strtof's reading: the number the text starts with, 0 when none.
        const float value = CNumber<float>::Ato(inInit);
        for (size_t offset = 0; offset < inSize; offset += sizeof(float))
            std::memcpy(bytes + offset, &value, sizeof(float));
    }
    else
    {
        for (size_t i = 0; i < inSize; ++i)
        {
            const auto value = LeadingInteger(pieces[i]);
            if (!IsByte(value))
                VELMORA_THROW(inName + ": bytes datainitval must be between 0 and 255.");
            bytes[i] = static_cast<std::byte>(*value);
        }
    }
    return block;
}

// Step 6 for data values: false when the parameter has none (its storage is a float or items).
bool ReadDataValue(const ContentLoader::SParamTagInput& inInput, ParamDescriptor& ioDescriptor)
{
    const ParamAttributes& attributes = inInput.mAttributes;
    if (!attributes.HasAny(kDataAttributes))
        return false;
    const std::string& name = ioDescriptor.mName;
    const auto type = attributes.Value(Attr::DataInitType);
    const auto init = attributes.Value(Attr::DataInitVal);

    if (type == "string")
    {
        if (inInput.mIsHostSection)
            VELMORA_THROW("Param Data not allowed in vst params " + name);
        // Without "datainitval" the text is empty.
        ParamReaders::SetDefaultValue(ioDescriptor, ParamValue::FromText(init.value_or("")));
    }
    else if (const auto sizeText = attributes.Value(Attr::DataSize))
    {
        if (inInput.mIsHostSection)
            VELMORA_THROW("Param Data not allowed in vst params " + name);
        const size_t size = ReadDataSize(*sizeText, name, inInput.mInfo.mNumericConstants);
        ParamReaders::SetDefaultValue(ioDescriptor, init ? FilledDataBlock(type.value_or("float"), *init, size, name)
                                                         : ParamValue(nullptr, size));
    }
    else
        return false;

    if (const auto variableSize = attributes.Value(Attr::VariableSize);
        variableSize && ReadBool(*variableSize, ioDescriptor, Attr::VariableSize))
    {
        if (ioDescriptor.mTransmissionMode != TransmissionMode::kNotTransmitted)
            VELMORA_THROW(name + ": variablesize param MUST have transmittedtoprocessor=\"0\"");
        ioDescriptor.mBehaviourFlags |= BehaviourFlag::kVariableSize;
    }
    return true;
}

bool HasItemChildren(const rapidxml::xml_node<>& inElement)
{
    // One inline walk: every param asks.
    for (const auto* child : ContentXml::ChildElementsOf(inElement))
        if (const std::string_view name = ContentXml::NameOf(*child); name == "item" || name == "item_list")
            return true;
    return false;
}

// Attribute names by a hash of their length and three words of their text (start, middle, end):
// one probe and at most one compare per attribute of an element (every param reads all of its
// attributes). The multiplier is searched at compile time, so that no two names share a slot.
// The search starts at the attempt where it ends for today's names: hundreds of attempts before it
// went over clang's default limit of constant-evaluation steps. A changed list searches on from
// there; when that takes too long, set kFirstAttempt to where a search from 0 ends.
struct AttributeSlots
{
    static constexpr size_t kMinLength = 4;
    static constexpr size_t kMaxLength = 40;
    static constexpr unsigned kBits = 9;
    static constexpr uint8_t kEmpty = 0xFF;
    static constexpr uint64_t kFirstAttempt = 556;
    uint64_t mMultiplier = 0;
    std::array<uint8_t, size_t{1} << kBits> mAttribute{};
};

// The little-endian word of Width bytes at inText: bytewise at compile time, one load at run time.
template <size_t Width> constexpr uint64_t WordAt(const char* inText) noexcept
{
    if (std::is_constant_evaluated() || std::endian::native != std::endian::little)
    {
        uint64_t word = 0;
        for (size_t i = 0; i < Width; ++i)
            word |= uint64_t{static_cast<unsigned char>(inText[i])} << (8 * i);
        return word;
    }
    std::conditional_t<Width == 8, uint64_t, uint32_t> word;
    std::memcpy(&word, inText, Width);
    return word;
}

template <size_t Width> constexpr uint64_t NameKeyOfWidth(const char* inText, size_t inSize) noexcept
{
    const uint64_t start = WordAt<Width>(inText);
    const uint64_t middle = WordAt<Width>(inText + (inSize - Width) / 2);
    const uint64_t end = WordAt<Width>(inText + inSize - Width);
    return (start + inSize) ^ middle ^ (end << 1);
}

// For names of kMinLength characters or more.
constexpr uint64_t NameKey(const char* inText, size_t inSize) noexcept
{
    return inSize >= 8 ? NameKeyOfWidth<8>(inText, inSize) : NameKeyOfWidth<4>(inText, inSize);
}

constexpr size_t SlotOf(uint64_t inKey, uint64_t inMultiplier) noexcept
{
    return static_cast<size_t>((inKey * inMultiplier) >> (64 - AttributeSlots::kBits));
}

constexpr AttributeSlots kAttributeSlots = []
{
    AttributeSlots slots;
    constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;
    uint64_t state = kGolden + AttributeSlots::kFirstAttempt * kGolden;
    for (int attempt = 0; attempt < 100000; ++attempt)
    {
        // splitmix64
        state += kGolden;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        slots.mMultiplier = (z ^ (z >> 31)) | 1;
        slots.mAttribute.fill(AttributeSlots::kEmpty);
        bool collided = false;
        for (size_t k = 0; k < kParamAttributeCount && !collided; ++k)
        {
            const std::string_view name = kParamAttributeNames[k];
            if (name.size() < AttributeSlots::kMinLength || name.size() > AttributeSlots::kMaxLength)
                throw "an attribute name is shorter than kMinLength or longer than kMaxLength";
            uint8_t& slot = slots.mAttribute[SlotOf(NameKey(name.data(), name.size()), slots.mMultiplier)];
            collided = slot != AttributeSlots::kEmpty;
            slot = static_cast<uint8_t>(k);
        }
        if (!collided)
            return slots;
    }
    throw "no multiplier places every attribute name in a slot of its own";
}();
static_assert(kParamAttributeCount < AttributeSlots::kEmpty);

template <class Word> Word LoadWord(const char* inText) noexcept
{
    Word word;
    std::memcpy(&word, inText, sizeof(Word));
    return word;
}

// The first and the last word of inCount characters (at least one word's worth), which overlap.
template <class Word> bool SameEnds(const char* inA, const char* inB, size_t inCount) noexcept
{
    const size_t last = inCount - sizeof(Word);
    return LoadWord<Word>(inA) == LoadWord<Word>(inB) && LoadWord<Word>(inA + last) == LoadWord<Word>(inB + last);
}

// Whether inCount (at least 1) characters agree. Names are short, and a call to memcmp for every
// attribute of every element cost more than the compare.
bool SameCharacters(const char* inA, const char* inB, size_t inCount) noexcept
{
    if (inCount < 2)
        return *inA == *inB;
    if (inCount < 4)
        return SameEnds<uint16_t>(inA, inB, inCount);
    if (inCount < 8)
        return SameEnds<uint32_t>(inA, inB, inCount);
    for (size_t offset = 0; offset + 8 < inCount; offset += 8)
        if (LoadWord<uint64_t>(inA + offset) != LoadWord<uint64_t>(inB + offset))
            return false;
    return SameEnds<uint64_t>(inA, inB, inCount);
}

} // namespace

ParamAttributes::ParamAttributes(const rapidxml::xml_node<>& inElement) noexcept
{
    for (const auto* attribute = inElement.first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const std::string_view name = ContentXml::NameOf(*attribute);
        if (name.size() < AttributeSlots::kMinLength || name.size() > AttributeSlots::kMaxLength)
            continue;
        const size_t k =
            kAttributeSlots.mAttribute[SlotOf(NameKey(name.data(), name.size()), kAttributeSlots.mMultiplier)];
        if (k != AttributeSlots::kEmpty && kParamAttributeNames[k].size() == name.size() &&
            SameCharacters(kParamAttributeNames[k].data(), name.data(), name.size()))
        {
            mPresent.Add(static_cast<ParamAttribute>(k));
            mAttributes[k] = attribute;
        }
    }
}

ParamDescriptor ContentLoader::ReadParamTag(const rapidxml::xml_node<>& inElement, SPredefinedInfo& ioInfo,
                                            bool inIsHostSection, const SNamingContext& inNaming,
                                            const std::string& inMainProcessorName, bool inAllowAssignableInternalParam,
                                            bool inMidiAssignableByDefault)
{
    ParamDescriptor descriptor;
    ReadParamTagInto(descriptor, inElement, ioInfo, inIsHostSection, inNaming, inMainProcessorName,
                     inAllowAssignableInternalParam, inMidiAssignableByDefault);
    return descriptor;
}

void ContentLoader::ReadParamTagInto(ParamDescriptor& ioDescriptor, const rapidxml::xml_node<>& inElement,
                                     SPredefinedInfo& ioInfo, bool inIsHostSection, const SNamingContext& inNaming,
                                     const std::string& inMainProcessorName, bool inAllowAssignableInternalParam,
                                     bool inMidiAssignableByDefault)
{
    const ParamAttributes attributes(inElement);
    const SParamTagInput input{inElement,
                               ioInfo,
                               inIsHostSection,
                               inNaming,
                               inMainProcessorName,
                               inAllowAssignableInternalParam,
                               inMidiAssignableByDefault,
                               attributes};

    ReadNamesAndGroups(input, ioDescriptor);
    ReadEngineProcessor(input, ioDescriptor);
    ReadTransmission(input, ioDescriptor);
    if (!ReadDataValue(input, ioDescriptor) && HasItemChildren(inElement))
        ReadParamItems(input, ioDescriptor);

    ReadParamSingleId(input, ioDescriptor);
    ReadParamMidiAssignability(input, ioDescriptor);
    ReadParamMacroMapping(input, ioDescriptor);
    ReadParamValueMapping(input, ioDescriptor);
    ReadParamDefaults(input, ioDescriptor);
    ReadParamHostFlags(input, ioDescriptor);
    ReadParamUnit(input, ioDescriptor);
    ReadParamBehaviourFlags(input, ioDescriptor);
    ReadParamSampleAndTransfer(input, ioDescriptor);
}

} // namespace Velmora::WrapperLib

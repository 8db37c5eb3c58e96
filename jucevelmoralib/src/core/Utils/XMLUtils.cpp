#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/expression/ActionConstants.h"
#include "basictools/expression/ArithmeticExpression.h"

#include "basictools/stlutils/Md5.h"

#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <istream>
#include <limits>
#include <type_traits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Utils/XMLUtils.cpp"

namespace Velmora::XMLUtils {

namespace {

std::string_view ValueOf(const XmlAttribute& inAttribute)
{
    return {inAttribute.value(), inAttribute.value_size()};
}

std::string MessagePrefix(std::string_view inContext, ContextPrefix inPrefix)
{
    if (inContext.empty() && inPrefix == ContextPrefix::kWhenNotEmpty)
        return {};
    return std::string(inContext) + ": ";
}

std::string FormatFixed(double inValue, int inDecimals)
{
    // 309 integer digits at most, a sign, a point and the decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), inValue, std::chars_format::fixed, inDecimals);
    return {buffer, static_cast<size_t>(result.ptr - buffer)};
}

std::string FormatNumber(int32_t inValue)
{
    return std::to_string(inValue);
}

std::string FormatNumber(uint32_t inValue)
{
    return std::to_string(inValue);
}

std::string FormatNumber(uint64_t inValue)
{
    return std::to_string(inValue);
}

std::string FormatNumber(double inValue)
{
    return FormatFixed(inValue, 6);
}

std::string FormatNumber(float inValue)
{
    return FormatFixed(static_cast<double>(inValue), 6);
}

// Where an evaluated number falls for a reader's type.
enum class Range
{
    kInside,
    kNotANumber,
    kAbove,
    kBelow,
};

template <class T> struct Conversion
{
    T mValue{};
    Range mRange = Range::kInside;
};

// The smallest value each type accepts, in messages.
template <class T> std::string_view LowestText();
template <> std::string_view LowestText<int32_t>()
{
    return "-2147483648";
}
template <> std::string_view LowestText<uint32_t>()
{
    return "-9223372036854775808";
}
template <> std::string_view LowestText<uint64_t>()
{
    return "-9223372036854775808";
}
template <> std::string_view LowestText<float>()
{
    return {};
}
template <> std::string_view LowestText<double>()
{
    return {};
}

template <class T> Conversion<T> Convert(double inValue);

template <> Conversion<int32_t> Convert<int32_t>(double inValue)
{
    if (std::isnan(inValue))
        return {0, Range::kNotANumber};
    const double truncated = std::trunc(inValue);
    if (truncated > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return {0, Range::kAbove};
    if (truncated < static_cast<double>(std::numeric_limits<int32_t>::min()))
        return {0, Range::kBelow};
    return {static_cast<int32_t>(truncated)};
}

template <> Conversion<uint64_t> Convert<uint64_t>(double inValue)
{
    // Through a signed 64-bit integer; -1 gives 18446744073709551615.
    constexpr double kTwoPow63 = 9223372036854775808.0;
    if (std::isnan(inValue))
        return {0, Range::kNotANumber};
    const double truncated = std::trunc(inValue);
    if (truncated >= kTwoPow63)
        return {0, Range::kAbove};
    if (truncated < -kTwoPow63)
        return {0, Range::kBelow};
    return {static_cast<uint64_t>(static_cast<int64_t>(truncated))};
}

template <> Conversion<uint32_t> Convert<uint32_t>(double inValue)
{
    // The 64-bit reading, of which the low 32 bits are kept; -1 gives 4294967295.
    const Conversion<uint64_t> wide = Convert<uint64_t>(inValue);
    return {static_cast<uint32_t>(wide.mValue), wide.mRange};
}

template <> Conversion<float> Convert<float>(double inValue)
{
    // Half a unit in the last place above the largest float: from there on, rounding to the
    // nearest gives an infinity (a conversion the language leaves undefined).
    constexpr double kFloatOverflow = 0x1.ffffffp127;
    if (std::fabs(inValue) >= kFloatOverflow)
    {
        constexpr float kInfinity = std::numeric_limits<float>::infinity();
        return {std::signbit(inValue) ? -kInfinity : kInfinity};
    }
    return {static_cast<float>(inValue)};
}

template <> Conversion<double> Convert<double>(double inValue)
{
    return {inValue};
}

// The lines description authors know these readers' errors by: a value above its maximum, read
// by the optional reader (its 64-bit unsigned form has its own line) or by the required one, and
// the required reader's missing attribute.
constexpr int kTooBigLine = 492;
constexpr int kUnsigned64TooBigLine = 473;
constexpr int kRequiredLine = 420;
constexpr int kRequiredTooBigLine = 425;

[[noreturn]] void ThrowTooBig(const std::string& inPrefix, std::string_view inName, const std::string& inValue,
                              const std::string& inMaximum, int inLine)
{
    throw CException(inPrefix + "attribute " + std::string(inName) + " too big: " + inValue + " (max " + inMaximum +
                         ")",
                     VELMORA_LOCATION, inLine);
}

template <class T>
T ReadNumber(std::string_view inName, const XmlAttribute& inAttribute, const DoubleConstantTable& inConstants,
             T inMaximum, const std::string& inPrefix, int inTooBigLine)
{
    const double evaluated = ArithmeticExpression::Evaluate(ValueOf(inAttribute), inConstants);
    const Conversion<T> converted = Convert<T>(evaluated);
    switch (converted.mRange)
    {
    case Range::kNotANumber:
        VELMORA_THROW_FILE(inPrefix + "attribute " + std::string(inName) + " is not a number");
    case Range::kAbove:
        ThrowTooBig(inPrefix, inName, FormatFixed(std::trunc(evaluated), 0), FormatNumber(inMaximum), inTooBigLine);
    case Range::kBelow:
        VELMORA_THROW_FILE(inPrefix + "attribute " + std::string(inName) + " too small: " +
                           FormatFixed(std::trunc(evaluated), 0) + " (min " + std::string(LowestText<T>()) + ")");
    case Range::kInside:
        break;
    }
    if (converted.mValue > inMaximum)
        ThrowTooBig(inPrefix, inName, FormatNumber(converted.mValue), FormatNumber(inMaximum), inTooBigLine);
    return converted.mValue;
}

} // namespace

const XmlAttribute* GetAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle)
{
    if (inNode == nullptr)
        VELMORA_THROW_FILE("Node null when accessing to attribute " + std::string(inName));
    // rapidxml measures a name given with size 0 as a C string: the empty name is handled here.
    if (inName.empty())
    {
        if (const XmlAttribute* first = inNode->first_attribute())
            return first;
        return inStyle != nullptr ? inStyle->first_attribute() : nullptr;
    }
    if (const XmlAttribute* found = inNode->first_attribute(inName.data(), inName.size()))
        return found;
    return inStyle != nullptr ? inStyle->first_attribute(inName.data(), inName.size()) : nullptr;
}

const XmlAttribute* FindPrefixedAttribute(const XmlNode* inNode, std::string_view inName, std::string_view inPrefix)
{
    if (inNode == nullptr)
        return nullptr;
    for (const XmlAttribute* attribute = inNode->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        if (inName.empty())
            return attribute;
        const std::string_view name = xml_tools::NameOf(*attribute);
        if (name.size() == inPrefix.size() + inName.size() && name.starts_with(inPrefix) && name.ends_with(inName))
            return attribute;
    }
    return nullptr;
}

const XmlAttribute* GetPrefixedAttribute(std::string_view inName, std::string_view inPrefix, const XmlNode* inNode,
                                         const XmlNode* inStyle)
{
    if (inNode == nullptr)
        VELMORA_THROW_FILE("Node null when accessing to attribute " + std::string(inPrefix) + std::string(inName));
    if (const XmlAttribute* found = FindPrefixedAttribute(inNode, inName, inPrefix))
        return found;
    return FindPrefixedAttribute(inStyle, inName, inPrefix);
}

bool HasAttributeStartingWith(std::string_view inPrefix, const XmlNode* inNode, const XmlNode* inStyle)
{
    for (const XmlNode* node : {inNode, inStyle})
    {
        if (node == nullptr)
            continue;
        for (const XmlAttribute* attribute = node->first_attribute(); attribute != nullptr;
             attribute = attribute->next_attribute())
        {
            if (xml_tools::NameOf(*attribute).starts_with(inPrefix))
                return true;
        }
    }
    return false;
}

const XmlAttribute& RequireAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle,
                                     std::string_view inContext, std::string_view inSource, int inLine)
{
    const XmlAttribute* attribute = GetAttribute(inName, inNode, inStyle);
    xml_tools::CheckRequiredAttribute(attribute, inSource, inLine, inName, inContext);
    return *attribute;
}

const XmlAttribute& RequireUtilitiesAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle,
                                              std::string_view inContext)
{
    return RequireAttribute(inName, inNode, inStyle, inContext, VELMORA_LOCATION, __LINE__);
}

std::string GetAttributeString(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle,
                               std::string_view inDefault)
{
    const XmlAttribute* attribute = GetAttribute(inName, inNode, inStyle);
    return std::string(attribute != nullptr ? ValueOf(*attribute) : inDefault);
}

std::string GetStringAttribute(const DeclarativeUI::BasicShared& inShared, std::string_view inName,
                               const XmlNode* inNode, const XmlNode* inStyle, std::string_view inDefault)
{
    const XmlAttribute* attribute = GetAttribute(inName, inNode, inStyle);
    if (attribute == nullptr)
        return std::string(inDefault);
    return inShared.BasicShared::SubstituteConstants(ValueOf(*attribute));
}

void GetStringAttribute(std::string& outText, const DeclarativeUI::BasicShared& inShared, std::string_view inName,
                        const XmlNode* inNode, const XmlNode* inStyle, std::string_view inDefault)
{
    outText = GetStringAttribute(inShared, inName, inNode, inStyle, inDefault);
}

std::string GetPrefixedAttributeString(const DeclarativeUI::BasicShared& inShared, std::string_view inName,
                                       std::string_view inPrefix, const XmlNode* inNode, const XmlNode* inStyle,
                                       std::string_view inDefault)
{
    const XmlAttribute* attribute = GetPrefixedAttribute(inName, inPrefix, inNode, inStyle);
    if (attribute == nullptr)
        return std::string(inDefault);
    return inShared.BasicShared::SubstituteConstants(ValueOf(*attribute));
}

void AddDoubleConstant(DeclarativeUI::BasicShared& ioShared, std::string_view inName, bool inIgnoreIfExists,
                       double inValue)
{
    DoubleConstantTable& table = ioShared.GetDoubleConstants();
    if (table.contains(inName))
    {
        if (inIgnoreIfExists)
            return;
        VELMORA_THROW_FILE("Double constant " + std::string(inName) + "already exists !");
    }
    table.emplace(std::string(inName), inValue);
}

void AddStringConstant(DeclarativeUI::BasicShared& ioShared, std::string_view inName, std::string_view inValue,
                       bool inIgnoreIfExists)
{
    ConstantTable& table = ioShared.GetStringConstants();
    if (!ioShared.UsesDollarBraceSyntax())
    {
        // The first clash in name order decides: the same name falls to the existence rule below.
        for (const auto& [existing, value] : table)
        {
            if (!OneIsSubstringOfOther(inName, existing))
                continue;
            if (existing != inName)
                VELMORA_THROW_FILE("Conflict in constant names (one is a substring of the other): " +
                                   std::string(inName) + " vs " + existing + " ");
            break;
        }
    }
    if (table.contains(inName))
    {
        if (inIgnoreIfExists)
            return;
        VELMORA_THROW_FILE("String constant " + std::string(inName) + " already exists !");
    }
    table.emplace(std::string(inName), std::string(inValue));
}

void AddColourConstant(DeclarativeUI::BasicShared& ioShared, std::string_view inName, uint32_t inColour,
                       bool inIgnoreIfExists)
{
    auto& table = ioShared.GetColourConstants();
    if (table.contains(inName))
    {
        if (inIgnoreIfExists)
            return;
        VELMORA_THROW_FILE("Color constant " + std::string(inName) + " already exists !");
    }
    table.emplace(std::string(inName), inColour);
}

std::string ComputeStreamDigest(std::istream& ioStream)
{
    Md5 digest;
    std::array<char, 8192> block{};
    while (ioStream)
    {
        ioStream.read(block.data(), block.size());
        if (ioStream.gcount() > 0)
            digest.Update(block.data(), static_cast<size_t>(ioStream.gcount()));
    }
    return digest.FinishHex();
}

bool FileHasSameContent(const std::string& inPath, std::istream& ioStream, uint64_t inExpectedSize)
{
    // file_size refuses directories and other non-regular files with a filesystem_error.
    if (std::filesystem::file_size(inPath) != inExpectedSize)
        return false;
    std::ifstream file(inPath, std::ios::binary);
    if (!file)
        VELMORA_THROW_FILE("Failed to read file " + inPath);
    return ComputeStreamDigest(file) == ComputeStreamDigest(ioStream);
}

double EvaluateExpression(const DeclarativeUI::BasicShared& inShared, std::string_view inText)
{
    const std::string text = inShared.UsesDollarBraceSyntax() ? ExpandVariables(inText, inShared.GetStringConstants())
                                                              : ResolveConstant(inText, inShared.GetStringConstants());
    return ArithmeticExpression::Evaluate(text, inShared.GetDoubleConstants());
}

void OverrideStringConstants(DeclarativeUI::BasicShared& ioShared,
                             const std::map<std::string, std::string, std::less<>>& inValues)
{
    ConstantTable& table = ioShared.GetStringConstants();
    for (const auto& entry : inValues)
        if (!table.contains(entry.first))
            VELMORA_THROW_FILE("Constant " + entry.first + " has not been defined in string constants");
    // In name order against the table as it stands, so a value may use the ones replaced before it.
    for (const auto& [name, value] : inValues)
    {
        std::string substituted =
            ioShared.UsesDollarBraceSyntax() ? ExpandVariables(value, table) : ResolveConstant(value, table);
        table.find(name)->second = std::move(substituted);
    }
}

std::string GetConstStringAlias(const DeclarativeUI::BasicShared& inShared, std::string_view inName)
{
    const ConstantTable& table = inShared.GetStringConstants();
    if (const auto found = table.find(inName); found != table.end())
        return found->second;
    throw CException("String constant is missing : " + std::string(inName), "GetConstStringAlias", __LINE__);
}

void SetStringConstant(DeclarativeUI::BasicShared& ioShared, std::string_view inName, std::string_view inText)
{
    OverrideStringConstants(ioShared, {{std::string(inName), std::string(inText)}});
}

template <class T>
T GetAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle,
               const DoubleConstantTable& inConstants, T inDefault, T inMaximum)
{
    const XmlAttribute* attribute = GetAttribute(inName, inNode, inStyle);
    if (attribute == nullptr)
        return inDefault;
    return ReadAttributeNumber(inName, *attribute, inConstants, inMaximum);
}

template <class T>
T ReadAttributeNumber(std::string_view inName, const XmlAttribute& inAttribute, const DoubleConstantTable& inConstants,
                      T inMaximum)
{
    return ReadNumber(inName, inAttribute, inConstants, inMaximum, std::string(),
                      std::is_same_v<T, uint64_t> ? kUnsigned64TooBigLine : kTooBigLine);
}

template <class T>
T GetRequiredAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle,
                       const DoubleConstantTable& inConstants, T inMaximum, std::string_view inContext,
                       ContextPrefix inPrefix)
{
    const XmlAttribute& attribute =
        RequireAttribute(inName, inNode, inStyle, inContext, VELMORA_LOCATION, kRequiredLine);
    return ReadNumber(inName, attribute, inConstants, inMaximum, MessagePrefix(inContext, inPrefix),
                      kRequiredTooBigLine);
}

template int32_t GetAttribute<int32_t>(std::string_view, const XmlNode*, const XmlNode*, const DoubleConstantTable&,
                                       int32_t, int32_t);
template uint32_t GetAttribute<uint32_t>(std::string_view, const XmlNode*, const XmlNode*, const DoubleConstantTable&,
                                         uint32_t, uint32_t);
template uint64_t GetAttribute<uint64_t>(std::string_view, const XmlNode*, const XmlNode*, const DoubleConstantTable&,
                                         uint64_t, uint64_t);
template float GetAttribute<float>(std::string_view, const XmlNode*, const XmlNode*, const DoubleConstantTable&, float,
                                   float);
template double GetAttribute<double>(std::string_view, const XmlNode*, const XmlNode*, const DoubleConstantTable&,
                                     double, double);
template int32_t ReadAttributeNumber<int32_t>(std::string_view, const XmlAttribute&, const DoubleConstantTable&,
                                              int32_t);
template int32_t GetRequiredAttribute<int32_t>(std::string_view, const XmlNode*, const XmlNode*,
                                               const DoubleConstantTable&, int32_t, std::string_view, ContextPrefix);
template uint32_t GetRequiredAttribute<uint32_t>(std::string_view, const XmlNode*, const XmlNode*,
                                                 const DoubleConstantTable&, uint32_t, std::string_view, ContextPrefix);
template float GetRequiredAttribute<float>(std::string_view, const XmlNode*, const XmlNode*, const DoubleConstantTable&,
                                           float, std::string_view, ContextPrefix);
template double GetRequiredAttribute<double>(std::string_view, const XmlNode*, const XmlNode*,
                                             const DoubleConstantTable&, double, std::string_view, ContextPrefix);

template <class T>
requires std::same_as<T, bool> T GetAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle,
                                              bool inDefault, const DoubleConstantTable& inConstants)
{
    const XmlAttribute* attribute = GetAttribute(inName, inNode, inStyle);
    if (attribute == nullptr)
        return inDefault;
    return ActionConstants::ParseBool(ValueOf(*attribute), inName, xml_tools::NameOf(*inNode), inConstants);
}

template bool GetAttribute<bool>(std::string_view, const XmlNode*, const XmlNode*, bool, const DoubleConstantTable&);

std::optional<double> GetAttributeNumber(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle)
{
    const XmlAttribute* attribute = GetAttribute(inName, inNode, inStyle);
    if (attribute == nullptr)
        return std::nullopt;
    const DoubleConstantTable noConstants;
    return ArithmeticExpression::Evaluate(ValueOf(*attribute), noConstants);
}

std::optional<float> GetPrefixedOptionalFloat(std::string_view inName, std::string_view inPrefix, const XmlNode* inNode,
                                              const XmlNode* inStyle, const DoubleConstantTable& inConstants)
{
    const XmlAttribute* attribute = GetPrefixedAttribute(inName, inPrefix, inNode, inStyle);
    if (attribute == nullptr)
        return std::nullopt;
    return ReadNumber(inName, *attribute, inConstants, kNoFloatMaximum, std::string(), kTooBigLine);
}

namespace {

// The substituted text of a connector attribute, "" when absent.
std::string ConnectorText(const DeclarativeUI::BasicShared& inShared, std::string_view inName, const XmlNode* inNode)
{
    return GetStringAttribute(inShared, inName, inNode, nullptr, {});
}

[[noreturn]] void ThrowConnector(const XmlNode* inNode, const std::string& inText)
{
    VELMORA_THROW_FILE(std::string(xml_tools::NameOf(*inNode)) + ": " + inText);
}

} // namespace

DeclarativeUI::Signals* GetConnectorSource(const DeclarativeUI::BasicShared& inShared, const XmlNode* inNode,
                                           std::string& outSignal, std::string& outSource)
{
    outSignal = ConnectorText(inShared, "signal", inNode);
    outSource = ConnectorText(inShared, "src", inNode);
    if (!outSignal.empty())
    {
        if (outSource.empty())
            ThrowConnector(inNode, "can't have attribute signal without attribute src.");
        if (DeclarativeUI::Signals* found = inShared.GetSignals(outSource))
            return found;
        ThrowConnector(inNode, "Connector src (" + outSource + ") not found on component or listener");
    }
    if (!outSource.empty())
        ThrowConnector(inNode, "can't have attribute src without attribute signal.");
    return nullptr;
}

DeclarativeUI::Slots* GetConnectorDestination(const DeclarativeUI::BasicShared& inShared, const XmlNode* inNode,
                                              std::string& outSlot, std::string& outDestination)
{
    outDestination = ConnectorText(inShared, "dest", inNode);
    outSlot = ConnectorText(inShared, "slot", inNode);
    if (!outDestination.empty())
    {
        if (outSlot.empty())
            ThrowConnector(inNode, "can't have attribute dest without attribute slot.");
        if (DeclarativeUI::Slots* found = inShared.GetSlots(outDestination))
            return found;
        ThrowConnector(inNode, "Connector dest (" + outDestination + ") not found on component or listener");
    }
    if (!outSlot.empty())
        ThrowConnector(inNode, "can't have attribute slot without attribute dest.");
    return nullptr;
}

int32_t GetIntAttribute(std::string_view inName, const XmlNode* inNode, int32_t inDefault, int32_t inMaximum)
{
    static const DoubleConstantTable sNoConstants;
    return GetAttribute<int32_t>(inName, inNode, nullptr, sNoConstants, inDefault, inMaximum);
}

std::string GetRequiredStringAttribute(const DeclarativeUI::BasicShared& inShared, std::string_view inName,
                                       const XmlNode& inNode, std::string_view inSource, int inLine)
{
    return inShared.BasicShared::SubstituteConstants(
        xml_tools::ValueOf(RequireAttribute(inName, &inNode, nullptr, {}, inSource, inLine)));
}

int32_t TruncateToInt32(double inValue) noexcept
{
    if (std::isnan(inValue))
        return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(inValue), double(std::numeric_limits<int32_t>::min()),
                                           double(std::numeric_limits<int32_t>::max())));
}

} // namespace Velmora::XMLUtils

namespace Velmora::xml_tools {

bool ConstantAttributeToBool(const rapidxml::xml_attribute<>* inAttribute, std::string_view inNodeName,
                             const DoubleConstantTable& inDoubleConstants, const ConstantTable& inStringConstants,
                             bool inDollarBraceSyntax)
{
    if (inAttribute == nullptr)
        VELMORA_THROW_FILE("Attribute empty for node " + std::string(inNodeName));
    const std::string_view value = ValueOf(*inAttribute);
    if (value == "false" || value == "0")
        return false;
    if (value == "true" || value == "1")
        return true;
    const std::string substituted =
        inDollarBraceSyntax ? ExpandVariables(value, inStringConstants) : ResolveConstant(value, inStringConstants);
    return ActionConstants::ParseBool(substituted, NameOf(*inAttribute), inNodeName, inDoubleConstants);
}

} // namespace Velmora::xml_tools

namespace Velmora {

std::unique_ptr<xml_tools::XmlDocumentHolder> LoadXmlDocument(const std::string& inPath)
{
    return xml_tools::ReadParsedXml(inPath);
}

} // namespace Velmora

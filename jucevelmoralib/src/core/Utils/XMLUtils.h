#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"

#include "basictools/expression/ConstantTable.h"
#include "basictools/xml_tools.h"

#include <rapidxml/rapidxml.hpp>

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Attribute access shared by every reader of the XML descriptions: look-up on an element and its
// fallback (style) element, raw and substituted texts, numbers evaluated as arithmetic expressions
// over the numeric constants, and the constant tables' adders.
//
// Every failure throws Velmora::CException; nothing is logged and no table changes on a failed read.
namespace Velmora::XMLUtils {

using XmlNode = rapidxml::xml_node<>;
using XmlAttribute = rapidxml::xml_attribute<>;

// The attribute of that exact name on the node, else on the fallback node, else null. An empty
// name gives the node's first attribute (the fallback's first when the node has none). A null node
// throws "Node null when accessing to attribute " + name.
const XmlAttribute* GetAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle = nullptr);

// The attribute named prefix + name among the node's own attributes, in document order: an empty
// name gives the first attribute, an empty prefix an exact search.
const XmlAttribute* FindPrefixedAttribute(const XmlNode* inNode, std::string_view inName, std::string_view inPrefix);

// FindPrefixedAttribute on the node, else on the fallback node. A null node throws "Node null when
// accessing to attribute " + prefix + name.
const XmlAttribute* GetPrefixedAttribute(std::string_view inName, std::string_view inPrefix, const XmlNode* inNode,
                                         const XmlNode* inStyle = nullptr);

// Whether the node, or else the fallback node, has an attribute whose name begins with the prefix
// (any attribute for an empty prefix); a null node counts as one without attributes.
bool HasAttributeStartingWith(std::string_view inPrefix, const XmlNode* inNode, const XmlNode* inStyle = nullptr);

// GetAttribute, or the required-attribute error ("[context: ]Attribute (name) required not
// defined") located at the source and line given: the caller's own unless it keeps a fixed
// location (VELMORA_LOCATION, __LINE__).
const XmlAttribute& RequireAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle,
                                     std::string_view inContext = {},
                                     std::string_view inSource = SourceLocationWithoutExtension(__builtin_FILE()),
                                     int inLine = __builtin_LINE());
// The same, the error located in these utilities: for the readers whose descriptions place their
// required-attribute errors here.
const XmlAttribute& RequireUtilitiesAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle,
                                              std::string_view inContext = {});

// The raw value, or the default when absent.
std::string GetAttributeString(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle,
                               std::string_view inDefault);

// The value with its text-constant references substituted (BasicShared::SubstituteConstants), or
// the default, unchanged, when absent.
std::string GetStringAttribute(const DeclarativeUI::BasicShared& inShared, std::string_view inName,
                               const XmlNode* inNode, const XmlNode* inStyle, std::string_view inDefault);
void GetStringAttribute(std::string& outText, const DeclarativeUI::BasicShared& inShared, std::string_view inName,
                        const XmlNode* inNode, const XmlNode* inStyle, std::string_view inDefault);

// GetStringAttribute of the attribute prefix + name.
std::string GetPrefixedAttributeString(const DeclarativeUI::BasicShared& inShared, std::string_view inName,
                                       std::string_view inPrefix, const XmlNode* inNode, const XmlNode* inStyle,
                                       std::string_view inDefault);

// Adds a numeric constant. An existing name keeps its value: silently with inIgnoreIfExists, else
// "Double constant " + name + "already exists !" is thrown.
void AddDoubleConstant(DeclarativeUI::BasicShared& ioShared, std::string_view inName, bool inIgnoreIfExists,
                       double inValue);

// Adds a text constant, stored as given. An existing name keeps its value: silently with
// inIgnoreIfExists, else "String constant " + name + " already exists !". In the bare-name syntax a
// name that contains, or is contained in, another text constant's name is refused as well, since
// substitution could not tell them apart.
void AddStringConstant(DeclarativeUI::BasicShared& ioShared, std::string_view inName, std::string_view inValue,
                       bool inIgnoreIfExists);

// Adds a colour constant (32-bit ARGB). An existing name keeps its value: silently with
// inIgnoreIfExists, else "Color constant " + name + " already exists !".
void AddColourConstant(DeclarativeUI::BasicShared& ioShared, std::string_view inName, uint32_t inColour,
                       bool inIgnoreIfExists);

// The text with its text constants substituted (in the context's syntax), evaluated as an
// arithmetic expression over the numeric constants.
double EvaluateExpression(const DeclarativeUI::BasicShared& inShared, std::string_view inText);

// Gives declared text constants new values, in name order, each substituted in the context's syntax
// against the values given before it. A name that is not a text constant throws "Constant " + name +
// " has not been defined in string constants" before anything changes.
void OverrideStringConstants(DeclarativeUI::BasicShared& ioShared,
                             const std::map<std::string, std::string, std::less<>>& inValues);

// The value of a text constant; a missing one throws "String constant is missing : " + name.
std::string GetConstStringAlias(const DeclarativeUI::BasicShared& inShared, std::string_view inName);

// The MD5 digest of everything the stream still holds, as 32 lower-case hexadecimal digits.
std::string ComputeStreamDigest(std::istream& ioStream);

// Whether the file holds exactly inExpectedSize bytes with the stream's MD5 digest. The stream is
// read only when the sizes agree. A missing file or one that is not a regular file throws
// std::filesystem::filesystem_error.
bool FileHasSameContent(const std::string& inPath, std::istream& ioStream, uint64_t inExpectedSize);

// OverrideStringConstants for one name.
void SetStringConstant(DeclarativeUI::BasicShared& ioShared, std::string_view inName, std::string_view inText);

// Numeric attributes.
//
// The value text is evaluated as one arithmetic expression over the numeric constants (no
// text-constant substitution first), converted to the reader's type and compared with the maximum
// (there is no lower bound): "attribute " + name + " too big: " + value + " (max " + maximum + ")",
// whole numbers in decimal, float and double with six decimals. Conversions: int truncates toward
// zero; unsigned truncates toward zero to 64 bits and keeps the low 32 (-1 reads as 4294967295),
// uint64_t keeps all 64 bits; float rounds to the nearest float (beyond its range: an infinity); a
// NaN float or double is never too big. A value the integer types cannot hold is refused rather
// than wrapped: NaN ("attribute " + name + " is not a number"), above the range (the "too big"
// text) or below it ("attribute " + name + " too small: " + value + " (min " + lowest + ")"); for
// both unsigned readers the range is the signed 64-bit one.
//
// The optional form returns the default, unchecked, when the attribute is absent. The required form
// fails with the required-attribute error instead. Its messages begin with the context and ": ":
// always by default, only for a non-empty context with kWhenNotEmpty.
enum class ContextPrefix
{
    kAlways,
    kWhenNotEmpty,
};

template <class T>
T GetAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle,
               const DoubleConstantTable& inConstants, T inDefault, T inMaximum);

template <class T>
T GetRequiredAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle,
                       const DoubleConstantTable& inConstants, T inMaximum, std::string_view inContext,
                       ContextPrefix inPrefix = ContextPrefix::kAlways);

// An attribute already found (by a reader that locates its own required-attribute error) read as
// GetAttribute reads its value.
template <class T>
T ReadAttributeNumber(std::string_view inName, const XmlAttribute& inAttribute, const DoubleConstantTable& inConstants,
                      T inMaximum);

extern template int32_t GetAttribute<int32_t>(std::string_view, const XmlNode*, const XmlNode*,
                                              const DoubleConstantTable&, int32_t, int32_t);
extern template uint32_t GetAttribute<uint32_t>(std::string_view, const XmlNode*, const XmlNode*,
                                                const DoubleConstantTable&, uint32_t, uint32_t);
extern template uint64_t GetAttribute<uint64_t>(std::string_view, const XmlNode*, const XmlNode*,
                                                const DoubleConstantTable&, uint64_t, uint64_t);
extern template float GetAttribute<float>(std::string_view, const XmlNode*, const XmlNode*, const DoubleConstantTable&,
                                          float, float);
extern template double GetAttribute<double>(std::string_view, const XmlNode*, const XmlNode*,
                                            const DoubleConstantTable&, double, double);
extern template int32_t ReadAttributeNumber<int32_t>(std::string_view, const XmlAttribute&, const DoubleConstantTable&,
                                                     int32_t);
extern template int32_t GetRequiredAttribute<int32_t>(std::string_view, const XmlNode*, const XmlNode*,
                                                      const DoubleConstantTable&, int32_t, std::string_view,
                                                      ContextPrefix);
extern template uint32_t GetRequiredAttribute<uint32_t>(std::string_view, const XmlNode*, const XmlNode*,
                                                        const DoubleConstantTable&, uint32_t, std::string_view,
                                                        ContextPrefix);
extern template float GetRequiredAttribute<float>(std::string_view, const XmlNode*, const XmlNode*,
                                                  const DoubleConstantTable&, float, std::string_view, ContextPrefix);
extern template double GetRequiredAttribute<double>(std::string_view, const XmlNode*, const XmlNode*,
                                                    const DoubleConstantTable&, double, std::string_view,
                                                    ContextPrefix);

// A bool attribute, or the default when absent: a double constant's name (bare or "${name}") stands
// for the constant rounded to the nearest integer, which must then be 0 or 1; any other text must be
// exactly "0", "1", "true" or "false" (ActionConstants::ParseBool, whose error passes on).
template <class T>
requires std::same_as<T, bool> T GetAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle,
                                              bool inDefault, const DoubleConstantTable& inConstants);

// The attribute evaluated as an arithmetic expression without constants (literals and operators);
// nothing when absent.
std::optional<double> GetAttributeNumber(std::string_view inName, const XmlNode* inNode,
                                         const XmlNode* inStyle = nullptr);

// The attribute prefix + name evaluated over the constants as a float, nothing when absent; beyond
// the float range: "attribute " + name + " too big: " + value + " (max " + largest float + ")", the
// name without its prefix.
std::optional<float> GetPrefixedOptionalFloat(std::string_view inName, std::string_view inPrefix, const XmlNode* inNode,
                                              const XmlNode* inStyle, const DoubleConstantTable& inConstants);

// The readers by name (a context prefix only when the context is not empty).
inline int32_t GetIntAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle,
                               int32_t inDefault, const DoubleConstantTable& inConstants, int32_t inMaximum)
{
    return GetAttribute<int32_t>(inName, inNode, inStyle, inConstants, inDefault, inMaximum);
}

// Without constants: literals and operators only.
int32_t GetIntAttribute(std::string_view inName, const XmlNode* inNode, int32_t inDefault, int32_t inMaximum);

inline uint32_t GetUnsignedAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle,
                                     uint32_t inDefault, const DoubleConstantTable& inConstants, uint32_t inMaximum)
{
    return GetAttribute<uint32_t>(inName, inNode, inStyle, inConstants, inDefault, inMaximum);
}

inline float GetFloatAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle, float inDefault,
                               const DoubleConstantTable& inConstants, float inMaximum)
{
    return GetAttribute<float>(inName, inNode, inStyle, inConstants, inDefault, inMaximum);
}

inline uint32_t GetRequiredUnsignedAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle,
                                             const DoubleConstantTable& inConstants, uint32_t inMaximum,
                                             std::string_view inContext)
{
    return GetRequiredAttribute<uint32_t>(inName, inNode, inStyle, inConstants, inMaximum, inContext,
                                          ContextPrefix::kWhenNotEmpty);
}

inline float GetRequiredFloatAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle,
                                       const DoubleConstantTable& inConstants, float inMaximum,
                                       std::string_view inContext)
{
    return GetRequiredAttribute<float>(inName, inNode, inStyle, inConstants, inMaximum, inContext,
                                       ContextPrefix::kWhenNotEmpty);
}

// The bounds callers pass for "no bound".
inline constexpr int32_t kNoIntMaximum = std::numeric_limits<int32_t>::max();
inline constexpr uint32_t kNoUnsignedMaximum = std::numeric_limits<uint32_t>::max();
inline constexpr uint64_t kNoUnsigned64Maximum = std::numeric_limits<uint64_t>::max();
inline constexpr float kNoFloatMaximum = std::numeric_limits<float>::max();

// The two ends of a connection declared on a node ("signal" and "src", "slot" and "dest"), their texts
// substituted ("" when absent) and written out. The registry of the named source or destination
// through the build context, or null when the node names neither; throws tag + ": Connector src (" +
// name + ") not found on component or listener" (or "dest") when the context has none of that name,
// and tag + ": can't have attribute signal without attribute src." (and the three other halves) for
// half a pair.
DeclarativeUI::Signals* GetConnectorSource(const DeclarativeUI::BasicShared& inShared, const XmlNode* inNode,
                                           std::string& outSignal, std::string& outSource);
DeclarativeUI::Slots* GetConnectorDestination(const DeclarativeUI::BasicShared& inShared, const XmlNode* inNode,
                                              std::string& outSlot, std::string& outDestination);

// A required attribute of the node with its text constants substituted (BasicShared's), its error
// located as RequireAttribute's.
std::string GetRequiredStringAttribute(const DeclarativeUI::BasicShared& inShared, std::string_view inName,
                                       const XmlNode& inNode,
                                       std::string_view inSource = SourceLocationWithoutExtension(__builtin_FILE()),
                                       int inLine = __builtin_LINE());

// The value cut toward zero and held to the 32-bit range; 0 for a NaN.
int32_t TruncateToInt32(double inValue) noexcept;

} // namespace Velmora::XMLUtils

namespace Velmora::xml_tools {

// A bool attribute that may name constants: exactly "false"/"0" and "true"/"1" are read as they
// stand; any other text has its text-constant references substituted (in the syntax the flag
// selects) and is then read by ActionConstants::ParseBool. A null attribute throws "Attribute empty
// for node " + node name.
bool ConstantAttributeToBool(const rapidxml::xml_attribute<>* inAttribute, std::string_view inNodeName,
                             const DoubleConstantTable& inDoubleConstants, const ConstantTable& inStringConstants,
                             bool inDollarBraceSyntax);

} // namespace Velmora::xml_tools

namespace Velmora {

// The whole file read into memory and parsed in place with the default flags; the document keeps
// its text. Null when the file cannot be opened or is empty; a malformed text throws the XML tools'
// "Failed to parse file: " error.
std::unique_ptr<xml_tools::XmlDocumentHolder> LoadXmlDocument(const std::string& inPath);

} // namespace Velmora

#include "VelmoraProcessor/ContentLoader.h"
#include "VelmoraProcessor/ContentLoaderXml.h"
#include "VelmoraProcessor/ContentNumbers.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ActionConstants.h"
#include "basictools/expression/ArithmeticExpression.h"

namespace Velmora::WrapperLib {

namespace {

// The characters that end a name in an expression, as users are told about them; "$" and "{" (which
// start a "${name}" reference) and blanks other than the space end a name as well.
constexpr std::string_view kReservedCharacters = " ()*/\\%+-<>=!&|";
constexpr std::string_view kNameDelimiters = " ()*/\\%+-<>=!&|${\t\n\r";

using ContentXml::FindAttribute;
using ContentXml::NameOf;
using ContentXml::ValueOf;

bool IgnoresIfExists(const rapidxml::xml_node<>& inNode)
{
    const auto* attribute = inNode.first_attribute("ignore-if-exists");
    return attribute != nullptr && std::string_view(attribute->value(), attribute->value_size()) == "1";
}

void AddNumericConstant(const rapidxml::xml_node<>& inNode, const std::string& inName, DoubleConstantTable& ioConstants)
{
    if (ioConstants.contains(inName) && IgnoresIfExists(inNode))
        return;
    const double value =
        ArithmeticExpression::Evaluate(xml_tools::GetRequiredAttributeString(inNode, "value"), ioConstants);
    // A name an expression cannot refer to as a whole would be unusable.
    if (inName.find_first_of(kNameDelimiters) != std::string::npos)
        VELMORA_THROW("Invalid arithmetic constant name \"" + inName + "\": contains reserved characters (" +
                      std::string(kReservedCharacters) + ")");
    if (!ioConstants.try_emplace(inName, value).second)
        VELMORA_THROW("Arithmetic constant \"" + inName + "\" already exists !");
}

void AddTextConstant(const rapidxml::xml_node<>& inNode, const std::string& inName, ConstantTable& ioConstants)
{
    if (ioConstants.contains(inName) && IgnoresIfExists(inNode))
        return;
    std::string value = ResolveConstant(xml_tools::GetRequiredAttributeString(inNode, "value"), ioConstants);
    // Text constants are substituted by plain search and replace: no name may hide inside another.
    for (const auto& [existing, existingValue] : ioConstants)
        if (OneIsSubstringOfOther(inName, existing))
            VELMORA_THROW("Conflict in constant names (one is a substring of the other): " + inName + " vs " +
                          existing + " ");
    ioConstants.emplace(inName, std::move(value));
}

} // namespace

bool ContentXml::IsConditionTrue(const rapidxml::xml_node<>& inCondition, const ConstantTable& inTextConstants,
                                 const DoubleConstantTable& inNumericConstants)
{
    const auto* constant = FindAttribute(inCondition, "constant");
    xml_tools::CheckRequiredAttribute(constant, ContentXml::SourceFile(__FILE__), __LINE__, "constant", "if");
    const std::string expression = ResolveConstant(ValueOf(*constant), inTextConstants);
    // Not finite or beyond 32 bits is neither 0 nor 1 either.
    const auto value = ContentNumbers::TruncateToInt32(ArithmeticExpression::Evaluate(expression, inNumericConstants));
    if (value != 0 && value != 1)
        VELMORA_THROW("<if>: constant must evaluate to 0 or 1.");
    return value == 1;
}

bool ContentLoader::ParseConstants(const rapidxml::xml_node<>& inElement, SPredefinedInfo& ioInfo)
{
    const auto* constants = xml_tools::ChildElements(inElement, "constants").front();
    if (constants == nullptr)
        return true;

    for (const auto* child : xml_tools::ChildElements(*constants))
    {
        const std::string_view kind = NameOf(*child);
        if (kind == "xmlfile")
        {
            const SIncludedXmlFile included = LoadIncludedXmlFile(*child, ioInfo);
            IncludedFileScope scope(ioInfo, included.mCanonicalPath);
            // An unsupported element ends the included file's constants only; it has been logged.
            ParseConstants(*included.mDocument->GetFirstElement(), ioInfo);
            continue;
        }

        const std::string name = xml_tools::GetRequiredAttributeString(*child, "name");
        if (name.empty() || name.front() == '-' || (name.front() >= '0' && name.front() <= '9'))
            VELMORA_THROW("Constants can't begin with a '-' or a number: " + name);

        if (kind == "double")
            AddNumericConstant(*child, name, ioInfo.mNumericConstants);
        else if (kind == "string")
            AddTextConstant(*child, name, ioInfo.mTextConstants);
        else
        {
            VLOG_AT("gui", CLog::kError, "[XML] Constants Node not supported in param xml: ", kind, " title = ", name);
            return false;
        }
    }
    return true;
}

} // namespace Velmora::WrapperLib

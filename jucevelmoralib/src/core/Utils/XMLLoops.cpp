#include "jucevelmoralib/src/core/Utils/XMLLoops.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ActionConstants.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Utils/XMLLoops.cpp"

namespace Velmora::XMLUtils {

namespace {

using xml_tools::NameOf;
using xml_tools::ValueOf;

std::string Suffix(int inIndex)
{
    return inIndex == 1 ? std::string() : std::to_string(inIndex);
}

const rapidxml::xml_attribute<>* Find(const rapidxml::xml_node<>& inNode, std::string_view inName)
{
    return inNode.first_attribute(inName.data(), inName.size());
}

std::string TextOf(const rapidxml::xml_attribute<>* inAttribute)
{
    return inAttribute == nullptr ? std::string() : std::string(ValueOf(*inAttribute));
}

std::string SubstituteBySyntax(const DeclarativeUI::BasicShared& inShared, std::string_view inText)
{
    return inShared.UsesDollarBraceSyntax() ? ExpandVariables(inText, inShared.GetStringConstants())
                                            : ResolveConstant(inText, inShared.GetStringConstants());
}

// A whole text read as a number; nothing when any character is left over.
std::optional<double> NumberOf(std::string_view inText)
{
    return WholeNumber<double>::Value(inText);
}

// std::stod of the whole text: leading blanks skipped, every other character part of the number,
// nothing for a text that does not convert or a value beyond a double.
std::optional<double> StandardNumberOf(std::string_view inText)
{
    const CReading<double> read = CNumber<double>::Strto(inText);
    return read.mLength == inText.size() ? read.Checked() : std::nullopt;
}

bool IsAsciiLetter(char inCharacter)
{
    return (inCharacter >= 'a' && inCharacter <= 'z') || (inCharacter >= 'A' && inCharacter <= 'Z');
}

bool IsSingleLetter(std::string_view inText)
{
    return inText.size() == 1 && IsAsciiLetter(inText[0]);
}

// An expression truncated toward zero; a value no 32-bit integer holds is refused, not wrapped.
int32_t EvaluateTruncated(std::string_view inText, const DoubleConstantTable& inConstants, std::string_view inWhat)
{
    const double value = std::trunc(ArithmeticExpression::Evaluate(inText, inConstants));
    if (!(value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()))
        VELMORA_THROW_FILE(std::string(inWhat) + ": value out of range: " + std::string(inText));
    return static_cast<int32_t>(value);
}

void SetConstants(ForLoopVariable& ioVariable, DeclarativeUI::BasicShared& ioShared, bool inSetNumeric)
{
    ioShared.GetStringConstants()[ioVariable.name] = ioVariable.current;
    if (ioVariable.numeric && inSetNumeric)
        ioShared.GetDoubleConstants()[ioVariable.name] = NumberOf(ioVariable.current).value_or(0.0);
}

bool End(const ForLoopVariable& inVariable, DeclarativeUI::BasicShared& ioShared, bool inSetNumeric)
{
    auto& strings = ioShared.GetStringConstants();
    if (const auto found = strings.find(inVariable.name); found != strings.end())
        strings.erase(found);
    if (inVariable.numeric && inSetNumeric)
        ioShared.GetDoubleConstants().erase(inVariable.name);
    return false;
}

bool IsList(const ForLoopVariable& inVariable)
{
    return inVariable.step == 0;
}

} // namespace

std::vector<ForLoopVariable> ParseForNode(const rapidxml::xml_node<>& inForNode, DeclarativeUI::BasicShared& ioShared)
{
    std::vector<ForLoopVariable> variables;
    int64_t previousCount = 0;
    bool hasPrevious = false;
    int64_t count = 0;
    for (int i = 1;; ++i)
    {
        const std::string suffix = Suffix(i);
        const std::string src = "src" + suffix;
        const auto* source = Find(inForNode, src);
        if (source == nullptr)
            break;
        const std::string from = "from" + suffix;
        const std::string to = "to" + suffix;
        const std::string inc = "inc" + suffix;
        const std::string in = "in" + suffix;
        ForLoopVariable variable;
        variable.name = std::string(ValueOf(*source));
        const auto* fromAttribute = Find(inForNode, from);
        const auto* toAttribute = Find(inForNode, to);
        if (const auto* list = Find(inForNode, in); list != nullptr)
        {
            if (fromAttribute != nullptr || toAttribute != nullptr)
                VELMORA_THROW_FILE("<for>: " + src + " can't have both '" + in + "' and '" + from + "'/'" + to +
                                   "' for the same src.");
            // The context's value expansion after the syntax's: "item_list(param)" lists the items.
            const std::string text = ioShared.SubstituteConstants(SubstituteBySyntax(ioShared, ValueOf(*list)));
            variable.values = SplitString(text, ",", SplitMode::AnyCharacter);
            if (!variable.values.empty())
            {
                variable.first = variable.values.front();
                variable.last = variable.values.back();
            }
            // A list is marked by a zero step; its values advance by index.
            variable.step = 0;
            // Numbers written with digits, '-' and '.' only ("1e3" or "inf" stay texts); a value such as
            // "1-2" that is made of those characters but reads as no number is no number either.
            variable.numeric = std::all_of(variable.values.begin(), variable.values.end(),
                                           [](const std::string& inValue) {
                                               return inValue.find_first_not_of("0123456789-.") == std::string::npos &&
                                                      NumberOf(inValue).has_value();
                                           });
            count = static_cast<int64_t>(variable.values.size());
        }
        else
        {
            if (fromAttribute == nullptr || toAttribute == nullptr)
                VELMORA_THROW_FILE("<for>: " + src + " needs '" + from + "' and '" + to + "', or '" + in + "'.");
            variable.inclusive =
                ActionConstants::ParseBoolAttribute(inForNode, "inclusive", "for", true, ioShared.GetDoubleConstants());
            variable.step = GetIntAttribute(inc, &inForNode, nullptr, 1, ioShared.GetDoubleConstants(),
                                            std::numeric_limits<int32_t>::max());
            // A step below 1 would never reach the last value.
            if (variable.step < 1)
                VELMORA_THROW_FILE("<for>: " + inc + " must be at least 1: " + std::to_string(variable.step));
            const std::string_view fromText = ValueOf(*fromAttribute);
            const std::string_view toText = ValueOf(*toAttribute);
            int64_t distance = 0;
            if (IsSingleLetter(fromText) && IsSingleLetter(toText))
            {
                const bool upper = fromText[0] >= 'A' && fromText[0] <= 'Z';
                const char last =
                    upper ? static_cast<char>(std::toupper(toText[0])) : static_cast<char>(std::tolower(toText[0]));
                variable.first = std::string(1, fromText[0]);
                variable.last = std::string(1, last);
                variable.numeric = false;
                variable.descending = last < fromText[0];
                distance = std::abs(static_cast<int64_t>(last) - fromText[0]);
            }
            else
            {
                const int32_t first = EvaluateTruncated(fromText, ioShared.GetDoubleConstants(), "<for>");
                const int32_t last = EvaluateTruncated(toText, ioShared.GetDoubleConstants(), "<for>");
                variable.first = std::to_string(first);
                variable.last = std::to_string(last);
                variable.descending = last < first;
                distance = std::abs(static_cast<int64_t>(last) - first);
            }
            count = distance / variable.step + 1;
        }
        if (hasPrevious && previousCount >= 1 && previousCount != count)
            VELMORA_THROW_FILE("<for>: All src must have the same number of values (" + std::to_string(count) +
                               " values for " + variable.name + " conflicts with " + std::to_string(previousCount) +
                               " for previous srcs.");
        previousCount = count;
        hasPrevious = true;
        variables.push_back(std::move(variable));
    }
    if (variables.empty())
        VELMORA_THROW_FILE("<for>: requires at least one src.");
    if (const auto* index = Find(inForNode, "index"); index != nullptr)
    {
        ForLoopVariable counter;
        counter.name = SubstituteBySyntax(ioShared, ValueOf(*index));
        counter.first = "1";
        counter.last = std::to_string(count);
        variables.push_back(std::move(counter));
    }
    return variables;
}

bool StepForLoopVariable(ForLoopVariable& ioVariable, DeclarativeUI::BasicShared& ioShared, bool inSetNumeric)
{
    if (IsList(ioVariable) ? ioVariable.index >= ioVariable.values.size()
                           : (!ioVariable.current.empty() && ioVariable.current == ioVariable.last))
        return End(ioVariable, ioShared, inSetNumeric);

    if (ioVariable.current.empty())
    {
        ioVariable.current = ioVariable.first;
        AddStringConstant(ioShared, ioVariable.name, ioVariable.current, false);
        if (ioVariable.numeric && inSetNumeric)
            AddDoubleConstant(ioShared, ioVariable.name, false, NumberOf(ioVariable.current).value_or(0.0));
    }
    else if (IsList(ioVariable))
    {
        if (++ioVariable.index >= ioVariable.values.size())
            return End(ioVariable, ioShared, inSetNumeric);
        ioVariable.current = ioVariable.values[ioVariable.index];
        SetConstants(ioVariable, ioShared, inSetNumeric);
    }
    else
    {
        // A step that jumps over the last value ends the range instead of running past it.
        const int64_t step = ioVariable.descending ? -int64_t{ioVariable.step} : int64_t{ioVariable.step};
        const bool letters = !ioVariable.numeric;
        const int64_t current =
            letters ? ioVariable.current[0] : WholeNumber<int64_t>::Parse(ioVariable.current, "the loop value");
        const int64_t last =
            letters ? ioVariable.last[0] : WholeNumber<int64_t>::Parse(ioVariable.last, "the loop's last value");
        const int64_t next = current + step;
        if (ioVariable.descending ? next < last : next > last)
            return End(ioVariable, ioShared, inSetNumeric);
        ioVariable.current = letters ? std::string(1, static_cast<char>(next)) : std::to_string(next);
        SetConstants(ioVariable, ioShared, inSetNumeric);
    }

    if (!ioVariable.inclusive && ioVariable.current == ioVariable.last)
        return End(ioVariable, ioShared, inSetNumeric);
    return true;
}

namespace {

struct Placeholder
{
    std::string name;
    bool letters = false;
    bool upper = false;
    int64_t offset = 0;
};

std::string PlaceholderText(int64_t inValue, bool inLetters, bool inUpper)
{
    if (!inLetters)
        return std::to_string(inValue);
    return std::string(1, static_cast<char>((inUpper ? 'A' : 'a') + inValue));
}

int64_t LetterPosition(char inLetter)
{
    return std::tolower(static_cast<unsigned char>(inLetter)) - 'a';
}

void AddDuplicatesOfReplace(const rapidxml::xml_node<>& inBlock, const rapidxml::xml_node<>& inReplace,
                            const DeclarativeUI::BasicShared& inShared, std::vector<AliasedNode>& ioDuplicates)
{
    const auto& numbers = inShared.GetDoubleConstants();
    const std::string src = TextOf(Find(inReplace, "src"));
    const auto* fromAttribute = Find(inReplace, "from");
    const auto* toAttribute = Find(inReplace, "to");
    bool letters = false;
    bool upper = false;
    int64_t from = 0;
    int64_t to = 0;
    if (fromAttribute != nullptr && toAttribute != nullptr && IsSingleLetter(ValueOf(*fromAttribute)) &&
        IsSingleLetter(ValueOf(*toAttribute)))
    {
        letters = true;
        upper = ValueOf(*fromAttribute)[0] >= 'A' && ValueOf(*fromAttribute)[0] <= 'Z';
        from = LetterPosition(ValueOf(*fromAttribute)[0]);
        to = LetterPosition(ValueOf(*toAttribute)[0]);
    }
    else
    {
        if (fromAttribute != nullptr)
            from = EvaluateTruncated(ValueOf(*fromAttribute), numbers, "<replace>");
        if (toAttribute != nullptr)
            to = EvaluateTruncated(ValueOf(*toAttribute), numbers, "<replace>");
    }

    std::vector<Placeholder> placeholders;
    for (int n = 2;; ++n)
    {
        const auto* further = Find(inReplace, "src" + std::to_string(n));
        if (further == nullptr)
            break;
        Placeholder placeholder;
        placeholder.name = std::string(ValueOf(*further));
        int64_t start = 0;
        const auto* startAttribute = Find(inReplace, "from" + std::to_string(n));
        if (startAttribute != nullptr && IsSingleLetter(ValueOf(*startAttribute)))
        {
            placeholder.letters = true;
            placeholder.upper = ValueOf(*startAttribute)[0] >= 'A' && ValueOf(*startAttribute)[0] <= 'Z';
            start = LetterPosition(ValueOf(*startAttribute)[0]);
            if (start + (to - from) > 25 || start + (to - from) < 0)
                VELMORA_THROW_FILE("Can't use letters in array node because it would go after Z.");
        }
        else if (startAttribute != nullptr)
            start = EvaluateTruncated(ValueOf(*startAttribute), numbers, "<replace>");
        placeholder.offset = start - from;
        placeholders.push_back(std::move(placeholder));
    }
    std::sort(placeholders.begin(), placeholders.end(),
              [](const Placeholder& inA, const Placeholder& inB) { return inA.name < inB.name; });

    auto& log = CLog::GetInstance();
    for (int64_t k = std::min(from, to); k <= std::max(from, to); ++k)
    {
        std::map<std::string, std::string, std::less<>> aliases;
        if (!src.empty())
            aliases[src] = PlaceholderText(from <= to ? k : from + to - k, letters, upper);
        for (const auto& placeholder : placeholders)
            aliases[placeholder.name] = PlaceholderText(placeholder.offset + k, placeholder.letters, placeholder.upper);

        if (inReplace.first_node("item") == nullptr)
        {
            log.LogConcat("gui", CLog::kNotice,
                          "[XML] Array - Duplicate node - No item - Add one duplicate. Src = ", src, " Dest = ", k);
            ioDuplicates.push_back({aliases, &inBlock});
            continue;
        }
        for (const auto* item = inReplace.first_node("item"); item != nullptr; item = item->next_sibling("item"))
        {
            const auto* itemSrc = Find(*item, "src");
            xml_tools::CheckRequiredAttribute(itemSrc, VELMORA_LOCATION, __LINE__, "src", "");
            const auto* itemDest = Find(*item, "dest");
            xml_tools::CheckRequiredAttribute(itemDest, VELMORA_LOCATION, __LINE__, "dest", "");
            aliases[std::string(ValueOf(*itemSrc))] = SubstituteBySyntax(inShared, ValueOf(*itemDest));
            for (int n = 2;; ++n)
            {
                const auto* further = Find(*item, "src" + std::to_string(n));
                if (further == nullptr)
                    break;
                const std::string destName = "dest" + std::to_string(n);
                const auto* dest = Find(*item, destName);
                xml_tools::CheckRequiredAttribute(dest, VELMORA_LOCATION, __LINE__, destName, "");
                aliases[std::string(ValueOf(*further))] = SubstituteBySyntax(inShared, ValueOf(*dest));
            }
            log.LogConcat("gui", CLog::kNotice,
                          "[XML] Array - Duplicate node - Item - Add one duplicate. Src = ", ValueOf(*itemSrc),
                          " Dest = ", ValueOf(*itemDest));
            ioDuplicates.push_back({aliases, &inBlock});
        }
    }
}

} // namespace

std::vector<AliasedNode> ReplaceNodeGetListOfAliasMap(const rapidxml::xml_node<>& inNode,
                                                      const DeclarativeUI::BasicShared& inShared)
{
    std::vector<const rapidxml::xml_node<>*> blocks{&inNode};
    for (const auto* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (NameOf(*child) == "group")
            blocks.push_back(child);
        else if (blocks.size() > 1)
            throw CException("Group failed in " + std::string(NameOf(inNode)) +
                                 ": as soon as there is a group, we cant have different children - move it to a group "
                                 "wihtout replace",
                             "ReplaceNodeGetListOfAliasMap", __LINE__);
    }

    std::vector<AliasedNode> duplicates;
    for (const auto* block : blocks)
    {
        if (block->first_node("replace") == nullptr)
        {
            duplicates.push_back({{}, block});
            continue;
        }
        for (const auto* replace = block->first_node("replace"); replace != nullptr;
             replace = replace->next_sibling("replace"))
            AddDuplicatesOfReplace(*block, *replace, inShared, duplicates);
    }
    CLog::GetInstance().LogConcat("gui", CLog::kNotice, "[XML] Array - Duplicate node ", duplicates.size(), " times.");
    return duplicates;
}

void ForEachNodeWithAliases(const rapidxml::xml_node<>& inNode, DeclarativeUI::BasicShared& ioShared,
                            std::string_view inTag, const std::function<void(const rapidxml::xml_node<>&)>& inCallback,
                            bool inSetNumeric)
{
    const auto duplicates = ReplaceNodeGetListOfAliasMap(inNode, ioShared);
    for (const auto& duplicate : duplicates)
    {
        OverrideStringConstants(ioShared, duplicate.aliases);
        if (inSetNumeric)
            for (const auto& [name, value] : duplicate.aliases)
                if (const auto number = StandardNumberOf(value))
                    ioShared.GetDoubleConstants()[name] = *number;
        for (const auto* child = duplicate.node->first_node(); child != nullptr; child = child->next_sibling())
        {
            if (child->type() != rapidxml::node_element)
                continue;
            const std::string_view name = NameOf(*child);
            if (name == "replace" || (!inTag.empty() && name != inTag))
                continue;
            inCallback(*child);
        }
    }
}

} // namespace Velmora::XMLUtils

#include "basictools/xml_text.h"

#include "basictools/xml_tools.h"

#include <cctype>
#include <string>

namespace Velmora::xml_tools {

namespace {

struct AttributeSpan
{
    size_t mStart = std::string_view::npos; // the blank before the name
    size_t mEnd = 0;                        // after the closing quote
    std::string_view mValue;
};

// The first ` name="..."` (or with single quotes) in the text.
AttributeSpan FindAttribute(std::string_view inText, std::string_view inName)
{
    AttributeSpan span;
    if (inName.empty())
        return span;
    for (size_t at = inText.find(inName); at != std::string_view::npos; at = inText.find(inName, at + 1))
    {
        if (at == 0 || !std::isspace(static_cast<unsigned char>(inText[at - 1])))
            continue;
        size_t cursor = at + inName.size();
        while (cursor < inText.size() && std::isspace(static_cast<unsigned char>(inText[cursor])))
            ++cursor;
        if (cursor >= inText.size() || inText[cursor] != '=')
            continue;
        ++cursor;
        while (cursor < inText.size() && std::isspace(static_cast<unsigned char>(inText[cursor])))
            ++cursor;
        if (cursor >= inText.size() || (inText[cursor] != '"' && inText[cursor] != '\''))
            continue;
        const size_t close = inText.find(inText[cursor], cursor + 1);
        if (close == std::string_view::npos)
            continue;
        span.mStart = at - 1;
        span.mEnd = close + 1;
        span.mValue = inText.substr(cursor + 1, close - cursor - 1);
        return span;
    }
    return span;
}

// The end (one past) of the element starting at inStart, or npos.
size_t ElementEnd(std::string_view inText, size_t inStart)
{
    size_t nameEnd = inStart + 1;
    while (nameEnd < inText.size() && !std::isspace(static_cast<unsigned char>(inText[nameEnd])) &&
           inText[nameEnd] != '>' && inText[nameEnd] != '/')
        ++nameEnd;
    const std::string_view name = inText.substr(inStart + 1, nameEnd - inStart - 1);
    const size_t tagEnd = inText.find('>', inStart);
    if (tagEnd == std::string_view::npos)
        return std::string_view::npos;
    if (inText[tagEnd - 1] == '/')
        return tagEnd + 1;
    // Nested elements of the same name count against the closing tags.
    int depth = 1;
    size_t cursor = tagEnd + 1;
    while (depth > 0)
    {
        const size_t next = inText.find('<', cursor);
        if (next == std::string_view::npos)
            return std::string_view::npos;
        const size_t end = inText.find('>', next);
        if (end == std::string_view::npos)
            return std::string_view::npos;
        const std::string_view tag = inText.substr(next, end - next + 1);
        const auto named = [&](size_t inOffset)
        {
            return tag.substr(inOffset, name.size()) == name && tag.size() > inOffset + name.size() &&
                   (std::isspace(static_cast<unsigned char>(tag[inOffset + name.size()])) ||
                    tag[inOffset + name.size()] == '>' || tag[inOffset + name.size()] == '/');
        };
        if (tag.substr(0, 2) == "</" && named(2))
            --depth;
        else if (tag[1] != '/' && tag[1] != '!' && tag[1] != '?' && named(1) && tag[tag.size() - 2] != '/')
            ++depth;
        cursor = end + 1;
    }
    return cursor;
}

} // namespace

std::string GetStyleName(const rapidxml::xml_node<>& inNode)
{
    const std::string_view attribute = NameOf(inNode) == "predefined-style" ? "title" : "predefined-style";
    const rapidxml::xml_attribute<>* found = inNode.first_attribute(attribute.data(), attribute.size());
    return found != nullptr ? std::string(ValueOf(*found)) : std::string();
}

std::string GetAttributeFromText(std::string_view inText, std::string_view inName, bool inCut)
{
    const AttributeSpan span = FindAttribute(inText, inName);
    if (span.mStart == std::string_view::npos)
        return {};
    std::string_view value = span.mValue;
    if (inCut)
        value = value.substr(0, value.find(':'));
    return std::string(value);
}

std::string RemoveAttributeFromText(std::string_view inText, std::string_view inName)
{
    const AttributeSpan span = FindAttribute(inText, inName);
    if (span.mStart == std::string_view::npos)
        return std::string(inText);
    return std::string(inText.substr(0, span.mStart)) + std::string(inText.substr(span.mEnd));
}

std::pair<std::string_view, std::string_view> SplitAtColon(std::string_view inText) noexcept
{
    const size_t colon = inText.find(':');
    if (colon == std::string_view::npos)
        return {};
    return {inText.substr(0, colon), inText.substr(colon + 1)};
}

std::optional<std::string> ReplaceNodeInText(std::string_view inText, const rapidxml::xml_node<>& inNode)
{
    const rapidxml::xml_attribute<>* title = inNode.first_attribute("title");
    if (title == nullptr || ValueOf(*title).empty())
        return std::nullopt;
    size_t start = std::string_view::npos;
    size_t end = 0;
    int found = 0;
    for (size_t cursor = 0; cursor < inText.size();)
    {
        const size_t open = inText.find('<', cursor);
        if (open == std::string_view::npos)
            break;
        const size_t close = inText.find('>', open);
        if (close == std::string_view::npos)
            break;
        const std::string_view tag = inText.substr(open, close - open + 1);
        const AttributeSpan span = FindAttribute(tag, "title");
        if (tag.size() > 1 && tag[1] != '/' && tag[1] != '!' && tag[1] != '?' &&
            span.mStart != std::string_view::npos && span.mValue == ValueOf(*title))
        {
            // A title found twice leaves the choice to the user: nothing is replaced.
            if (++found > 1)
                return std::nullopt;
            start = open;
            end = ElementEnd(inText, open);
            if (end == std::string_view::npos)
                return std::nullopt;
        }
        cursor = close + 1;
    }
    if (found != 1)
        return std::nullopt;
    std::string printed = PrintNode(inNode);
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r'))
        printed.pop_back();
    return std::string(inText.substr(0, start)) + printed + std::string(inText.substr(end));
}

bool ReplaceNodeInFile(const std::string& inPath, const rapidxml::xml_node<>& inNode)
{
    const std::optional<std::string> replaced = ReplaceNodeInText(ReadFileToString(inPath), inNode);
    return replaced && WriteFileThroughTemporary(inPath, *replaced);
}

} // namespace Velmora::xml_tools

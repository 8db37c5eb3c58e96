#include "basictools/xml_print.h"
#include "basictools/SafeInput.h"
#include "basictools/xml_tools.h"

#include <utf8cpp/utf8.h>

#include <array>
#include <charconv>
#include <string_view>

namespace Velmora::xml_tools {

namespace {

class Printer
{
public:
    Printer(std::string& ioText, int inFlags) : mText(ioText), mIndent((inFlags & kPrintNoIndenting) == 0) {}

    bool Node(const rapidxml::xml_node<>& inNode, int inDepth)
    {
        switch (inNode.type())
        {
        case rapidxml::node_document:
            return Children(inNode, inDepth);
        case rapidxml::node_element:
            return Element(inNode, inDepth);
        case rapidxml::node_data:
            Indent(inDepth);
            return Escaped(ValueOf(inNode), kInText) && EndLine();
        case rapidxml::node_cdata:
            return Wrapped(inDepth, "<![CDATA[", ValueOf(inNode), "]]>");
        case rapidxml::node_comment:
            return Wrapped(inDepth, "<!--", ValueOf(inNode), "-->");
        case rapidxml::node_doctype:
            return Wrapped(inDepth, "<!DOCTYPE ", ValueOf(inNode), ">");
        case rapidxml::node_declaration:
            Indent(inDepth);
            mText += "<?xml";
            if (!Attributes(inNode))
                return false;
            mText += "?>";
            return EndLine();
        case rapidxml::node_pi:
            Indent(inDepth);
            mText += "<?";
            if (!Raw(NameOf(inNode)))
                return false;
            mText += ' ';
            if (!Raw(ValueOf(inNode)))
                return false;
            mText += "?>";
            return EndLine();
        }
        return false;
    }

private:
    // Text content escapes both quotes; an attribute value only its delimiter.
    static constexpr char kInText = '\0';

    void Indent(int inDepth)
    {
        if (mIndent)
            mText.append(static_cast<size_t>(inDepth), '\t');
    }

    bool EndLine()
    {
        if (mIndent)
            mText += '\n';
        return true;
    }

    bool Children(const rapidxml::xml_node<>& inNode, int inDepth)
    {
        for (const auto* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
            if (!Node(*child, inDepth))
                return false;
        return true;
    }

    bool Element(const rapidxml::xml_node<>& inNode, int inDepth)
    {
        Indent(inDepth);
        mText += '<';
        if (!Raw(NameOf(inNode)) || !Attributes(inNode))
            return false;
        const rapidxml::xml_node<>* child = inNode.first_node();
        if (child == nullptr && inNode.value_size() == 0)
        {
            mText += "/>";
            return EndLine();
        }
        mText += '>';
        if (child == nullptr)
        {
            if (!Escaped(ValueOf(inNode), kInText))
                return false;
        }
        else if (child->next_sibling() == nullptr && child->type() == rapidxml::node_data)
        {
            if (!Escaped(ValueOf(*child), kInText))
                return false;
        }
        else
        {
            EndLine();
            if (!Children(inNode, inDepth + 1))
                return false;
            Indent(inDepth);
        }
        mText += "</";
        mText += NameOf(inNode);
        mText += '>';
        return EndLine();
    }

    bool Attributes(const rapidxml::xml_node<>& inNode)
    {
        for (const auto* attribute = inNode.first_attribute(); attribute != nullptr;
             attribute = attribute->next_attribute())
        {
            const std::string_view value = ValueOf(*attribute);
            const char quote = value.find('"') == std::string_view::npos ? '"' : '\'';
            mText += ' ';
            if (!Raw(NameOf(*attribute)))
                return false;
            mText += '=';
            mText += quote;
            if (!Escaped(value, quote))
                return false;
            mText += quote;
        }
        return true;
    }

    bool Wrapped(int inDepth, std::string_view inOpen, std::string_view inValue, std::string_view inClose)
    {
        Indent(inDepth);
        mText += inOpen;
        if (!Raw(inValue))
            return false;
        mText += inClose;
        return EndLine();
    }

    // XML holds no NUL, not even as a character reference, and a raw one cuts the text short for
    // every reader: such a text is refused as invalid UTF-8 is.
    static bool Printable(std::string_view inText) { return IsValidUtf8(inText); }

    bool Raw(std::string_view inText)
    {
        if (!Printable(inText))
            return false;
        mText += inText;
        return true;
    }

    bool Escaped(std::string_view inText, char inQuote)
    {
        if (!Printable(inText))
            return false;
        for (auto it = inText.begin(); it != inText.end();)
        {
            const char c = *it;
            if (static_cast<unsigned char>(c) >= 0x80)
            {
                const uint32_t codePoint = utf8::unchecked::next(it);
                std::array<char, 8> hex{};
                const auto result = std::to_chars(hex.data(), hex.data() + hex.size(), codePoint, 16);
                mText += "&#x";
                mText.append(hex.data(), result.ptr);
                mText += ';';
                continue;
            }
            ++it;
            switch (c)
            {
            case '&':
                mText += "&amp;";
                break;
            case '<':
                mText += "&lt;";
                break;
            case '>':
                mText += "&gt;";
                break;
            case '\n':
                mText += "&#10;";
                break;
            case '"':
                mText += inQuote == '\'' ? "\"" : "&quot;";
                break;
            case '\'':
                mText += inQuote == '"' ? "'" : "&apos;";
                break;
            default:
                mText += c;
                break;
            }
        }
        return true;
    }

    std::string& mText;
    bool mIndent;
};

} // namespace

bool PrintXml(std::string& ioText, const rapidxml::xml_node<>& inNode, int inFlags)
{
    const size_t previousSize = ioText.size();
    if (Printer(ioText, inFlags).Node(inNode, 0))
        return true;
    ioText.resize(previousSize);
    return false;
}

} // namespace Velmora::xml_tools

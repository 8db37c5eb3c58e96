#include "basictools/xml_nesting.h"

#include <rapidxml/rapidxml.hpp>

namespace Velmora::xml_tools {

namespace {

// The parser's own character classes, so that the scan reads names and blanks exactly as it does.
using Tables = rapidxml::internal::lookup_tables<0>;

class NestingScanner
{
public:
    explicit NestingScanner(std::string_view inText)
        // The parser stops at the first NUL.
        : mText(inText.substr(0, inText.find('\0')))
    {
    }

    bool Run(size_t inLimit) noexcept
    {
        if (mText.starts_with("\xEF\xBB\xBF"))
            mPos = 3;
        size_t depth = 0;
        while (true)
        {
            if (depth == 0)
            {
                SkipWhile(Tables::lookup_whitespace);
                if (mPos >= mText.size() || mText[mPos] != '<')
                    return true; // the end, or a parse error
                ++mPos;
            }
            else
            {
                // Element contents: text runs up to the next '<'.
                mPos = mText.find('<', mPos);
                if (mPos == std::string_view::npos)
                    return true;
                if (At(mPos + 1) == '/')
                {
                    mPos += 2;
                    SkipWhile(Tables::lookup_node_name);
                    SkipWhile(Tables::lookup_whitespace);
                    if (At(mPos) != '>')
                        return true;
                    ++mPos;
                    --depth;
                    continue;
                }
                ++mPos;
            }

            switch (ReadNode())
            {
            case Node::Skipped:
                break;
            case Node::Empty:
                if (depth + 1 > inLimit)
                    return false;
                break;
            case Node::Opened:
                if (++depth > inLimit)
                    return false;
                break;
            case Node::Failed:
                return true;
            }
        }
    }

private:
    enum class Node
    {
        Skipped, // comment, declaration, doctype, CDATA and the like
        Empty,   // <name .../>
        Opened,  // <name ...>
        Failed,  // the parser stops with an error here
    };

    char At(size_t inPos) const noexcept { return inPos < mText.size() ? mText[inPos] : '\0'; }

    void SkipWhile(const unsigned char (&inTable)[256]) noexcept
    {
        while (mPos < mText.size() && inTable[static_cast<unsigned char>(mText[mPos])] != 0)
            ++mPos;
    }

    // Moves past the terminator found from inFrom; false when there is none.
    bool SkipPast(std::string_view inTerminator, size_t inFrom) noexcept
    {
        const size_t found = mText.find(inTerminator, inFrom);
        if (found == std::string_view::npos)
            return false;
        mPos = found + inTerminator.size();
        return true;
    }

    bool SkipDoctype() noexcept
    {
        while (mPos < mText.size() && mText[mPos] != '>')
        {
            if (mText[mPos] == '[')
            {
                ++mPos;
                int brackets = 1;
                while (brackets > 0)
                {
                    if (mPos >= mText.size())
                        return false;
                    if (mText[mPos] == '[')
                        ++brackets;
                    else if (mText[mPos] == ']')
                        --brackets;
                    ++mPos;
                }
            }
            else
                ++mPos;
        }
        if (mPos >= mText.size())
            return false;
        ++mPos;
        return true;
    }

    // At the character after '<'.
    Node ReadNode() noexcept
    {
        const std::string_view rest = mText.substr(mPos);
        if (rest.starts_with('?'))
            return SkipPast("?>", mPos + 1) ? Node::Skipped : Node::Failed;
        if (rest.starts_with('!'))
        {
            bool found = false;
            if (rest.starts_with("!--"))
                found = SkipPast("-->", mPos + 3);
            else if (rest.starts_with("![CDATA["))
                found = SkipPast("]]>", mPos + 8);
            else if (rest.starts_with("!DOCTYPE") &&
                     Tables::lookup_whitespace[static_cast<unsigned char>(At(mPos + 8))])
            {
                mPos += 9;
                found = SkipDoctype();
            }
            else
                found = SkipPast(">", mPos + 1);
            return found ? Node::Skipped : Node::Failed;
        }

        const size_t nameStart = mPos;
        SkipWhile(Tables::lookup_node_name);
        if (mPos == nameStart)
            return Node::Failed;
        SkipWhile(Tables::lookup_whitespace);
        while (mPos < mText.size() && Tables::lookup_attribute_name[static_cast<unsigned char>(mText[mPos])] != 0)
        {
            SkipWhile(Tables::lookup_attribute_name);
            SkipWhile(Tables::lookup_whitespace);
            if (At(mPos) != '=')
                return Node::Failed;
            ++mPos;
            SkipWhile(Tables::lookup_whitespace);
            const char quote = At(mPos);
            if (quote != '"' && quote != '\'')
                return Node::Failed;
            if (!SkipPast(std::string_view(&quote, 1), mPos + 1))
                return Node::Failed;
            SkipWhile(Tables::lookup_whitespace);
        }
        if (At(mPos) == '>')
        {
            ++mPos;
            return Node::Opened;
        }
        if (At(mPos) == '/' && At(mPos + 1) == '>')
        {
            mPos += 2;
            return Node::Empty;
        }
        return Node::Failed;
    }

    std::string_view mText;
    size_t mPos = 0;
};

} // namespace

bool IsXmlNestingWithin(std::string_view inText, size_t inLimit) noexcept
{
    return NestingScanner(inText).Run(inLimit);
}

} // namespace Velmora::xml_tools

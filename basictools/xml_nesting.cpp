#include "basictools/xml_nesting.h"

#include <rapidxml/rapidxml.hpp>

#include <cstring>

namespace Velmora::xml_tools {

namespace {

// The parser's own character classes, so that the scan reads names and blanks exactly as it does.
using Tables = rapidxml::internal::lookup_tables<0>;

// Walks the text with raw pointers and memchr: it runs before every parse, and a contents file
// is large enough for an index-based walk to cost half as much as the parse itself.
class NestingScanner
{
public:
    explicit NestingScanner(std::string_view inText) noexcept
        : mPos(inText.data()), mEnd(inText.data() + inText.size())
    {
        // The parser stops at the first NUL.
        if (!inText.empty())
            if (const void* nul = std::memchr(inText.data(), '\0', inText.size()))
            {
                mEnd = static_cast<const char*>(nul);
                mEndsOnNul = true;
            }
    }

    bool Run(size_t inLimit) noexcept
    {
        if (mEnd - mPos >= 3 && std::memcmp(mPos, "\xEF\xBB\xBF", 3) == 0)
            mPos += 3;
        size_t depth = 0;
        while (true)
        {
            if (depth == 0)
            {
                SkipWhile(Tables::lookup_whitespace);
                if (mPos == mEnd || *mPos != '<')
                    return true; // the end, or a parse error
                ++mPos;
            }
            else
            {
                // Element contents: text runs up to the next '<'.
                if (!Find('<'))
                    return true;
                if (At(1) == '/')
                {
                    mPos += 2;
                    SkipWhile(Tables::lookup_node_name);
                    SkipWhile(Tables::lookup_whitespace);
                    if (At(0) != '>')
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

    // The character inOffset places on, or NUL past the end.
    char At(size_t inOffset) const noexcept
    {
        return static_cast<size_t>(mEnd - mPos) > inOffset ? mPos[inOffset] : '\0';
    }

    bool StartsWith(std::string_view inPrefix) const noexcept
    {
        return static_cast<size_t>(mEnd - mPos) >= inPrefix.size() &&
               std::memcmp(mPos, inPrefix.data(), inPrefix.size()) == 0;
    }

    void SkipWhile(const unsigned char (&inTable)[256]) noexcept
    {
        const char* pos = mPos;
        // Every table refuses the NUL: where one ends the text, it stops the run by itself.
        if (mEndsOnNul)
            while (inTable[static_cast<unsigned char>(*pos)] != 0)
                ++pos;
        else
            while (pos != mEnd && inTable[static_cast<unsigned char>(*pos)] != 0)
                ++pos;
        mPos = pos;
    }

    // Moves onto the next inChar; false when there is none. Most runs (attribute values, the
    // blanks between elements) are a few characters long: a call to memchr costs more than
    // reading them one by one, so only what follows them goes to it.
    bool Find(char inChar) noexcept
    {
        constexpr ptrdiff_t kShortRun = 24;
        const char* const shortEnd = mEnd - mPos > kShortRun ? mPos + kShortRun : mEnd;
        for (const char* pos = mPos; pos != shortEnd; ++pos)
            if (*pos == inChar)
            {
                mPos = pos;
                return true;
            }
        mPos = shortEnd;
        const void* found = std::memchr(mPos, inChar, static_cast<size_t>(mEnd - mPos));
        if (found == nullptr)
            return false;
        mPos = static_cast<const char*>(found);
        return true;
    }

    // Moves past the terminator found from inSkip characters on; false when there is none.
    bool SkipPast(std::string_view inTerminator, size_t inSkip) noexcept
    {
        const std::string_view rest(mPos + inSkip, static_cast<size_t>(mEnd - mPos) - inSkip);
        const size_t found = rest.find(inTerminator);
        if (found == std::string_view::npos)
            return false;
        mPos += inSkip + found + inTerminator.size();
        return true;
    }

    bool SkipDoctype() noexcept
    {
        while (mPos != mEnd && *mPos != '>')
        {
            if (*mPos == '[')
            {
                ++mPos;
                int brackets = 1;
                while (brackets > 0)
                {
                    if (mPos == mEnd)
                        return false;
                    if (*mPos == '[')
                        ++brackets;
                    else if (*mPos == ']')
                        --brackets;
                    ++mPos;
                }
            }
            else
                ++mPos;
        }
        if (mPos == mEnd)
            return false;
        ++mPos;
        return true;
    }

    // At the character after '<'.
    Node ReadNode() noexcept
    {
        if (At(0) == '?')
            return SkipPast("?>", 1) ? Node::Skipped : Node::Failed;
        if (At(0) == '!')
        {
            bool found = false;
            if (StartsWith("!--"))
                found = SkipPast("-->", 3);
            else if (StartsWith("![CDATA["))
                found = SkipPast("]]>", 8);
            else if (StartsWith("!DOCTYPE") && Tables::lookup_whitespace[static_cast<unsigned char>(At(8))])
            {
                mPos += 9;
                found = SkipDoctype();
            }
            else
                found = SkipPast(">", 1);
            return found ? Node::Skipped : Node::Failed;
        }

        const char* nameStart = mPos;
        SkipWhile(Tables::lookup_node_name);
        if (mPos == nameStart)
            return Node::Failed;
        SkipWhile(Tables::lookup_whitespace);
        while (mPos != mEnd && Tables::lookup_attribute_name[static_cast<unsigned char>(*mPos)] != 0)
        {
            SkipWhile(Tables::lookup_attribute_name);
            SkipWhile(Tables::lookup_whitespace);
            if (At(0) != '=')
                return Node::Failed;
            ++mPos;
            SkipWhile(Tables::lookup_whitespace);
            const char quote = At(0);
            if (quote != '"' && quote != '\'')
                return Node::Failed;
            ++mPos;
            if (!Find(quote))
                return Node::Failed;
            ++mPos;
            SkipWhile(Tables::lookup_whitespace);
        }
        if (At(0) == '>')
        {
            ++mPos;
            return Node::Opened;
        }
        if (At(0) == '/' && At(1) == '>')
        {
            mPos += 2;
            return Node::Empty;
        }
        return Node::Failed;
    }

    const char* mPos;
    const char* mEnd;
    bool mEndsOnNul = false; // *mEnd is a readable NUL
};

} // namespace

bool IsXmlNestingWithin(std::string_view inText, size_t inLimit) noexcept
{
    return NestingScanner(inText).Run(inLimit);
}

} // namespace Velmora::xml_tools

#include "basictools/xml_nesting.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Velmora::xml_tools {

namespace {

// The parser's own character classes, so that the scan reads names and blanks exactly as it does.
using Tables = rapidxml::internal::lookup_tables<0>;

// Walks the text with raw pointers and memchr: it runs before every parse, and a contents file
// is large enough for an index-based walk to cost half as much as the parse itself.
class NestingScanner
{
public:
    explicit NestingScanner(std::string_view inText) noexcept : mPos(inText.data()), mEnd(inText.data() + inText.size())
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

// The positions of '<', '>', '"' and '\'' among 64 characters, one bit each, read with what every
// build of the processor has.
struct PortableReader
{
    static uint64_t Stops(const char* inBlock) noexcept
    {
#if defined(__SSE2__)
        const __m128i open = _mm_set1_epi8('<');
        const __m128i close = _mm_set1_epi8('>');
        const __m128i doubleQuote = _mm_set1_epi8('"');
        const __m128i singleQuote = _mm_set1_epi8('\'');
        uint64_t stops = 0;
        for (int k = 0; k < 4; ++k)
        {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(inBlock + 16 * k));
            const __m128i found =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, open), _mm_cmpeq_epi8(chunk, close)),
                             _mm_or_si128(_mm_cmpeq_epi8(chunk, doubleQuote), _mm_cmpeq_epi8(chunk, singleQuote)));
            stops |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(found))) << (16 * k);
        }
        return stops;
#else
        uint64_t stops = 0;
        for (int k = 0; k < 64; ++k)
        {
            const char c = inBlock[k];
            if (c == '<' || c == '>' || c == '"' || c == '\'')
                stops |= uint64_t{1} << k;
        }
        return stops;
#endif
    }
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELMORA_NESTING_AVX2 1
#define VELMORA_NESTING_AVX2_TARGET __attribute__((target("avx2")))

// The same in two halves, where the processor can.
struct Avx2Reader
{
    VELMORA_NESTING_AVX2_TARGET static uint64_t Stops(const char* inBlock) noexcept
    {
        const auto half = [](const char* inHalf) VELMORA_NESTING_AVX2_TARGET
        {
            const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inHalf));
            const __m256i found = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('<')),
                                                                  _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('>'))),
                                                  _mm256_or_si256(_mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('"')),
                                                                  _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('\''))));
            return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(found)));
        };
        return half(inBlock) | half(inBlock + 32) << 32;
    }
};
#endif

// The stops among the 64 characters from inPos on; past inEnd there are none.
template <class Reader> inline uint64_t MarkupStops(const char* inPos, const char* inEnd) noexcept
{
    constexpr ptrdiff_t kBlock = 64;
    if (inEnd - inPos >= kBlock)
        return Reader::Stops(inPos);
    char padded[kBlock] = {};
    std::memcpy(padded, inPos, static_cast<size_t>(inEnd - inPos));
    return Reader::Stops(padded);
}

// A first, quicker measure: it reads markup 64 characters at a time, from one '<', '>' or quote to the
// next, and goes wherever the full scan goes on the text the parser reads, except where it gives up
// (false): a '<' or a quote where an attribute value cannot start inside a tag, CDATA, a doctype or
// another declaration, and depths over the limit. Past a point where the parser fails it may read
// on, and nest deeper, but never less deep: its "within" holds.
template <class Reader>
inline bool ScanQuickly(const char* const inBegin, const char* const inEnd, size_t inLimit) noexcept
{
    enum class State
    {
        Text,
        Tag,         // an element's tag, after its name
        Value,       // an attribute value
        Closing,     // "</"
        Instruction, // "<?"
        Comment,     // "<!--"
    };
    State state = State::Text;
    char quote = '\0';
    const char* markup = inBegin;  // the '<' of the current markup
    const char* tagBody = inBegin; // where the current tag's attributes start
    size_t depth = 0;

    const char* base = inBegin;
    uint64_t stops = base < inEnd ? MarkupStops<Reader>(base, inEnd) : 0;
    // Goes on from inPos (not before the current block), dropping the stops before it.
    const auto resumeAt = [&](const char* inPos)
    {
        const ptrdiff_t offset = inPos - base;
        if (offset < 64)
            stops &= ~uint64_t{0} << offset;
        else
        {
            base = inPos;
            stops = base < inEnd ? MarkupStops<Reader>(base, inEnd) : 0;
        }
    };

    while (true)
    {
        while (stops == 0)
        {
            base += 64;
            if (base >= inEnd)
                return true;
            stops = MarkupStops<Reader>(base, inEnd);
        }
        const char* pos = base + __builtin_ctzll(stops);
        stops &= stops - 1;
        char c = *pos;
        switch (state)
        {
        case State::Text:
        text:
        {
            if (c != '<')
                break;
            markup = pos;
            const char next = pos + 1 < inEnd ? pos[1] : '\0';
            if (next == '/')
            {
                if (depth == 0)
                    return true; // the parser fails here
                state = State::Closing;
            }
            else if (next == '?')
                state = State::Instruction;
            else if (next == '!')
            {
                if (!(inEnd - pos > 3 && pos[2] == '-' && pos[3] == '-'))
                    return false;
                state = State::Comment;
            }
            else
            {
                // The element's name as the parser reads it: it may hold quotes and '<'.
                const char* name = pos + 1;
                while (name < inEnd && Tables::lookup_node_name[static_cast<unsigned char>(*name)] != 0)
                    ++name;
                if (name == pos + 1)
                    return true; // the parser fails here
                tagBody = name;
                state = State::Tag;
                resumeAt(name);
            }
            break;
        }
        case State::Tag:
            if (c == '>')
            {
                // A name cannot end on '/': one before the '>' closes the element at once.
                if (pos[-1] == '/')
                {
                    if (depth + 1 > inLimit)
                        return false;
                }
                else if (++depth > inLimit)
                    return false;
                state = State::Text;
                // Most often the next tag starts at the next stop.
                if (stops != 0 && base[__builtin_ctzll(stops)] == '<')
                {
                    pos = base + __builtin_ctzll(stops);
                    stops &= stops - 1;
                    c = '<';
                    goto text;
                }
            }
            else if (c == '<')
                return false;
            else
            {
                // Most values follow their '=' at once. A quote is never the name's end, so the one
                // before lies inside the tag.
                if (pos[-1] != '=')
                {
                    const char* before = pos;
                    while (before != tagBody && Tables::lookup_whitespace[static_cast<unsigned char>(before[-1])] != 0)
                        --before;
                    if (before == tagBody || before[-1] != '=')
                        return false;
                }
                // The closing quote is most often the next stop.
                if (stops != 0 && base[__builtin_ctzll(stops)] == c)
                    stops &= stops - 1;
                else
                {
                    quote = c;
                    state = State::Value;
                }
            }
            break;
        case State::Value:
            if (c == quote)
                state = State::Tag;
            break;
        case State::Closing:
            if (c == '>')
            {
                --depth;
                state = State::Text;
            }
            break;
        case State::Instruction:
            // "?>" from the third character on.
            if (c == '>' && pos - 1 > markup + 1 && pos[-1] == '?')
                state = State::Text;
            break;
        case State::Comment:
            // "-->" from the fifth character on.
            if (c == '>' && pos - 2 >= markup + 4 && pos[-1] == '-' && pos[-2] == '-')
                state = State::Text;
            break;
        }
    }
}

bool IsQuicklyWithinPortably(const char* inBegin, const char* inEnd, size_t inLimit) noexcept
{
    return ScanQuickly<PortableReader>(inBegin, inEnd, inLimit);
}

#if VELMORA_NESTING_AVX2
VELMORA_NESTING_AVX2_TARGET __attribute__((flatten)) bool IsQuicklyWithinAvx2(const char* inBegin, const char* inEnd,
                                                                              size_t inLimit) noexcept
{
    return ScanQuickly<Avx2Reader>(inBegin, inEnd, inLimit);
}
#endif

#if VELMORA_NESTING_AVX2
#define VELMORA_NESTING_CLMUL_TARGET __attribute__((target("avx2,pclmul")))

// The quickest measure, for the common text of plain elements with double-quoted values right
// after their '=': 64 characters at a time as bit masks, values masked out by a running parity of
// the quotes, tags by a running parity of the '<' and '>' left, and the depth moved by the opening,
// closing and empty tags of the block at once. It gives up (false) on anything else: a single
// quote outside a value, a quote in an element's name or not right after '=' inside a tag, a '<'
// inside a tag or a '>' outside one, and "<!" or "<?" past a first declaration. What it counts
// never stays below what the parser nests before it stops, so its "within" holds.
class MarkupMasks
{
public:
    VELMORA_NESTING_CLMUL_TARGET static bool Within(const char* inBegin, const char* inEnd, size_t inLimit) noexcept
    {
        const char* pos = inBegin;
        if (inEnd - pos >= 3 && std::memcmp(pos, "\xEF\xBB\xBF", 3) == 0)
            pos += 3;
        const char* first = pos;
        while (first != inEnd && Tables::lookup_whitespace[static_cast<unsigned char>(*first)] != 0)
            ++first;
        // A declaration first: the parser reads it up to its "?>".
        if (inEnd - first >= 2 && first[0] == '<' && first[1] == '?')
        {
            const std::string_view rest(first + 2, static_cast<size_t>(inEnd - first - 2));
            const size_t close = rest.find("?>");
            if (close == std::string_view::npos)
                return false;
            pos = first + 2 + close + 2;
        }
        uint64_t insideValue = 0; // all ones while a value runs over from the block before
        uint64_t insideTag = 0;
        uint64_t nameGoesOn = 0; // 1 while an element's name runs over from the block before
        // Names that start here after a "<" or a "</" at the end of the block before.
        uint64_t openedNamesNext = 0;
        uint64_t closedNamesNext = 0;
        // The '=' and '/' at the end of the block before, for the characters before this one's.
        uint64_t equalEnded = 0;
        uint64_t slashEnded = 0;
        int64_t depth = 0;
        const auto limit = static_cast<int64_t>(inLimit);
        for (; pos < inEnd; pos += 64)
        {
            Block block;
            Load(block, pos, inEnd, equalEnded, slashEnded);
            const uint64_t values = PrefixXor(block.mDoubleQuote) ^ insideValue;
            insideValue = Spread(values >> 63);
            const uint64_t opening = block.mDoubleQuote & values;
            if ((block.mSingleQuote & ~values) != 0 || (opening & ~block.mEqualBefore) != 0)
                return false;
            const uint64_t open = block.mOpen & ~values;
            const uint64_t close = block.mClose & ~values;
            // An element's name runs from after its "<" or "</" to the first character that ends
            // names, and may hold '=' and quotes: a quote there is no value's.
            const uint64_t nameChars = ~block.mNameEnd;
            const uint64_t opened = open & ~block.mSlashAfter;
            const uint64_t closed = open & block.mSlashAfter;
            const uint64_t closedNames = (closed << 2) | closedNamesNext;
            const uint64_t starts = ((opened << 1) | openedNamesNext | closedNames | nameGoesOn) & nameChars;
            openedNamesNext = opened >> 63;
            closedNamesNext = closed >> 62;
            unsigned long long runs = 0;
            nameGoesOn = __builtin_uaddll_overflow(nameChars, starts, &runs) ? 1 : 0;
            if ((block.mDoubleQuote & (runs ^ nameChars) & nameChars) != 0)
                return false;
            const uint64_t tags = PrefixXor(open | close) ^ insideTag;
            insideTag = Spread(tags >> 63);
            if ((open & ~tags) != 0 || (close & tags) != 0 || (opening & ~tags) != 0 ||
                (open & block.mDeclarationAfter) != 0)
                return false;
            // "/>" ends an empty element, but not the "</>" of a closing tag without a name.
            const uint64_t emptied = close & block.mSlashBefore & ~closedNames;
            if (depth + __builtin_popcountll(opened) <= limit)
            {
                depth += __builtin_popcountll(opened) - __builtin_popcountll(closed) - __builtin_popcountll(emptied);
                continue;
            }
            // Deep enough that the order within the block counts.
            for (uint64_t events = opened | closed | emptied; events != 0; events &= events - 1)
            {
                const uint64_t bit = events & (~events + 1);
                if ((opened & bit) != 0)
                {
                    if (++depth > limit)
                        return false;
                }
                else
                    --depth;
            }
        }
        return true;
    }

private:
    struct Block
    {
        uint64_t mOpen = 0;
        uint64_t mClose = 0;
        uint64_t mDoubleQuote = 0;
        uint64_t mSingleQuote = 0;
        uint64_t mEqualBefore = 0;      // the character before is '='
        uint64_t mSlashBefore = 0;      // the character before is '/'
        uint64_t mSlashAfter = 0;       // the character after is '/'
        uint64_t mDeclarationAfter = 0; // the character after is '!' or '?'
        uint64_t mNameEnd = 0;          // a character that ends an element's name
    };

    VELMORA_NESTING_CLMUL_TARGET static __m256i Is(__m256i inChars, char inChar) noexcept
    {
        return _mm256_cmpeq_epi8(inChars, _mm256_set1_epi8(inChar));
    }

    VELMORA_NESTING_CLMUL_TARGET static uint64_t Bits(__m256i inLow, __m256i inHigh) noexcept
    {
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(inLow))) |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(inHigh))) << 32;
    }

    // The 64 characters from inPos on, read once: the masks of the characters before and after
    // each come from shifts of the block's own, with the block before's last '=' and '/' (carried in
    // ioEqualEnded and ioSlashEnded) and the character after the block. Past inEnd there are none.
    VELMORA_NESTING_CLMUL_TARGET static void Load(Block& outBlock, const char* inPos, const char* inEnd,
                                                  uint64_t& ioEqualEnded, uint64_t& ioSlashEnded) noexcept
    {
        if (inEnd - inPos >= 64)
        {
            Classify(outBlock, inPos, inEnd - inPos > 64 ? inPos[64] : '\0', ioEqualEnded, ioSlashEnded);
            return;
        }
        char padded[64] = {};
        std::memcpy(padded, inPos, static_cast<size_t>(inEnd - inPos));
        Classify(outBlock, padded, '\0', ioEqualEnded, ioSlashEnded);
    }

    VELMORA_NESTING_CLMUL_TARGET static void Classify(Block& outBlock, const char* chars, char after,
                                                      uint64_t& ioEqualEnded, uint64_t& ioSlashEnded) noexcept
    {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chars));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chars + 32));
        const __m256i closeLow = Is(low, '>');
        const __m256i closeHigh = Is(high, '>');
        const __m256i slashLow = Is(low, '/');
        const __m256i slashHigh = Is(high, '/');
        const __m256i questionLow = Is(low, '?');
        const __m256i questionHigh = Is(high, '?');
        outBlock.mOpen = Bits(Is(low, '<'), Is(high, '<'));
        outBlock.mClose = Bits(closeLow, closeHigh);
        outBlock.mDoubleQuote = Bits(Is(low, '"'), Is(high, '"'));
        outBlock.mSingleQuote = Bits(Is(low, '\''), Is(high, '\''));
        const uint64_t equal = Bits(Is(low, '='), Is(high, '='));
        const uint64_t slash = Bits(slashLow, slashHigh);
        const uint64_t declaration =
            Bits(_mm256_or_si256(Is(low, '!'), questionLow), _mm256_or_si256(Is(high, '!'), questionHigh));
        outBlock.mEqualBefore = equal << 1 | ioEqualEnded;
        outBlock.mSlashBefore = slash << 1 | ioSlashEnded;
        ioEqualEnded = equal >> 63;
        ioSlashEnded = slash >> 63;
        outBlock.mSlashAfter = slash >> 1 | static_cast<uint64_t>(after == '/') << 63;
        outBlock.mDeclarationAfter = declaration >> 1 | static_cast<uint64_t>(after == '!' || after == '?') << 63;
        const auto nameEnds = [&](__m256i inChars, __m256i inClose, __m256i inSlash, __m256i inQuestion)
                                  VELMORA_NESTING_CLMUL_TARGET
        {
            const __m256i blank = _mm256_or_si256(_mm256_or_si256(Is(inChars, ' '), Is(inChars, '\t')),
                                                  _mm256_or_si256(Is(inChars, '\n'), Is(inChars, '\r')));
            const __m256i markup =
                _mm256_or_si256(_mm256_or_si256(inClose, inSlash), _mm256_or_si256(inQuestion, Is(inChars, '\0')));
            return _mm256_or_si256(blank, markup);
        };
        outBlock.mNameEnd =
            Bits(nameEnds(low, closeLow, slashLow, questionLow), nameEnds(high, closeHigh, slashHigh, questionHigh));
    }

    // Bit i of the result: the parity of the bits 0 to i.
    VELMORA_NESTING_CLMUL_TARGET static uint64_t PrefixXor(uint64_t inBits) noexcept
    {
        const __m128i product =
            _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<int64_t>(inBits)), _mm_set1_epi8(-1), 0);
        return static_cast<uint64_t>(_mm_cvtsi128_si64(product));
    }

    static uint64_t Spread(uint64_t inBit) noexcept { return ~uint64_t{0} * inBit; }
};
#endif

bool IsQuicklyWithin(const char* inBegin, const char* inEnd, size_t inLimit) noexcept
{
#if VELMORA_NESTING_AVX2
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    static const bool hasCarrylessProduct = __builtin_cpu_supports("pclmul");
    if (hasAvx2 && hasCarrylessProduct && MarkupMasks::Within(inBegin, inEnd, inLimit))
        return true;
    if (hasAvx2)
        return IsQuicklyWithinAvx2(inBegin, inEnd, inLimit);
#endif
    return IsQuicklyWithinPortably(inBegin, inEnd, inLimit);
}

} // namespace

namespace {

// The parser stops at the first NUL, and so do both measures.
const char* TextEnd(std::string_view inText) noexcept
{
    if (!inText.empty())
        if (const void* nul = std::memchr(inText.data(), '\0', inText.size()))
            return static_cast<const char*>(nul);
    return inText.data() + inText.size();
}

} // namespace

bool IsXmlNestingWithin(std::string_view inText, size_t inLimit) noexcept
{
    if (IsQuicklyWithin(inText.data(), TextEnd(inText), inLimit))
        return true;
    return NestingScanner(inText).Run(inLimit);
}

bool IsXmlNestingWithinPortably(std::string_view inText, size_t inLimit) noexcept
{
    if (IsQuicklyWithinPortably(inText.data(), TextEnd(inText), inLimit))
        return true;
    return NestingScanner(inText).Run(inLimit);
}

} // namespace Velmora::xml_tools

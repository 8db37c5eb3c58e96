// libFuzzer target of the XML nesting measure against the parser: random texts are measured at
// every depth the parser reaches (and one less), and the measure must say exactly what the parsed
// tree nests. Texts the parser refuses are only measured (no crash, no read past their end).

#include "FuzzCheck.h"

#include "basictools/testing/XmlTreeDepth.h"
#include "basictools/xml_nesting.h"
#include "basictools/xml_tools.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    using Velmora::xml_tools::IsXmlNestingWithin;
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    // With and without the terminator, as the parse and the other callers hand it over.
    const std::string_view bare(text);
    const std::string_view terminated(text.c_str(), text.size() + 1);
    constexpr size_t kLimit = 16;
    const bool within = IsXmlNestingWithin(bare, kLimit);
    Velmora::Fuzz::Check(IsXmlNestingWithin(terminated, kLimit) == within);
    // Without the processor's wider instructions too.
    Velmora::Fuzz::Check(Velmora::xml_tools::IsXmlNestingWithinPortably(bare, kLimit) == within);
    if (!within)
        return 0; // the parser would recurse deeper than the limit: not parsed
    try
    {
        const auto parsed = Velmora::xml_tools::ParseString(text);
        const size_t depth = Velmora::Testing::XmlTreeDepth(parsed.GetDocument());
        Velmora::Fuzz::Check(IsXmlNestingWithin(bare, depth));
        Velmora::Fuzz::Check(Velmora::xml_tools::IsXmlNestingWithinPortably(bare, depth));
        if (depth > 0)
        {
            Velmora::Fuzz::Check(!IsXmlNestingWithin(bare, depth - 1));
            Velmora::Fuzz::Check(!Velmora::xml_tools::IsXmlNestingWithinPortably(bare, depth - 1));
        }
    }
    catch (const std::exception&)
    {
        // Refused by the parser: nothing more to compare.
    }
    return 0;
}

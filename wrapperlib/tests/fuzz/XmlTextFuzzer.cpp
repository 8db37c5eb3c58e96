// libFuzzer target of the developer tools' XML text helpers: the bytes before the first NUL are a
// GUI file's text, those after it the element to put in place of its namesake.

#include "basictools/CException.h"
#include "basictools/xml_text.h"
#include "basictools/xml_tools.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    const std::string_view input(reinterpret_cast<const char*>(inData), inSize);
    const size_t split = input.find('\0');
    const std::string_view text = input.substr(0, split);
    const std::string_view element = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    const std::string value = Velmora::xml_tools::GetAttributeFromText(text, "title", true);
    const std::string removed = Velmora::xml_tools::RemoveAttributeFromText(text, "title");
    if (removed.size() > text.size() || value.size() > text.size())
        std::abort();
    try
    {
        const auto parsed = Velmora::xml_tools::ParseString(element);
        if (const auto* node = parsed.GetFirstElement())
            (void)Velmora::xml_tools::ReplaceNodeInText(text, *node);
    }
    catch (const Velmora::CException&)
    {
        // Malformed elements are refused by the parser; that is what they should get.
    }
    return 0;
}

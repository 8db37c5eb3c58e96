// Feeds arbitrary style texts, split at NUL bytes, to the widget editor's style expansion, asking for
// the first style's name. Whatever the bytes, including chains that loop, it must end without a
// crash, and the expansion can hold no more text than all the style texts together.

#include "jucevelmoralib/src/tools/Debug/WidgetStyles.h"

#include "basictools/xml_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"

using Velmora::Fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    const std::string_view input(reinterpret_cast<const char*>(inData), inSize);
    std::vector<std::string> styles;
    size_t begin = 0;
    while (begin <= input.size())
    {
        const size_t end = std::min(input.find('\0', begin), input.size());
        styles.emplace_back(input.substr(begin, end - begin));
        begin = end + 1;
    }
    const std::string name = Velmora::xml_tools::GetAttributeFromText(styles.front(), "title", true);
    const std::string expanded = Velmora::JuceVelmoraLib::Debug::ExpandPredefinedStyle(name, styles);
    Check(expanded.size() <= input.size());
    return 0;
}

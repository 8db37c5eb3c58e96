// Feeds arbitrary text to the widget templates' fragment splitter. Whatever the bytes, it must not
// crash; there is always a first fragment; each fragment is a piece of the text at a later place than
// the one before; all but the last end with '>' and all but the first begin with '<'.

#include "jucevelmoralib/src/tools/Debug/TemplateCatalog.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"

using Velmora::Fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    const std::string_view text(reinterpret_cast<const char*>(inData), inSize);
    const std::vector<std::string> fragments = Velmora::JuceVelmoraLib::Debug::SplitTemplateFragments(text);
    Check(!fragments.empty());
    size_t from = 0;
    for (size_t i = 0; i < fragments.size(); ++i)
    {
        const std::string& fragment = fragments[i];
        const size_t at = text.find(fragment, from);
        Check(at != std::string_view::npos);
        if (i == 0)
            Check(at == 0);
        else
            Check(!fragment.empty() && fragment.front() == '<');
        if (i + 1 < fragments.size())
            Check(!fragment.empty() && fragment.back() == '>' && text.substr(at + fragment.size(), 1) == ",");
        from = at + fragment.size();
    }
    return 0;
}

// Feeds arbitrary XML to the drawable and gradient readers: the first byte picks the reader and the
// prefix, the rest is the document whose root element (and its first child, as the style node) is
// read. A refusal must be an exception of the standard family; what is accepted is painted into a
// small picture, which must neither crash nor hang.

#include "jucevelmoralib/src/declarative/graphics/ADrawable.h"
#include "jucevelmoralib/src/declarative/graphics/DrawableLine.h"
#include "jucevelmoralib/src/declarative/graphics/Gradient.h"

#include "wrapperlib/tests/fuzz/FuzzCheck.h"
#include "wrapperlib/tests/fuzz/JuceFuzzSupport.h"
#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace {

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

constexpr std::array<const char*, 4> kPrefixes = {"", "bg-", "border-", "hover-"};

void Paint(const IDrawable& inDrawable)
{
    juce::Image picture(juce::Image::ARGB, 48, 32, true, juce::SoftwareImageType());
    juce::Graphics graphics(picture);
    inDrawable.Paint(graphics);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    // A failed JUCE assertion is a finding, not a line in the output; painting makes JUCE singletons,
    // which its shutdown at exit deletes.
    Velmora::Fuzz::StartJuceForTheRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize < 1)
        return 0;
    const uint8_t choice = inData[0];
    const std::string prefix = kPrefixes[(choice >> 2) % kPrefixes.size()];
    const std::string_view text(reinterpret_cast<const char*>(inData + 1), inSize - 1);
    try
    {
        const auto document = xml_tools::ParseString(text);
        const auto* node = document.GetFirstElement();
        if (node == nullptr)
            return 0;
        const auto* style = node->first_node();
        const DeclarativeUI::BasicShared shared;
        const juce::Rectangle<float> bounds(0.0f, 0.0f, 48.0f, 32.0f);
        switch (choice % 3)
        {
        case 0:
        {
            ADrawable drawable("fuzz");
            drawable.SetReferenceBounds(bounds);
            drawable.InitFromXML(node, style, shared, prefix, (choice & 0x80) != 0);
            drawable.SetBounds(bounds);
            Paint(drawable);
            break;
        }
        case 1:
        {
            DrawableLine line("fuzz");
            line.SetReferenceBounds(bounds);
            line.InitFromXML(node, style, shared, prefix, false);
            line.SetBounds(bounds);
            Paint(line);
            break;
        }
        default:
        {
            Gradient gradient;
            if (Gradient::HasXmlAttributes(node, style, prefix))
                gradient.InitFromXML(node, style, shared, "fuzz", prefix);
            break;
        }
        }
    }
    catch (const std::exception&)
    {
        // A refused document: the readers report through exceptions of the standard family.
    }
    return 0;
}

// Feeds arbitrary text to the dispersion panel's import parser: the first byte chooses how many
// values a line may keep. Whatever the bytes, parsing must not crash; every kept value lies in
// -1..1, no line keeps more than allowed, and a kept line written back reads as the same name and
// values (to the six decimals of the file form).

#include "jucevelmoralib/src/widgets/indicators/DispersionText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"

using Velmora::Fuzz::Check;
namespace DispersionText = Velmora::JuceVelmoraLib::DispersionText;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize == 0)
        return 0;
    const size_t maxValues = inData[0] % 17;
    const std::string_view text(reinterpret_cast<const char*>(inData + 1), inSize - 1);
    const DispersionText::Parsed parsed = DispersionText::Parse(text, maxValues);
    for (const auto& line : parsed.mLines)
    {
        Check(line.mValues.size() <= maxValues);
        Check(line.mName.find('\n') == std::string::npos);
        for (float value : line.mValues)
            Check(value >= -1.0f && value <= 1.0f);
        const auto again = DispersionText::Parse(DispersionText::FormatLine(line.mName, line.mValues), maxValues);
        // A name whose end joins the separator into an earlier " : " reads back shorter.
        if ((line.mName + " : ").find(" : ") != line.mName.size() || line.mValues.empty())
            continue;
        Check(again.mLines.size() == 1 && again.mLines[0].mName == line.mName &&
              again.mLines[0].mValues.size() == line.mValues.size());
        for (size_t i = 0; i < line.mValues.size(); ++i)
            Check(std::abs(again.mLines[0].mValues[i] - line.mValues[i]) <= 6e-7f);
    }
    return 0;
}

// Feeds arbitrary bytes to the sample description reader as the sound-designer tools read
// "SamplesParameters.xml": a text that is no description gives its reason, an entry found has one
// sub-folder per slot and its instrument's slug. Nothing may crash, hang or throw.

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/SoundDesign/SamplesDescription.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::SoundDesignManager;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    // The product, a sample-based instrument, one chosen by the input and a key beyond the table.
    const uint32_t chosen = inSize == 0 ? 0 : inData[0] % (kInstrumentCount + 2);
    for (const uint32_t key : {13u, 22u, chosen, kInstrumentCount + 7})
    {
        std::string error;
        const auto parameters = ReadSamplesParameters(text, key, &error);
        if (parameters)
        {
            // A key without an instrument has the empty name: an entry named "" is its (with no slug).
            if (!error.empty() || parameters->mSlots.size() != parameters->mExportSubfolders.size() ||
                parameters->mInstrumentSlug != GetInstrumentInfo(key).mSlug)
                std::abort();
        }
        else if (!error.empty() && error.rfind("SamplesParameters.xml cannot be read: ", 0) != 0)
            std::abort();
    }
    return 0;
}

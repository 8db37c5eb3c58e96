// Feeds arbitrary bytes to the image-strip reader, as a strip file whose frame the first byte picks,
// and to the header-size reader. Whatever the bytes, neither may crash, hang, read outside the data
// or decode a picture larger than the manager's limit.

#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"

#include "basictools/CLog.h"
#include "basictools/InputLimits.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using Velmora::JuceVelmoraLib::VelmoraImageManager;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize < 1)
        return 0;
    const uint32_t index = inData[0] % 8;
    juce::MemoryInputStream strip(inData + 1, inSize - 1, false);
    const juce::Image frame = VelmoraImageManager::ReadStripFrame(strip, "fuzz.astr", index);
    if (frame.isValid() &&
        uint64_t(frame.getWidth()) * uint64_t(frame.getHeight()) > Velmora::InputLimits::kDecodedPicturePixels)
        std::abort();

    juce::MemoryInputStream header(inData + 1, inSize - 1, false);
    if (const auto size = VelmoraImageManager::ReadImageSize(header); size && (size->mWidth < 0 || size->mHeight < 0))
        std::abort();
    return 0;
}

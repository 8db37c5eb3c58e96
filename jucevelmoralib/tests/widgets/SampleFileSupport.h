#pragma once

#include "jucevelmoralib/src/core/Samples/SndfileWrapper.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib::Testing {

// Writes a float WAV file of that many frames of a small ramp through the loaded library.
inline void WriteTestWav(const std::string& inPath, int64_t inFrames, int inRate, int inChannels = 1)
{
    const SndfileLibrary& library = SndfileLibrary::GetInstance();
    Sndfile::SF_INFO info;
    info.samplerate = inRate;
    info.channels = inChannels;
    info.format = Sndfile::SF_FORMAT_WAV | Sndfile::SF_FORMAT_FLOAT;
    Sndfile::SNDFILE* file = library.sf_open(inPath.c_str(), Sndfile::SFM_WRITE, &info);
    if (file == nullptr)
        throw std::runtime_error("cannot write " + inPath + ": " + library.sf_strerror(nullptr));
    std::vector<float> block(static_cast<size_t>(4096 * inChannels));
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<float>(i % 64) / 64.0f;
    for (int64_t written = 0; written < inFrames;)
    {
        const int64_t count = std::min<int64_t>(4096, inFrames - written);
        written += library.sf_writef_float(file, block.data(), count);
    }
    library.sf_close(file);
}

} // namespace Velmora::JuceVelmoraLib::Testing

// Writes arbitrary bytes as a sample file and reads it through the loaded libsndfile as the sample
// readers do: open, read every frame in blocks, close. Nothing may crash, and the reader must never
// report more frames than the file announced.

#include "jucevelmoralib/src/Samples/SndfileWrapper.h"

#include "basictools/CLog.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>
#include "FuzzCheck.h"

using namespace Velmora::JuceVelmoraLib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    static const std::string path = [] {
        CLog::GetInstance().SetConsoleOutput(false);
        return "/tmp/velmora-samplefuzz-" + std::to_string(::getpid()) + ".wav";
    }();
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(inData, 1, inSize, file);
        std::fclose(file);
    }
    SndfileWrapper wrapper;
    if (wrapper.Open(path.c_str(), Sndfile::SFM_READ) && wrapper.IsOpen())
    {
        const int channels = wrapper.mInfo.channels;
        Velmora::Fuzz::Check(channels > 0);
        // Bounded: a header may announce billions of frames.
        std::vector<float> block(static_cast<size_t>(64) * static_cast<size_t>(channels < 1024 ? channels : 1024));
        Sndfile::sf_count_t total = 0;
        for (int i = 0; i < 64 && channels <= 1024; ++i)
        {
            const Sndfile::sf_count_t read = wrapper.ReadFloatFrames(block.data(), 64);
            if (read <= 0)
                break;
            total += read;
        }
        Velmora::Fuzz::Check(wrapper.mInfo.frames < 0 || total <= wrapper.mInfo.frames);
        wrapper.Close();
    }
    return 0;
}

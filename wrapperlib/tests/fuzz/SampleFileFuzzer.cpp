// Writes arbitrary bytes as a sample file and reads it through the loaded libsndfile as the sample
// readers do: open, read every frame in blocks, close. Nothing may crash, and the reader must never
// report more frames than the file announced. The file is then read again as the sample widgets read
// it, with its min/max overview, whose ranges must equal a direct scan.

#include "jucevelmoralib/src/core/Samples/SampleOverview.h"
#include "jucevelmoralib/src/core/Samples/SndfileWrapper.h"

#include "basictools/CLog.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>
#include "FuzzCheck.h"

using namespace Velmora::JuceVelmoraLib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    static const std::string path = [] {
        CLog::GetInstance().SetConsoleOutput(false);
        return (Velmora::Fuzz::ScratchFolder("samplefuzz") / "sample.wav").string();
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
    SndfileWrapper widgetReader;
    if (widgetReader.Open(path.c_str(), Sndfile::SFM_READ) && widgetReader.IsOpen())
    {
        std::vector<float> first;
        std::vector<float> second;
        MinMaxOverview firstOverview;
        MinMaxOverview secondOverview;
        try
        {
            // 50 ms keeps each run small; the frame bound is checked before anything is sized.
            ReadSampleFrames(widgetReader, first, second, 50, &firstOverview, &secondOverview);
            const auto frames = static_cast<uint64_t>(widgetReader.mInfo.frames < 0 ? 0 : widgetReader.mInfo.frames);
            Velmora::Fuzz::Check(first.size() <= frames);
            const size_t n = first.size();
            for (size_t i = 0; n != 0 && i < 8 && i + 1 < inSize; ++i)
            {
                size_t a = (static_cast<size_t>(inData[i]) * 977u + i * 131u) % (n + 1);
                size_t b = (static_cast<size_t>(inData[inSize - 1 - i]) * 7919u + i * 257u) % (n + 1);
                if (a > b)
                    std::swap(a, b);
                const auto viaOverview = firstOverview.Range(first.data(), n, a, b);
                const auto direct = MinMaxOverview::Scan(first.data(), a, b);
                // The scans never take a NaN sample, so blocks merge to the same extremes.
                Velmora::Fuzz::Check(viaOverview == direct);
            }
        }
        catch (const std::length_error&)
        {
        }
        widgetReader.Close();
    }
    return 0;
}

// Feeds arbitrary bytes to the reader of a sample parameter's archive. Whatever the bytes, the reader
// must answer without a crash or undefined behaviour, keep its length within the path buffer, and
// what it read must come back the same through a write and a read.

#include "Params/ISamplesManager.h"

#include "basictools/CLog.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include "FuzzCheck.h"

using Velmora::WrapperLib::ISamplesManager;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    static const bool quiet = []
    {
        CLog::GetInstance().SetConsoleOutput(false);
        return true;
    }();
    (void)quiet;
    const ISamplesManager::AudioSample read =
        ISamplesManager::DeserializeAudioSample(std::string_view(reinterpret_cast<const char*>(inData), inSize));
    Velmora::Fuzz::Check(read.mPathLength >= 0 &&
                         static_cast<size_t>(read.mPathLength) <= ISamplesManager::AudioSample::kMaxTextLength);
    const ISamplesManager::AudioSample again =
        ISamplesManager::DeserializeAudioSample(ISamplesManager::SerializeAudioSample(read));
    Velmora::Fuzz::Check(again.mPath == read.mPath && again.mPathLength == read.mPathLength &&
                         again.mState == read.mState && again.mRootIndex == read.mRootIndex);
    return 0;
}

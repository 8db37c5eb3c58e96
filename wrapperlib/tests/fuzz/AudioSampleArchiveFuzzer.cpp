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
    Velmora::Fuzz::Check(read.mLength <= ISamplesManager::AudioSample::kMaxTextLength);
    const ISamplesManager::AudioSample again =
        ISamplesManager::DeserializeAudioSample(ISamplesManager::SerializeAudioSample(read));
    Velmora::Fuzz::Check(again.mText == read.mText && again.mLength == read.mLength && again.mFirst == read.mFirst &&
                         again.mSecond == read.mSecond);
    return 0;
}

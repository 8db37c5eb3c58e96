// The stored form of an audio-sample parameter's payload.

#include "Params/ISamplesManager.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmora::WrapperLib;

namespace {

std::string Bytes(std::initializer_list<int> inBytes)
{
    std::string bytes;
    for (const int b : inBytes)
        bytes.push_back(static_cast<char>(b));
    return bytes;
}

TEST(AudioSampleData, TheLayoutIsFixedWhateverTheMachine)
{
    EXPECT_EQ(ISamplesManager::SerializeAudioSample(ParamData("ab", 0, -1)),
              Bytes({2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(ISamplesManager::SerializeAudioSample(ParamData("", 0x01020304, -2)),
              Bytes({0, 0, 0, 0, 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(AudioSampleData, RoundTripsAndKeepsAtMost255Characters)
{
    for (const ParamData& data : {ParamData("", -1, -1), ParamData("/samples/kick.wav", 0, -1),
                                  ParamData(std::string(255, 'x'), 7, 8), ParamData(std::string("a\0b", 3), 1, 2)})
    {
        EXPECT_EQ(ISamplesManager::DeserializeAudioSample(ISamplesManager::SerializeAudioSample(data)), data)
            << data.GetText();
    }
    const ParamData longPath(std::string(300, 'p'), 0, -1);
    EXPECT_EQ(longPath.GetText(), std::string(255, 'p'));
}

TEST(AudioSampleData, RefusesBytesThatAreNotOnePayload)
{
    const std::string whole = ISamplesManager::SerializeAudioSample(ParamData("path", 0, -1));
    for (const std::string& bad : {std::string(), whole.substr(0, whole.size() - 1), whole + "x",
                                   Bytes({0, 1, 0, 0}) + std::string(256 + 8, 'a')})
    {
        EXPECT_THROW(ISamplesManager::DeserializeAudioSample(bad), Velmora::CException) << bad.size();
    }
}

} // namespace

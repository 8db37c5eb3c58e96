// The stored form of a sample parameter's record: the portable binary archive.

#include "Params/ISamplesManager.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora::WrapperLib;
using Velmora::Testing::LogCapture;

namespace {

using AudioSample = ISamplesManager::AudioSample;

std::string Bytes(std::initializer_list<int> inBytes)
{
    std::string bytes;
    for (const int b : inBytes)
        bytes.push_back(static_cast<char>(b));
    return bytes;
}

// Signature length, signature, library version, flags, tracking, class version.
const std::string kHeader = Bytes({0x01, 0x16}) + "serialization::archive" + Bytes({0x01, 0x0A, 0x00});

bool SameRecord(const AudioSample& inA, const AudioSample& inB)
{
    return inA.mPath == inB.mPath && inA.mPathLength == inB.mPathLength && inA.mState == inB.mState &&
           inA.mRootIndex == inB.mRootIndex;
}

TEST(AudioSampleArchive, TheBytesAreFixed)
{
    const std::string empty = ISamplesManager::SerializeAudioSample(ISamplesManager::EmptyAudioSample());
    EXPECT_EQ(empty, kHeader + Bytes({0, 0}) + std::string(256, '\0') + Bytes({0x00, 0xFF, 0x01, 0xFF, 0x01}));
    EXPECT_EQ(empty.size(), 290u);

    const std::string seven = ISamplesManager::SerializeAudioSample(AudioSample("abcdefg", 0, 2));
    EXPECT_EQ(seven,
              kHeader + Bytes({0, 0}) + "abcdefg" + std::string(249, '\0') + Bytes({0x01, 0x07, 0x00, 0x01, 0x02}));

    // 256 needs two magnitude bytes; -1 one with a negated size byte.
    const std::string wide = ISamplesManager::SerializeAudioSample(AudioSample("", 256, -256));
    EXPECT_EQ(wide.substr(285), Bytes({0x00, 0x02, 0x00, 0x01, 0xFE, 0x00, 0x01}));
}

TEST(AudioSampleArchive, RoundTripsAndCutsLongTexts)
{
    LogCapture log;
    for (const AudioSample& sample : {ISamplesManager::EmptyAudioSample(), AudioSample("Factory/Drums/kick.wav", 0, 0),
                                      AudioSample("/abs/snare.wav", 0, -1), AudioSample(std::string(300, 'x'), 0, 3),
                                      AudioSample("", 0x7FFFFFFF, -0x7FFFFFFF - 1)})
    {
        const AudioSample back = ISamplesManager::DeserializeAudioSample(ISamplesManager::SerializeAudioSample(sample));
        EXPECT_TRUE(SameRecord(back, sample)) << sample.GetText();
    }
    EXPECT_EQ(AudioSample(std::string(300, 'x'), 0, 3).mPathLength, 255);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(AudioSampleArchive, BadInputIsLoggedAndKeepsWhatWasRead)
{
    const std::string good = ISamplesManager::SerializeAudioSample(AudioSample("Drums/kick.wav", 0, 2));
    const std::string prefix = "[AudioSample]: Unable to deserialize audio sample data, boost exception: ";
    std::string version11 = good;
    version11[25] = 0x0B;
    const std::string wideState = good.substr(0, 287) + Bytes({0x05, 1, 2, 3, 4, 5, 0x01, 0x02});

    struct Case
    {
        std::string mName;
        std::string mBytes;
        std::string mError;
        AudioSample mExpected;
    };
    AudioSample cut = ISamplesManager::EmptyAudioSample();
    std::copy_n("Drums/", 6, cut.mPath.data());
    AudioSample wideStateRead = ISamplesManager::EmptyAudioSample();
    wideStateRead.mPath = AudioSample("Drums/kick.wav", 0, 0).mPath;
    wideStateRead.mPathLength = 14;
    const std::vector<Case> cases = {
        {"other signature", "\x01\x16serialization::archivX" + good.substr(24), "invalid signature",
         ISamplesManager::EmptyAudioSample()},
        {"version 11", version11, "unsupported version", ISamplesManager::EmptyAudioSample()},
        {"cut inside the path", good.substr(0, 29 + 6), "input stream error", cut},
        {"state of five bytes", wideState, "integer cannot be represented", wideStateRead},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        LogCapture log;
        const AudioSample read = ISamplesManager::DeserializeAudioSample(c.mBytes);
        EXPECT_TRUE(SameRecord(read, c.mExpected)) << read.GetText() << " " << read.mPathLength;
        EXPECT_EQ(log.Messages(), std::vector<std::string>{prefix + c.mError});
    }

    LogCapture quiet;
    EXPECT_TRUE(SameRecord(ISamplesManager::DeserializeAudioSample(""), ISamplesManager::EmptyAudioSample()));
    EXPECT_TRUE(quiet.Lines().empty());
}

TEST(AudioSampleArchive, BigEndianArchivesAndLengthsBeyondTheBuffer)
{
    // The flag 0x40 reverses the value bytes: 0x02 0x01 0x00 is 256.
    const std::string bigEndian = Bytes({0x01, 0x16}) + "serialization::archive" + Bytes({0x01, 0x0A, 0x40, 0, 0}) +
                                  std::string(256, 'a') + Bytes({0x02, 0x01, 0x00, 0x00, 0x00});
    const AudioSample read = ISamplesManager::DeserializeAudioSample(bigEndian);
    // A length read from outside never reaches beyond the text buffer.
    EXPECT_EQ(read.mPathLength, 255);
    EXPECT_EQ(read.GetText(), std::string(255, 'a'));
    EXPECT_EQ(read.mState, 0);
    EXPECT_EQ(read.mRootIndex, 0);
}

struct RecordingListener : ISamplesManager::IListener
{
    std::vector<std::pair<const void*, const ISamplesManager*>>* mCalls = nullptr;
    void SampleChanged(int, unsigned, const std::string&) override {}
    void SamplesManagerDeleted(ISamplesManager* inManager) override { mCalls->push_back({this, inManager}); }
    void SamplesManagerReplaced(ISamplesManager*, ISamplesManager*) override {}
};

struct MinimalManager : ISamplesManager
{
    std::string mFolder;
    std::vector<ParamId> mParams;
    std::string GetFactorySamplesFolder() const override { return mFolder; }
    SampleStatus SetSamplePath(const std::string&, ParamId, bool) override { return kSuccess; }
    const std::vector<ParamId>& GetSampleParameters() const override { return mParams; }
    std::vector<std::string> GetSampleExtensions() const override { return {}; }
    AudioSample GetAudioSample(ParamId) const override { return EmptyAudioSample(); }
    SampleStatus ResolveSamplePath(const AudioSample&, std::string& outPath) const override
    {
        outPath.clear();
        return kInternalError;
    }
};

TEST(AudioSampleArchive, DestroyingAManagerTellsEachListenerOnceInAddressOrder)
{
    std::vector<std::pair<const void*, const ISamplesManager*>> calls;
    RecordingListener listeners[2];
    for (RecordingListener& listener : listeners)
        listener.mCalls = &calls;
    auto manager = std::make_unique<MinimalManager>();
    const ISamplesManager* address = manager.get();
    manager->AddListener(&listeners[1]);
    manager->AddListener(&listeners[0]);
    manager->AddListener(&listeners[0]);
    manager.reset();
    const std::vector<std::pair<const void*, const ISamplesManager*>> expected = {{&listeners[0], address},
                                                                                  {&listeners[1], address}};
    EXPECT_EQ(calls, expected);
}

} // namespace

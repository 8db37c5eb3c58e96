#include "VST3/ControllerConstants.h"
#include "VST3/PluginCompatibility.h"
#include "VelmoraProcessor/LentUnknown.h"

#include "basictools/testing/LogCapture.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <public.sdk/source/common/memorystream.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Steinberg;
using namespace Velmora;
using namespace Velmora::WrapperLib;
using Velmora::Testing::LogCapture;

namespace {

constexpr std::string_view kMapping =
    R"([{"New": "56656C6D516F72735473793250726F63","Old": ["56535454737932746573736172792076"],},])";

// A host stream whose write answers as told, after taking at most mAccept bytes.
class ScriptedStream : public IBStream
{
public:
    ScriptedStream(tresult inResult, int32 inAccept) : mResult(inResult), mAccept(inAccept) {}

    tresult PLUGIN_API read(void*, int32, int32*) override { return kNotImplemented; }
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        const int32 taken = std::min(numBytes, mAccept);
        mBytes.append(static_cast<const char*>(buffer), static_cast<size_t>(taken));
        if (numBytesWritten != nullptr)
            *numBytesWritten = taken;
        return mResult;
    }
    tresult PLUGIN_API seek(int64, int32, int64*) override { return kNotImplemented; }
    tresult PLUGIN_API tell(int64*) override { return kNotImplemented; }
    VELMORA_LENT_FUNKNOWN

    std::string mBytes;

private:
    tresult mResult;
    int32 mAccept;
};

IPtr<IPluginCompatibility> MakeCompatibility()
{
    return owned(static_cast<IPluginCompatibility*>(PluginCompatibility::CreateInstance(nullptr)));
}

TEST(PluginCompatibility, WritesTheMappingOfTheFormerIdentityExactly)
{
    ASSERT_EQ(kMapping.size(), 91u);
    auto compatibility = MakeCompatibility();
    MemoryStream stream;
    LogCapture log;
    ASSERT_EQ(compatibility->getCompatibilityJSON(&stream), kResultOk);
    EXPECT_EQ(std::string_view(stream.getData(), static_cast<size_t>(stream.getSize())), kMapping);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(PluginCompatibility, FormerIdentifierFromTheNameInAsciiLowerCasePaddedToNineCharacters)
{
    struct Case
    {
        std::string_view mName;
        const char* mText;
    };
    for (const Case& entry : {
             Case{"Tessary V2", "56535454737932746573736172792076"},
             // Only nine characters count; case does not.
             Case{"TESSARY V2 and more", "56535454737932746573736172792076"},
             Case{"Tsy", "56535454737932747379000000000000"},
             Case{"", "56535454737932000000000000000000"},
             // Only ASCII letters are lowered (bytes beyond ASCII stay as they are, whatever the locale).
             Case{"\xC3\x89"
                  "A",
                  "56535454737932C38961000000000000"},
         })
    {
        EXPECT_EQ(PluginCompatibility::Vst2ClassIdText(Vst2UniqueId, entry.mName), entry.mText) << entry.mName;
    }
    EXPECT_EQ(PluginCompatibility::ClassIdText(AudioModuleClassId.toTUID()), "56656C6D516F72735473793250726F63");
}

TEST(PluginCompatibility, AFailingStreamGivesFalseWithItsLine)
{
    struct Case
    {
        const char* mWhat;
        tresult mResult;
        int32 mAccept;
        tresult mExpected;
    };
    for (const Case& entry : {
             Case{"write refused", kResultFalse, 0, kResultFalse},
             Case{"other failure passed on", kOutOfMemory, 0, kOutOfMemory},
             // Success reported, yet only part of the text taken: the host would read half a text.
             Case{"short write", kResultOk, 40, kResultFalse},
         })
    {
        SCOPED_TRACE(entry.mWhat);
        auto compatibility = MakeCompatibility();
        ScriptedStream stream(entry.mResult, entry.mAccept);
        LogCapture log;
        EXPECT_EQ(compatibility->getCompatibilityJSON(&stream), entry.mExpected);
        EXPECT_THAT(log.Messages(), testing::ElementsAre("[VST2 -> VST3] Failed to write into the stream"));
        EXPECT_THAT(log.Lines(), testing::Each(testing::HasSubstr("| parameters  | error   |")));
    }

    auto compatibility = MakeCompatibility();
    LogCapture log;
    EXPECT_EQ(compatibility->getCompatibilityJSON(nullptr), kResultFalse);
    EXPECT_THAT(log.Messages(), testing::ElementsAre("[VST2 -> VST3] Failed to open the stream"));
}

TEST(PluginCompatibility, AnswersOnlyItsOwnInterfaceAndFUnknown)
{
    auto compatibility = MakeCompatibility();
    EXPECT_EQ(std::memcmp(IPluginCompatibility::iid.toTUID(), CompatibilityClassId.toTUID(), 16), 0);
    for (const FUID& id : {IPluginCompatibility::iid, FUnknown::iid})
    {
        void* face = nullptr;
        ASSERT_EQ(compatibility->queryInterface(id.toTUID(), &face), kResultOk);
        EXPECT_EQ(face, compatibility.get());
        static_cast<FUnknown*>(face)->release();
    }
    for (const FUID& id : {FObject::iid, IBStream::iid, IPluginBase::iid})
    {
        void* face = reinterpret_cast<void*>(1);
        EXPECT_EQ(compatibility->queryInterface(id.toTUID(), &face), kNoInterface);
        EXPECT_EQ(face, nullptr);
    }
    // One count: the object goes with the last release.
    EXPECT_EQ(compatibility->addRef(), 2u);
    EXPECT_EQ(compatibility->release(), 1u);
}

} // namespace

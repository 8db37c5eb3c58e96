#include "VelmoraProcessor/PlugInHandler.h"

#include "EngineTestSupport.h"
#include "basictools/CException.h"
#include "basictools/DynamicLibrary.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace Velmora::Processor;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Velmora::DynamicLibrary;
using Velmora::Testing::LogCapture;
using Velmora::Testing::ScriptedFactory;
using Velmora::Testing::ScriptedParam;
using Velmora::Testing::ScriptedProcessor;
using Velmora::Testing::ScriptedRecord;
using Velmora::Testing::TempFolder;
using Velmora::Testing::TestEnginePath;
using Velmora::Testing::TestSynthLibrary;
using Velmora::WrapperLib::PlugInHandler;

namespace {

std::vector<std::string> MessagesAt(const LogCapture& inCapture, std::string_view inCategory)
{
    std::vector<std::string> messages;
    for (const std::string& line : inCapture.Lines())
        if (line.find("| " + std::string(inCategory) + " ") != std::string::npos)
            messages.push_back(LogCapture::MessageOf(line));
    return messages;
}

// A log that shows the handler's messages of every level.
class HandlerLog : public LogCapture
{
public:
    HandlerLog()
    {
        CLog::GetInstance().SetCategoryLevel("process", CLog::kDebug);
        CLog::GetInstance().SetCategoryLevel("external", CLog::kDebug);
    }
};

} // namespace

// --- library loading -------------------------------------------------------------------------

struct IdentityCase
{
    const char* mLibrary;
    const char* mVersion;
};

// Engines of information versions 0, 2 and 9 load through the handler's loader, which logs the
// steps and the factory's identity.
TEST(PlugInHandlerLoad, TestEnginesLoadAndLogTheirIdentity)
{
    for (const IdentityCase& entry : {IdentityCase{"testsynth_v0", "1.0.0"}, IdentityCase{"testsynth_v2", "1.0.2"},
                                      IdentityCase{"testsynth_v9", "1.0.9"}})
    {
        SCOPED_TRACE(entry.mLibrary);
        HandlerLog log;
        DynamicLibrary library;
        const std::string path = TestEnginePath(entry.mLibrary);

        PlugInHandler::FactoryPair factories = PlugInHandler::LoadFactories(library, path);

        ASSERT_NE(factories.second, nullptr);
        EXPECT_EQ(factories.first, nullptr); // no pre-processor in these builds
        EXPECT_TRUE(library.IsLoaded());
        EXPECT_THAT(MessagesAt(log, "process"),
                    ElementsAre("Loading PlugIn " + path + "...", "Loaded.", "Factory Create Ptr found.",
                                "Factory loaded", std::string(" -- Version : ") + entry.mVersion,
                                " -- Vendor  : Velmora Test Engines", " -- Name    : TestSynth"));
        factories = {};
    }
}

TEST(PlugInHandlerLoad, PreProcessorFactoryComesFirstInThePair)
{
    DynamicLibrary library;
    PlugInHandler::FactoryPair factories = PlugInHandler::LoadFactories(library, TestEnginePath("testsynth_pre"));

    ASSERT_NE(factories.first, nullptr);
    ASSERT_NE(factories.second, nullptr);
    EXPECT_STREQ(factories.first->mName, "TestSynthPre");
    EXPECT_STREQ(factories.second->mName, "TestSynth");
}

// Loading again first closes what the library object held.
TEST(PlugInHandlerLoad, ReloadReplacesTheLibrary)
{
    DynamicLibrary library;
    ASSERT_TRUE(library.Load(TestEnginePath("testsynth_v2")));
    PlugInHandler::FactoryPair factories = PlugInHandler::LoadFactories(library, TestEnginePath("testsynth_v9"));

    ASSERT_NE(factories.second, nullptr);
    EXPECT_EQ(library.GetPath(), TestEnginePath("testsynth_v9"));
    EXPECT_STREQ(factories.second->mVersion, "1.0.9");
}

struct FailureCase
{
    const char* mName;
    std::string mPath;
    std::vector<std::string> mMessagesFrom; // every message but the loader's error text
    std::string mLastMessageStart;
};

// A missing file, a file that is no library, a library without the processor export and a
// processor factory that cannot be made all give the null pair, with the stated messages.
TEST(PlugInHandlerLoad, FailuresGiveTheNullPairWithTheirMessages)
{
    TempFolder folder;
    const std::string missing = (folder.Path() / "libmissing.so").string();
    const std::string notLibrary = (folder.Path() / "libtext.so").string();
    std::ofstream(notLibrary) << "not a library";
    const std::string preOnly = TestEnginePath("testsynth_preonly");

    const FailureCase cases[] = {
        {"missing file", missing, {"Loading PlugIn " + missing + "...", "Library not found - Path = " + missing}, ""},
        {"not a library",
         notLibrary,
         {"Loading PlugIn " + notLibrary + "..."},
         "Library not loaded - Path = " + notLibrary + " Error : "},
        {"no processor export", preOnly, {"Loading PlugIn " + preOnly + "...", "Loaded."}, "Factory Create Error : "},
    };
    for (const FailureCase& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        HandlerLog log;
        DynamicLibrary library;

        PlugInHandler::FactoryPair factories = PlugInHandler::LoadFactories(library, entry.mPath);

        EXPECT_EQ(factories.first, nullptr);
        EXPECT_EQ(factories.second, nullptr);
        std::vector<std::string> messages = MessagesAt(log, "process");
        if (!entry.mLastMessageStart.empty())
        {
            ASSERT_FALSE(messages.empty());
            EXPECT_THAT(messages.back(), ::testing::StartsWith(entry.mLastMessageStart));
            EXPECT_GT(messages.back().size(), entry.mLastMessageStart.size()) << "the loader's error text is missing";
            messages.pop_back();
        }
        EXPECT_EQ(messages, entry.mMessagesFrom);
    }
}

// Only the processor factory failed: the pre-processor factory made first is given back.
TEST(PlugInHandlerLoad, FailedProcessorFactoryReleasesThePreProcessorFactory)
{
    TestSynthLibrary engine("testsynth_pre");
    ASSERT_TRUE(engine.IsLoaded());
    engine.Hooks().mConfig.mProcessorFactoryFails = true;
    HandlerLog log;
    DynamicLibrary library;

    PlugInHandler::FactoryPair factories = PlugInHandler::LoadFactories(library, engine.GetPath());

    EXPECT_EQ(factories.first, nullptr);
    EXPECT_EQ(factories.second, nullptr);
    EXPECT_EQ(engine.Hooks().Calls(Velmora::TestEngine::Op::FactoryRelease), 1u);
    EXPECT_EQ(MessagesAt(log, "process").back(), "ERROR : Factory could not be created");
}

// --- initialisation and termination ----------------------------------------------------------

TEST(PlugInHandler, InitialisesFromTheTestEngine)
{
    TestSynthLibrary engine("testsynth_v9");
    ASSERT_TRUE(engine.IsLoaded());
    engine.Hooks().mConfig.mInputChannels = 4;
    FactoryPtr factory = engine.MakeFactory();
    HandlerLog log;
    {
        PlugInHandler handler("TestSynth", 13, factory.get(), nullptr);
        ASSERT_NE(handler.GetProcessor(), nullptr);
        EXPECT_EQ(handler.GetInfo().mParameterNumber, 0u);
        EXPECT_EQ(handler.GetInfo().mMaxSampleRate, 384000.0f);

        ASSERT_TRUE(handler.Initialize(false));

        EXPECT_TRUE(handler.IsInitialised());
        EXPECT_EQ(handler.GetInstrumentKey(), 13);
        const Info_V6& info = handler.GetInfo();
        EXPECT_EQ(info.mParameterNumber, Velmora::TestEngine::kParameterCount);
        EXPECT_EQ(info.mOutputChannelNumber, 2u);
        EXPECT_EQ(info.mInputChannelNumber, 4u);
        EXPECT_EQ(info.mVersion, 9u);
        EXPECT_EQ(info.mMinSampleRate, 22050.0f);
        EXPECT_EQ(info.mMaxSampleRate, 192000.0f);
        EXPECT_EQ(handler.GetParamIds().size(), Velmora::TestEngine::kParameterCount);
        EXPECT_EQ(handler.GetParamIds().at("Volume"), Velmora::TestEngine::kVolume);
        EXPECT_EQ(handler.GetParamIds().at("MidiEcho"), Velmora::TestEngine::kMidiEcho);
        EXPECT_EQ(handler.GetParamInfoMap(0).at(Velmora::TestEngine::kWave).mValueNumber, 5);
        EXPECT_EQ(handler.GetParamInfoMap(0).at(Velmora::TestEngine::kCutoff).mMax, 1.0f);
        EXPECT_FALSE(handler.AreAllParamsContinuous());
        ASSERT_EQ(handler.GetFeedbackBuffers().size(), 1u);
        EXPECT_EQ(handler.GetFeedbackBuffers()[0][PlugInHandler::kFeedbackBlockSize - 1], 0.0f);
        // The engine's own log line reaches the log through the handler.
        EXPECT_THAT(MessagesAt(log, "external"), ElementsAre("TestSynth: init"));
        engine.Hooks().mTraceEnabled = true;
    }
    // Destroyed while initialised: terminated, then released, and nothing else.
    const auto& hooks = engine.Hooks();
    ASSERT_EQ(hooks.mTraceSize.load(), 2u);
    EXPECT_EQ(hooks.mTrace[0].mOp, Velmora::TestEngine::Op::Terminate);
    EXPECT_EQ(hooks.mTrace[1].mOp, Velmora::TestEngine::Op::Release);
    EXPECT_EQ(engine.Hooks().mLiveProcessors.load(), 0);
    EXPECT_EQ(MessagesAt(log, "process").back(), "Dtor (call terminate) for plugins TestSynth...");
}

// A version 5 engine's copy keeps the host defaults for what its record lacks; base information
// only makes any engine a version 0 one.
TEST(PlugInHandler, InformationCopyFollowsTheEngineVersion)
{
    for (const char* name : {"testsynth_v0", "testsynth_v5"})
    {
        SCOPED_TRACE(name);
        TestSynthLibrary engine(name);
        ASSERT_TRUE(engine.IsLoaded());
        engine.Hooks().mConfig.mSlotMidiOutputs = 2;
        FactoryPtr factory = engine.MakeFactory();
        PlugInHandler handler("TestSynth", 13, factory.get(), nullptr);
        ASSERT_TRUE(handler.Initialize(false));
        const bool v5 = std::string_view(name) == "testsynth_v5";
        EXPECT_EQ(handler.GetInfo().mVersion, v5 ? 5u : 0u);
        EXPECT_EQ(handler.GetInfo().mFeedbackStreamNumber, v5 ? 1u : 0u);
        EXPECT_EQ(handler.GetFeedbackBuffers().size(), v5 ? 1u : 0u);
        EXPECT_EQ(handler.GetInfo().mSlotMidiOutputNumber, 0u);
        EXPECT_EQ(handler.GetInfo().mMinSampleRate, 44100.0f);
        EXPECT_EQ(handler.GetInfo().mMaxSampleRate, 384000.0f);

        ASSERT_TRUE(handler.Terminate());
        ASSERT_TRUE(handler.Initialize(true)); // a handler may be initialised again
        EXPECT_EQ(handler.GetInfo().mVersion, 0u);
        EXPECT_EQ(handler.GetInfo().mParameterNumber, Velmora::TestEngine::kParameterCount);
    }
}

// Two parameters with one name: every index is still read, the later id wins, and Init throws;
// the handler stays uninitialised.
TEST(PlugInHandler, DuplicateNameThrowsAfterReadingEveryParameter)
{
    HandlerLog log;
    ScriptedRecord record;
    ScriptedProcessor processor(record, {{"Gain", 4, 0}, {"Pan", 5, 0}, {"Gain", 6, 0}, {"Tone", 7, 0}});
    PlugInHandler handler("Engine", 13, nullptr, nullptr);

    try
    {
        handler.Init(processor, 0, false);
        FAIL() << "no exception";
    }
    catch (const Velmora::CException& error)
    {
        EXPECT_EQ(error.GetText(), "[PluginHandler] Duplicate param name found in processor during initialisation");
        EXPECT_EQ(error.GetLocation(), "Init");
    }
    EXPECT_THAT(record.mInfoIndexes, ElementsAre(0, 1, 2, 3));
    EXPECT_FALSE(handler.IsInitialised());
    EXPECT_EQ(handler.GetParamIds().at("Gain"), 6u);
    EXPECT_THAT(MessagesAt(log, "process"), ElementsAre("Duplicate param name: Gain, idx: 2, paramId:6"));
}

// Two parameters with one id: the later record wins, one message, and Init succeeds.
TEST(PlugInHandler, DuplicateIdOnlyLogs)
{
    HandlerLog log;
    ScriptedRecord record;
    ScriptedProcessor processor(record, {{"Gain", 4, 0}, {"Pan", 4, 3}});
    PlugInHandler handler("Engine", 13, nullptr, nullptr);

    ASSERT_TRUE(handler.Init(processor, 0, false));

    EXPECT_TRUE(handler.IsInitialised());
    EXPECT_EQ(handler.GetParamInfoMap(0).size(), 1u);
    EXPECT_STREQ(handler.GetParamInfoMap(0).at(4).mName, "Pan");
    EXPECT_EQ(handler.GetParamIds().size(), 2u);
    EXPECT_THAT(MessagesAt(log, "process"), ElementsAre("Duplicate param id: 4 for param: Pan, idx: 1"));
}

TEST(PlugInHandler, IdentifierOffsetKeysBothMaps)
{
    ScriptedRecord record;
    ScriptedProcessor processor(record, {{"Gain", 5, 0}, {"Mode", 0xFFFFFFFFu, 2}});
    PlugInHandler handler("Engine", 13, nullptr, nullptr);

    ASSERT_TRUE(handler.Init(processor, 1000, false));

    EXPECT_EQ(handler.GetParamIds().at("Gain"), 1005u);
    EXPECT_EQ(handler.GetParamInfoMap(0).count(1005), 1u);
    EXPECT_EQ(handler.GetParamIds().at("Mode"), 999u); // unsigned ids wrap
    EXPECT_EQ(handler.GetIdOffset(), 1000u);
    EXPECT_FALSE(handler.AreAllParamsContinuous());
}

TEST(PlugInHandler, EngineWithoutParametersInitialisesWithTheConditionMessage)
{
    HandlerLog log;
    ScriptedRecord record;
    ScriptedProcessor processor(record, {});
    PlugInHandler handler("Engine", 13, nullptr, nullptr);

    ASSERT_TRUE(handler.Init(processor, 0, false));

    EXPECT_TRUE(handler.GetParamIds().empty());
    EXPECT_TRUE(handler.AreAllParamsContinuous());
    const std::vector<std::string> messages = MessagesAt(log, "process");
    ASSERT_EQ(messages.size(), 1u);
    // Located as the handler's source, by name and line.
    const std::string start = "Condition failed  => inProcessor.GetInfo().mParameterNumber != 0\n"
                              "in file : PlugInHandler:";
    const std::string end = "\nERROR : inProcessor.GetInfo().mParameterNumber empty !";
    ASSERT_THAT(messages[0], ::testing::StartsWith(start));
    ASSERT_THAT(messages[0], ::testing::EndsWith(end));
    const std::string line = messages[0].substr(start.size(), messages[0].size() - start.size() - end.size());
    EXPECT_THAT(line, ::testing::MatchesRegex("[1-9][0-9]*"));
}

struct RefusalCase
{
    const char* mName;
    bool mInitResult;
    int64_t mFailInfoAt;
    std::string mMessage;
    std::vector<uint32_t> mIndexesRead;
};

// A refused Init or an unreadable parameter is a logged false; the handler stays uninitialised.
TEST(PlugInHandler, RefusalsAreLoggedFalseResults)
{
    const RefusalCase cases[] = {
        {"Init refused", false, -1, "Processor init failed", {}},
        {"parameter 1 unreadable", true, 1, "ERROR : Processor Parameters info can not be accessed for idx 1", {0, 1}},
    };
    for (const RefusalCase& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        HandlerLog log;
        ScriptedRecord record;
        ScriptedProcessor processor(record, {{"Gain", 0, 0}, {"Pan", 1, 0}, {"Tone", 2, 0}});
        processor.mInitResult = entry.mInitResult;
        processor.mFailInfoAtIndex = entry.mFailInfoAt;
        PlugInHandler handler("Engine", 13, nullptr, nullptr);

        EXPECT_FALSE(handler.Init(processor, 0, false));

        EXPECT_FALSE(handler.IsInitialised());
        EXPECT_EQ(record.mInfoIndexes, entry.mIndexesRead);
        EXPECT_THAT(MessagesAt(log, "process"), ElementsAre(entry.mMessage));
    }
}

TEST(PlugInHandler, WithoutProcessorNothingInitialises)
{
    HandlerLog log;
    PlugInHandler handler("Engine", 13, nullptr, nullptr);

    EXPECT_FALSE(handler.Initialize(false));
    EXPECT_FALSE(handler.Terminate());

    EXPECT_THAT(MessagesAt(log, "process"),
                ElementsAre("Processor has not been initialized",
                            "ERROR : Handler is not initialized, always call initialize first"));
}

// Terminate twice: the second is refused. An engine that refuses to terminate keeps the handler
// initialised with its maps.
TEST(PlugInHandler, TerminateFollowsTheEnginesAnswer)
{
    HandlerLog log;
    ScriptedRecord record;
    auto* processor = new ScriptedProcessor(record, {{"Gain", 0, 0}});
    ScriptedFactory factory(processor);
    {
        PlugInHandler handler("Engine", 13, &factory, nullptr);
        ASSERT_TRUE(handler.Initialize(false));

        processor->mTerminateResult = false;
        EXPECT_FALSE(handler.Terminate());
        EXPECT_TRUE(handler.IsInitialised());
        EXPECT_EQ(handler.GetParamIds().size(), 1u);

        processor->mTerminateResult = true;
        EXPECT_TRUE(handler.Terminate());
        EXPECT_FALSE(handler.IsInitialised());
        EXPECT_TRUE(handler.GetParamIds().empty());
        EXPECT_TRUE(handler.GetParamInfoMap(0).empty());

        EXPECT_FALSE(handler.Terminate());
        EXPECT_EQ(MessagesAt(log, "process").back(),
                  "ERROR : Handler is not initialized, always call initialize first");
    }
    // Not initialised at destruction: released without another Terminate.
    EXPECT_EQ(record.mTerminateCalls, 2);
    EXPECT_EQ(record.mReleaseCalls, 1);
}

// --- the engine's callbacks ------------------------------------------------------------------

TEST(PlugInHandler, EngineLogTypesMapToLevels)
{
    struct LogCase
    {
        int32_t mType;
        const char* mLevel;
    };
    PlugInHandler handler("Engine", 13, nullptr, nullptr);
    for (const LogCase& entry :
         {LogCase{1, "warning"}, LogCase{2, "error"}, LogCase{0, "notice"}, LogCase{7, "notice"}})
    {
        SCOPED_TRACE(entry.mType);
        HandlerLog log;
        handler.Log("engine says", entry.mType);
        const std::vector<std::string> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], HasSubstr("| external "));
        EXPECT_THAT(lines[0], HasSubstr(std::string("| ") + entry.mLevel));
        EXPECT_EQ(LogCapture::MessageOf(lines[0]), "engine says");
    }
}

// Reading a contents file once per process, its root node, and the checks made after reading.

#include "ContentLoader/ContentLoaderTestSupport.h"

#include "Params/ParamDescriptor.h"

#include <barrier>
#include <thread>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

class ContentLoading : public ContentLoaderTest
{
};

ParamDescriptor Named(const std::string& inName)
{
    ParamDescriptor descriptor;
    descriptor.mName = inName;
    return descriptor;
}

void AddHost(ParameterDescriptors& ioSet, const std::string& inName)
{
    ioSet.AddDescriptor(Named(inName), static_cast<ParamId>(ioSet.GetHostParamCount()));
}

void AddInternal(ParameterDescriptors& ioSet, const std::string& inName)
{
    ioSet.AddDescriptor(Named(inName), kInternalParamBit | static_cast<ParamId>(ioSet.GetInternalParamCount()));
}

void AddNumbered(ParameterDescriptors& ioSet, const std::string& inPrefix, int inCount)
{
    for (int i = 1; i <= inCount; ++i)
        AddInternal(ioSet, inPrefix + std::to_string(i));
}

constexpr uint64_t kSavedBits = BehaviourFlag::kSavedInState | BehaviourFlag::kSavedInPreset;

// Whether the bulk update of a state or a preset would apply the parameter.
bool InApplicationSet(const ApplicationSet& inSet, ParamId inId)
{
    for (const auto* list : {&inSet.mInternalFloatParams, &inSet.mInternalDataParams, &inSet.mHostParams})
        for (const IndexedDescriptor& entry : *list)
            if (entry.mLocalId == inId)
                return true;
    return false;
}

} // namespace

TEST_F(ContentLoading, AFileIsReadOnceWhicheverLoaderAsksAndKeepsItsResult)
{
    const std::string path = Write("once.xml", ContentsFile(R"(<constants><double name="A" value="1"/></constants>)"));
    const uint32_t key = NewInstrumentKey();

    TestLoader first(key);
    EXPECT_EQ(first.Load(path, "Host"), MultiThreadLoader::kSucceeded);
    EXPECT_EQ(first.GetHostApplicationName(), "Host");
    EXPECT_TRUE(first.mConstantsHookCalled);

    std::filesystem::remove(path);
    TestLoader second(key);
    EXPECT_EQ(second.Load(path, "Host"), MultiThreadLoader::kSucceeded);
    EXPECT_FALSE(second.mConstantsHookCalled) << "the second loader read the file again";
    EXPECT_EQ(CountLogged("Parsing processor contents file " + path), 1u);

    // A failure is kept the same way.
    const std::string broken = Write("broken.xml", "<rootnode");
    EXPECT_EQ(TestLoader(NewInstrumentKey()).Load(broken, "Host"), MultiThreadLoader::kFailed);
    WriteTextFile(broken, ContentsFile(""));
    EXPECT_EQ(TestLoader(NewInstrumentKey()).Load(broken, "Host"), MultiThreadLoader::kFailed);
}

TEST_F(ContentLoading, AnEmptyPathFailsWithoutReading)
{
    TestLoader loader(NewInstrumentKey());
    EXPECT_EQ(loader.ReadContent("Host"), MultiThreadLoader::kFailed);
    EXPECT_TRUE(Logged("[XML] File not initialized, unlock and exit."));
    EXPECT_NO_THROW(loader.GetDescriptors()) << "the instrument gets its (empty) set all the same";
}

TEST_F(ContentLoading, RootVersionOptionsAndTheirDefaults)
{
    struct Case
    {
        std::string mRootAttributes;
        InstrumentVersion mVersion;
        std::string mVersionText;
        bool mMappingParams;
        bool mAssignableInternal;
        bool mMidiAssignable;
    };
    const Case cases[] = {
        {R"(version="1.2.3")", {1, 2, 3}, "", true, false, true},
        {R"(version="127.127.127" instrument_version_generated="7.1.0")", {127, 127, 127}, "7.1.0", true, false, true},
        {R"(version="-1.0.0")", {-1, 0, 0}, "", true, false, true},
        {R"(version="-128.-128.0")", {-128, -128, 0}, "", true, false, true},
        {R"(version="2.0.1.9")", {2, 0, 1}, "", true, false, true}, // the third part reads "1.9"
        {R"(version="1.0.0" quill_bay_params="false" allow-assignable-internal-param="1" )"
         R"(midi-assignable-by-default="0")",
         {1, 0, 0},
         "",
         false,
         true,
         false},
        {R"(version="1.0.0" quill_bay_params="1" allow-assignable-internal-param="true" )"
         R"(midi-assignable-by-default="true")",
         {1, 0, 0},
         "",
         true,
         true,
         true},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mRootAttributes);
        const std::string path = Write("root" + std::to_string(index++) + ".xml", ContentsFile("", c.mRootAttributes));
        TestLoader loader(NewInstrumentKey());
        ASSERT_EQ(loader.Load(path, "Host"), MultiThreadLoader::kSucceeded);
        EXPECT_EQ(loader.GetDescriptors().GetInstrumentVersion(), c.mVersion);
        EXPECT_EQ(loader.GetDescriptors().GetInstrumentVersionText(), c.mVersionText);
        EXPECT_EQ(loader.HasMappingParams(), c.mMappingParams);
        EXPECT_EQ(loader.AllowsAssignableInternalParams(), c.mAssignableInternal);
        EXPECT_EQ(loader.IsMidiAssignableByDefault(), c.mMidiAssignable);
    }
}

TEST_F(ContentLoading, TheRootIsTheFirstTopLevelRootnode)
{
    const std::string path = Write("two.xml", R"(<?xml version="1.0"?>
<!-- a comment first -->
<other version="9.9.9"/>
<rootnode version="3.0.0"/>
<rootnode version="4.0.0"/>)");
    TestLoader loader(NewInstrumentKey());
    ASSERT_EQ(loader.Load(path, "Host"), MultiThreadLoader::kSucceeded);
    EXPECT_EQ(loader.GetDescriptors().GetInstrumentVersion(), (InstrumentVersion{3, 0, 0}));
}

TEST_F(ContentLoading, AFailureKeepsWhatWasStoredAndLeavesTheTablesUsable)
{
    const uint32_t key = NewInstrumentKey();
    const std::string path = Write("half.xml", ContentsFile(R"(
        <processor instance="first" libname="a" libpath="."/>
        <processor instance="first" libname="b" libpath="."/>)",
                                                            R"(version="2.0.0")"));
    TestLoader loader(key, true);
    EXPECT_EQ(loader.Load(path, "Host"), MultiThreadLoader::kFailed);
    EXPECT_EQ(OnlyParseError(path), "Duplicate processor name first");
    EXPECT_EQ(loader.GetDescriptors().GetInstrumentVersion(), (InstrumentVersion{2, 0, 0}));
    EXPECT_EQ(ProcessorDescriptors::GetInstance().GetCount(), 1u);

    // The same tables serve the next instrument.
    const std::string next =
        Write("next.xml", ContentsFile(R"(<processor instance="second" libname="b" libpath="."/>)"));
    TestLoader other(NewInstrumentKey(), true);
    EXPECT_EQ(other.Load(next, "Host"), MultiThreadLoader::kSucceeded);
    EXPECT_EQ(ProcessorDescriptors::GetInstance().FindByInstanceName("second").mProcessorId, 1);
}

TEST_F(ContentLoading, InstrumentsLoadingAtTheSameTimeShareTheTablesSafely)
{
    constexpr int kThreads = 8;
    std::vector<std::string> paths;
    std::vector<uint32_t> keys;
    for (int i = 0; i < kThreads; ++i)
    {
        std::string body = R"(<processor instance="engine)" + std::to_string(i) + R"(" libname="e" libpath="."/>
            <constants><double name="N" value=")" +
                           std::to_string(i) + R"("/></constants>
            <item_list name="L">)";
        for (int k = 0; k < 200; ++k)
            body += R"(<item text="i)" + std::to_string(k) + R"("/>)";
        body += "</item_list>";
        paths.push_back(Write("parallel" + std::to_string(i) + ".xml", ContentsFile(body)));
        keys.push_back(NewInstrumentKey());
    }

    std::vector<int> results(kThreads, 0);
    std::vector<size_t> itemCounts(kThreads, 0);
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                TestLoader loader(keys[static_cast<size_t>(i)], true);
                start.arrive_and_wait();
                results[static_cast<size_t>(i)] = loader.Load(paths[static_cast<size_t>(i)], "Host");
                itemCounts[static_cast<size_t>(i)] = loader.List("L").GetCount();
            });
    for (auto& thread : threads)
        thread.join();

    const auto descriptors = ProcessorDescriptors::GetInstance().GetDescriptors();
    ASSERT_EQ(descriptors.size(), static_cast<size_t>(kThreads));
    for (int i = 0; i < kThreads; ++i)
    {
        EXPECT_EQ(results[static_cast<size_t>(i)], MultiThreadLoader::kSucceeded);
        EXPECT_EQ(itemCounts[static_cast<size_t>(i)], 200u);
        EXPECT_EQ(descriptors[static_cast<size_t>(i)].mProcessorId, i) << "ids are the positions";
        EXPECT_EQ(ProcessorDescriptors::GetInstance().FindByInstanceName("engine" + std::to_string(i)).mIsMain, true);
    }
}

// ---------------------------------------------------------------------------------------------
// The checks after reading, on descriptor sets filled directly.

TEST_F(ContentLoading, KeyboardNoteAndNoteColorNeedTheirFull128Sequence)
{
    struct Case
    {
        const char* mName;
        std::function<void(ParameterDescriptors&)> mFill;
        bool mPasses;
        const char* mLoggedPrefix;
    };
    const Case cases[] = {
        {"no keyboard parameters", [](ParameterDescriptors&) {}, true, nullptr},
        {"KeyboardNote 1 to 128", [](ParameterDescriptors& s) { AddNumbered(s, "KeyboardNote", 128); }, true, nullptr},
        {"KeyboardNote 1 to 127", [](ParameterDescriptors& s) { AddNumbered(s, "KeyboardNote", 127); }, false,
         "KeyboardNote"},
        {"KeyboardNote out of order",
         [](ParameterDescriptors& s)
         {
             AddNumbered(s, "KeyboardNote", 63);
             AddInternal(s, "Other");
             for (int i = 64; i <= 128; ++i)
                 AddInternal(s, "KeyboardNote" + std::to_string(i));
         },
         false, "KeyboardNote"},
        {"NoteColor 1 to 128 among host parameters",
         [](ParameterDescriptors& s)
         {
             AddHost(s, "Volume");
             for (int i = 1; i <= 128; ++i)
                 AddHost(s, "NoteColor" + std::to_string(i));
         },
         true, nullptr},
        {"NoteColor 1 to 100", [](ParameterDescriptors& s) { AddNumbered(s, "NoteColor", 100); }, false, "NoteColor"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mLog.Clear();
        const uint32_t key = NewInstrumentKey();
        c.mFill(InstrumentParamDescArray::GetInstance().Create(key));
        ContentLoader loader(key, false, {});
        EXPECT_EQ(loader.CheckVelmoraMandatoryParameterDescriptors(), c.mPasses);
        if (c.mLoggedPrefix != nullptr)
        {
            EXPECT_TRUE(Logged(std::string("[XML] One parameter ") + c.mLoggedPrefix +
                               " is defined - 128 need to be defined to handle the keyboard gui automatically"));
        }
        EXPECT_TRUE(Logged("[XML] Check Internal Params Mandatory."));
    }
}

TEST_F(ContentLoading, TheAllNotesOffAndAllSoundsOffParametersAreMandatoryInAMainLoad)
{
    struct Case
    {
        const char* mName;
        bool mMainLoad;
        bool mTestBinary;
        std::vector<std::string> mHostParams;
        bool mPasses;
        const char* mMissing;
    };
    const Case cases[] = {
        {"main load, both present", true, false, {"A", "VST3_CtrlAllSoundsOff", "VST3_CtrlAllNotesOff"}, true, nullptr},
        {"main load, no notes off", true, false, {"A", "VST3_CtrlAllSoundsOff"}, false, "VST3_CtrlAllNotesOff"},
        {"main load, no sounds off", true, false, {"VST3_CtrlAllNotesOff"}, false, "VST3_CtrlAllSoundsOff"},
        {"secondary load, none", false, false, {"A"}, true, nullptr},
        {"main load in the test program, none", true, true, {"A"}, true, nullptr},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mLog.Clear();
        const std::string path = Write("mandatory" + std::to_string(index++) + ".xml", ContentsFile(""));
        TestLoader loader(NewInstrumentKey(), c.mMainLoad);
        loader.SetTestBinaryQuery([&] { return c.mTestBinary; });
        loader.mFillParameters = [&](ParameterDescriptors& ioSet)
        {
            for (const auto& name : c.mHostParams)
                AddHost(ioSet, name);
            AddInternal(ioSet, "PresetLoading");
        };
        EXPECT_EQ(loader.Load(path, "Host"), c.mPasses ? MultiThreadLoader::kSucceeded : MultiThreadLoader::kFailed);
        EXPECT_EQ(Logged(std::string("[XML] CheckVelmoraMandatoryParameterDescriptors failed, exit.") + path),
                  !c.mPasses);
        if (c.mMissing != nullptr)
        {
            EXPECT_TRUE(Logged(std::string("[XML] Cannot find mandatory parameter ") + c.mMissing));
        }
        EXPECT_TRUE(ParseErrors(path).empty());

        // The parameters checked are neither saved nor loaded any more; PresetLoading always.
        const ParameterDescriptors& set = loader.GetDescriptors();
        const uint64_t rewritten = (BehaviourFlag::kDefault & ~kSavedBits) | BehaviourFlag::kIgnoreOnLoad;
        const ParamId presetLoading = *set.FindParamIdByName("PresetLoading");
        EXPECT_EQ(set.GetDescriptor(presetLoading).mBehaviourFlags, rewritten);
        // ... and neither a state nor a preset applies them.
        EXPECT_FALSE(InApplicationSet(set.GetStateSet(), presetLoading));
        EXPECT_FALSE(InApplicationSet(set.GetPresetSet(), presetLoading));
        if (!c.mPasses)
            continue;
        const bool checked = c.mMainLoad && !c.mTestBinary;
        for (const char* name : {"VST3_CtrlAllSoundsOff", "VST3_CtrlAllNotesOff"})
        {
            if (const auto id = set.FindParamIdByName(name))
            {
                EXPECT_EQ(set.GetDescriptor(*id).mBehaviourFlags, checked ? rewritten : BehaviourFlag::kDefault)
                    << name;
                EXPECT_EQ(InApplicationSet(set.GetStateSet(), *id), !checked) << name;
                EXPECT_EQ(InApplicationSet(set.GetPresetSet(), *id), !checked) << name;
            }
        }
        // A parameter nobody checks stays in both.
        if (const auto other = set.FindParamIdByName("A"))
        {
            EXPECT_TRUE(InApplicationSet(set.GetStateSet(), *other));
            EXPECT_TRUE(InApplicationSet(set.GetPresetSet(), *other));
        }
    }
}

TEST_F(ContentLoading, TheTestProgramIsRecognisedByDefault)
{
    // This program is "wrapperlibtests": a main load without the mandatory parameters passes.
    const std::string path = Write(
        "default.xml", ContentsFile(R"(<processor instance="Synth" libname="synth" libpath="."/><vst/><internal/>)"));
    ContentLoader loader(NewInstrumentKey(), true, {"Mod Wheel"});
    EXPECT_EQ(loader.Load(path, "Host"), MultiThreadLoader::kSucceeded);
    EXPECT_EQ(loader.GetMidiControllerNames(), std::vector<std::string>{"Mod Wheel"});
}

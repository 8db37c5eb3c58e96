// The engine processors of a contents file and the process-wide list they go into.

#include "ContentLoader/ContentLoaderTestSupport.h"

#include "basictools/platform/HostInfo.h"

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

class ProcessorReading : public ContentLoaderTest
{
protected:
    // Loads the processors of a file as the controller's own instrument (or as another one).
    int LoadProcessors(std::string_view inProcessors, TestLoader& ioLoader)
    {
        const std::string path = Write("p" + std::to_string(mFiles++) + ".xml", ContentsFile(inProcessors));
        mLastPath = path;
        return ioLoader.Load(path, "Host");
    }

    std::string LibraryName(std::string_view inFolderAndName) const
    {
        return std::string(inFolderAndName) + std::string(Velmora::kSharedLibrarySuffix);
    }

    int mFiles = 0;
    std::string mLastPath;
};

} // namespace

TEST_F(ProcessorReading, ASingleProcessorIsTheMainOne)
{
    TestLoader loader(NewInstrumentKey(), true);
    ASSERT_EQ(LoadProcessors(R"(<processor instance="synth" libname="synth" libpath="./engines"/>)", loader),
              MultiThreadLoader::kSucceeded);

    const auto descriptors = ProcessorDescriptors::GetInstance().GetDescriptors();
    ASSERT_EQ(descriptors.size(), 1u);
    EXPECT_EQ(descriptors[0].mProcessorFullName, LibraryName("./engines/libsynth"));
    EXPECT_EQ(descriptors[0].mProcessorInstanceName, "synth");
    EXPECT_EQ(descriptors[0].mProcessorId, 0);
    EXPECT_TRUE(descriptors[0].mIsMain);
    EXPECT_EQ(loader.GetMainProcessorName(), "synth");
    EXPECT_TRUE(Logged("Processor : id=synth, name=" + LibraryName("./engines/libsynth")));
}

TEST_F(ProcessorReading, WhichProcessorIsMain)
{
    struct Case
    {
        const char* mName;
        const char* mProcessors;
        std::vector<bool> mMainFlags;
        const char* mMainName;
        bool mWarnsNoMain;
    };
    const Case cases[] = {
        {"two without is_main",
         R"(<processor instance="a" libname="a" libpath="."/>
                                   <processor instance="b" libname="b" libpath="."/>)",
         {false, false},
         "",
         true},
        {"two marked main: the first wins",
         R"(<processor instance="a" libname="a" libpath="." is_main="1"/>
                                              <processor instance="b" libname="b" libpath="." is_main="true"/>)",
         {true, true},
         "a",
         false},
        {"the second marked",
         R"(<processor instance="a" libname="a" libpath="." is_main="false"/>
                                 <processor instance="b" libname="b" libpath="." is_main="1"/>)",
         {false, true},
         "b",
         false},
        {"a single one marked not main",
         R"(<processor instance="a" libname="a" libpath="." is_main="0"/>)",
         {false},
         "a",
         false},
        {"none", "", {}, "", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        CSingleton<ProcessorDescriptors>::DestroyInstance();
        mLog.Clear();
        TestLoader loader(NewInstrumentKey(), true);
        ASSERT_EQ(LoadProcessors(c.mProcessors, loader), MultiThreadLoader::kSucceeded);
        const auto descriptors = ProcessorDescriptors::GetInstance().GetDescriptors();
        ASSERT_EQ(descriptors.size(), c.mMainFlags.size());
        for (size_t i = 0; i < descriptors.size(); ++i)
            EXPECT_EQ(descriptors[i].mIsMain, c.mMainFlags[i]) << i;
        EXPECT_EQ(loader.GetMainProcessorName(), c.mMainName);
        EXPECT_EQ(Logged("ProcessorDescriptors: main processor not found."), c.mWarnsNoMain);
    }
}

TEST_F(ProcessorReading, OnlyTheMainLoadReadsProcessors)
{
    TestLoader main(NewInstrumentKey(), true);
    ASSERT_EQ(LoadProcessors(R"(<processor instance="x" libname="x" libpath="a" is_main="1"/>
                                <processor instance="y" libname="y" libpath="b"/>)",
                             main),
              MultiThreadLoader::kSucceeded);

    // A secondary load takes its main processor from its single node, else from the list.
    TestLoader single(NewInstrumentKey());
    ASSERT_EQ(LoadProcessors(R"(<processor instance="other" libname="o" libpath="."/>)", single),
              MultiThreadLoader::kSucceeded);
    EXPECT_EQ(single.GetMainProcessorName(), "other");
    TestLoader none(NewInstrumentKey());
    ASSERT_EQ(LoadProcessors("", none), MultiThreadLoader::kSucceeded);
    EXPECT_EQ(none.GetMainProcessorName(), "x");
    EXPECT_EQ(ProcessorDescriptors::GetInstance().GetCount(), 2u);
}

TEST_F(ProcessorReading, AnEmptyInstanceNameIsLoggedAndSkipped)
{
    TestLoader loader(NewInstrumentKey(), true);
    ASSERT_EQ(LoadProcessors(R"(<processor instance="" libname="e" libpath=""/>
                                <processor instance="ok" libname="e" libpath=""/>)",
                             loader),
              MultiThreadLoader::kSucceeded);
    EXPECT_TRUE(Logged("empty id or type of descriptor"));
    EXPECT_TRUE(Logged("processor descriptor could not be added\n[LOG] ## instance_name = "));
    const auto& ok = ProcessorDescriptors::GetInstance().FindByInstanceName("ok");
    EXPECT_EQ(ok.mProcessorId, 0);
    EXPECT_EQ(ok.mProcessorFullName, LibraryName("/libe")) << "an empty libpath keeps its slash";
}

TEST_F(ProcessorReading, LookUpsThatFailLogAndGiveTheDefaultDescriptor)
{
    ProcessorDescriptors& processors = ProcessorDescriptors::GetInstance();
    ASSERT_TRUE(processors.Add("./libA.so", "A", false));
    ASSERT_TRUE(processors.Add("./libB.so", "B", false));

    EXPECT_EQ(processors.FindByInstanceName("B").mProcessorId, 1);
    const ProcessorDescriptor& missing = processors.FindByInstanceName("b");
    EXPECT_EQ(&missing, &processors.GetDefault());
    EXPECT_EQ(missing.mProcessorId, -1);
    EXPECT_TRUE(missing.mProcessorInstanceName.empty());
    EXPECT_TRUE(Logged("ProcessorDescriptors: processor not found: b"));

    EXPECT_EQ(&processors.GetMainProcessor(), &processors.GetDefault());
    EXPECT_TRUE(Logged("ProcessorDescriptors: main processor not found."));

    EXPECT_FALSE(processors.Add("", "C", true));
    EXPECT_EQ(processors.GetCount(), 2u);
}

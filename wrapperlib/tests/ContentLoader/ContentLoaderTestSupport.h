#pragma once

#include "VelmoraProcessor/ContentLoader.h"
#include "VelmoraProcessor/ProcessorDescriptors.h"

#include "Params/InstrumentParamDescArray.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/TestData.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::WrapperLib::Testing {

using Velmora::MultiThreadLoader;
using Velmora::ReplaceAll;

// The process-wide tables outlive a test when the test program runs its tests in one process:
// every loader gets an instrument key of its own.
inline uint32_t NewInstrumentKey()
{
    static std::atomic<uint32_t> sNext{70000};
    return sNext++;
}

inline void WriteTextFile(const std::filesystem::path& inPath, std::string_view inText)
{
    std::filesystem::create_directories(inPath.parent_path());
    std::ofstream file(inPath, std::ios::binary);
    file.write(inText.data(), static_cast<std::streamsize>(inText.size()));
}

// A contents file whose root holds the given body.
inline std::string ContentsFile(std::string_view inBody, std::string_view inRootAttributes = R"(version="1.0.0")")
{
    return "<?xml version=\"1.0\"?>\n<rootnode " + std::string(inRootAttributes) + ">\n" + std::string(inBody) +
           "\n</rootnode>\n";
}

// The fixture files of this folder, as checked in.
inline std::filesystem::path FixtureFolder()
{
    return Velmora::Testing::TestDataFolder().parent_path() / "ContentLoader" / "data";
}

// A loader that shows what the read left in its reading context and lets a test fill the
// parameter sections itself.
class TestLoader : public ContentLoader
{
public:
    explicit TestLoader(uint32_t inKey, bool inIsMainLoad = false) : ContentLoader(inKey, inIsMainLoad, {}) {}

    std::function<void(ParameterDescriptors&)> mFillParameters;

    // Seen when the item lists and mapping tables were read.
    std::map<std::string, const ItemList*> mItemLists;
    DoubleConstantTable mNumericConstants;
    ConstantTable mTextConstants;
    bool mConstantsHookCalled = false;

    const ItemList& List(const std::string& inName) const
    {
        const auto found = mItemLists.find(inName);
        if (found == mItemLists.end())
            throw std::runtime_error("no item list " + inName);
        return *found->second;
    }

protected:
    void OnConstantsRead(DoubleConstantTable&) override { mConstantsHookCalled = true; }

    void OnPredefinedInfoRead(SPredefinedInfo& ioInfo) override
    {
        for (const auto& [name, list] : ioInfo.mItemLists)
            mItemLists[name] = list;
        mNumericConstants = ioInfo.mNumericConstants;
        mTextConstants = ioInfo.mTextConstants;
    }

    void ReadParameterSections(rapidxml::xml_node<>&, SPredefinedInfo& ioInfo) override
    {
        if (mFillParameters)
            mFillParameters(*ioInfo.mDescriptors);
    }
};

// A loader that reads the parameter sections as the product does and also tells what
// CountParamsTags gave for each section, counted on a copy of the reading context so that the
// read itself is left as it would be.
class SectionsLoader : public ContentLoader
{
public:
    explicit SectionsLoader(uint32_t inKey, bool inIsMainLoad = false) : ContentLoader(inKey, inIsMainLoad, {}) {}

    std::optional<size_t> mCountedHost;
    std::optional<size_t> mCountedInternal;

protected:
    void ReadParameterSections(rapidxml::xml_node<>& ioRoot, SPredefinedInfo& ioInfo) override
    {
        const auto count = [&](const char* inSection) -> std::optional<size_t>
        {
            const auto* section = ioRoot.first_node(inSection);
            if (section == nullptr)
                return std::nullopt;
            SPredefinedInfo probe;
            probe.mItemLists = ioInfo.mItemLists;
            probe.mNumericConstants = ioInfo.mNumericConstants;
            probe.mTextConstants = ioInfo.mTextConstants;
            probe.mCurrentFilePath = ioInfo.mCurrentFilePath;
            probe.mDescriptors = ioInfo.mDescriptors;
            probe.mIncludeStack = ioInfo.mIncludeStack;
            try
            {
                return CountParamsTags(*section, probe);
            }
            catch (const std::exception&)
            {
                return std::nullopt; // the read itself reports it
            }
        };
        mCountedHost = count("vst");
        mCountedInternal = count("internal");
        ContentLoader::ReadParameterSections(ioRoot, ioInfo);
    }
};

// Each test starts with an empty processor list, captures the log with every "description" line,
// and writes its files into a folder of its own.
class ContentLoaderTest : public ::testing::Test
{
protected:
    ContentLoaderTest()
    {
        CSingleton<ProcessorDescriptors>::DestroyInstance();
        CLog::GetInstance().SetCategoryLevel("description", CLog::kDebug);
    }

    std::string Write(const std::string& inRelativePath, std::string_view inText) const
    {
        const auto path = mFolder / inRelativePath;
        WriteTextFile(path, inText);
        return path.string();
    }

    // The messages of the "[XML] Error on parse file <path> : " lines, without the exception's
    // "(location:line)" suffix.
    std::vector<std::string> ParseErrors(const std::string& inPath) const
    {
        static const std::regex kLocation(R"(\((wrapperlib|basictools)/[^()]*:[0-9]+\)$)");
        const std::string prefix = "[XML] Error on parse file " + inPath + " : ";
        std::vector<std::string> errors;
        for (const auto& message : mLog.Messages())
            if (message.starts_with(prefix))
                errors.push_back(std::regex_replace(message.substr(prefix.size()), kLocation, ""));
        return errors;
    }

    // The only parse error of the file, or a failure naming what was logged instead.
    std::string OnlyParseError(const std::string& inPath) const
    {
        const auto errors = ParseErrors(inPath);
        if (errors.size() == 1)
            return errors.front();
        std::string all;
        for (const auto& message : mLog.Messages())
            all += "\n  " + message;
        ADD_FAILURE() << errors.size() << " parse errors for " << inPath << "; log:" << all;
        return {};
    }

    bool Logged(std::string_view inMessage) const
    {
        for (const auto& message : mLog.Messages())
            if (message == inMessage)
                return true;
        return false;
    }

    size_t CountLogged(std::string_view inMessage) const
    {
        size_t count = 0;
        for (const auto& message : mLog.Messages())
            count += message == inMessage ? 1 : 0;
        return count;
    }

    Velmora::Testing::LogCapture mLog;
    Velmora::Testing::TempFolder mFolder{"contents"};
};

// Reads single "param" elements outside a file, with a main processor "Synth", the numeric constants
// ON = 1 and OFF = 0, and a descriptor set for the lists and tables the elements use.
class SingleParamTest : public ContentLoaderTest
{
protected:
    SingleParamTest()
    {
        ProcessorDescriptors::GetInstance().Add("./libsynth", "Synth", true);
        mInfo.mNumericConstants = {{"ON", 1.0}, {"OFF", 0.0}};
        mInfo.mDescriptors = &mDescriptors;
    }

    ParamDescriptor Read(std::string_view inXml, bool inHost = true, bool inAllowAssignableInternal = false,
                         bool inAssignableByDefault = true)
    {
        const auto document = Velmora::xml_tools::ParseString(inXml);
        return mLoader.ReadParamTag(*document.GetFirstElement(), mInfo, inHost, {}, "Synth", inAllowAssignableInternal,
                                    inAssignableByDefault);
    }

    // The text of the CException the element gives, without its location.
    std::string ErrorOf(std::string_view inXml, bool inHost = true, bool inAllowAssignableInternal = false)
    {
        return Velmora::Testing::ThrownText([&] { Read(inXml, inHost, inAllowAssignableInternal); });
    }

    // A named item list of the reading context with the given texts.
    const ItemList& AddList(const std::string& inName, std::vector<std::string> inTexts)
    {
        ItemList& list = mDescriptors.NewItemList();
        for (size_t i = 0; i < inTexts.size(); ++i)
            list.mProcessorValues.push_back(static_cast<int32_t>(i));
        list.mTexts = std::move(inTexts);
        mInfo.mItemLists[inName] = &list;
        return list;
    }

    ParameterDescriptors mDescriptors;
    ContentLoader mLoader{NewInstrumentKey(), false, {}};
    ContentLoader::SPredefinedInfo mInfo;
};

} // namespace Velmora::WrapperLib::Testing

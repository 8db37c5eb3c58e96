#include "VelmoraProcessor/PlugInHandler.h"

#include "VelmoraProcessor/EngineInfo.h"
#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/DynamicLibrary.h"
#include "basictools/Resources.h"
#include "basictools/platform/HostInfo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>

namespace Velmora::WrapperLib {

using namespace Velmora::Processor;

namespace {

constexpr std::string_view kCategory = "process";

// A zero-terminated text of a fixed-size field, never read past the field.
template <size_t Size> std::string_view FieldText(const char (&inField)[Size]) noexcept
{
    return std::string_view(inField, strnlen(inField, Size));
}

// The factory's export, null when the library lacks it; outError keeps the loader's reason.
GetFactoryFunction* FindFactoryExport(DynamicLibrary& ioLibrary, const char* inName, std::string& outError)
{
    auto* function = ioLibrary.GetFunctionAs<GetFactoryFunction>(inName);
    if (function == nullptr)
        outError = ioLibrary.GetLastError();
    return function;
}

} // namespace

PlugInHandler::FactoryPair PlugInHandler::LoadFactories(DynamicLibrary& ioLibrary, const std::string& inPath)
{
    CLog& log = CLog::GetInstance();
    if (ioLibrary.IsLoaded())
        ioLibrary.Unload();

    log.LogConcat(kCategory, CLog::kNotice, "Loading PlugIn ", inPath, "...");
    if (!std::ifstream(inPath, std::ios::binary).is_open())
    {
        log.LogConcat(kCategory, CLog::kError, "Library not found - Path = ", inPath);
        return {};
    }
    if (!ioLibrary.Load(inPath, false))
    {
        log.LogConcat(kCategory, CLog::kError, "Library not loaded - Path = ", inPath,
                      " Error : ", ioLibrary.GetLastError());
        return {};
    }
    log.LogConcat(kCategory, CLog::kInfo, "Loaded.");

    std::string processorError;
    std::string preProcessorError;
    GetFactoryFunction* getProcessorFactory = FindFactoryExport(ioLibrary, kProcessorFactoryExport, processorError);
    GetFactoryFunction* getPreProcessorFactory =
        FindFactoryExport(ioLibrary, kPreProcessorFactoryExport, preProcessorError);
    if (getProcessorFactory == nullptr)
    {
        log.LogConcat(kCategory, CLog::kError, "Factory Create Error : ", processorError);
        return {};
    }
    log.LogConcat(kCategory, CLog::kInfo, "Factory Create Ptr found.");

    FactoryPair factories;
    if (getPreProcessorFactory != nullptr)
        factories.first.reset(getPreProcessorFactory());
    factories.second.reset(getProcessorFactory());
    if (factories.second == nullptr)
    {
        log.LogConcat(kCategory, CLog::kError, "ERROR : Factory could not be created");
        return {}; // releases the pre-processor factory
    }

    const IProcessorFactory& factory = *factories.second;
    log.LogConcat(kCategory, CLog::kInfo, "Factory loaded");
    log.LogConcat(kCategory, CLog::kInfo, " -- Version : ", FieldText(factory.mVersion));
    log.LogConcat(kCategory, CLog::kInfo, " -- Vendor  : ", FieldText(factory.mVendor));
    log.LogConcat(kCategory, CLog::kInfo, " -- Name    : ", FieldText(factory.mName));
    return factories;
}

PlugInHandler::PlugInHandler(std::string inName, int32_t inInstrumentKey, IProcessorFactory* inFactory,
                             IPerformanceManager* inPerformanceManager)
    : mProcessor(inFactory != nullptr ? inFactory->CreateProcessor() : nullptr),
      mName(std::move(inName)),
      mInstrumentKey(inInstrumentKey),
      mPerformanceManager(inPerformanceManager)
{
    mParamInfos.max_load_factor(1.0f);
    mParamIds.max_load_factor(1.0f);
}

PlugInHandler::~PlugInHandler()
{
    if (mInitialised)
    {
        VLOG(kCategory, CLog::kInfo, "Dtor (call terminate) for plugins ", mName, "...");
        PlugInHandler::Terminate();
    }
    // The members go in reverse order, the processor last.
}

void PlugInHandler::Log(const char* inText, int32_t inType)
{
    const int level = inType == kLogWarning ? CLog::kWarning : (inType == kLogError ? CLog::kError : CLog::kNotice);
    CLog::GetInstance().LogConcat("external", level, inText != nullptr ? std::string_view(inText) : std::string_view());
}

// Dumps go to the log folder, named after the local time in ctime form without blanks and line
// feeds. A dump never replaces an earlier one: a name already taken gets a counter, and the file
// is only ever created new. Writing a file has no place on a real-time thread: refused there.
void PlugInHandler::DumpDataToFile(const void* inData, uint64_t inByteCount)
{
    CLog& log = CLog::GetInstance();
    if (CLog::IsRealtimeThread())
    {
        log.LogConcat("external", CLog::kError, "Dump data refused on a real-time thread");
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[64] = {};
    if (localtime_r(&now, &local) == nullptr || asctime_r(&local, stamp) == nullptr)
        std::snprintf(stamp, sizeof(stamp), "%lld", static_cast<long long>(now));
    std::string base(stamp);
    std::erase_if(base, [](char inChar) { return inChar == ' ' || inChar == '\n'; });

    const std::filesystem::path folder = GetDumpFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::string name = (folder / (base + ".dumplog")).string();
    log.LogConcat("external", CLog::kNotice, "Dump data in file ", name);
    std::FILE* file = std::fopen(name.c_str(), "wx");
    for (int counter = 1; file == nullptr && errno == EEXIST && counter < 1000; ++counter)
    {
        name = (folder / (base + "-" + std::to_string(counter) + ".dumplog")).string();
        file = std::fopen(name.c_str(), "wx");
    }
    if (file == nullptr)
    {
        log.LogConcat("external", CLog::kError, "File failed to open", name);
        return;
    }
    // Written as text: up to the first zero byte.
    const auto* bytes = static_cast<const char*>(inData);
    const size_t length = bytes == nullptr ? 0 : strnlen(bytes, static_cast<size_t>(inByteCount));
    std::fwrite(bytes, 1, length, file);
    std::fclose(file);
}

std::filesystem::path PlugInHandler::GetDumpFolder()
{
    return std::filesystem::path(Resources::GetInstance().GetProgramDataFolder()) / kVendorFolderName / "Logs";
}

const PlugInHandler::ParamInfoMap& PlugInHandler::GetParamInfoMap(int32_t /*inEngine*/) const
{
    return mParamInfos;
}

bool PlugInHandler::Initialize(bool inBaseInfoOnly)
{
    if (mProcessor == nullptr)
    {
        VLOG(kCategory, CLog::kError, "Processor has not been initialized");
        return false;
    }
    return Init(*mProcessor, 0, inBaseInfoOnly);
}

bool PlugInHandler::Init(IProcessor& inProcessor, uint32_t inIdOffset, bool inBaseInfoOnly)
{
    CLog& log = CLog::GetInstance();
    if (!inProcessor.Init(this))
    {
        log.LogConcat(kCategory, CLog::kError, "Processor init failed");
        return false;
    }

    const Info* record = inProcessor.GetInfo();
    const uint32_t parameterNumber = record != nullptr ? record->mParameterNumber : 0;
    mParamIds.clear();
    mParamInfos.clear();
    mParamIds.reserve(parameterNumber);
    mParamInfos.reserve(parameterNumber);
    mAllContinuous = true;

    bool duplicateName = false;
    for (uint32_t index = 0; index < parameterNumber; ++index)
    {
        ParameterInfo info;
        uint32_t id = kUnusedParamId;
        if (!inProcessor.GetParameterInfo(index, &id, &info))
        {
            log.LogConcat(kCategory, CLog::kError, "ERROR : Processor Parameters info can not be accessed for idx ",
                          index);
            return false;
        }
        if (info.mValueNumber != 0)
            mAllContinuous = false;

        const uint32_t key = id + inIdOffset; // wraps as the engine's unsigned ids do
        const std::string name(FieldText(info.mName));
        if (!mParamIds.insert_or_assign(name, key).second)
        {
            log.LogConcat(kCategory, CLog::kError, "Duplicate param name: ", name, ", idx: ", index, ", paramId:", key);
            duplicateName = true;
        }
        if (!mParamInfos.insert_or_assign(key, info).second)
            log.LogConcat(kCategory, CLog::kError, "Duplicate param id: ", key, " for param: ", name, ", idx: ", index);
    }
    if (duplicateName)
        throw CException("[PluginHandler] Duplicate param name found in processor during initialisation", "Init",
                         __LINE__);

    if (parameterNumber == 0)
        log.LogConditionFailure(kCategory, "inProcessor.GetInfo().mParameterNumber != 0", kSourceName, __LINE__,
                                "ERROR : inProcessor.GetInfo().mParameterNumber empty !");

    mInfo = ReadEngineInfo(inProcessor, inBaseInfoOnly);
    mIdOffset = inIdOffset;
    // Said once here: the audio path gives such an engine only the channels a slot has, unlogged.
    if (mInfo.mInputChannelNumber > ProcessDataWithBuffers::kSlotInputCount)
        log.LogConcat(kCategory, CLog::kWarning, "The engine declares ", mInfo.mInputChannelNumber,
                      " input channels, but a slot gives at most ", ProcessDataWithBuffers::kSlotInputCount);
    if (mInfo.mVersion >= 4 && mInfo.mSideChainChannelNumber > ProcessDataWithBuffers::kSlotSideChainCount)
        log.LogConcat(kCategory, CLog::kWarning, "The engine declares ", mInfo.mSideChainChannelNumber,
                      " side-chain channels, but a slot gives at most ", ProcessDataWithBuffers::kSlotSideChainCount);

    mFeedbackBuffers.Allocate(mInfo.mFeedbackStreamNumber, kFeedbackBlockSize);

    if (mInfo.mVersion >= kFirstRecordVersion && !mRebufferizer.Init(mInfo, inIdOffset))
    {
        log.LogConcat(kCategory, CLog::kError, "Rebufferizer init failed");
        return false;
    }
    mInitialised = true;
    return true;
}

bool PlugInHandler::Terminate()
{
    if (!mInitialised)
    {
        VLOG(kCategory, CLog::kError, "ERROR : Handler is not initialized, always call initialize first");
        return false;
    }
    if (mProcessor != nullptr && !mProcessor->Terminate())
        return false;
    mParamIds.clear();
    mParamInfos.clear();
    mInitialised = false;
    return true;
}

} // namespace Velmora::WrapperLib

#pragma once

// Shared by the engine-boundary tests: the built test synth libraries, and a scripted processor
// for the cases a real engine should never produce (duplicate names, refused calls).

#include "VelmoraProcessor/ProcessorInterface.h"
#include "basictools/DynamicLibrary.h"
#include "testengine/TestSynthHooks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::Testing {

// The file of a built test synth library, such as "testsynth_v9".
inline std::string TestEnginePath(std::string_view inName)
{
    return std::string(VELMORA_TEST_ENGINE_DIR) + "/lib" + std::string(inName) +
           std::string(Velmora::kSharedLibrarySuffix);
}

// One test synth library, loaded with fresh hooks. Whatever it made must be gone before it is.
class TestSynthLibrary
{
public:
    explicit TestSynthLibrary(std::string_view inName) : mPath(TestEnginePath(inName))
    {
        if (!mLibrary.Load(mPath))
        {
            ADD_FAILURE() << "cannot load " << mPath << ": " << mLibrary.GetLastError();
            return;
        }
        auto* getHooks = mLibrary.GetFunctionAs<TestEngine::GetHooksFunction>(TestEngine::kHooksExport);
        if (getHooks == nullptr)
        {
            ADD_FAILURE() << mPath << " has no hooks";
            return;
        }
        mHooks = getHooks();
        mHooks->Reset();
    }

    bool IsLoaded() const { return mHooks != nullptr; }
    const std::string& GetPath() const { return mPath; }
    TestEngine::Hooks& Hooks() { return *mHooks; }

    Processor::FactoryPtr MakeFactory(const char* inExport = Processor::kProcessorFactoryExport)
    {
        auto* function = mLibrary.GetFunctionAs<Processor::GetFactoryFunction>(inExport);
        return Processor::FactoryPtr(function != nullptr ? function() : nullptr);
    }

    // A processor of the library's version, straight from its factory.
    Processor::ProcessorPtr MakeProcessor()
    {
        Processor::FactoryPtr factory = MakeFactory();
        return Processor::ProcessorPtr(factory != nullptr ? factory->CreateProcessor() : nullptr);
    }

private:
    std::string mPath;
    DynamicLibrary mLibrary;
    TestEngine::Hooks* mHooks = nullptr;
};

// One entry of a scripted processor's parameter table.
struct ScriptedParam
{
    std::string mName;
    uint32_t mId = 0;
    int32_t mValueNumber = 0;
};

// What a scripted processor was asked, kept by the test beyond the processor's life.
struct ScriptedRecord
{
    int mInitCalls = 0;
    int mTerminateCalls = 0;
    int mReleaseCalls = 0;
    std::vector<uint32_t> mInfoIndexes;
};

// A processor that answers from a script: its parameter table, its information record of any
// version, and the results of Init, Terminate and GetParameterInfo.
class ScriptedProcessor final : public Processor::IProcessor_V4
{
public:
    ScriptedProcessor(ScriptedRecord& ioRecord, std::vector<ScriptedParam> inParams)
        : mRecord(ioRecord), mParams(std::move(inParams))
    {
        mInfo.mParameterNumber = static_cast<uint32_t>(mParams.size());
        mInfo.mOutputChannelNumber = 2;
    }

    Processor::Info_V6 mInfo; // what GetInfo and GetInfo_V5 hand out
    bool mInitResult = true;
    bool mTerminateResult = true;
    int64_t mFailInfoAtIndex = -1;

    Processor::Info* GetInfo() override { return &mInfo; }
    Processor::Info_V5* GetInfo_V5() override { return &mInfo; }
    bool Init(Processor::IProcessorHandler*) override
    {
        ++mRecord.mInitCalls;
        return mInitResult;
    }
    bool Terminate() override
    {
        ++mRecord.mTerminateCalls;
        return mTerminateResult;
    }
    void Release() override
    {
        ++mRecord.mReleaseCalls;
        delete this;
    }
    bool GetParameterInfo(uint32_t inIndex, uint32_t* outId, Processor::ParameterInfo* outInfo) override
    {
        mRecord.mInfoIndexes.push_back(inIndex);
        if (static_cast<int64_t>(inIndex) == mFailInfoAtIndex || inIndex >= mParams.size())
            return false;
        std::snprintf(outInfo->mName, sizeof(outInfo->mName), "%s", mParams[inIndex].mName.c_str());
        outInfo->mValueNumber = mParams[inIndex].mValueNumber;
        *outId = mParams[inIndex].mId;
        return true;
    }

    int32_t Process(Processor::ProcessDataWithBuffers*) override { return 0; }
    int32_t SetUpProcessing(const Processor::ProcessSetup*) override { return 0; }
    bool GetParameterValue(uint32_t, float*) override { return false; }
    bool SetParameterValue(uint32_t, float) override { return false; }
    bool GetParameterData(uint32_t, void*, uint32_t*) override { return false; }
    bool SetParameterData(uint32_t, const void*, uint32_t*) override { return false; }
    int32_t ProcessBlockV2(Processor::ProcessDataWithBuffers*) override { return 0; }
    void ProcessMidiEvent(const Processor::MIDIPacket&) override {}
    void BeginBlock() override {}
    void ParametersDone() override {}
    bool GetOutputParameters(Processor::ParameterPacket**, uint32_t*) override { return false; }
    bool GetOutputMessages(Processor::MessagePacket**, uint32_t*) override { return false; }
    bool GetMidiOutput(Processor::MIDIPacket**, uint32_t*) override { return false; }
    uint32_t SetSampleRate(float) override { return 0; }
    int32_t ProcessBlockV3(Processor::ProcessDataWithBuffers*) override { return 0; }
    int32_t ProcessBlockV4(Processor::ProcessDataWithBuffers*) override { return 0; }
    int32_t ProcessBlockV6(Processor::ProcessDataWithBuffers*) override { return 0; }
    void EnterCache() override {}
    void LeaveCache() override {}
    bool IsAsyncLoading() override { return false; }
    void AsyncLoadStep() override {}
    int32_t ProcessBlockV8(Processor::ProcessDataWithBuffers*) override { return 0; }

private:
    ScriptedRecord& mRecord;
    std::vector<ScriptedParam> mParams;
};

// Hands out one prepared processor.
class ScriptedFactory final : public Processor::IProcessorFactory
{
public:
    explicit ScriptedFactory(ScriptedProcessor* inProcessor) : mProcessor(inProcessor) {}
    ~ScriptedFactory()
    {
        if (mProcessor != nullptr)
            mProcessor->Release();
    }
    Processor::IProcessor* CreateProcessor() override { return std::exchange(mProcessor, nullptr); }
    void Release() override {}

private:
    ScriptedProcessor* mProcessor;
};

} // namespace Velmora::Testing

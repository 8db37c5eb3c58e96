#include "VelmoraProcessor/EngineUpdate.h"

#include "VelmoraProcessor/PlugInHandler.h"

#include <algorithm>

namespace Velmora::WrapperLib {

void EngineUpdate::RunOpening() const noexcept
{
    if (mHandler == nullptr)
        return;
    if (mPresetLoading)
        mHandler->SetParameterValue(*mPresetLoading, 1.0f);
    if (mAllSoundsOff != nullptr)
    {
        mHandler->SetParameterValue(*mAllSoundsOff, 1.0f);
        mHandler->SetParameterValue(*mAllSoundsOff, 0.0f);
    }
}

void EngineUpdate::RunValues() const noexcept
{
    if (mHandler == nullptr)
        return;
    for (const Data& data : mData)
    {
        auto size = static_cast<uint32_t>(data.mBytes.size());
        mHandler->SetParameterData(data.mEngineId, data.mBytes.data(), size);
    }
    for (const Value& value : mValues)
        mHandler->SetParameterValue(*value.mDesc, value.mValue);
}

void EngineUpdate::RunClosing() noexcept
{
    if (mHandler == nullptr)
        return;
    if (mPresetLoading)
        mHandler->SetParameterValue(*mPresetLoading, 0.0f);
    mHandler->Reset();
    if (mBlock != nullptr && mHandler->GetProcessor() != nullptr)
        mHandler->GetProcessor()->Process(mBlock.get());
}

void EngineUpdate::PrepareBlock(float inSampleRate)
{
    if (mHandler == nullptr)
        return;
    const Processor::Info_V6& info = mHandler->GetInfo();
    const uint32_t counts[3] = {info.mInputChannelNumber, info.mOutputChannelNumber, info.mFeedbackStreamNumber};
    const uint32_t samples = std::min<uint32_t>(info.mBlockSize, PlugInHandler::kMaxEngineBlockSize);
    for (size_t set = 0; set < 3; ++set)
    {
        mChannels[set].assign(counts[set], std::vector<float>(samples, 0.0f));
        mPointers[set].clear();
        for (std::vector<float>& channel : mChannels[set])
            mPointers[set].push_back(channel.data());
    }

    mBlock = std::make_unique<Processor::ProcessDataWithBuffers>();
    for (Processor::TransportInfo* transport : {&mBlock->mTransport, &mBlock->mTransportV3})
    {
        transport->mOffline = 1;
        transport->mSampleRate = inSampleRate;
        transport->mTempo = Processor::TransportInfo::kDefaultTempo;
        transport->mPlaying = false;
    }
    const auto pointers = [](std::vector<float*>& inPointers)
    { return inPointers.empty() ? nullptr : inPointers.data(); };
    mBlock->mInputs = pointers(mPointers[0]);
    mBlock->mNumInputs = counts[0];
    mBlock->mOutputs = pointers(mPointers[1]);
    mBlock->mNumOutputs = counts[1];
    mBlock->mFeedbackStreams = pointers(mPointers[2]);
    mBlock->mNumFeedbackStreams = counts[2];
    mBlock->mNumSamples = samples;
    mBlock->mPosition = 0.0f;
}

} // namespace Velmora::WrapperLib

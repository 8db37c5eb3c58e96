#include "VelmoraProcessor/EngineInfo.h"

#include "basictools/CLog.h"

namespace Velmora::WrapperLib {

using namespace Velmora::Processor;

namespace {

void CopyBase(const Info& inFrom, Info& outTo) noexcept
{
    outTo.mParameterNumber = inFrom.mParameterNumber;
    outTo.mOutputChannelNumber = inFrom.mOutputChannelNumber;
    outTo.mInputChannelNumber = inFrom.mInputChannelNumber;
}

void CopyV2(const Info_V2& inFrom, Info_V2& outTo) noexcept
{
    CopyBase(inFrom, outTo);
    outTo.mFeedbackStreamNumber = inFrom.mFeedbackStreamNumber;
    outTo.mBlockSize = inFrom.mBlockSize;
    outTo.mVersion = inFrom.mVersion;
}

void CopyV3(const Info_V3& inFrom, Info_V3& outTo) noexcept
{
    CopyV2(inFrom, outTo);
    outTo.mSideChainChannelNumber = inFrom.mSideChainChannelNumber;
}

void CopyV4(const Info_V4& inFrom, Info_V4& outTo) noexcept
{
    CopyV3(inFrom, outTo);
    outTo.mHasMidiOutput = inFrom.mHasMidiOutput;
}

// Data fields only: the table pointers of both objects stay their own.
void CopyV5(const Info_V5& inFrom, Info_V5& outTo) noexcept
{
    CopyV4(inFrom, outTo);
    outTo.mSlotMidiOutputNumber = inFrom.mSlotMidiOutputNumber;
}

void CopySampleRates(const Info_V6& inFrom, Info_V6& outTo) noexcept
{
    outTo.mMinSampleRate = inFrom.mMinSampleRate;
    outTo.mMaxSampleRate = inFrom.mMaxSampleRate;
}

} // namespace

uint32_t EffectiveInfoVersion(uint32_t inReportedVersion) noexcept
{
    return inReportedVersion >= kFirstRecordVersion && inReportedVersion <= kLastInfoVersion ? inReportedVersion : 0;
}

Info_V6 ReadEngineInfo(IProcessor& inProcessor, bool inBaseInfoOnly)
{
    Info_V6 info;
    Info* record = inProcessor.GetInfo();
    if (record == nullptr)
    {
        VLOG("process", CLog::kError, "ERROR : the engine gives no information record");
        return info;
    }
    if (inBaseInfoOnly)
    {
        CopyBase(*record, info);
        return info;
    }

    // Every engine record is at least an Info_V2 in size (see ProcessorInterface.h).
    const uint32_t version = EffectiveInfoVersion(static_cast<const Info_V2*>(record)->mVersion);
    if (version == 0)
        CopyBase(*record, info);
    else if (version <= 3)
        CopyV2(*static_cast<const Info_V2*>(record), info);
    else if (version == 4)
        CopyV3(*static_cast<const Info_V3*>(record), info);
    else if (version == 5)
        CopyV4(*static_cast<const Info_V4*>(record), info);
    else
    {
        const Info_V5* extended = static_cast<IProcessor_V4&>(inProcessor).GetInfo_V5();
        if (extended == nullptr)
        {
            // An engine that claims the extended record but has none is read as a version 0 one.
            VLOG("process", CLog::kError, "ERROR : the engine reports information version ", version,
                 " but gives no extended information record");
            CopyBase(*record, info);
            return info;
        }
        CopyV5(*extended, info);
        if (version == kLastInfoVersion)
            CopySampleRates(*static_cast<const Info_V6*>(extended), info);
    }
    return info;
}

bool WriteEngineInfoBack(IProcessor& inProcessor, const Info_V6& inInfo)
{
    const uint32_t version = EffectiveInfoVersion(inInfo.mVersion);
    if (version < 4)
        return true; // nothing is written back before version 4

    if (version <= 5)
    {
        Info* record = inProcessor.GetInfo();
        if (record == nullptr)
            return false;
        if (version == 4)
            CopyV3(inInfo, *static_cast<Info_V3*>(record));
        else
            CopyV4(inInfo, *static_cast<Info_V4*>(record));
        return true;
    }

    Info_V5* extended = static_cast<IProcessor_V4&>(inProcessor).GetInfo_V5();
    if (extended == nullptr)
        return false;
    CopyV5(inInfo, *extended);
    if (version == kLastInfoVersion)
        CopySampleRates(inInfo, *static_cast<Info_V6*>(extended));
    return true;
}

} // namespace Velmora::WrapperLib

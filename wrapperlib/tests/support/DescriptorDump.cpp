#include "DescriptorDump.h"

#include <charconv>
#include <cstdio>
#include <sstream>

namespace Velmora::WrapperLib::Testing {

namespace {

std::string Exact(float inValue)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof(text), inValue).ptr;
    return std::string(text, end);
}

std::string Hex(uint64_t inValue)
{
    char text[24];
    std::snprintf(text, sizeof(text), "0x%llx", static_cast<unsigned long long>(inValue));
    return text;
}

std::string Value(const ParamValue& inValue)
{
    if (inValue.IsFloat())
        return "float " + Exact(inValue.GetFloat());
    std::string text = "data " + std::to_string(inValue.GetSize()) + " [";
    for (size_t i = 0; i < inValue.GetSize(); ++i)
    {
        char byte[4];
        std::snprintf(byte, sizeof(byte), "%02x", static_cast<unsigned>(inValue.GetBytes()[i]));
        text += byte;
    }
    return text + "]";
}

std::string Mapping(const MappingTools::PotardMappingVariant& inMapping)
{
    return "kind " + std::to_string(inMapping.Kind()) + " range " + Exact(inMapping.GetMin()) + ".." +
           Exact(inMapping.GetMax()) + " own " + std::to_string(inMapping.HasOwnRange()) + " precision " +
           std::to_string(inMapping.GetPrecision()) + "/" + std::to_string(inMapping.GetFinePrecision()) + " flipped " +
           std::to_string(inMapping.IsFlipped()) + " at 0.25 " + Exact(inMapping.GetMapping().Map(0.25f));
}

std::string Items(const ItemList* inList)
{
    if (inList == nullptr)
        return "none";
    std::string text = std::to_string(inList->GetCount()) + (inList->mAutomatic ? " auto" : " explicit");
    for (size_t i = 0; i < inList->GetCount(); ++i)
        text += " [" + inList->mTexts[i] + "=" +
                (i < inList->mProcessorValues.size() ? std::to_string(inList->mProcessorValues[i]) : "?") + "]";
    return text;
}

void Dump(std::ostringstream& ioOut, ParamId inId, const ParamDescriptor& inDescriptor)
{
    const ParamDescriptor& d = inDescriptor;
    ioOut << Hex(inId) << " " << d.mName << "\n"
          << "  display '" << d.GetDisplayName() << "' short '" << d.GetShortDisplayName() << "' unit '" << d.mUnit
          << "' text '" << d.GetTextDescription() << "' groups '" << d.GetParentGroupName() << "'/'" << d.GetGroupName()
          << "' midi prefix '" << d.GetMidiPrefixName() << "'\n"
          << "  macro " << Hex(d.mMacroMappingFlags) << " mapping param '" << d.GetMappingParamName() << "' nb "
          << d.mNbMappings << " slot " << d.mMappedSlot << " index " << d.mMappingIndex << " mappable '"
          << d.GetMappableParamName() << "'\n"
          << "  items " << d.mHasItems << " " << Items(d.mItemList) << "\n";
    for (const VersionedEntry& entry : d.mVersionedEntries)
        ioOut << "  from " << entry.mVersion.ToString() << " items " << Items(entry.mItemList) << " mapping "
              << Mapping(entry.mMapping) << "\n";
    ioOut << "  default " << Value(d.mDefaultValue) << " reset " << Exact(d.mResetValue) << " resettable "
          << d.mResettable << " rpn " << Exact(d.mRpnScaleFactor) << " datasize " << d.mDataSize << "\n"
          << "  mapping " << Mapping(d.mMapping) << "\n"
          << "  host " << Hex(static_cast<uint32_t>(d.mHostFlags)) << " behaviour " << Hex(d.mBehaviourFlags)
          << " single " << d.mSingleId << " listener " << d.mEngineListener << " lose " << d.mCanLoseMessages
          << " stream " << d.mHasStream << "/" << d.mStreamIndex << "\n"
          << "  engine " << d.mProcessorIndex << " '" << d.GetEngineParamName() << "' mode "
          << d.mTransmissionMode.Load() << " prepro " << d.GetPreProcessorParamId().value_or(-1) << " bound "
          << d.mProcessorParamId.Load() << " transition " << d.mSendToPreProcessorDuringTransition << "/"
          << d.mTriggerTransition << " update " << d.mUpdatePresetChangeFromEngine << " partner " << d.mPartnerParamId
          << " slot0 " << d.mSlot0Only << " tooltip " << d.mTooltipItem << " proxy " << d.mIsMappingProxy << "\n";
}

} // namespace

std::string DumpDescriptors(const ParameterDescriptors& inDescriptors)
{
    std::ostringstream out;
    const InstrumentVersion& version = inDescriptors.GetInstrumentVersion();
    out << "version " << int{version.mMajor} << "." << int{version.mMinor} << "." << int{version.mBugfix} << " '"
        << inDescriptors.GetInstrumentVersionText() << "'\n"
        << "host " << inDescriptors.GetHostParamCount() << " internal " << inDescriptors.GetInternalParamCount()
        << " first midi helper "
        << (inDescriptors.GetFirstMidiCcHelperIndex() ? std::to_string(*inDescriptors.GetFirstMidiCcHelperIndex())
                                                      : std::string("none"))
        << "\n";

    ParamId id = 0;
    for (const ParamDescriptor& descriptor : inDescriptors.GetHostDescriptors())
        Dump(out, id++, descriptor);
    id = kInternalParamBit;
    for (const ParamDescriptor& descriptor : inDescriptors.GetInternalDescriptors())
        Dump(out, id++, descriptor);

    for (int32_t controller = 0; controller < 132; ++controller)
        for (const ParamId bound : inDescriptors.GetMidiControllerParamIds(controller))
            out << "controller " << controller << " -> " << Hex(bound) << "\n";
    for (const auto& [pair, bound] : inDescriptors.GetChannelControllerBindings())
        out << "channel " << pair.first << " controller " << pair.second << " -> " << Hex(bound) << "\n";
    return out.str();
}

} // namespace Velmora::WrapperLib::Testing

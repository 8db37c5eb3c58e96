#include "VelmoraProcessor/ContentLoader.h"
#include "VelmoraProcessor/ContentLoaderParamReaders.h"
#include "VelmoraProcessor/ContentLoaderXml.h"
#include "VelmoraProcessor/ContentNumbers.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ActionConstants.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include "Params/ISamplesManager.h"

#include <cmath>
#include <optional>
#include <string>

namespace Velmora::WrapperLib {

namespace {

using Attr = ParamAttribute;
using namespace ParamReaders;

// The block an audio-sample path parameter starts with.
constexpr size_t kSamplePathBlockSize = 260;

// What each reader below reads: without any of them an element leaves the reader's fields as they
// are (most elements name none of these).
constexpr ParamAttributeSet kHostFlagAttributes{Attr::VstNoFlag, Attr::Bypass,       Attr::Automatable,
                                                Attr::MidiCc,    Attr::IsMeterValue, Attr::IsProgramChange};
constexpr ParamAttributeSet kBehaviourAttributes{Attr::SavedInPrefFile,
                                                 Attr::NotSetModified,
                                                 Attr::SavedInState,
                                                 Attr::SavedInPreset,
                                                 Attr::SavedInPresetIfUserChangeMacro,
                                                 Attr::HistoryIgnoreFromUI,
                                                 Attr::HistoryIgnoreFromProcessor,
                                                 Attr::IgnoreOnLoad,
                                                 Attr::ResetOnLoad,
                                                 Attr::EngineListener,
                                                 Attr::CanLoseMessageFromProcessor,
                                                 Attr::OptimizeSave,
                                                 Attr::OptimizeLoad,
                                                 Attr::OptimizeSaveLoad,
                                                 Attr::Stream,
                                                 Attr::HideOnMono};
constexpr ParamAttributeSet kSampleAndTransferAttributes{Attr::IsAudioSampleObject, Attr::IsAudioSamplePath,
                                                         Attr::RpnScaleFactor, Attr::RealtimeMidi,
                                                         Attr::ParamTransferTarget};

} // namespace

void ContentLoader::ReadParamDefaults(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor)
{
    const ParamAttributes& attributes = inInput.mAttributes;
    const std::string& name = ioDescriptor.mName;
    const auto norm = attributes.Value(Attr::DefaultValNorm);
    const auto normEval = attributes.Value(Attr::DefaultValNormEval);
    const auto mapped = attributes.Value(Attr::DefaultValMapped);
    if (norm && normEval)
        VELMORA_THROW("Param " + name + ": can't have both defaultvalnorm and defaultvalnormeval.");
    if ((norm || normEval) && mapped)
        VELMORA_THROW("Param " + name + ": can't have both defaultvalnorm and defaultvalmapped.");

    std::optional<float> value;
    if (norm)
        value = NarrowToFloat(ReadDecimal(*norm));
    else if (normEval)
        value = NarrowToFloat(ArithmeticExpression::Evaluate(*normEval, inInput.mInfo.mNumericConstants));
    else if (mapped)
        value = MappingTools::MappedToNormalized(ioDescriptor.mMapping, NarrowToFloat(ReadDecimal(*mapped)));
    if (value)
    {
        SetDefaultValue(ioDescriptor, ParamValue(*value));
        ioDescriptor.mResetValue = *value;
    }

    if (const auto resettable = attributes.Value(Attr::Resetable))
        ioDescriptor.mResettable = ReadBool(*resettable, ioDescriptor, Attr::Resetable);
    if (const auto reset = attributes.Value(Attr::ResetValNorm))
        ioDescriptor.mResetValue = NarrowToFloat(ReadDecimal(*reset));
}

void ContentLoader::ReadParamSingleId(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor)
{
    if (const auto value = inInput.mAttributes.Value(Attr::SingleId))
        ioDescriptor.mSingleId =
            ReadInteger(ExpandBlockIndices(*value, ioDescriptor.mName, -1), ioDescriptor, Attr::SingleId);
}

void ContentLoader::ReadParamMidiAssignability(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor)
{
    const ParamAttributes& attributes = inInput.mAttributes;
    const auto assignable = attributes.Value(Attr::MidiAssignable);
    if (!inInput.mIsHostSection && !inInput.mAllowAssignableInternalParam)
    {
        if (assignable)
            VELMORA_THROW("An internal parameter cannot be midiassignable : " + ioDescriptor.mName);
        ioDescriptor.mBehaviourFlags &= ~BehaviourFlag::kMidiAssignable;
    }
    else if (assignable)
        SetBit(ioDescriptor.mBehaviourFlags, BehaviourFlag::kMidiAssignable,
               ReadBool(*assignable, ioDescriptor, Attr::MidiAssignable));
    else if (!inInput.mMidiAssignableByDefault)
        ioDescriptor.mBehaviourFlags &= ~BehaviourFlag::kMidiAssignable;

    if (const auto prefix = attributes.Value(Attr::MidiPrefixName))
        ioDescriptor.SetMidiPrefixName(std::string(*prefix));
}

void ContentLoader::ReadParamHostFlags(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor)
{
    const ParamAttributes& attributes = inInput.mAttributes;
    if (inInput.mIsHostSection && !attributes.HasAny(kHostFlagAttributes))
        return;
    const auto noFlag = attributes.Value(Attr::VstNoFlag);
    const auto bypass = attributes.Value(Attr::Bypass);
    const auto automatable = attributes.Value(Attr::Automatable);
    const auto midiCc = attributes.Value(Attr::MidiCc);
    const auto meter = attributes.Value(Attr::IsMeterValue);
    const auto programChange = attributes.Value(Attr::IsProgramChange);

    const int count = int{noFlag.has_value()} + int{bypass.has_value()} + int{midiCc.has_value()} +
                      int{meter.has_value()} + int{programChange.has_value()} +
                      int{automatable.has_value() && ReadDecimal(*automatable) == 1.0};
    if (count >= 2)
        VELMORA_THROW("Attributes vstnoflag, bypass, automatable, midicc, and isprogramchange are exclusive.");
    if (!inInput.mIsHostSection)
    {
        if (count != 0)
            VELMORA_THROW("Internal parameter " + ioDescriptor.mName + " can't have vst flags.");
        ioDescriptor.mHostFlags = 0;
    }

    if (noFlag)
    {
        if (*noFlag != "1")
            VELMORA_THROW("Useless parameters vstnoflag");
        ioDescriptor.mHostFlags = 0;
    }
    if (bypass)
    {
        if (*bypass != "1")
            VELMORA_THROW("Useless parameters bypass");
        ioDescriptor.mHostFlags = HostFlag::kIsBypass | HostFlag::kCanAutomate;
    }
    if (automatable)
    {
        const double value = std::trunc(ArithmeticExpression::Evaluate(*automatable, inInput.mInfo.mNumericConstants));
        if (value == 0.0)
        {
            if (IsStudioOneHost())
                ioDescriptor.mHostFlags &= ~HostFlag::kCanAutomate;
            else
                ioDescriptor.mHostFlags = HostFlag::kIsReadOnly;
        }
        else
            VLOG("description", 2, "Useless parameters CanAutomate for param ", ioDescriptor.mName);
    }
    if (midiCc)
    {
        if (*midiCc == "0")
            VELMORA_THROW("Useless parameters IsMidiCCHelper");
        ioDescriptor.mHostFlags = HostFlag::kIsMidiCcHelper;
    }
    if (meter)
    {
        if (*meter == "0")
            VELMORA_THROW("Useless parameters metervalue");
        ioDescriptor.mHostFlags = HostFlag::kIsMeterValue | HostFlag::kIsReadOnly;
        ioDescriptor.mBehaviourFlags &= ~(BehaviourFlag::kSavedInState | BehaviourFlag::kSavedInPreset);
        ioDescriptor.mBehaviourFlags |= BehaviourFlag::kNotSetModified;
    }
    if (programChange && ReadBool(*programChange, ioDescriptor, Attr::IsProgramChange))
        ioDescriptor.mHostFlags = HostFlag::kIsProgramChange;
}

void ContentLoader::ReadParamUnit(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor)
{
    if (const auto unit = inInput.mAttributes.Value(Attr::Unit))
        ioDescriptor.mUnit = *unit == "noUnit" ? std::string() : std::string(*unit);
}

void ContentLoader::ReadParamBehaviourFlags(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor)
{
    const ParamAttributes& attributes = inInput.mAttributes;
    if (!attributes.HasAny(kBehaviourAttributes))
        return;
    const DoubleConstantTable& constants = inInput.mInfo.mNumericConstants;
    uint32_t& flags = ioDescriptor.mBehaviourFlags;
    using namespace BehaviourFlag;

    if (const auto value = attributes.Value(Attr::SavedInPrefFile))
    {
        if (ReadBoolOrConstant(*value, ioDescriptor, Attr::SavedInPrefFile, constants))
            flags = (flags & ~(kSavedInState | kSavedInPreset)) | kSavedInPrefFile | kNotSetModified;
        else
            flags &= ~kSavedInPrefFile;
    }
    if (const auto value = attributes.Value(Attr::NotSetModified))
    {
        if (ReadBoolOrConstant(*value, ioDescriptor, Attr::NotSetModified, constants))
            flags = (flags & ~(kSavedInState | kSavedInPreset)) | kNotSetModified;
        else
            flags &= ~kNotSetModified;
    }
    struct SBit
    {
        Attr mAttribute;
        uint64_t mBit;
    };
    for (const SBit& entry : {SBit{Attr::SavedInState, kSavedInState}, SBit{Attr::SavedInPreset, kSavedInPreset},
                              SBit{Attr::SavedInPresetIfUserChangeMacro, kSavedInPresetIfUserChangeMacro},
                              SBit{Attr::HistoryIgnoreFromUI, kHistoryIgnoreFromUI},
                              SBit{Attr::HistoryIgnoreFromProcessor, kHistoryIgnoreFromProcessor}})
    {
        if (const auto value = attributes.Value(entry.mAttribute))
            SetBit(flags, entry.mBit, ReadBoolOrConstant(*value, ioDescriptor, entry.mAttribute, constants));
    }
    for (const SBit& entry : {SBit{Attr::IgnoreOnLoad, kIgnoreOnLoad}, SBit{Attr::ResetOnLoad, kResetOnLoad}})
    {
        if (const auto value = attributes.Value(entry.mAttribute))
            SetBit(flags, entry.mBit, ReadBool(*value, ioDescriptor, entry.mAttribute));
    }
    if (const auto value = attributes.Value(Attr::EngineListener))
        ioDescriptor.mEngineListener = ReadBool(*value, ioDescriptor, Attr::EngineListener);
    if (const auto value = attributes.Value(Attr::CanLoseMessageFromProcessor))
        ioDescriptor.mCanLoseMessages = ReadBool(*value, ioDescriptor, Attr::CanLoseMessageFromProcessor);

    const std::string& name = ioDescriptor.mName;
    const auto ignoredOptimizeLoad = [&]
    { return name + ": Can't have optimizeload and ignoreonload on a parameter."; };
    const auto save = attributes.Value(Attr::OptimizeSave);
    const auto load = attributes.Value(Attr::OptimizeLoad);
    if (const auto both = attributes.Value(Attr::OptimizeSaveLoad))
    {
        if (save || load)
            VELMORA_THROW(name + ": Can't have " + (save ? "optimizesave" : "optimizeload") +
                          " if optimizesaveload is present.");
        if (flags & kIgnoreOnLoad)
            VELMORA_THROW(ignoredOptimizeLoad());
        SetBit(flags, kOptimizeSave | kOptimizeLoad, ReadBool(*both, ioDescriptor, Attr::OptimizeSaveLoad));
    }
    else
    {
        if (save)
            SetBit(flags, kOptimizeSave, ReadBool(*save, ioDescriptor, Attr::OptimizeSave));
        if (load)
        {
            if (flags & kIgnoreOnLoad)
                VELMORA_THROW(ignoredOptimizeLoad());
            SetBit(flags, kOptimizeLoad, ReadBool(*load, ioDescriptor, Attr::OptimizeLoad));
        }
    }

    if (const auto value = attributes.Value(Attr::Stream))
    {
        ioDescriptor.mHasStream = true;
        ioDescriptor.mStreamIndex = ReadInteger(*value, ioDescriptor, Attr::Stream);
    }
    if (const auto value = attributes.Value(Attr::HideOnMono))
        SetBit(flags, kHideOnMono, ReadBool(*value, ioDescriptor, Attr::HideOnMono));
}

void ContentLoader::ReadParamSampleAndTransfer(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor)
{
    const ParamAttributes& attributes = inInput.mAttributes;
    if (!attributes.HasAny(kSampleAndTransferAttributes))
        return;
    const DoubleConstantTable& constants = inInput.mInfo.mNumericConstants;
    const std::string& name = ioDescriptor.mName;
    const auto samplePath = attributes.Value(Attr::DefaultSamplePath);
    const auto object = attributes.Value(Attr::IsAudioSampleObject);
    const auto path = attributes.Value(Attr::IsAudioSamplePath);
    if (object && ReadBool(*object, ioDescriptor, Attr::IsAudioSampleObject))
    {
        ioDescriptor.mBehaviourFlags |= BehaviourFlag::kAudioSampleObject | BehaviourFlag::kVariableSize;
        if (ioDescriptor.mTransmissionMode.Load() != TransmissionMode::kNotTransmitted)
            VELMORA_THROW(name +
                          ": audio sample object param MUST have processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"");
        const ParamData sample = samplePath ? ParamData(*samplePath, 0, -1) : ParamData({}, -1, -1);
        const std::string bytes = ISamplesManager::SerializeAudioSample(sample);
        SetDefaultValue(ioDescriptor, ParamValue(bytes.data(), bytes.size()));
    }
    else if (path && ReadBool(*path, ioDescriptor, Attr::IsAudioSamplePath))
    {
        if (samplePath)
            VELMORA_THROW(name + ": default_sample_path must be on the audio_sample_object, not on the "
                                 "audio_sample_path.");
        ioDescriptor.mBehaviourFlags |= BehaviourFlag::kAudioSamplePath;
        SetDefaultValue(ioDescriptor, ParamValue(nullptr, kSamplePathBlockSize));
    }

    if (const auto value = attributes.Value(Attr::RpnScaleFactor))
    {
        // 0 (or no number at all) keeps the neutral factor.
        const float factor = NarrowToFloat(ReadDecimal(*value));
        if (factor != 0.0f)
            ioDescriptor.mRpnScaleFactor = factor;
    }
    if (const auto value = attributes.Value(Attr::RealtimeMidi))
        SetBit(ioDescriptor.mBehaviourFlags, BehaviourFlag::kRealtimeMidi,
               ReadBoolOrConstant(*value, ioDescriptor, Attr::RealtimeMidi, constants));
    if (const auto value = attributes.Value(Attr::ParamTransferTarget))
        SetBit(ioDescriptor.mBehaviourFlags, BehaviourFlag::kParamTransferTarget,
               ReadBoolOrConstant(*value, ioDescriptor, Attr::ParamTransferTarget, constants));
}

} // namespace Velmora::WrapperLib

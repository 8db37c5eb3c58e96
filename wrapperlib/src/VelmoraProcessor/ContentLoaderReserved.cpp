#include "VelmoraProcessor/ContentLoader.h"
#include "VelmoraProcessor/ContentLoaderParamReaders.h"
#include "VelmoraProcessor/HostNames.h"
#include "VelmoraProcessor/ProcessorDescriptors.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/mapping/MappingFactory.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <optional>
#include <utility>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kCategory = "description";
constexpr std::string_view kParametersCategory = "parameters";

constexpr int32_t kChannelCount = 16;
constexpr int32_t kAnyChannel = -1;
// Controller numbers beyond the 128 control changes.
constexpr int32_t kChannelPressure = 128;
constexpr int32_t kPitchBend = 129;
constexpr int32_t kBrightness = 74;

constexpr int kMappingSlotCount = 20;

// File-declared host parameters the host's MIDI mapping reaches by controller number.
struct SControllerBinding
{
    std::string_view mName;
    int32_t mController;
};
constexpr std::array<SControllerBinding, 14> kControllerBindings = {{
    {"VST3_PitchBend", kPitchBend},
    {"VST3_AfterTouch", kChannelPressure},
    {"VST3_CtrlSustainOnOff", 64},
    {"VST3_CtrlSustenutoOnOff", 66},
    {"VST3_CtrlSoftPedalOnOff", 67},
    {"VST3_CtrlExpression", 11},
    {"VST3_CtrlModWheel", 1},
    {"VST3_CtrlBreath", 2},
    {"VST3_CtrlAllNotesOff", 123},
    {"VST3_CtrlAllSoundsOff", 120},
    {"VST3_CtrlOmniModeOff", 124},
    {"VST3_CtrlOmniModeOn", 125},
    {"VST3_CtrlPolyModeOnOff", 126},
    {"VST3_CtrlPolyModeOn", 127},
}};

// The parameters through which a hardware controller browses presets. An empty display name is
// the name.
struct SBrowsingParam
{
    std::string_view mName;
    std::string_view mDisplayName;
    bool mMidiAssignable;
    float mDefault;
};
constexpr std::array<SBrowsingParam, 29> kBrowsingParams = {{
    {"Select Preset Timeout", "", false, 0.5f},
    {"Browse Preset", "Navigate through presets", true, 0.5f},
    {"Validate Preset", "Select Preset", true, 0.5f},
    {"Browse Filter", "Navigate through filters", true, 0.5f},
    {"Validate Filter", "Add/Remove selected filter", true, 0.5f},
    {"Select Multi Filter", "", false, 0.5f},
    {"Clear Filters", "", false, 0.5f},
    {"Active Filter Preset", "", false, 0.5f},
    {"Active Filter Category", "", false, 0.5f},
    {"Browse Back", "", false, 0.5f},
    {"SendValuesToMIDIController", "", false, 0.5f},
    {"Previous Preset", "", true, 0.0f},
    {"Next Preset", "", true, 0.0f},
    {"HW Controller Shift", "", false, 0.0f},
    {"Select SorvikMk2 Filter", "", false, 0.0f},
    {"Oct Minus", "", false, 0.0f},
    {"Oct Plus", "", false, 0.0f},
    {"HardwareSaveControl", "Saves the current preset", true, 0.0f},
    {"HardwareUndoControl", "Undo the last action", true, 0.0f},
    {"HardwareRedoControl", "Redo the last action", true, 0.0f},
    {"HardwareDisplayControl1", "", false, 0.0f},
    {"HardwareDisplayControl2", "", false, 0.0f},
    {"HardwareDisplayControl3", "", false, 0.0f},
    {"HardwareDisplayControl4", "", false, 0.0f},
    {"HardwareDisplayControl5", "", false, 0.0f},
    {"HardwareDisplayControl6", "", false, 0.0f},
    {"HardwareDisplayControl7", "", false, 0.0f},
    {"HardwareDisplayControl8", "", false, 0.0f},
    {"HardwareBackControl", "", false, 0.0f},
}};

// One instrument's contents file has no previous/next preset controls: placeholders keep the
// identifiers of the parameters after them.
constexpr std::string_view kNoPresetStepFileName = "Tavola Q";
constexpr std::array<std::string_view, 2> kPresetStepPlaceholders = {"Unused", "Unused2"};
constexpr size_t kFirstPresetStepRow = 11;

using namespace BehaviourFlag;

void AppendNumber(std::string& ioText, int32_t inNumber)
{
    char digits[16];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), inNumber).ptr;
    ioText.append(digits, end);
}

ParameterDescriptors& DescriptorsOf(const ContentLoader::ParametersParsingHelper& inHelper)
{
    if (inHelper.mDescriptors == nullptr)
        VELMORA_THROW("No descriptor set for the reserved parameters");
    return *inHelper.mDescriptors;
}

// The main processor's id; the reserved parameters that reach the engine go to it.
std::optional<int32_t> FindMainProcessorId(const ContentLoader::ParametersParsingHelper& inHelper)
{
    const ProcessorDescriptor& processor =
        ProcessorDescriptors::GetInstance().FindByInstanceName(inHelper.mMainProcessorName);
    if (processor.mProcessorInstanceName.empty())
        return std::nullopt;
    return processor.mProcessorId;
}

[[noreturn]] void ThrowNoMainProcessor()
{
    VELMORA_THROW("No main processor !");
}

int32_t MainProcessorId(const ContentLoader::ParametersParsingHelper& inHelper)
{
    const auto id = FindMainProcessorId(inHelper);
    if (!id)
        ThrowNoMainProcessor();
    return *id;
}

void SendToEngine(ParamDescriptor& ioDescriptor, int32_t inProcessorId)
{
    ioDescriptor.mTransmissionMode = TransmissionMode::kProcessor;
    ioDescriptor.mProcessorIndex = inProcessorId;
    ioDescriptor.SetEngineParamName(ioDescriptor.mName);
}

// The texts inLead, then inPrefix + 1 to inPrefix + inCount.
std::vector<std::string> LeadAndNumbers(std::string_view inLead, std::string_view inPrefix, int inCount)
{
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(inCount) + 1);
    texts.emplace_back(inLead);
    for (int i = 1; i <= inCount; ++i)
        AppendNumber(texts.emplace_back(inPrefix), i);
    return texts;
}

// The set's list of the texts, which send no processor values of their own.
void SetItems(ParamDescriptor& ioDescriptor, ParameterDescriptors& ioSet, std::vector<std::string> inTexts)
{
    ItemList& list = ioSet.NewItemList();
    list.mTexts = std::move(inTexts);
    ioDescriptor.mHasItems = true;
    ioDescriptor.mItemList = &ioSet.ShareItemList(list);
}

// The host-type texts, automatic, shared as the limit lists are.
const ItemList& SharedHostTypeItems()
{
    static const ItemList sItems = []
    {
        ItemList items;
        items.mTexts.assign(kHostNames.begin(), kHostNames.end());
        return items;
    }();
    return sItems;
}

// "None", then "1" to Count, which send 0, then 1 to Count. Long and alike in every load: built once
// for the process and never written, the descriptors of every set point to it (as to the MIDI CC
// helpers).
template <int Count> const ItemList& SharedLimitItems()
{
    static const ItemList sItems = []
    {
        ItemList items;
        items.mTexts = LeadAndNumbers("None", "", Count);
        items.mProcessorValues.resize(items.mTexts.size());
        for (size_t i = 0; i < items.mProcessorValues.size(); ++i)
            items.mProcessorValues[i] = static_cast<int32_t>(i);
        items.mAutomatic = false;
        return items;
    }();
    return sItems;
}

// Points the descriptor at one of the lists of the process above.
void SetSharedItems(ParamDescriptor& ioDescriptor, const ItemList& inItems)
{
    ioDescriptor.mHasItems = true;
    ioDescriptor.mItemList = &inItems;
}

// The mandatory internal parameters: not sent to the engine unless a row says so, never
// MIDI-assignable. An empty display name is the name.
enum class EMandatoryItems : uint8_t
{
    kNone,
    // The set's own lists.
    kOffOn,
    kMidiChannels,
    kControllers, // the loader's MIDI controller names, else "None"
    kFilterButtons,
    kFilterModes,
    kTakeOverModes,
    // Lists of the process.
    kHostTypes,
    kVoices,
    kVoiceBudget,
};
enum class EMandatoryEngine : uint8_t
{
    kNotSent,
    kNamed, // an engine name, but only read by the plug-in
    kSent,  // to the main engine, under its name
};
struct SMandatoryParam
{
    std::string_view mName;
    float mDefault = 0.0f;
    uint32_t mDataSize = 0; // 0: the float default, else that many zero bytes
    uint64_t mBehaviourFlags = 0;
    EMandatoryItems mItems = EMandatoryItems::kNone;
    EMandatoryEngine mEngine = EMandatoryEngine::kNotSent;
    bool mReadOnly = false;
    std::string_view mDisplayName = {};
    std::string_view mTextDescription = {};
};

constexpr uint64_t kMidiChannelFlags = kSavedInState | kSavedInPrefFile | kNotSetModified;
constexpr uint64_t kQuietFlags = kNotSetModified | kIgnoreOnLoad;

// Older contents files may declare these: theirs is kept.
constexpr SMandatoryParam kDeclarableMandatoryParams[] = {
    {.mName = "CPU", .mBehaviourFlags = kNotSetModified},
    {.mName = "MIDI Channel",
     .mBehaviourFlags = kMidiChannelFlags,
     .mItems = EMandatoryItems::kMidiChannels,
     .mTextDescription = "Defines the instrument input MIDI channel"},
    {.mName = "MIDI Assign",
     .mBehaviourFlags = kQuietFlags,
     .mItems = EMandatoryItems::kOffOn,
     .mTextDescription = "Enables the MIDI learn mode"},
    {.mName = "ParamIdMidiAssignmentChanged", .mDataSize = 24, .mBehaviourFlags = kQuietFlags},
    {.mName = "CurrentParamIdSelectedForMidiCCAssignment", .mDefault = -1.0f, .mBehaviourFlags = kQuietFlags},
};

// After the mapping slots; a declared one is a duplicate.
constexpr SMandatoryParam kLastMandatoryParams[] = {
    {.mName = "MIDI Controller",
     .mDefault = 0.5f,
     .mBehaviourFlags = kIgnoreOnLoad,
     .mItems = EMandatoryItems::kControllers,
     .mReadOnly = true,
     .mTextDescription = "Sets the MIDI Controller type for the MIDI mapping"},
    {.mName = "MidiControllerName",
     .mDataSize = 32,
     .mBehaviourFlags = kSavedInState | kNotSetModified,
     .mReadOnly = true},
    {.mName = "Hardware Display", .mDataSize = 1024, .mBehaviourFlags = kNotSetModified},
    {.mName = "Preview Mode", .mBehaviourFlags = kNotSetModified},
    {.mName = "Hardware SorvikMk2 Filter Display",
     .mBehaviourFlags = kNotSetModified,
     .mItems = EMandatoryItems::kFilterButtons},
    {.mName = "Hardware SorvikMk2 Filter Mode",
     .mBehaviourFlags = kNotSetModified,
     .mItems = EMandatoryItems::kFilterModes},
    {.mName = "MIDITakeOverMode",
     .mDefault = 1.0f,
     .mBehaviourFlags = kSavedInPrefFile | kNotSetModified,
     .mItems = EMandatoryItems::kTakeOverModes,
     .mDisplayName = "Fader Pick-Up Mode"},
    {.mName = "GUI Visible",
     .mBehaviourFlags = kNotSetModified,
     .mItems = EMandatoryItems::kOffOn,
     .mEngine = EMandatoryEngine::kSent},
    {.mName = "PluginHostType",
     .mBehaviourFlags = kNotSetModified,
     .mItems = EMandatoryItems::kHostTypes,
     .mEngine = EMandatoryEngine::kNamed},
    {.mName = "PolyLimiter",
     .mBehaviourFlags = kNotSetModified,
     .mItems = EMandatoryItems::kVoices,
     .mEngine = EMandatoryEngine::kSent},
    {.mName = "PolyBudget",
     .mBehaviourFlags = kNotSetModified,
     .mItems = EMandatoryItems::kVoiceBudget,
     .mEngine = EMandatoryEngine::kSent},
    {.mName = "PolyMaxAllowedCPU", .mBehaviourFlags = kNotSetModified, .mEngine = EMandatoryEngine::kSent},
    {.mName = "HardwareMappingChanged", .mBehaviourFlags = kSavedInPreset, .mItems = EMandatoryItems::kOffOn},
    {.mName = "EnableAccessibility",
     .mDefault = 1.0f,
     .mBehaviourFlags = kQuietFlags,
     .mItems = EMandatoryItems::kOffOn,
     .mEngine = EMandatoryEngine::kNamed},
    {.mName = "HardwareReceiveSoftConnect",
     .mDefault = 1.0f,
     .mBehaviourFlags = kQuietFlags,
     .mItems = EMandatoryItems::kOffOn,
     .mReadOnly = true,
     .mDisplayName = "Hardware Receive Soft Connect"},
    {.mName = "HardwareSendSoftConnect",
     .mDefault = 1.0f,
     .mBehaviourFlags = kQuietFlags,
     .mItems = EMandatoryItems::kOffOn,
     .mReadOnly = true,
     .mDisplayName = "Hardware Send Soft Connect"},
    {.mName = "WarnSafetyClip", .mBehaviourFlags = kNotSetModified},
    {.mName = "GlobalInputMidiChannel",
     .mBehaviourFlags = kMidiChannelFlags,
     .mItems = EMandatoryItems::kMidiChannels,
     .mTextDescription = "Defines the global input MIDI channel"},
};

// What a mandatory parameter's row does not say.
struct SMandatoryContext
{
    ParameterDescriptors& mSet;
    int32_t mProcessorId;
    const std::vector<std::string>& mMidiControllerNames;
};

void SetMandatoryItems(ParamDescriptor& ioDescriptor, EMandatoryItems inItems, const SMandatoryContext& inContext)
{
    ParameterDescriptors& set = inContext.mSet;
    switch (inItems)
    {
    case EMandatoryItems::kNone:
        return;
    case EMandatoryItems::kOffOn:
        return SetItems(ioDescriptor, set, {"Off", "On"});
    case EMandatoryItems::kMidiChannels:
        return SetItems(ioDescriptor, set, LeadAndNumbers("All", "", kChannelCount));
    case EMandatoryItems::kControllers:
        return SetItems(ioDescriptor, set,
                        inContext.mMidiControllerNames.empty() ? std::vector<std::string>{"None"}
                                                               : inContext.mMidiControllerNames);
    case EMandatoryItems::kFilterButtons:
        return SetItems(ioDescriptor, set, LeadAndNumbers("Off", "Btn", 9));
    case EMandatoryItems::kFilterModes:
        return SetItems(ioDescriptor, set, {"Category", "Preset"});
    case EMandatoryItems::kTakeOverModes:
        return SetItems(ioDescriptor, set, {"None", "Hook", "Scale"});
    case EMandatoryItems::kHostTypes:
        return SetSharedItems(ioDescriptor, SharedHostTypeItems());
    case EMandatoryItems::kVoices:
        return SetSharedItems(ioDescriptor, SharedLimitItems<512>());
    case EMandatoryItems::kVoiceBudget:
        return SetSharedItems(ioDescriptor, SharedLimitItems<1000>());
    }
}

// Filled in its place in the table.
void FillMandatory(ParamDescriptor& ioDescriptor, const SMandatoryParam& inRow, const SMandatoryContext& inContext)
{
    ioDescriptor.mName = inRow.mName;
    ParamReaders::SetDefaultValue(ioDescriptor, inRow.mDataSize == 0 ? ParamValue(inRow.mDefault)
                                                                     : ParamValue(nullptr, inRow.mDataSize));
    ioDescriptor.mBehaviourFlags = inRow.mBehaviourFlags;
    ioDescriptor.mTransmissionMode = TransmissionMode::kNotTransmitted;
    if (inRow.mReadOnly)
        ioDescriptor.mHostFlags = HostFlag::kIsReadOnly;
    ioDescriptor.SetDisplayName(inRow.mDisplayName);
    ioDescriptor.SetTextDescription(std::string(inRow.mTextDescription));
    SetMandatoryItems(ioDescriptor, inRow.mItems, inContext);
    if (inRow.mEngine == EMandatoryEngine::kSent)
        SendToEngine(ioDescriptor, inContext.mProcessorId);
    else if (inRow.mEngine == EMandatoryEngine::kNamed)
        ioDescriptor.SetEngineParamName(ioDescriptor.mName);
}

// The reserved host parameters: the program changes, the hardware browsing rows, then the MPE
// expressions, which go to the engine. An empty display name is the name.
constexpr size_t kProgramChangeCount = kChannelCount;
constexpr size_t kFirstExpression = kProgramChangeCount + kBrowsingParams.size();
constexpr size_t kExpressionCount = 3 * kChannelCount + 1;
static_assert(kFirstExpression + kExpressionCount == ParameterDescriptors::kReservedHostParamsBeforeMidiHelpers);

// The expression at inPosition (0 to kExpressionCount - 1): pitch bend, aftertouch, then
// brightness for each channel, then brightness on any channel.
struct SExpressionKind
{
    std::string_view mName; // the prefix of the channel's number, or the whole name
    float mMin;
    int32_t mController;
};
constexpr SExpressionKind kExpressionKinds[] = {
    {"MPE_PitchBend_", -1.0f, kPitchBend},
    {"MPE_Aftertouch_", 0.0f, kChannelPressure},
    {"MPE_Brightness_", 0.0f, kBrightness},
    {"MPE_GlobalBrightness", 0.0f, kBrightness},
};

const SExpressionKind& ExpressionKind(size_t inPosition)
{
    return kExpressionKinds[inPosition / kChannelCount];
}

int32_t ExpressionChannel(size_t inPosition)
{
    return inPosition == kExpressionCount - 1 ? kAnyChannel : static_cast<int32_t>(inPosition % kChannelCount);
}

std::string ExpressionName(size_t inPosition)
{
    std::string name(ExpressionKind(inPosition).mName);
    if (const int32_t channel = ExpressionChannel(inPosition); channel != kAnyChannel)
        name += std::to_string(channel);
    return name;
}

// The main processor's id the shared reserved descriptors carry; a load whose main processor has
// another writes its own in its copies of the expressions.
constexpr int32_t kSharedRunProcessorId = 0;

std::vector<ParamDescriptor> ReservedHostRun(bool inNoPresetSteps)
{
    std::vector<ParamDescriptor> run;
    run.reserve(ParameterDescriptors::kReservedHostParamsBeforeMidiHelpers + ParameterDescriptors::kMidiCcHelperCount);

    // The sixteen channels, and every set, share one list of the 128 programs.
    const ItemList& programs = SharedProgramList();
    for (int32_t channel = 0; channel < kChannelCount; ++channel)
        run.push_back(MakeProgramChangeParam(programs, channel));

    // Browsing parameters are read-only to the host, stay out of the engine and of every save.
    for (size_t row = 0; row < kBrowsingParams.size(); ++row)
    {
        SBrowsingParam param = kBrowsingParams[row];
        if (inNoPresetSteps && row >= kFirstPresetStepRow && row < kFirstPresetStepRow + kPresetStepPlaceholders.size())
            param = {kPresetStepPlaceholders[row - kFirstPresetStepRow], "", false, 0.0f};
        ParamDescriptor& descriptor = run.emplace_back();
        descriptor.mName = std::string(param.mName);
        descriptor.SetDisplayName(param.mDisplayName.empty() ? param.mName : param.mDisplayName);
        descriptor.mHostFlags = HostFlag::kIsReadOnly;
        descriptor.mTransmissionMode = TransmissionMode::kNotTransmitted;
        descriptor.mBehaviourFlags = kIgnoreOnLoad | (param.mMidiAssignable ? kMidiAssignable : 0);
        descriptor.mDefaultValue = param.mDefault;
    }

    // The MPE expressions go to the engine, one per channel and kind.
    for (size_t position = 0; position < kExpressionCount; ++position)
    {
        ParamDescriptor& descriptor = run.emplace_back();
        descriptor.mName = ExpressionName(position);
        descriptor.SetDisplayName(descriptor.mName);
        SendToEngine(descriptor, kSharedRunProcessorId);
        descriptor.mHostFlags = HostFlag::kIsMidiCcHelper;
        descriptor.mBehaviourFlags = kIgnoreOnLoad;
        descriptor.mMapping = MappingTools::CreatePotardMapping(1, -1, ExpressionKind(position).mMin, 1.0f, 1.0f, 0.5f);
    }

    ParameterDescriptors::AppendMidiCcHelperDescriptors(run);
    return run;
}

// The reserved host descriptors and the MIDI CC helpers after them: alike in every load but for
// one instrument's preset-step placeholders, built once for the process and never written (a
// table copies what it writes), so that every set borrows them instead of building its own.
const std::vector<ParamDescriptor>& SharedReservedHostRun(bool inNoPresetSteps)
{
    if (inNoPresetSteps)
    {
        static const std::vector<ParamDescriptor> sPlaceholderRun = ReservedHostRun(true);
        return sPlaceholderRun;
    }
    static const std::vector<ParamDescriptor> sRun = ReservedHostRun(false);
    return sRun;
}

// The host parameters that can be automated, from identifier 0 up to the first that cannot.
void LogAutomatableHostParameters(const ParameterDescriptors& inSet)
{
    std::string listing = "VST Parameters:\n";
    const auto& host = inSet.GetHostDescriptors();
    for (size_t id = 0; id < host.size() && (host[id].mHostFlags & HostFlag::kCanAutomate) != 0; ++id)
        listing += std::to_string(id) + ": " + host[id].GetDisplayName() + "\n";
    CLog::GetInstance().LogConcat(kParametersCategory, CLog::kInfo, listing);
}

} // namespace

void ContentLoader::AddReservedHostParameters(ParametersParsingHelper& ioHelper)
{
    ParameterDescriptors& set = DescriptorsOf(ioHelper);
    if (ioHelper.mIsMainLoad && CLog::GetInstance().IsEnabled(kParametersCategory, CLog::kInfo))
        LogAutomatableHostParameters(set);

    for (const auto& binding : kControllerBindings)
        set.AddMidiControllerBinding(binding.mName, binding.mController);

    VLOG(kCategory, CLog::kInfo, "[XML] Init Vst Reserved parameters.");

    const bool noPresetSteps = std::filesystem::path(mPath).stem() == kNoPresetStepFileName;
    const std::vector<ParamDescriptor>& run = SharedReservedHostRun(noPresetSteps);
    const std::optional<int32_t> processorId = FindMainProcessorId(ioHelper);
    if (!processorId)
    {
        // A name the file took among the rows before the expressions is the first fault.
        for (size_t k = 0; k < kFirstExpression; ++k)
            if (set.FindParamIdByName(run[k].mName))
                VELMORA_THROW(run[k].mName + ": duplicate parameter name.");
        ThrowNoMainProcessor();
    }

    // The controller's own instrument gets one helper per channel and controller number; the
    // helper of (ch, cc) is first + (ch - 1) * 130 + cc. Not automatable, as the host sees it.
    const auto first = static_cast<ParamId>(set.GetHostParamCount());
    set.AddSharedRun(run, ParameterDescriptors::kReservedHostParamsBeforeMidiHelpers, ioHelper.mIsMainLoad);
    CheckInsertionOrder(ioHelper, set.GetHostDescriptors().back());

    // Each expression is bound to (channel, controller).
    for (size_t position = 0; position < kExpressionCount; ++position)
    {
        const auto id = first + static_cast<ParamId>(kFirstExpression + position);
        if (*processorId != kSharedRunProcessorId)
            set.GetDescriptorForVelmoraMandatoryParameter(id).mProcessorIndex = *processorId;
        set.SetChannelControllerBinding(id, ExpressionChannel(position), ExpressionKind(position).mController);
    }
    set.SetChannelControllerBinding("VST3_PitchBend", kAnyChannel, kPitchBend);
    set.SetChannelControllerBinding("VST3_AfterTouch", kAnyChannel, kChannelPressure);

    VLOG(kCategory, CLog::kInfo, "[XML] Init Vst Reserved parameters done.");
}

void ContentLoader::AddMandatoryInternalParameters(ParametersParsingHelper& ioHelper)
{
    ParameterDescriptors& set = DescriptorsOf(ioHelper);
    const SMandatoryContext context{set, MainProcessorId(ioHelper), mMidiControllerNames};
    const size_t countBefore = set.GetInternalParamCount();
    const auto add = [&](const SMandatoryParam& inRow)
    { EmplaceParam(ioHelper, [&](ParamDescriptor& ioDescriptor) { FillMandatory(ioDescriptor, inRow, context); }); };

    for (const SMandatoryParam& row : kDeclarableMandatoryParams)
    {
        if (set.FindParamIdByName(row.mName))
            VLOG(kCategory, CLog::kWarning, "Internal parameter ", row.mName,
                 " is automatically added on the ContentLoader - please remove it from the param xml file");
        else
            add(row);
    }

    if (mMappingParams)
    {
        // Each slot holds the index of its target, all bits set for none.
        for (const std::string_view prefix : {"__Mapped__", "__HW_Mapped__"})
            for (int i = 0; i < kMappingSlotCount; ++i)
                EmplaceParam(ioHelper,
                             [&](ParamDescriptor& ioDescriptor)
                             {
                                 ioDescriptor.mName = prefix;
                                 AppendNumber(ioDescriptor.mName, i);
                                 ParamReaders::SetDefaultValue(ioDescriptor, ParamValue::FromInt32(-1));
                                 ioDescriptor.mBehaviourFlags = kSavedInState | kSavedInPreset;
                                 ioDescriptor.mTransmissionMode = TransmissionMode::kNotTransmitted;
                                 ioDescriptor.mMacroMappingFlags |= MacroMappingFlag::kIsMappingParam;
                             });
    }

    for (const SMandatoryParam& row : kLastMandatoryParams)
        add(row);

    // What the engine binding quietly switches off when an engine does not know it.
    set.SetReservedInternalParamCount(set.GetInternalParamCount() - countBefore);
}

} // namespace Velmora::WrapperLib

#include "VST3/BaseController.h"

#include "Remote/RemoteController.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedViewComp.h"
#include "Midi/OutputHWManager.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerConstants.h"
#include "VST3/MessageThread.h"
#include "VelmoraProcessor/ContentLoader.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/PlugInsMixer.h"
#include "VelmoraProcessor/ProcessDataManager.h"
#include "jucevelmoralib/src/core/Performance/PerformanceManagerImpl.h"
#include "jucevelmoralib/src/declarative/Performance/RenderStatisticsSink.h"

#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/platform/HostInfo.h"
#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

// When the library was loaded: "Boot first message" measures from here.
const auto kLibraryLoadTime = std::chrono::steady_clock::now();

constexpr std::string_view kAccessibilityStateFile = "AccessibilityState.txt";

bool PathExists(const std::string& inPath)
{
    std::error_code error;
    return std::filesystem::exists(inPath, error) && !error;
}

} // namespace

BaseController::LoggerUse::LoggerUse()
{
    CLog::GetInstance().AddUser();
}

BaseController::LoggerUse::~LoggerUse()
{
    CLog::GetInstance().ReleaseUser();
}

BaseController::BaseController()
    : mPerformanceManager(std::make_shared<JuceVelmoraLib::Performance::PerformanceManagerImpl>()),
      mRenderStatisticsSink(std::make_unique<JuceVelmoraLib::Performance::RenderStatisticsSink>(*mPerformanceManager)),
      mParamListenerRegistry(std::make_unique<ParamListenerRegistry>([](ParamListenerRegistry::Task inTask)
                                                                     { PostToMessageThread(std::move(inTask)); },
                                                                     [] { return IsOnMessageThread(); })),
      mUndo([](JuceVelmoraLib::UndoSystem::Task inTask) { PostToMessageThread(std::move(inTask)); })
{
    const HostCallScope scope;
    mMessageListener = std::make_unique<BaseControllerMessageListener>(*this);
    VLOG("init", CLog::kDebug, "In : ", "BaseController", ":", __LINE__, " [", "BaseController", "] ",
         static_cast<const void*>(this));

    if (CLog::GetInstance().GetUserCount() == 1)
        PostBootFirstMessage();

    LoadResources(PluginFileNameOf(GetDyLibFullPath()));

    // Not created here: only the accessibility switch writes it.
    const std::string& programData = Resources::GetInstance().GetProgramDataFolder();
    if (!programData.empty())
        mAccessibilityState.SetPath(programData + "/" + std::string(kVendorFolderName) + "/" +
                                    std::string(kAccessibilityStateFile));
}

void BaseController::PostBootFirstMessage()
{
    // The task may run after this controller is gone: it holds the performance manager weakly.
    std::weak_ptr<JuceVelmoraLib::Performance::PerformanceManagerImpl> alive = mPerformanceManager;
    PostToMessageThread(
        [alive]
        {
            if (CLog::GetInstance().GetUserCount() <= 0)
                return;
            if (const auto manager = alive.lock())
            {
                const std::chrono::duration<float> elapsed = std::chrono::steady_clock::now() - kLibraryLoadTime;
                manager->RecordMeasure("Boot first message", "s", elapsed.count());
            }
        });
}

BaseController::~BaseController()
{
    // Held until the last member is gone (it is the first one declared): no posted task or timer
    // runs on the message thread while the members are destroyed.
    try
    {
        mTeardownScope.emplace();
    }
    catch (...)
    {
        // Without memory for the lock the teardown still runs.
    }
    VLOG("exit", CLog::kDebug, "In : ", "BaseController", ":", __LINE__, " [", "~BaseController", "] ",
         static_cast<const void*>(this), " FirstCtorLastDtor::Id ", CLog::GetInstance().GetUserCount());
    // Written out: the condition keeps the text the message has always shown.
    if (GetPlugView() != nullptr)
        CLog::GetInstance().LogConditionFailure("internal", "mPlugView == 0", __FILE__, __LINE__,
                                                "PlugView should have been reset in terminate");
    // Hosts release an instance whose initialisation failed without terminating it: it leaves the
    // running list here, or the last instance's termination would never shut the GUI down. An
    // editor still built keeps the shared look-and-feel it draws with.
    if (RunningInstances::Contains(this))
    {
        try
        {
            if (mEditorHost.HasGuiRoot())
                RunningInstances::Remove(this);
            else
                ShutdownJuceGUI();
        }
        catch (...)
        {
            RunningInstances::Remove(this);
        }
    }
    mRemoteController.reset();
    mSlotTables.LoadingHostParameters().ReleaseAll();
}

tresult PLUGIN_API BaseController::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    QUERY_INTERFACE(iid, obj, Vst::IMidiMapping::iid, Vst::IMidiMapping)
    QUERY_INTERFACE(iid, obj, nks::INKS1Plugin::iid, nks::INKS1Plugin)
    QUERY_INTERFACE(iid, obj, nks::INKSMetadataPlugin::iid, nks::INKSMetadataPlugin)
    return SingleComponentEffect::queryInterface(iid, obj);
}

tresult PLUGIN_API BaseController::openAboutBox(TBool inOnlyCheck)
{
    if (inOnlyCheck)
        return kResultOk;
    // The about box is the editor's "AboutPanel": nothing to show while no editor is open.
    GuardHostCall("openAboutBox", 0,
                  [this]
                  {
                      if (auto* view = dynamic_cast<JucedBaseView*>(GetPlugView()))
                          view->OpenAboutBox();
                      return 0;
                  });
    return kResultOk;
}

// Both come on whatever thread the host calls from: inside the host-call scope they never overlap
// the message thread's changes of the descriptors and the MIDI configuration they read.
tresult PLUGIN_API BaseController::onVendorSpecific(uint32 request, uint64 size, void* data)
{
    return GuardHostCall("onVendorSpecific", static_cast<tresult>(kResultFalse),
                         [&]() -> tresult
                         { return HandleNKSVendorSpecific(request, size, data) ? kResultOk : kResultFalse; });
}

tresult PLUGIN_API BaseController::getMetadata(IBStream* stream)
{
    return GuardHostCall("getMetadata", static_cast<tresult>(kResultFalse),
                         [&]() -> tresult { return GetNKSMetadata(stream) == 0 ? kResultOk : kResultFalse; });
}

std::string BaseController::PluginFileNameOf(std::string_view inPath)
{
    std::string_view name = GetFileName(inPath);
    if (name.starts_with("lib"))
        name.remove_prefix(3);
    return std::string(name);
}

void BaseController::LoadResources(const std::string& inPluginFileName)
{
    const std::string name(RemoveExtension(inPluginFileName));
    Resources& resources = Resources::GetInstance();

    const std::string paramFile = name + ".xml";
    std::string found;
    bool fileStatus = resources.FindFile(paramFile, found, true);
    if (fileStatus)
        mParamXML = found;
    VLOG_CONDITION(fileStatus, "description", "[XML] File not found, unlock and exit.",
                   MakeLogNamedValue("filename", paramFile), VLOG_VALUE(mParamXML));

    found.clear();
    if (resources.FindFile(name + "_actions.xml", found, false))
        mParamActionsXML = found;
    else
    {
        mParamActionsXML.clear();
        VLOG("description", CLog::kNotice, "There's no parameter actions XML.");
    }

    const std::string folder(GetParentFolder(mParamXML));
    mMidiAssignmentsXML = folder + "/controllers/controllers.prefmidi.xml";
    if (!PathExists(mMidiAssignmentsXML))
    {
        mMidiAssignmentsXML = folder + "/controllers/controllers-common.prefmidi.xml";
        if (!PathExists(mMidiAssignmentsXML))
            mMidiAssignmentsXML.clear();
    }

    const std::string guiFile = name + "_gui.xml";
    found.clear();
    fileStatus = resources.FindFile(guiFile, found, true);
    if (fileStatus)
        mGUIXML = found;
    VLOG_CONDITION(fileStatus, "description", "[XML] File not found, unlock and exit.",
                   MakeLogNamedValue("filename_gui", guiFile), VLOG_VALUE(mGUIXML));

    VLOG("description", CLog::kNotice, "Set Resources Folder to : ", folder);
    resources.SetResourcesFolder(folder);

    // The preferences are written: they go to the per-user folder, not beside the (read-only)
    // resources.
    const std::string userFolder = resources.GetUserDataFolder();
    for (Preferences* preferences : {&mSlotTables.Live()[0].mPreferences, &mSlotTables.Loading()[0].mPreferences})
    {
        preferences->SetPreferencesFolder(userFolder);
        // What a save had to set aside is the user's to hear, in the editor.
        preferences->SetNoticeSink([this](const std::string& inTitle, const std::string& inText)
                                   { ShowLibraryNotice(inTitle, inText); });
    }
}

bool BaseController::IsAAXWrapper() const
{
    return mHostName == kAaxWrapperHostName;
}

bool BaseController::IsBusy() const
{
    for (const SlotRecord& slot : mSlotTables.Live())
        if (slot.mBusy)
            return true;
    return mPresetLoading || mStateRestore;
}

bool BaseController::TakeProcessCalledFlag()
{
    return mHostBlocks.TakeProcessCalled();
}

SlotRecord& BaseController::GetSlot(uint32_t inSlot, uint8_t inTableSet)
{
    return mSlotTables.Record(inSlot, inTableSet);
}

SlotData BaseController::MakeSlotData(uint32_t inSlot, uint8_t inTableSet)
{
    return mSlotTables.View(inSlot, inTableSet, mParamListenerRegistry.get());
}

ParamInterface* BaseController::FindParameter(ParamId inParamId, const SlotData& inSlotData, size_t& outTableSize)
{
    outTableSize = 0;
    // Unsigned: an identifier of a lower slot wraps to an index no table holds.
    const uint32_t slotBase = inSlotData.mSlotId * kParamIdsPerSlot;
    SlotRecord* slot = inSlotData.mSlot;
    if (IsInternal(inParamId))
    {
        if (slot != nullptr)
        {
            const uint32_t index = InternalParamIds::GetParamIndex(inParamId) - slotBase;
            outTableSize = slot->mInternalParameters.size();
            if (index < outTableSize)
                return &slot->mInternalParameters[index];
        }
    }
    else if (inSlotData.mSlotId != 0)
    {
        if (slot != nullptr)
        {
            const uint32_t index = inParamId - slotBase;
            outTableSize = slot->mHostParameters.size();
            if (index < outTableSize && slot->mHostParameters[index])
                return slot->mHostParameters[index].get();
        }
    }
    else if (inSlotData.mVstParameters != nullptr)
    {
        outTableSize = static_cast<size_t>(inSlotData.mVstParameters->GetCount());
        if (inParamId < outTableSize)
            if (VstParam* parameter = inSlotData.mVstParameters->GetByIndex(static_cast<int32>(inParamId)))
                return parameter;
    }

    VLOG("internal", CLog::kError, "Param not found (wrong id) ", MakeLogNamedValue("inParamId", inParamId),
         MakeLogNamedValue("InternalParamIds::GetParamIndex(inParamId)", InternalParamIds::GetParamIndex(inParamId)),
         MakeLogNamedValue("inSlotData.mSlot->mInternalParameters.size()",
                           slot != nullptr ? slot->mInternalParameters.size() : size_t{0}),
         MakeLogNamedValue("inSlotData.mVstParameters->getParameterCount()",
                           inSlotData.mVstParameters != nullptr ? inSlotData.mVstParameters->GetCount() : 0),
         MakeLogNamedValue("inSlotData.mSlot->mInstrumentUI",
                           slot != nullptr ? std::string_view(slot->mInstrumentUI) : std::string_view{}),
         MakeLogNamedValue("inSlotData.mSlotId", inSlotData.mSlotId));
    return nullptr;
}

ParamInterface* BaseController::FindParameter(ParamId inParamId, const SlotData& inSlotData)
{
    size_t tableSize = 0;
    return FindParameter(inParamId, inSlotData, tableSize);
}

void BaseController::ShutdownJuceGUI()
{
    const bool listed = RunningInstances::Remove(this);
    const int running = RunningInstances::GetCount();
    if (running > 0)
    {
        // The GUI stays for the others: an error only for an instance that was never listed.
        if (!listed)
            VLOG("gui", CLog::kError, "JUCE shutdowned asked, still ", running, " running.");
        return;
    }
    VLOG("gui", CLog::kNotice, "JUCE SHUTDOWN GUI ", running, " instance");
    ForgetSharedLookAndFeel();
    CSingleton<JuceVelmoraLib::ALookAndFeel>::DestroyInstance();
    CSingleton<JuceVelmoraLib::VelmoraImageManager>::DestroyInstance();
}

bool BaseController::IsPitchBendController(int inCC) const
{
    return inCC == Vst::kPitchBend;
}

bool BaseController::IsAftertouchController(int inCC) const
{
    return inCC == Vst::kAfterTouch;
}

bool BaseController::CheckAssignmentDimensions(int inNbChannels, int inNbControllersPerChannel) const
{
    return inNbChannels == JuceVelmoraLib::MidiAssignmentConfig::kNbChannels &&
           inNbControllersPerChannel == JuceVelmoraLib::MidiAssignmentConfig::kNbControllersPerChannel;
}

bool BaseController::IsMidiAssignModeOn() const
{
    return mMidiLearn.Learn().IsActive();
}

void BaseController::SetMidiAssignMode(bool inOn)
{
    const ParamId id = GetMidiAssignParamId();
    if (id != kNoParamId)
        SetParamValue(ChangeSource::kController, id, ParamValue(inOn ? 1.0f : 0.0f));
}

void BaseController::SetParamIdSelectedForMidiCCAssignment(uint32_t inParamId, bool inFlag)
{
    if (const std::optional<ParamId> selected = GetReservedParamId(
            ReservedFamily::kMandatoryInternal, MandatoryInternal::kCurrentParamIdSelectedForMidiCCAssignment, 0))
        SetParamValue(ChangeSource::kController, *selected,
                      ParamValue(inParamId == kNoParamId ? -1.0f : static_cast<float>(inParamId)));
    NotifyParamSelectedForMidiCCAssignment(inParamId, inFlag);
}

uint32_t BaseController::GetMidiAssignParamId() const
{
    return GetReservedParamId(ReservedFamily::kMandatoryInternal, MandatoryInternal::kMidiAssign, 0)
        .value_or(kNoParamId);
}

uint32_t BaseController::GetParamIdMidiAssignmentChangedParamId() const
{
    return GetReservedInternalParamInterfaceConst(MandatoryInternal::kParamIdMidiAssignmentChanged, 0).GetId();
}

std::string BaseController::GetParamName(uint32_t inParamId) const
{
    const uint32_t slot = SlotOf(inParamId);
    if (slot >= mSlotNb)
        return ParamDescriptor::GetDefault().mName;
    return InstrumentParamDescArray::GetInstance()
        .GetDescriptor(mSlotTables.Live()[slot].instrumentId, LocalIdOf(inParamId))
        .mName;
}

bool BaseController::IsKnownParamId(uint32_t inParamId) const
{
    // What a slot of 1 or 2 plays now says nothing of the instrument an assignment was learned on.
    const uint32_t slot = SlotOf(inParamId);
    if (slot > 0 && slot < mSlotNb)
        return true;
    return IMidiAssignmentManager::IsKnownParamId(inParamId);
}

void BaseController::OnPresetManagerChanged() {}

void BaseController::OnCurrentPresetChanged()
{
    // The end of a load, from wherever it came: the controller's light and page take the new preset,
    // whether or not an editor is open to ask for them.
    mHardware.RefreshSaveIndicator();
    mHardware.ShowLoadedPreset();
}

void BaseController::OnPresetLoadingDone()
{
    // A preset loaded from the editor, the browser or a controller changed the values behind the
    // host's back: it reads them all again. A state the host restores it reads itself.
    if (componentHandler != nullptr && IsInitialized() && !mStateRestore)
    {
        RequestHostValuesReread();
        mHostReadsValuesAgain = true;
    }
}

void BaseController::RestartAfterLateHostValue()
{
    if (!mHostReadsValuesAgain)
        return;
    mHostReadsValuesAgain = false;
    // A host may hand on a value it set before it read the load's values (JUCE's hosting keeps a
    // value set off its message thread until its next tick): the plug-in then plays that value while
    // the host shows the load's.
    PostHostValuesReread();
}

void BaseController::PostHostValuesReread()
{
    if (mHostRereadPosted)
        return;
    // After the host's call has returned: one read for what several calls need.
    mHostRereadPosted = PostToMessageThread(
        [this, alive = GetAliveToken()]
        {
            if (alive.expired())
                return;
            mHostRereadPosted = false;
            RequestHostValuesReread();
        });
}

void BaseController::RequestHostValuesReread()
{
    if (componentHandler == nullptr || !IsInitialized())
        return;
    mHostRereadAskedOutsideCalls = !HostCallScope::IsActive();
    componentHandler->restartComponent(Vst::kParamValuesChanged);
}

void BaseController::RepeatHostRereadAskedOutsideCalls()
{
    if (mHostRereadAskedOutsideCalls)
        RequestHostValuesReread();
}

void BaseController::OnPresetPartChanged(const JuceVelmoraLib::PresetDataId& /*inId*/, int /*inSlot*/, int /*inPart*/)
{
    mHardware.SetSaveIndicator();
}

void BaseController::OnPresetModifiedChanged()
{
    // A save clears the mark as well as an edit sets it: the light follows the mark both ways.
    mHardware.RefreshSaveIndicator();
}

} // namespace Velmora::WrapperLib

// The controller's side of the editor: creating the view, loading the GUI description once per
// instance, the version notice, the editor's notifications, its visibility and rebuilds.

#include "Midi/OutputHWManager.h"
#include "VST3/BaseController.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedViewComp.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerConstants.h"
#include "VST3/HostDetection.h"
#include "VelmoraProcessor/ReservedParamIds.h"
#include "jucevelmoralib/src/core/Performance/PerformanceManagerImpl.h"
#include "jucevelmoralib/src/declarative/Performance/RenderStatisticsSink.h"

#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/platform/HostInfo.h"
#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowser.h"

#include <atomic>
#include <chrono>

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

// When the library's static data was set up: the first editor's opening is measured from here.
const std::chrono::steady_clock::time_point kLibraryLoadTime = std::chrono::steady_clock::now();
std::atomic<bool> sFirstEditorReported{false};

} // namespace

void BaseController::SetCaseChecking(bool inOn)
{
    for (JuceVelmoraLib::CaseChecker* checker :
         {static_cast<JuceVelmoraLib::CaseChecker*>(&CSingleton<JuceVelmoraLib::VelmoraImageManager>::GetInstance()),
          static_cast<JuceVelmoraLib::CaseChecker*>(&CSingleton<JuceVelmoraLib::AFont>::GetInstance())})
    {
        checker->SetEnabled(inOn);
        if (!inOn)
            checker->ClearCache();
    }
}

std::string BaseController::VersionMismatchMessage(std::string_view inInstrument, std::string_view inResources)
{
    std::string text = "The instrument version (";
    text.append(inInstrument).append(") does not match its resources version (").append(inResources).append(").");
    text += "\n\nTo resolve this issue:\n";
    text += "- Open your installation manager and check the plug-in folders in its settings.\n";
    text += "- Make sure the VST paths matches the plugin folder defined in your DAW.\n";
    text += "- Reinstall the instrument from your installation manager.";
    return text;
}

void BaseController::CreateViewComp()
{
    mViewComp.reset();
    mViewComp = std::make_unique<JucedViewComp>(JucedViewComp::kName);
    mViewComp->SetStatisticsSink(mRenderStatisticsSink.get());
}

bool BaseController::LoadGUIDescription(bool inValidation)
{
    InstallSharedLookAndFeel();
    mSlots[0].mPreferences.Load();
    // The builder refers to the tree it built: it goes first, and an open view forgets it.
    auto* openView = dynamic_cast<JucedBaseView*>(mPlugView);
    if (openView != nullptr)
        openView->SetBuilder(nullptr);
    // The parts' GUIs live inside the old tree: they are taken apart before it goes.
    DestroyGUI(1, false);
    DestroyGUI(2, false);
    mUIBuilders[0].reset();
    CreateViewComp();
    CreateUIBuilder(0, {}, mViewComp.get());
    DeclarativeUI::UIBuilder* builder = mUIBuilders[0].get();
    if (builder == nullptr)
        return false;
    builder->GetShared().mVendorCallbackHost = HostTakesVendorMessages();

    std::string path = mGUIXML;
    if (path.empty())
    {
        const std::string name = std::string(RemoveExtension(GetFileName(GetDyLibFullPath()))) + "_gui.xml";
        if (!Resources::GetInstance().FindFile(name, path, false, true))
        {
            VLOG("description", CLog::kError, "[XML] File not found ", name);
            path.clear();
        }
    }
    SetCaseChecking(inValidation);
    const uint64_t mode = inValidation ? 6 : 2;
    builder->SetOptions(mode);
    builder->GetShared().mRecordUsedTags = inValidation;
    builder->GetShared().mStandalone = mHostName == kStandaloneHostName;
    builder->GetShared().mHostKind = mHostFamily;
    builder->GetShared().mProgramVersion = std::string(kInstrumentVersion);
    // The sample widgets take their sample root from slot 0's samples manager.
    builder->GetShared().mSamplesManager = static_cast<ISamplesManager*>(mSlots[0].mActions.mSamplesManager.get());
    // The bundle's resource folders are registered already; the product is no instrument key.
    const bool built = builder->BuildUI(path, {}, {}, false, nullptr);
    HandSamplesManagersToEditor(builder->GetShared());

    if (mResourcesVersion != kInstrumentVersion)
    {
        const std::string message = VersionMismatchMessage(kInstrumentVersion, mResourcesVersion);
        VLOG("init", CLog::kError, message);
        if (!Resources::IsWrapperLibTestBinary())
            builder->SetLastError(message);
    }
    SetCaseChecking(false);

    if (JucedBaseView* view = openView)
    {
        // A rebuild: the open view takes the new builder and the new tree.
        view->SetBuilder(builder);
        view->SetViewComp(mViewComp.get());
        mViewComp->SetBaseView(view);
        // The new tree is built at the description's own size: it takes the editor's size again.
        if (const std::optional<ParamId> sizeId = GetReservedInstrumentParamId(ReservedInternal::kGuiSize, 0))
        {
            const ParamDescriptor& descriptor = GetParamDescriptor(*sizeId);
            if (descriptor.GetItemCount() > 0)
                builder->SetResolution(
                    descriptor.mItemList
                        ->mTexts[static_cast<size_t>(ItemIndex(GetParamValue(*sizeId), descriptor.GetItemCount()))]);
        }
        view->setBounds(0, 0, view->getWidth(), view->getHeight());
    }
    if (mViewComp != nullptr)
    {
        mViewComp->EmitGuiLoaded();
        if (mMessageListener)
            mMessageListener->StartTimer(BaseControllerMessageListener::kEditorFocusTimer);
    }
    return built;
}

void BaseController::OnEditorFocusTimer()
{
    const auto focusInside = [this]
    {
        const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr && (focused == mViewComp.get() || mViewComp->isParentOf(focused));
    };
    if (mViewComp == nullptr || focusInside())
    {
        mMessageListener->StopTimer(BaseControllerMessageListener::kEditorFocusTimer);
        return;
    }
    // A view not yet on the screen cannot take the focus: the next tick asks again.
    if (!mViewComp->isShowing())
        return;
    mViewComp->grabKeyboardFocus();
    // Taken: stop at once. A tick later, an editor opened at the same moment may have taken it in
    // between, and the two would trade it back and forth before they settle.
    if (focusInside())
        mMessageListener->StopTimer(BaseControllerMessageListener::kEditorFocusTimer);
}

IPlugView* PLUGIN_API BaseController::createView(FIDString /*inName*/)
{
    return GuardHostCall("createView", static_cast<IPlugView*>(nullptr),
                         [this]() -> IPlugView* { return createView(); });
}

std::function<void(std::string_view, std::string_view, float)> BaseController::MeasureRecorder() const
{
    return [manager = mPerformanceManager](std::string_view inName, std::string_view inUnit, float inValue)
    {
        if (manager)
            manager->RecordMeasure(inName, inUnit, inValue);
    };
}

JucedBaseView* BaseController::createView()
{
    const Performance::ScopedTimer timer("BaseController::createView", CLog::kNotice, MeasureRecorder());
    mSlots[0].mBusy = true;
    mParamMappingMgr.SetMappingsActive(true);
    const auto endBusy = [this]
    {
        if (mSlots[0].mBusy || mSlots[1].mBusy || mSlots[2].mBusy)
        {
            mSlots[0].mBusy = false;
            mParamMappingMgr.SetMappingsActive(false);
        }
    };
    struct EndBusy
    {
        const decltype(endBusy)& mEnd;
        ~EndBusy() { mEnd(); }
    } endBusyScope{endBusy};

    VLOG("init", CLog::kDebug, "In : ", "BaseController::createView");
    bool loaded = true;
    if (mViewComp == nullptr || mUIBuilders[0] == nullptr)
        loaded = LoadGUIDescription(false);
    JucedBaseView* view = nullptr;
    try
    {
        ViewRect rect(0, 0, mViewComp->getWidth(), mViewComp->getHeight());
        view = new JucedBaseView(this, &rect, mUIBuilders[0].get(), mViewComp.get(), loaded);
        mPlugView = view;
        mViewComp->SetBaseView(view);
        if (!loaded)
            view->SetGuiLoaded(false);

        float guiSize = 0.0f;
        const std::optional<ParamId> sizeId = GetReservedInstrumentParamId(ReservedInternal::kGuiSize, 0);
        if (mSlots[0].mPreferences.GetFloatPref("GUI Size", guiSize) && sizeId)
        {
            ParamValue value(guiSize);
            SetParamValue(ChangeSource::kController, *sizeId, value);
        }
        else
            mUIBuilders[0]->SelectResolutionForDisplay();

        mViewComp->FitBaseView();
        RunDeferredEditorTasks();
        StartNKSColourTimer();
    }
    catch (const std::exception& inError)
    {
        VLOG("internal", CLog::kError, "exception caught when creating view :", inError.what());
    }
    catch (...)
    {
        VLOG("internal", CLog::kError, "non std exception caught when creating view");
    }
    if (mPlugView == nullptr)
    {
        VLOG("gui", CLog::kError, "gui not loaded");
        return nullptr;
    }
    VLOG("init", CLog::kDebug, "Out : ", "BaseController::createView");
    // A GUI description without its popup is reported, but the host still gets its editor.
    if (!mSampleRateSupported.load())
        try
        {
            NotifySamplerateUnsupported();
        }
        catch (const std::exception& inError)
        {
            VLOG("gui", CLog::kError, "Unsupported sample rate notice not shown: ", inError.what());
        }
    if (const std::optional<ParamId> hostType = GetReservedInternalParamId(MandatoryInternal::kPluginHostType, 0))
    {
        ParamValue value(static_cast<float>(GetHostName()) * (1.0f / 47.0f));
        SetParamValue(ChangeSource::kController, *hostType, value);
    }
    if (mPerformanceManager && !sFirstEditorReported.exchange(true))
        mPerformanceManager->RecordMeasure(
            "First CreateView finished", "s",
            static_cast<float>(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - kLibraryLoadTime).count()));
    return view;
}

bool BaseController::HasMainUIBuilder() const
{
    return mUIBuilders[0] != nullptr;
}

IMessagePopup* BaseController::FindMessagePopup()
{
    if (mUIBuilders[0] == nullptr || !mEditorPopup.Attach(*mUIBuilders[0]))
    {
        mEditorPopup.Detach();
        return nullptr;
    }
    return &mEditorPopup;
}

bool BaseController::HasGuiRoot() const
{
    return mViewComp != nullptr;
}

JuceVelmoraLib::StandaloneHostNotifier* BaseController::GetGuiRootNotifier()
{
    if (mViewComp == nullptr)
        return nullptr;
    return dynamic_cast<JuceVelmoraLib::StandaloneHostNotifier*>(mViewComp->GetBaseView());
}

void BaseController::ShowMissingFilesPopup()
{
    if (mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    JuceVelmoraLib::PresetBrowserController* browser = mPresetManager->GetPresetBrowserController();
    if (auto* view = dynamic_cast<JuceVelmoraLib::PresetBrowser*>(browser->GetBrowserView()))
        view->DisplayMissingFilePopup();
}

bool BaseController::BeginEditorRebuild()
{
    if (mSlots[0].mBusy || mPresetLoading || mStateRestore)
        return false;
    mSlots[0].mBusy = true;
    mParamMappingMgr.SetMappingsActive(true);
    return true;
}

void BaseController::EndEditorRebuild()
{
    mSlots[0].mBusy = false;
    mParamMappingMgr.SetMappingsActive(false);
}

void BaseController::RefreshHardwareDisplay()
{
    if (mOutputHWManager && mOutputHWManager->NeedsDisplayRefresh())
        mOutputHWManager->Guarded("RefreshDisplay", [this] { mOutputHWManager->RefreshDisplay(); });
}

bool BaseController::RebuildGUI()
{
    auto* view = dynamic_cast<JucedBaseView*>(mPlugView);
    if (view == nullptr)
        return false;
    mSlots[0].mBusy = true;
    mParamMappingMgr.SetMappingsActive(true);
    int result = 0;
    try
    {
        result = view->Rebuild();
    }
    catch (...)
    {
        mSlots[0].mBusy = false;
        mParamMappingMgr.SetMappingsActive(false);
        throw;
    }
    mSlots[0].mBusy = false;
    mParamMappingMgr.SetMappingsActive(false);
    return result != 0;
}

void BaseController::SetGuiVisible(bool inVisible)
{
    mEditorVisibility.Show(0, inVisible);
    if (!IsInitialized())
        return;
    if (const std::optional<ParamId> id = GetReservedInternalParamId(MandatoryInternal::kGuiVisible, 0))
    {
        ParamValue value(inVisible ? 1.0f : 0.0f);
        SetParamValue(ChangeSource::kController, *id, value);
    }
}

void BaseController::editorAttached(Vst::EditorView* /*inView*/)
{
    VLOG("init", CLog::kDebug, "In : ", "BaseController::editorAttached");
    SetGuiVisible(true);
}

void BaseController::editorRemoved(Vst::EditorView* /*inView*/)
{
    VLOG("exit", CLog::kDebug, "In : ", "BaseController::editorRemoved");
    SetGuiVisible(false);
}

void BaseController::editorDestroyed(Vst::EditorView* inView)
{
    VLOG("exit", CLog::kDebug, "In : ", "BaseController::editorDestroyed");
    if (inView == nullptr)
    {
        VLOG_AT("gui", CLog::kError, "inView is null");
        if (mPlugView == nullptr)
        {
            VLOG_AT("gui", CLog::kError, "mPlugView already destroyed and null");
            return;
        }
        VLOG_AT("gui", CLog::kWarning, "mPlugView != null but inView == null -> we delete mPlugView anyway");
    }
    else if (mPlugView == nullptr)
    {
        VLOG_AT("gui", CLog::kError, "mPlugView already destroyed and null");
        return;
    }
    mPlugView = nullptr;
    if (mViewComp != nullptr)
        mViewComp->SetBaseView(nullptr);
    VLOG("exit", CLog::kDebug, "Out : ", "BaseController::editorDestroyed");
}

} // namespace Velmora::WrapperLib

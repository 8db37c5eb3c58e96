// The controller's side of the editor: creating the view, loading the GUI description once per
// instance, the version notice, the editor's notifications and its rebuilds.

#include "VST3/EditorHost.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedViewComp.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerConstants.h"
#include "VST3/HostDetection.h"
#include "VelmoraProcessor/ReservedParamIds.h"
#include "jucevelmoralib/src/core/Performance/PerformanceManagerImpl.h"
#include "jucevelmoralib/src/core/Store/LumaketController.h"
#include "jucevelmoralib/src/declarative/Performance/RenderStatisticsSink.h"

#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/platform/HostInfo.h"
#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include <atomic>
#include <chrono>

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

// When the library's static data was set up: the first editor's opening is measured from here.
const std::chrono::steady_clock::time_point kLibraryLoadTime = std::chrono::steady_clock::now();
std::atomic<bool> sFirstEditorReported{false};

} // namespace

EditorHost::EditorHost(BaseController& ioController, JuceVelmoraLib::Performance::RenderStatisticsSink* inStatistics)
    : mController(ioController), mStatistics(inStatistics)
{
}

EditorHost::~EditorHost() = default;

void EditorHost::SetCaseChecking(bool inOn)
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

std::string EditorHost::VersionMismatchMessage(std::string_view inInstrument, std::string_view inResources)
{
    std::string text = "The instrument version (";
    text.append(inInstrument).append(") does not match its resources version (").append(inResources).append(").");
    text += "\n\nTo resolve this issue:\n";
    text += "- Open your installation manager and check the plug-in folders in its settings.\n";
    text += "- Make sure the VST paths matches the plugin folder defined in your DAW.\n";
    text += "- Reinstall the instrument from your installation manager.";
    return text;
}

void EditorHost::CreateViewComp()
{
    mViewComp.reset();
    mViewComp = std::make_unique<JucedViewComp>(JucedViewComp::kName);
    mViewComp->SetStatisticsSink(mStatistics);
    // A reopened editor swaps its frames by the limit chosen before.
    mViewComp->SetFrameLimit(mController.GetFrameLimit());
}

bool EditorHost::LoadGUIDescription(bool inValidation)
{
    InstallSharedLookAndFeel();
    mController.GetPreferences(0).Load();
    // The builder refers to the tree it built: it goes first, and an open view forgets it.
    auto* openView = dynamic_cast<JucedBaseView*>(mPlugView);
    if (openView != nullptr)
        openView->SetBuilder(nullptr);
    // The parts' GUIs live inside the old tree: they are taken apart before it goes.
    mController.DestroyGUI(1, false);
    mController.DestroyGUI(2, false);
    mUIBuilders[0].reset();
    CreateViewComp();
    mController.CreateUIBuilder(0, {}, mViewComp.get());
    DeclarativeUI::UIBuilder* builder = mUIBuilders[0].get();
    if (builder == nullptr)
        return false;
    builder->GetShared().mVendorCallbackHost = mController.HostTakesVendorMessages();

    std::string path = mController.GetGUIXML();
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
    builder->SetMeasureRecorder(mController.MeasureRecorder());
    builder->GetShared().mRecordUsedTags = inValidation;
    builder->GetShared().mStandalone = mController.GetHostApplicationName() == kStandaloneHostName;
    builder->GetShared().mHostKind = mController.GetHostFamily();
    builder->GetShared().mProgramVersion = std::string(kInstrumentVersion);
    // The sample widgets take their sample root from slot 0's samples manager.
    builder->GetShared().mSamplesManager =
        static_cast<ISamplesManager*>(mController.GetSlot(0).mActions.mSamplesManager.get());
    // The old tree is gone: the store's controller must not keep its views or its pack page.
    if (JuceVelmoraLib::IPresetManager* presets = mController.GetPresetManager();
        presets != nullptr && presets->HasPresetBrowserController())
        if (auto* store = dynamic_cast<JuceVelmoraLib::LumaketController*>(presets->GetPresetBrowserController()))
            store->ClearStoreBindings();
    // The bundle's resource folders are registered already; the product is no instrument key.
    const bool built = builder->BuildUI(path, {}, {}, false, nullptr);
    mController.HandSamplesManagersToEditor(builder->GetShared());

    const std::string& resourcesVersion = mController.GetResourcesVersion();
    if (resourcesVersion != kInstrumentVersion)
    {
        const std::string message = VersionMismatchMessage(kInstrumentVersion, resourcesVersion);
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
        if (const std::optional<ParamId> sizeId =
                mController.GetReservedInstrumentParamId(ReservedInternal::kGuiSize, 0))
        {
            const ParamDescriptor& descriptor = mController.GetParamDescriptor(*sizeId);
            if (descriptor.GetItemCount() > 0)
                builder->SetResolution(descriptor.mItemList->mTexts[static_cast<size_t>(
                    BaseController::ItemIndex(mController.GetParamValue(*sizeId), descriptor.GetItemCount()))]);
        }
        view->setBounds(0, 0, view->getWidth(), view->getHeight());
    }
    if (mViewComp != nullptr)
    {
        mViewComp->EmitGuiLoaded();
        mController.GetMessageListener().StartTimer(BaseControllerMessageListener::kEditorFocusTimer);
    }
    return built;
}

void EditorHost::OnFocusTimer()
{
    const auto focusInside = [this]
    {
        const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr && (focused == mViewComp.get() || mViewComp->isParentOf(focused));
    };
    if (mViewComp == nullptr || focusInside())
    {
        mController.GetMessageListener().StopTimer(BaseControllerMessageListener::kEditorFocusTimer);
        return;
    }
    // A view not yet on the screen cannot take the focus: the next tick asks again.
    if (!mViewComp->isShowing())
        return;
    mViewComp->grabKeyboardFocus();
    // Taken: stop at once. A tick later, an editor opened at the same moment may have taken it in
    // between, and the two would trade it back and forth before they settle.
    if (focusInside())
        mController.GetMessageListener().StopTimer(BaseControllerMessageListener::kEditorFocusTimer);
}

JucedBaseView* EditorHost::CreateView()
{
    const Performance::ScopedTimer timer("BaseController::createView", CLog::kNotice, mController.MeasureRecorder());
    SlotRecord& mainSlot = mController.GetSlot(0);
    ParamMappingMgr& mappings = mController.GetParamMappingMgr();
    mainSlot.mBusy = true;
    mappings.SetMappingsActive(true);
    const auto endBusy = [this, &mainSlot, &mappings]
    {
        if (mainSlot.mBusy || mController.GetSlot(1).mBusy || mController.GetSlot(2).mBusy)
        {
            mainSlot.mBusy = false;
            mappings.SetMappingsActive(false);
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
        view = new JucedBaseView(&mController, &rect, mUIBuilders[0].get(), mViewComp.get(), loaded);
        // A host may ask again before it lets the first view go: that one gives the editor up, so
        // that it keeps no builder a rebuild deletes and no slot view the new one shows.
        if (auto* older = dynamic_cast<JucedBaseView*>(mPlugView))
        {
            older->SetBuilder(nullptr);
            older->SetViewComp(nullptr);
        }
        mPlugView = view;
        mViewComp->SetBaseView(view);
        if (!loaded)
            view->SetGuiLoaded(false);

        float guiSize = 0.0f;
        const std::optional<ParamId> sizeId = mController.GetReservedInstrumentParamId(ReservedInternal::kGuiSize, 0);
        if (mainSlot.mPreferences.GetFloatPref("GUI Size", guiSize) && sizeId)
        {
            ParamValue value(guiSize);
            mController.SetParamValue(ChangeSource::kController, *sizeId, value);
        }
        else
            mUIBuilders[0]->SelectResolutionForDisplay();

        mViewComp->PushSizeToBaseView();
        mController.RunDeferredEditorTasks();
        mController.StartNKSColourTimer();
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
    if (!mController.IsSampleRateSupported())
        try
        {
            mController.NotifySamplerateUnsupported();
        }
        catch (const std::exception& inError)
        {
            VLOG("gui", CLog::kError, "Unsupported sample rate notice not shown: ", inError.what());
        }
    if (const std::optional<ParamId> hostType =
            mController.GetReservedInternalParamId(MandatoryInternal::kPluginHostType, 0))
    {
        ParamValue value(static_cast<float>(GetHostName()) * (1.0f / 47.0f));
        mController.SetParamValue(ChangeSource::kController, *hostType, value);
    }
    if (!sFirstEditorReported.exchange(true))
        mController.GetPerformanceManager().RecordMeasure(
            "First CreateView finished", "s",
            static_cast<float>(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - kLibraryLoadTime).count()));
    return view;
}

IMessagePopup* EditorHost::FindMessagePopup()
{
    if (mUIBuilders[0] == nullptr || !mEditorPopup.Attach(*mUIBuilders[0]))
    {
        mEditorPopup.Detach();
        return nullptr;
    }
    return &mEditorPopup;
}

JuceVelmoraLib::StandaloneHostNotifier* EditorHost::GetGuiRootNotifier()
{
    if (mViewComp == nullptr)
        return nullptr;
    return dynamic_cast<JuceVelmoraLib::StandaloneHostNotifier*>(mViewComp->GetBaseView());
}

bool EditorHost::BeginEditorRebuild()
{
    SlotRecord& mainSlot = mController.GetSlot(0);
    if (mainSlot.mBusy || mController.IsPresetLoadingFlagSet() || mController.IsRestoringState())
        return false;
    mainSlot.mBusy = true;
    mController.GetParamMappingMgr().SetMappingsActive(true);
    return true;
}

void EditorHost::EndEditorRebuild()
{
    mController.GetSlot(0).mBusy = false;
    mController.GetParamMappingMgr().SetMappingsActive(false);
}

bool EditorHost::RebuildGUI()
{
    auto* view = dynamic_cast<JucedBaseView*>(mPlugView);
    if (view == nullptr)
        return false;
    SlotRecord& mainSlot = mController.GetSlot(0);
    ParamMappingMgr& mappings = mController.GetParamMappingMgr();
    mainSlot.mBusy = true;
    mappings.SetMappingsActive(true);
    int result = 0;
    try
    {
        result = view->Rebuild();
    }
    catch (...)
    {
        mainSlot.mBusy = false;
        mappings.SetMappingsActive(false);
        throw;
    }
    mainSlot.mBusy = false;
    mappings.SetMappingsActive(false);
    return result != 0;
}

bool EditorHost::IsFormerView(const Vst::EditorView* inView) const noexcept
{
    return inView != nullptr && mPlugView != nullptr && inView != mPlugView;
}

void EditorHost::EditorAttached(const Vst::EditorView* inView)
{
    VLOG("init", CLog::kDebug, "In : ", "BaseController::editorAttached");
    if (!IsFormerView(inView))
        mController.SetGuiVisible(true);
}

void EditorHost::EditorRemoved(const Vst::EditorView* inView)
{
    VLOG("exit", CLog::kDebug, "In : ", "BaseController::editorRemoved");
    // A view the editor has left says nothing about the one on screen.
    if (!IsFormerView(inView))
        mController.SetGuiVisible(false);
}

void EditorHost::EditorDestroyed(Vst::EditorView* inView)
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
    else if (inView != mPlugView)
    {
        // An older view, given up when the host asked for the open one: the open one stays.
        VLOG("exit", CLog::kDebug, "Out : ", "BaseController::editorDestroyed");
        return;
    }
    mPlugView = nullptr;
    if (mViewComp != nullptr)
        mViewComp->SetBaseView(nullptr);
    VLOG("exit", CLog::kDebug, "Out : ", "BaseController::editorDestroyed");
}

void EditorHost::SetUIBuilder(uint32_t inSlot, std::unique_ptr<DeclarativeUI::UIBuilder> inBuilder)
{
    mUIBuilders[inSlot] = std::move(inBuilder);
}

void EditorHost::ResetUIBuilder(uint32_t inSlot)
{
    mUIBuilders[inSlot].reset();
}

void EditorHost::ForgetView()
{
    if (auto* view = dynamic_cast<JucedBaseView*>(mPlugView))
        view->SetBuilder(nullptr);
    mPlugView = nullptr;
}

void EditorHost::ReleaseGui()
{
    // The parts' pieces go back into their own trees before their builders go.
    mController.DestroyGUI(1, false);
    mController.DestroyGUI(2, false);
    mUIBuilders[1].reset();
    mUIBuilders[2].reset();
    mUIBuilders[0].reset();
    mViewComp.reset();
}

} // namespace Velmora::WrapperLib

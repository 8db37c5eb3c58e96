// The GUIs of parts 1 and 2 inside the main GUI: building one from its instrument's file with the
// toolbars and settings panel moved into the main GUI, tearing it down with every moved piece handed
// back, and the opening of a part with its splash.

#include "VST3/PartEditors.h"

#include "VST3/BaseController.h"

#include "GUI/JucedViewComp.h"
#include "Params/InstrumentTable.h"
#include "VST3/ControllerConstants.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/status/MessageManager.h"

#include <juce_opengl/juce_opengl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velmora::WrapperLib {

namespace {

using DeclarativeUI::SmartComponent;

// The instruments that are variations of another one: they get no light view.
constexpr std::array<uint32_t, 11> kVariationInstrumentKeys = {1, 3, 4, 6, 7, 8, 9, 16, 17, 18, 28};
constexpr uint32_t kNoColour = 0x00FFFFFFu;
constexpr int kSplashWaitMs = 100;

std::string SlotText(std::string_view inBefore, uint32_t inSlot, std::string_view inAfter)
{
    return std::string(inBefore) + std::to_string(inSlot) + std::string(inAfter);
}

SmartComponent* Named(DeclarativeUI::UIBuilder* inBuilder, std::string_view inName)
{
    return inBuilder != nullptr ? inBuilder->GetComponent(inName) : nullptr;
}

// The rendering context nearest up the component's drawable chain.
JuceVelmoraLib::VelmoraContext* ContextServing(const SmartComponent& inComponent)
{
    for (const JuceVelmoraLib::IDrawable* drawable = &inComponent; drawable != nullptr;
         drawable = drawable->GetParent())
        if (drawable->GetContext() != nullptr)
            return drawable->GetContext();
    return nullptr;
}

// The toolbar shrinks to its content and sits at the container's right, vertically centred, with a
// right margin of a quarter of its height.
void PlaceToolbar(SmartComponent& ioToolbar, const SmartComponent& inContainer)
{
    int content = 0;
    for (const auto& entry : ioToolbar.GetChildEntries())
        if (entry.mChild != nullptr)
            content = std::max(content, entry.mChild->getRight());
    const int height = ioToolbar.getHeight();
    const int y = (inContainer.getHeight() - height) / 2;
    ioToolbar.setBounds(inContainer.getWidth() - content - height / 4, y > 0 ? y : 0, content, height);
}

// Moves the released piece into the container (JUCE child at the end of the z-order, then smart child).
void Place(SmartComponent& ioContainer, std::unique_ptr<SmartComponent> inPiece)
{
    SmartComponent& piece = *inPiece;
    piece.setVisible(true);
    ioContainer.addAndMakeVisible(piece);
    ioContainer.AddSmartChild(std::move(inPiece));
}

// A colour attribute of the component's vocabulary, set through its setter; unknown names change
// nothing.
void SetColourAttribute(SmartComponent& ioComponent, const std::string& inName, juce::Colour inColour)
{
    const auto& definitions = ioComponent.GetAttributesMap().GetDefinitions();
    const auto found = definitions.find(inName);
    if (found != definitions.end() && found->second.mSetter)
        found->second.mSetter(ioComponent, JuceVelmoraLib::AttributeValue(inColour));
}

uint32_t NamedColour(const DeclarativeUI::UIBuilder& inBuilder, std::string_view inName)
{
    const auto& colours = inBuilder.GetShared().GetColourConstants();
    const auto found = colours.find(inName);
    return found == colours.end() ? 0u : found->second;
}

// The name of the part's variation, which names its splash image; empty without one.
std::string PartGuiVariation(uint32_t inKey, int32_t inVariation)
{
    const JuceVelmoraLib::InstrumentVariationInfo* variations = JuceVelmoraLib::FindInstrumentVariations(inKey);
    if (variations == nullptr || inVariation < 0 ||
        static_cast<size_t>(inVariation) >= variations->mVariationNames.size())
        return {};
    return std::string(variations->mVariationNames[static_cast<size_t>(inVariation)]);
}

} // namespace

bool PartEditors::Build(uint32_t inSlot, const std::string& inInstrumentName, bool inLight, bool inCheckLetterCase)
{
    const uint32_t key = GetInstrumentKeyFromName(inInstrumentName);
    if (inLight && std::find(kVariationInstrumentKeys.begin(), kVariationInstrumentKeys.end(), key) !=
                       kVariationInstrumentKeys.end())
        return true;
    if (inSlot == 0 || inSlot >= BaseController::mSlotNb)
        return false;
    SlotRecord& slot = mController.GetSlot(inSlot);
    slot.mBusy = true;
    struct EndBusy
    {
        SlotRecord& mSlot;
        ~EndBusy() { mSlot.mBusy = false; }
    } endBusy{slot};

    Resources& resources = Resources::GetInstance();
    std::string guiFile;
    if (!resources.FindFile(inInstrumentName + "_gui.xml", guiFile, false, true) ||
        mController.GetViewComp() == nullptr)
        return false;
    const std::string resourcesFolder = resources.GetResourcesFolder();
    struct RestoreResources
    {
        Resources& mResources;
        const std::string& mFolder;
        ~RestoreResources() { mResources.AddNewResourcesPath(mFolder); }
    } restoreResources{resources, resourcesFolder};

    SmartComponent* container = mController.GetViewComp()->GetChild(SlotText("Slot ", inSlot, " View"), true);
    if (container == nullptr)
    {
        VLOG("gui", CLog::kError, "The GUI file does not contain any instrument View");
        return false;
    }
    container->ClearChildEntries();
    auto partView = std::make_unique<SmartComponent>(SlotText("Slot ", inSlot, " View Comp"));
    partView->SetRendersOpenGL(true);
    DeclarativeUI::UIBuilder* mainBuilder = mController.GetEditorHost().GetUIBuilder(0);
    const std::string resolution = mainBuilder != nullptr ? mainBuilder->GetShared().mCurrentResolution : std::string();
    mController.GetEditorHost().ResetUIBuilder(inSlot);

    JuceVelmoraLib::VelmoraContext* context = ContextServing(*container);
    const float scale = context != nullptr ? context->mUIScale : 1.0f;
    if (context != nullptr)
    {
        context->mUIScale = 1.0f;
        partView->SetContext(context);
    }

    mController.CreateUIBuilder(static_cast<int>(inSlot), inInstrumentName, partView.get());
    DeclarativeUI::UIBuilder& builder = *mController.GetEditorHost().GetUIBuilder(inSlot);
    DeclarativeUI::SShared& shared = builder.GetShared();
    shared.GetComponents()[std::string(DeclarativeUI::SShared::kViewComponentName)] = mController.GetViewComp();
    if (inInstrumentName == "Rotan Q")
        shared.GetDoubleConstants()["QUILL_BAY_BOTTOM_PADDING"] = 30.0;
    shared.mHosted = true;
    shared.mStandalone = mController.GetHostApplicationName() == kStandaloneHostName;
    shared.mProgramVersion = std::string(kInstrumentVersion);
    shared.mSamplesManager = static_cast<ISamplesManager*>(slot.mActions.mSamplesManager.get());
    builder.SetOptions(2);
    builder.SetMeasureRecorder(mController.MeasureRecorder());
    shared.mRecordUsedTags = false;
    partView->SetBuildFlags(2);
    for (const auto& entry : shared.GetComponents())
        if (entry.second != nullptr)
            entry.second->SetBuildFlags(2);

    EditorHost::SetCaseChecking(inCheckLetterCase);
    bool built = false;
    if (inLight)
    {
        std::string sidePanel;
        if (resources.FindFile("BuildSidePanel_gui.xml", sidePanel, false, true))
            built = builder.BuildUI(guiFile, inInstrumentName, sidePanel, true, nullptr);
    }
    else
    {
        if (JuceVelmoraLib::IPresetManager* presets = mController.GetPresetManager())
            presets->RecordUsageEvent("GUI", "Open Instrument", nlohmann::json(inInstrumentName), 0);
        built = builder.BuildUI(guiFile, inInstrumentName, {}, true, nullptr);
    }
    EditorHost::SetCaseChecking(false);
    if (context != nullptr)
        context->mUIScale = scale;

    bool result = false;
    if (built)
    {
        if (!resolution.empty())
            builder.SetResolution(resolution);
        container->setSize(partView->getWidth(), partView->getHeight());
        partView->setBounds(0, 0, container->getWidth(), container->getHeight());
        result = true;
        if (!inLight)
        {
            // The top toolbar.
            SmartComponent* toolbar = builder.GetComponent("Toolbar_Specific");
            if (toolbar == nullptr)
            {
                VLOG("gui", CLog::kError, "Cannot find Toolbar_Specific component on slot ", inSlot);
                result = false;
            }
            else
            {
                SmartComponent* holder = builder.GetComponent("toolbarfile");
                SmartComponent* parent = dynamic_cast<SmartComponent*>(toolbar->getParentComponent());
                SmartComponent* target = Named(mainBuilder, SlotText("Slot ", inSlot, " Toolbar_Specific"));
                if (holder != nullptr && parent != nullptr && target != nullptr)
                {
                    std::unique_ptr<SmartComponent> released = parent->TakeChild("Toolbar_Specific", false);
                    if (released == nullptr)
                        holder->setVisible(false);
                    else
                    {
                        if (released->getWidth() > target->getWidth())
                        {
                            VLOG("gui", CLog::kError, "Error when loading specific toolbar - w:", released->getWidth(),
                                 " must be < ", target->getWidth());
                            result = false;
                        }
                        PlaceToolbar(*released, *target);
                        SmartComponent& placed = *released;
                        Place(*target, std::move(released));
                        try
                        {
                            const juce::Colour colour1(NamedColour(builder, "BROWSER_SPEC_COLOR_1"));
                            const juce::Colour colour2(NamedColour(builder, "BROWSER_SPEC_COLOR_2"));
                            for (const auto& entry : placed.GetChildEntries())
                                if (auto* button = dynamic_cast<JuceVelmoraLib::Button*>(entry.mChild.get()))
                                    SetColourAttribute(*button, "text-color-hover", colour2);
                            if (auto* close = dynamic_cast<JuceVelmoraLib::Button*>(
                                    Named(mainBuilder, SlotText("Close Instrument View ", inSlot, ""))))
                            {
                                SetColourAttribute(*close, "bg-active-color", colour1);
                                close->GetBackground().SetColour(colour1);
                                SetColourAttribute(*close, "text-color-hover", colour1);
                                if (colour2.getARGB() != kNoColour)
                                    SetColourAttribute(*close, "hover-color", colour2);
                                close->repaint();
                            }
                        }
                        catch (const CException& inError)
                        {
                            VLOG("gui", CLog::kError, "Error when loading color on slot ui ", inError.GetText());
                        }
                        holder->setVisible(false);
                    }
                }
            }

            // The bottom toolbar.
            SmartComponent* bottomHolder = builder.GetComponent("bottomtoolbarfile");
            SmartComponent* bottomParent = builder.GetComponent("Toolbar_bottom_BG");
            SmartComponent* bottomTarget = Named(mainBuilder, SlotText("Slot ", inSlot, " Toolbar_bottom_Specific"));
            if (bottomHolder != nullptr && bottomParent != nullptr && bottomTarget != nullptr)
            {
                std::unique_ptr<SmartComponent> released = bottomParent->TakeChild("Toolbar_bottom_Specific", false);
                if (released != nullptr)
                {
                    if (released->getWidth() > bottomTarget->getWidth())
                    {
                        VLOG("gui", CLog::kError,
                             "Error when loading specific bottom toolbar - w:", released->getWidth(), " must be < ",
                             bottomTarget->getWidth());
                        result = false;
                    }
                    PlaceToolbar(*released, *bottomTarget);
                    Place(*bottomTarget, std::move(released));
                }
                bottomHolder->setVisible(false);
            }
        }

        // The settings panel, in both views.
        SmartComponent* settingsParent = builder.GetComponent("Settings_Content_Fixed");
        SmartComponent* settingsTarget = Named(mainBuilder, SlotText("Settings Slot ", inSlot, " Content"));
        if (settingsParent != nullptr && settingsTarget != nullptr)
            if (std::unique_ptr<SmartComponent> panel = settingsParent->TakeChild("settingsPanel", false))
            {
                settingsTarget->setSize(settingsTarget->getWidth(), panel->getHeight());
                panel->setBounds(0, 0, settingsTarget->getWidth(), panel->getHeight());
                Place(*settingsTarget, std::move(panel));
                if (SmartComponent* mainSettings = Named(mainBuilder, "settingsPanel"))
                    mainSettings->LayoutChildren();
                settingsTarget->LayoutChildren();
            }

        auto* partMessages = dynamic_cast<JuceVelmoraLib::MessageManager*>(builder.GetMessageManager());
        auto* mainMessages = mainBuilder != nullptr
                                 ? dynamic_cast<JuceVelmoraLib::MessageManager*>(mainBuilder->GetMessageManager())
                                 : nullptr;
        if (partMessages != nullptr)
            partMessages->SetDelegate(mainMessages);
    }

    // The view is placed even when its build failed; the callers then tear it down.
    Place(*container, std::move(partView));
    mController.SetPresetLoadingParam(inSlot, 2, {});
    if (JuceVelmoraLib::VelmoraContext* serving = ContextServing(*container))
        serving->UpdateBuffer();
    container->UpdateForDisplayScale();
    if (!inLight)
    {
        mController.GetEditorVisibility().Show(inSlot, true);
        if (const std::optional<ParamId> id =
                mController.GetReservedInternalParamId(MandatoryInternal::kGuiVisible, inSlot))
            if (BaseController::FindParameter(*id, mController.MakeSlotData(inSlot)) != nullptr)
                mController.SetParamValue(ChangeSource::kController, *id, ParamValue(1.0f));
    }
    return result;
}

void PartEditors::Destroy(uint32_t inSlot, bool inNotify)
{
    if (inSlot == 0 || inSlot >= BaseController::mSlotNb)
        return;
    mController.GetSlot(inSlot).mInstrumentUI.clear();
    if (mController.GetViewComp() == nullptr)
        return;
    JucedViewComp& mainView = *mController.GetViewComp();
    DeclarativeUI::UIBuilder* mainBuilder = mController.GetEditorHost().GetUIBuilder(0);
    if (DeclarativeUI::UIBuilder* part = mController.GetEditorHost().GetUIBuilder(inSlot))
    {
        // Every moved piece goes back to its holder in the part's tree, so that the part's view
        // deletes it once.
        const auto handBack = [&](SmartComponent* inFrom, std::string_view inPiece, const char* inHolder)
        {
            if (inFrom == nullptr)
                return;
            std::unique_ptr<SmartComponent> piece = inFrom->TakeChild(inPiece, false);
            SmartComponent* holder = part->GetComponent(inHolder);
            if (piece != nullptr && holder != nullptr)
                Place(*holder, std::move(piece));
            else if (piece != nullptr)
                VLOG("gui", CLog::kError, "No holder ", inHolder, " for ", std::string(inPiece), " on slot ", inSlot);
            // A piece without holder is deleted here, with nothing of the part left pointing to it.
        };
        handBack(mainView.GetChild(SlotText("Slot ", inSlot, " Toolbar_Specific"), true), "Toolbar_Specific",
                 "toolbarfile");
        handBack(mainView.GetChild(SlotText("Slot ", inSlot, " Toolbar_bottom_Specific"), true),
                 "Toolbar_bottom_Specific", "bottomtoolbarfile");
        handBack(Named(mainBuilder, SlotText("Settings Slot ", inSlot, " Content")), "settingsPanel",
                 "Settings_Content_Fixed");
        if (auto* messages = dynamic_cast<JuceVelmoraLib::MessageManager*>(part->GetMessageManager()))
            messages->SetDelegate(nullptr);

        // The main view's connections to the part's components and actions.
        std::set<DeclarativeUI::Slots*> targets;
        for (const auto& [name, component] : part->GetShared().GetComponents())
            if (component != nullptr && component->getName().toStdString() == name)
                targets.insert(component);
        for (const auto& [name, listener] : part->GetShared().GetActions())
            if (auto* slots = dynamic_cast<DeclarativeUI::Slots*>(listener))
                if (listener->GetListenerName() == name)
                    targets.insert(slots);
        const DeclarativeUI::Signals::ConnectionStore connections = mainView.GetConnections();
        for (const auto& [connection, handle] : connections)
        {
            const auto& [source, signal, target, slotName] = connection;
            if (source == static_cast<DeclarativeUI::Signals*>(&mainView) && targets.contains(target))
                DeclarativeUI::SignalConnector(mainView, *target).Disconnect(signal, slotName);
        }
    }

    if (SmartComponent* container = mainView.GetChild(SlotText("Slot ", inSlot, " View"), true))
    {
        JuceVelmoraLib::VelmoraContext* context = ContextServing(mainView);
        juce::OpenGLContext* gl = context != nullptr ? context->mOpenGLContext : nullptr;
        if (gl != nullptr && mainView.isShowing())
        {
            if (juce::OpenGLContext::getCurrentContext() == gl)
                container->OpenGLContextClosing();
            else if (gl->makeActive())
            {
                container->OpenGLContextClosing();
                juce::OpenGLContext::deactivateCurrentContext();
            }
        }
        mController.GetEditorHost().ResetUIBuilder(inSlot);
        container->ClearChildEntries();
    }
    CSingleton<JuceVelmoraLib::VelmoraImageManager>::GetInstance().ClearImagesAndStrips();
    mController.GetEditorVisibility().Show(inSlot, false);
    if (inNotify && !mController.IsStopped())
        if (const std::optional<ParamId> id =
                mController.GetReservedInternalParamId(MandatoryInternal::kGuiVisible, inSlot))
            if (BaseController::FindParameter(*id, mController.MakeSlotData(inSlot)) != nullptr)
                mController.SetParamValue(ChangeSource::kController, *id, ParamValue(0.0f));
}

void PartEditors::OpenOrLog(uint32_t inPart)
{
    try
    {
        Open(inPart);
    }
    catch (const std::exception& inError)
    {
        VLOG("gui", CLog::kError, "Part GUI opening failed: ", inError.what());
    }
}

void PartEditors::Rebuild(uint32_t inPart)
{
    if ((inPart != 1 && inPart != 2) || inPart >= BaseController::mSlotNb || mController.GetViewComp() == nullptr ||
        mOpening)
        return;
    // The name of the instrument whose GUI is shown; empty while the part shows none.
    const std::string name = mController.GetSlot(inPart).mInstrumentUI;
    if (name.empty())
        return;
    Destroy(inPart, false);
    if (Build(inPart, name, false, false))
        mController.GetSlot(inPart).mInstrumentUI = name;
    else
    {
        VLOG("gui", CLog::kError, "Building gui failed for ", name);
        Destroy(inPart, true);
    }
}

void PartEditors::Open(uint32_t inPart)
{
    if (inPart != 1 && inPart != 2)
        return;
    JuceVelmoraLib::IPresetManager* presets = mController.GetPresetManager();
    if (presets == nullptr || presets->mCurrentParts.size() < inPart)
        return;
    const uint32_t key = static_cast<uint32_t>(presets->mCurrentParts[inPart - 1].mInstrumentKey);
    if (key == 0 || mController.GetViewComp() == nullptr)
        return;
    // A rebuild waits for its splash: this part is shown once it is done.
    if (mOpening)
    {
        mQueuedPart = static_cast<int32_t>(inPart);
        return;
    }
    const std::string name = GetInstrumentNameFromKey(key, true);
    const bool changed = name != mController.GetSlot(inPart).mInstrumentUI;
    mController.GetViewComp()->EmitCurrentSlotEdited(static_cast<int>(inPart));
    if (presets->GetPresetBrowserController() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    const std::string variation = PartGuiVariation(key, presets->mCurrentParts[inPart - 1].mVariation);

    const auto finish = [](BaseController& ioController, bool inFailed)
    {
        if (ioController.GetViewComp() != nullptr)
        {
            ioController.GetViewComp()->EmitSlotLoaded();
            ioController.GetViewComp()->EmitGuiVariation({});
            if (inFailed)
                ioController.GetViewComp()->EmitGuiBuildInvalid();
        }
    };
    if (!changed)
    {
        finish(mController, false);
        return;
    }
    Destroy(inPart, true);
    mController.GetViewComp()->EmitGuiVariation(variation);
    mOpening = true;
    // The splash is painted while the message loop runs; the build resumes after the wait.
    mController.CallLater(kSplashWaitMs,
                          [this, inPart, name, finish](BaseController& ioController)
                          {
                              bool failed = false;
                              try
                              {
                                  if (ioController.GetSlot(inPart).instrumentId.Load() != 0 &&
                                      ioController.GetViewComp() != nullptr)
                                  {
                                      if (Build(inPart, name, false, false))
                                          ioController.GetSlot(inPart).mInstrumentUI = name;
                                      else
                                      {
                                          VLOG("gui", CLog::kError, "Building gui failed for ", name);
                                          Destroy(inPart, true);
                                          failed = true;
                                      }
                                  }
                                  finish(ioController, failed);
                              }
                              catch (const std::exception& inError)
                              {
                                  VLOG("gui", CLog::kError, "Part GUI opening failed: ", inError.what());
                              }
                              mOpening = false;
                              const int32_t queued = std::exchange(mQueuedPart, -1);
                              if (queued > 0)
                                  OpenOrLog(static_cast<uint32_t>(queued));
                          });
}

} // namespace Velmora::WrapperLib

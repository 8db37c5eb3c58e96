#include "jucevelmoralib/src/tools/Tutorials/TutorialAction.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/IParameterController.h"
#include "jucevelmoralib/src/declarative/MultipleStepComponentAnimator.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoFocusComponent.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoTextDisplay.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/SharedConstants.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>
#include <stdexcept>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Tutorials/TutorialAction.cpp"

namespace Velmora::Tutorials {

namespace {

using DeclarativeUI::SmartComponent;

std::vector<std::string> Runs(const std::string& inName)
{
    std::vector<std::string> runs;
    size_t start = 0;
    while (start <= inName.size())
    {
        const size_t end = std::min(inName.find('_', start), inName.size());
        if (end > start)
            runs.push_back(inName.substr(start, end - start));
        start = end + 1;
    }
    return runs;
}

// A run that starts with a whole number, as "01" of "01_First Steps" (the number orders the files).
bool ReadsAsInteger(const std::string& inRun)
{
    return CNumber<int32_t>::Strto(inRun).Checked().has_value();
}

template <class T> T* FindComponent(const DeclarativeUI::SShared& inShared, const std::string& inName)
{
    const auto& components = inShared.GetComponents();
    const auto found = components.find(inName);
    return found != components.end() ? dynamic_cast<T*>(found->second) : nullptr;
}

} // namespace

std::string GetTutorialDisplayName(const std::string& inName)
{
    const auto runs = Runs(inName);
    if (runs.empty())
        return inName;
    if (ReadsAsInteger(runs[0]))
        return runs.size() > 1 ? runs[1] : inName;
    return runs[0];
}

const DeclarativeUI::SlotRow<TutorialAction> TutorialAction::kSlots[] = {
    {"LoadTutoHelp", &TutorialAction::LoadTutoHelp},
    {"CloseTutoHelp", &TutorialAction::CloseTutoHelp},
    {"CloseTuto", &TutorialAction::CloseTutoSlot},
};

TutorialAction::TutorialAction(const std::string& inName, DeclarativeUI::SShared& ioShared, Settings inSettings)
    : ISmartComponentListener(inName),
      IViewControlled(ioShared.GetParameterControllerGenerator(), {}, nullptr),
      mActionName(inName),
      mShared(ioShared),
      mSettings(std::move(inSettings)),
      mTutorialsFolder(mSettings.mTutorialsFolder)
{
    mListTitleText = std::string("Explore The ") + (mSettings.mIsEffect ? "Effect" : "Instrument");
    if (auto* presets = mSettings.mPresetManager)
    {
        float stored = 0.0f;
        if (!presets->GetFloatValue("StartTutoOnLaunch", stored, 0))
            presets->SetFloatValue("StartTutoOnLaunch", mSettings.mLaunchFirstTime ? 1.0f : 0.0f, false, 0);
    }
    auto files = ListTutorialFiles(mTutorialsFolder);
    std::vector<uint32_t> params;
    GetTutosAndParams(files, mTutorials, mHasCategories, params, mNewsTutoName, mShared, mSettings.mPresetsFolder);
    std::sort(params.begin(), params.end());
    params.erase(std::unique(params.begin(), params.end()), params.end());
    params.insert(params.begin(), mSettings.mHostParamId);
    InitParamControllers(params);

    RegisterSignal("TutoLaunched", DeclarativeUI::e_void_int, &mTutoLaunched);
    RegisterSignal("TutoLaunchedVoid", DeclarativeUI::e_void_void, &mTutoLaunchedVoid);
    RegisterSignal("TutoHelpLaunched", DeclarativeUI::e_void_void, &mTutoHelpLaunched);
    RegisterSignal("TutoClosedVoid", DeclarativeUI::e_void_void, &mTutoClosedVoid);
    DeclarativeUI::RegisterSlots(*this, kSlots);
}

// ---- Slots ----

// Slots are GUI callbacks: nothing may leave them.
void TutorialAction::RunGuarded(const char* inSlot, const std::function<void()>& inWork)
{
    try
    {
        inWork();
    }
    catch (const std::exception& exception)
    {
        VLOG_AT("gui", CLog::kError, "Tutorials - [", inSlot, "] ", exception.what());
    }
}

void TutorialAction::LoadTutoHelp()
{
    RunGuarded("LoadTutoHelp",
               [this]
               {
                   const int32_t row = GetTutoIdFromName(mHostName);
                   if (row != -1 && row != mCurrentTutorialIndex)
                   {
                       CloseTuto();
                       LoadTuto(row);
                   }
               });
}

void TutorialAction::CloseTutoHelp()
{
    RunGuarded("CloseTutoHelp",
               [this]
               {
                   const int32_t row = FindTutorial(mHostName);
                   if (row != -1 && row == mCurrentTutorialIndex)
                       CloseTuto();
               });
}

void TutorialAction::CloseTutoSlot()
{
    RunGuarded("CloseTuto",
               [this]
               {
                   if (mCurrentTutorial)
                       CloseTuto();
               });
}

TutorialAction::~TutorialAction() = default;

std::unique_ptr<TutorialAction> TutorialAction::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                       JuceVelmoraLib::IPresetManager* inPresetManager,
                                                       DeclarativeUI::SShared& ioShared)
{
    Settings settings;
    const std::string resources = Resources::GetInstance().GetResourcesFolder();
    settings.mTutorialsFolder = resources.empty() ? std::string() : resources + "gui_xml/tutorials";
    settings.mPresetManager = inPresetManager;
    settings.mLaunchFirstTime =
        XMLUtils::GetAttribute<bool>("launch-first-time", &inNode, nullptr, false, ioShared.GetDoubleConstants());
    if (inNode.first_attribute("param") != nullptr)
    {
        const auto attributes = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
        settings.mHostParamId = attributes.mParamIds.empty() ? attributes.mParamId : attributes.mParamIds.front();
    }
    if (settings.mHostParamId == DeclarativeUI::IViewControlled::kNoParamId && ioShared.GetSlotIndex() != 0)
        settings.mHostParamId = 0;
    return std::make_unique<TutorialAction>(inName, ioShared, std::move(settings));
}

void TutorialAction::onAllGUILoaded()
{
    try
    {
        FindDisplayComponents();
    }
    catch (const CException& exception)
    {
        // A GUI file that declares the action without its display: the rest of the GUI still works.
        mFocus = nullptr;
        mMain = nullptr;
        mTutoList = nullptr;
        mTextDisplay = nullptr;
        mTitleComponent = nullptr;
        mTextViewport = nullptr;
        VLOG_AT("gui", CLog::kError, "Tutorials - ", exception.GetText());
    }
    mAnimators.clear();
    for (const auto& [name, action] : mShared.GetActions())
        if (auto* animator = dynamic_cast<DeclarativeUI::MultipleStepComponentAnimator*>(action))
            mAnimators.push_back(animator);
    ReloadTutorials();
    if (mFocus != nullptr && mShared.GetRootView() != nullptr)
    {
        std::vector<juce::Component*> topLevel;
        TutoFocusComponent::CollectTopLevelComponents(mShared.GetRootView(), topLevel);
        for (juce::Component* component : topLevel)
            mFocus->AddTopLevelComponent(dynamic_cast<SmartComponent*>(component));
    }
    ShowWelcomePopupIfNeeded();
}

void TutorialAction::HoldAnimators(bool inHeld)
{
    for (auto* animator : mAnimators)
        animator->SetHeld(inHeld);
}

void TutorialAction::FindDisplayComponents()
{
    const bool required = mShared.GetSlotIndex() == 0;
    const auto need = [&](auto* inFound, const std::string& inMessage)
    {
        if (inFound == nullptr && required)
            VELMORA_THROW_FILE(inMessage);
        return inFound;
    };
    mFocus = need(FindComponent<TutoFocusComponent>(mShared, mActionName + "_Focus"),
                  "TutoFocusComponent " + mActionName + "_Focus not found .");
    mMain =
        need(FindComponent<SmartComponent>(mShared, mActionName + "_Main"), "Tuto_ " + mActionName + " not found .");
    mTutoList = need(FindComponent<ITutoStepBox>(mShared, "Tuto_List"), std::string("Tuto_List not found ."));
    mTextDisplay = need(FindComponent<TutoTextDisplay>(mShared, mActionName + "_TextDisplay"),
                        "TutoTextDisplay " + mActionName + "_TextDisplay not found.");
    mTitleComponent = need(FindComponent<SmartComponent>(mShared, mActionName + "_Title"),
                           "TutoTitle " + mActionName + "_Title not found.");
    mTextViewport = need(FindComponent<JuceVelmoraLib::ZoomableComponent>(mShared, "Tuto Text Viewport"),
                         std::string("Tuto Text Viewport from tuto-gui-generated not found."));
}

void TutorialAction::ReloadTutorials()
{
    const std::string runningName =
        mCurrentTutorial && *mCurrentTutorial < mTutorials.size() ? mTutorials[*mCurrentTutorial].mName : std::string();
    mTutorials.clear();
    auto files = ListTutorialFiles(mTutorialsFolder);
    std::vector<uint32_t> params;
    GetTutosAndParams(files, mTutorials, mHasCategories, params, mNewsTutoName, mShared, mSettings.mPresetsFolder);
    // Parameters a changed file names are bound now, so its steps can set them.
    std::vector<uint32_t> unbound;
    for (uint32_t id : params)
        if (GetParamIdxFromId(id) < 0 && std::find(unbound.begin(), unbound.end(), id) == unbound.end())
            unbound.push_back(id);
    if (!unbound.empty())
        InitParamControllers(unbound);
    // The running tutorial is found again by name; its close action stays the copy taken at load.
    mCurrentTutorial.reset();
    for (size_t i = 0; i < mTutorials.size() && !runningName.empty(); ++i)
        if (mTutorials[i].mName == runningName)
            mCurrentTutorial = i;
    if (mCurrentTutorialIndex != -1)
        mCurrentTutorialIndex = mCurrentTutorial ? static_cast<int32_t>(*mCurrentTutorial) : -1;
    if (mTutoList != nullptr)
    {
        for (const auto& [category, names] : GroupTutorialsByCategory(mTutorials))
            mTutoList->AddGroup(category, names);
        mTutoList->RelayoutList();
    }
}

TutorialAction::Groups TutorialAction::GroupTutorialsByCategory(const std::vector<Tutorial>& inTutorials)
{
    Groups groups;
    for (const auto& tutorial : inTutorials)
    {
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& inGroup) { return inGroup.first == tutorial.mCategory; });
        if (found == groups.end())
            groups.push_back({tutorial.mCategory, {tutorial.mName}});
        else
            found->second.push_back(tutorial.mName);
    }
    return groups;
}

int32_t TutorialAction::FindTutorial(const std::string& inName) const noexcept
{
    for (size_t i = 0; i < mTutorials.size(); ++i)
        if (mTutorials[i].mName == inName)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t TutorialAction::GetTutoIdFromName(const std::string& inName) const
{
    const int32_t row = FindTutorial(inName);
    if (row == -1)
        VLOG_AT("gui", CLog::kError, "Tutorials - [GetTutoIdFromName] Couldn't load Tutorial ", inName);
    return row;
}

std::vector<std::string> TutorialAction::GetTutorialNames() const
{
    std::vector<std::string> names;
    for (const auto& tutorial : mTutorials)
        names.push_back(tutorial.mName);
    return names;
}

std::vector<std::pair<std::string, std::string>> TutorialAction::GetTutorialFiles() const
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& tutorial : mTutorials)
        files.emplace_back(tutorial.mPath, tutorial.mName);
    return files;
}

bool TutorialAction::LoadTuto(int32_t inRow)
{
    if (inRow < 0 || static_cast<size_t>(inRow) >= mTutorials.size())
    {
        VLOG_AT("gui", CLog::kError, "Tutorials - [LoadTuto] No tutorial at row ", inRow);
        return false;
    }
    mTutoLaunched(1);
    mTutoLaunchedVoid();
    HoldAnimators(true);
    const auto row = static_cast<size_t>(inRow);
    mCurrentTutorial = row;
    mCurrentTutorialIndex = inRow;
    const Tutorial& tutorial = mTutorials[row];
    mCurrentCloseAction = tutorial.mCloseAction;
    mRunningActions = tutorial.mActions;
    mCurrentAction = nullptr;
    // Most hosts have no routing-help tutorial of their own: nothing to say when this one is not it.
    if (FindTutorial(mHostName) == inRow)
        mTutoHelpLaunched();
    if (!tutorial.mPreset.empty() && !LoadPreset(tutorial.mPreset))
    {
        VLOG_AT("gui", CLog::kError, "Tutorials - [LoadTuto] Couldn't load preset ", tutorial.mPreset);
        return false;
    }
    if (mMain != nullptr && mFocus != nullptr && mTutoList != nullptr && mTitleComponent != nullptr)
    {
        mFocus->setVisible(true);
        mFocus->setWantsKeyboardFocus(true);
        mMain->setVisible(true);
        mTitleComponent->SetText(GetTutorialDisplayName(tutorial.mName));
        mTitleComponent->repaint();
    }
    return ChangeStep(true);
}

bool TutorialAction::ChangeStep(bool inForward)
{
    if (mFocus == nullptr || mMain == nullptr || mTutoList == nullptr || mTextViewport == nullptr ||
        mTextDisplay == nullptr)
        return false;
    if (mTextViewport->GetContent() != nullptr)
        mTextViewport->GetViewport().setViewPosition(0, 0);
    mFocus->HideTopLevelComponents();
    if (mRunningActions.empty())
        return CloseTuto();
    size_t index = 0;
    if (mCurrentAction != nullptr)
    {
        if (!inForward && mCurrentStepIndex == 0)
            return CloseTuto();
        index = inForward ? mCurrentStepIndex + 1 : mCurrentStepIndex - 1;
    }
    if (index >= mRunningActions.size())
        return CloseTuto();
    mCurrentStepIndex = index;
    mCurrentAction = &mRunningActions[index];
    const Action& action = *mCurrentAction;
    mTutoList->SetNextText(index + 1 == mRunningActions.size() ? std::string("Close") : mTutoList->GetSavedNextText());
    if (!ExecuteAction(&action))
        return false;

    const TutoScreen& screen = action.mScreen;
    mFocus->SetZones(screen.mZones);
    mFocus->SetTooltips(screen.mTooltips);
    std::set<SmartComponent*> focused;
    size_t start = 0;
    while (start <= screen.mComponents.size() && !screen.mComponents.empty())
    {
        const size_t end = std::min(screen.mComponents.find(';', start), screen.mComponents.size());
        if (auto* component = FindComponent<SmartComponent>(mShared, screen.mComponents.substr(start, end - start)))
            focused.insert(component);
        start = end + 1;
    }
    mFocus->SetFocusedComponents(focused);
    mFocus->UpdateFocus();
    mTutoList->SetNextVisible(screen.mCondition == TutoCondition::Next);
    mTutoList->SetPrevVisible(index != 0);
    mTutoList->SetStepBoxVisible(false);
    mTextDisplay->SetTexts(screen.mTexts);
    mTutoList->SetStepBoxVisible(true);
    mTutoList->SetStepsText(std::to_string(index + 1) + "/" + std::to_string(mRunningActions.size()));
    return true;
}

bool TutorialAction::CloseTuto()
{
    if (mCurrentTutorial && !ExecuteAction(&mCurrentCloseAction))
    {
        VLOG_AT("gui", CLog::kError, "Tutorials - [CloseTuto] Couldn't close tutorial");
        return false;
    }
    mTutoLaunched(0);
    mTutoClosedVoid();
    HoldAnimators(false);
    mCurrentAction = nullptr;
    mRunningActions.clear();
    if (mMain != nullptr && mFocus != nullptr)
    {
        mFocus->setVisible(false);
        mMain->setVisible(false);
        mFocus->setWantsKeyboardFocus(false);
    }
    mCurrentTutorialIndex = -1;
    return true;
}

bool TutorialAction::ExecuteAction(const Action* inAction)
{
    if (inAction == nullptr)
    {
        VLOG_AT("gui", CLog::kError, "Tutorials - [ExecuteAction] Action is null ");
        return false;
    }
    try
    {
        if (!inAction->mPreset.empty() && !LoadPreset(inAction->mPreset))
        {
            VLOG_AT("gui", CLog::kError, "Tutorials - [ExecuteAction] Couldn't load preset ", inAction->mPreset);
            return false;
        }
        // Set as a plain value: the step asks the controller for nothing more.
        for (const auto& value : inAction->mParamValues)
            SetValueOf(value.mParamId, value.mIsMapped ? MappedToNormalised(value) : value.mValue, false);
    }
    catch (const std::exception& exception)
    {
        // Step changes come from button clicks: the failure stays here.
        VLOG_AT("gui", CLog::kError, "Tutorials - [ExecuteAction] ", exception.what());
        return false;
    }
    return SendPreSignal(inAction->mPreSignals, mShared);
}

bool TutorialAction::LoadPreset(const std::string& inPreset)
{
    if (mSettings.mPresetLoader)
        return mSettings.mPresetLoader(inPreset);
    auto* controller =
        mSettings.mPresetManager != nullptr ? mSettings.mPresetManager->GetPresetBrowserController() : nullptr;
    if (controller == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return controller->LoadPresetFromPath(false, 0, inPreset, 3, 0);
}

float TutorialAction::MappedToNormalised(const TutoParamValue& inValue)
{
    auto& controller = GetParamController(inValue.mParamId);
    if (controller.IsDiscrete())
    {
        const int32_t count = controller.GetItemCount();
        if (count <= 1)
            return 0.0f;
        return std::trunc(inValue.mValue) / static_cast<float>(count - 1);
    }
    const auto mapping = controller.GetPotardMapping();
    float position = inValue.mValue;
    if (!mapping.GetMapping().HasOwnRange())
    {
        const float lo = mapping.GetMin();
        const float hi = mapping.GetMax();
        position = std::clamp(position, std::min(lo, hi), std::max(lo, hi));
        position = hi == lo ? 0.0f : (position - lo) / (hi - lo);
    }
    position = mapping.GetMapping().InverseMap(position);
    if (mapping.IsFlipped())
        position = 1.0f - position;
    return std::clamp(position, 0.0f, 1.0f);
}

void TutorialAction::OnParamChanged(uint32_t inParamId)
{
    if (inParamId != GetParamIdFromIdx(0))
        return;
    try
    {
        auto& controller = GetParamController(inParamId);
        const auto items = controller.GetItems();
        const int32_t index = controller.GetIndex();
        mHostName = index >= 0 && static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)] : "";
    }
    catch (const std::exception& exception)
    {
        VLOG_AT("gui", CLog::kError, "Tutorials - [OnParamChanged] ", exception.what());
        return;
    }
    for (const char* known : {"Ableton Live", "Cakewalk", "Steinberg Cubase"})
    {
        if (mHostName.find(known) != std::string::npos)
        {
            mHostName = known;
            break;
        }
    }
    if (mTutoList == nullptr)
        return;
    for (const auto& [category, names] : GroupTutorialsByCategory(mTutorials))
        if (category == TutorialConstants::kRoutingHelp)
            mTutoList->AddGroup(category, names);
    mTutoList->RelayoutList();
}

} // namespace Velmora::Tutorials

#include "jucevelmoralib/src/widgets/envelopes/MsegPresetBrowser.h"

#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/UndoHistorySource.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include "Params/Undo/IUndoSystem.h"
#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/MsegPresetBrowser.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {
constexpr std::string_view kBrowserSource = VELMORA_LOCATION;

[[noreturn]] void FailBrowser(const std::string& inText)
{
    throw CException("Mseg Preset Browser : " + inText, kBrowserSource, __LINE__);
}
} // namespace

std::unique_ptr<MsegPresetBrowser> MsegPresetBrowser::Create(const rapidxml::xml_node<>& inNode,
                                                             const std::string& inName,
                                                             DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const AttributeReader reader(&inNode, ioShared, false);
    // atoi's 32-bit result, taken as unsigned.
    const uint64_t step = reader.AtoNumber<uint32_t>("scroll-step", 1);
    const bool indexAtZero = reader.StrictFlag("index-at-zero", false);
    const uint32_t selector = params.mParamId;
    return std::make_unique<MsegPresetBrowser>(inName, ioShared.GetParameterControllerGenerator(), selector, step,
                                               indexAtZero);
}

MsegPresetBrowser::MsegPresetBrowser(const std::string& inName,
                                     DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inSelectorId,
                                     uint64_t inScrollStep, bool inIndexAtZero)
    : SmartComponent(inName),
      IViewControlled(inGenerator, {inSelectorId}, this),
      ISmartComponentListener(inName),
      mGenerator(inGenerator),
      mScrollStep(inScrollStep),
      mIndexAtZero(inIndexAtZero)
{
    RegisterSignal<void()>("PresetLoaded", DeclarativeUI::e_void_void, &mPresetLoaded);
}

MsegPresetBrowser::~MsegPresetBrowser()
{
    // Undo steps recorded here outlive the browser.
    *mAlive = false;
}

void MsegPresetBrowser::Forget()
{
    mPresetButtons.clear();
    mScrollLeftButton = nullptr;
    mScrollRightButton = nullptr;
}

void MsegPresetBrowser::onSmartComponentDeleted(DeclarativeUI::SmartComponent* /*inComponent*/)
{
    Forget();
}

void MsegPresetBrowser::InitAfterBuild()
{
    const std::string name = getName().toStdString();
    mScrollLeftButton = GetChild(name + "_ScrollLeft", false);
    if (mScrollLeftButton == nullptr)
        FailBrowser("No left scroll button defined");
    mScrollLeftButton->AddListener(this);
    mScrollRightButton = GetChild(name + "_ScrollRight", false);
    if (mScrollRightButton == nullptr)
        FailBrowser("No right scroll button defined");
    mScrollRightButton->AddListener(this);
    mSlots.clear();
    for (int n = 1; auto* slot = GetChild(name + "_Slot" + std::to_string(n), false); ++n)
        mSlots.push_back(slot);
    mPresetButtons.clear();
    for (int n = 1; auto* button = GetChild(name + "_Preset" + std::to_string(n), false); ++n)
    {
        mPresetButtons.push_back(button);
        button->AddListener(this);
    }
}

void MsegPresetBrowser::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    if (mLocalPresetManager == nullptr)
        FailBrowser("no manager linked.");
    if (static_cast<size_t>(std::max(0, mLocalPresetManager->PresetCount())) != mPresetButtons.size())
        FailBrowser("Number of buttons and presets don't match.");
    mMessagePopup = &DeclarativeUI::GetRequiredComponentAs<MessagePopup>(ioShared, "MessagePopup");
    UpdatePresetButtons();
}

void MsegPresetBrowser::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (!mSlots.empty() && !mPresetButtons.empty() && mScrollLeftButton != nullptr && mScrollRightButton != nullptr)
        UpdatePresetButtons();
}

void MsegPresetBrowser::UpdatePresetButtons()
{
    const size_t slots = mSlots.size();
    const size_t count = mPresetButtons.size();
    for (size_t i = 0; i < count; ++i)
    {
        DeclarativeUI::SmartComponent* button = mPresetButtons[i];
        if (i >= mFirstVisible && i < mFirstVisible + slots)
        {
            button->setVisible(true);
            button->toFront(false);
            button->setBounds(mSlots[i - mFirstVisible]->getBounds());
        }
        else
        {
            button->setVisible(false);
            button->toBack();
        }
    }
    if (mScrollLeftButton != nullptr)
        mScrollLeftButton->setEnabled(mFirstVisible > 0);
    if (mScrollRightButton != nullptr)
        mScrollRightButton->setEnabled(mFirstVisible + slots < count);
}

void MsegPresetBrowser::OnParamChanged(uint32_t inParamId)
{
    if (inParamId == kNoParamId || inParamId != GetParamIdFromIdx(0))
        return;
    const int32_t v = GetParamController(inParamId).GetIndex();
    mTargetIndex = static_cast<int64_t>(v) + (mIndexAtZero ? 1 : 0) - 1;
}

void MsegPresetBrowser::onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent,
                                                const juce::MouseEvent& /*inEvent*/)
{
    if (inComponent == nullptr)
        return;
    const uint64_t slots = mSlots.size();
    const uint64_t count = mPresetButtons.size();
    if (inComponent == mScrollLeftButton)
    {
        if (mFirstVisible > 0)
        {
            mFirstVisible = mFirstVisible > mScrollStep ? mFirstVisible - mScrollStep : 0;
            UpdatePresetButtons();
        }
        return;
    }
    if (inComponent == mScrollRightButton)
    {
        if (mFirstVisible + slots < count)
        {
            mFirstVisible = std::min(mFirstVisible + mScrollStep, count - slots);
            UpdatePresetButtons();
        }
        return;
    }
    const auto found = std::find(mPresetButtons.begin(), mPresetButtons.end(), inComponent);
    if (found != mPresetButtons.end())
        LoadPresetAt(static_cast<size_t>(found - mPresetButtons.begin()));
}

void MsegPresetBrowser::LoadPresetAt(size_t inIndex)
{
    if (mLocalPresetManager == nullptr)
        return;
    IUndoSystem* undo = DeclarativeUI::UndoSystemOf(mGenerator);
    const bool opened = undo != nullptr && !undo->IsInTransaction();
    if (opened)
    {
        undo->BeginTransaction("MSEG Envelope : Preset Load", 1);
        const auto emit = [this, alive = mAlive]
        {
            if (ActionSupport::IsAlive(alive))
                mPresetLoaded();
            return true;
        };
        undo->AddLambdaChange(emit, emit, "MSEG Envelope : Preset Load");
    }
    // The manager refuses a target outside its blocks, -1 among them.
    if (mLocalPresetManager->LoadPreset(static_cast<int32_t>(inIndex), static_cast<size_t>(mTargetIndex)))
        mPresetLoaded();
    else
        ShowError(std::string(LocalPresetManager::StatusText(mLocalPresetManager->LastStatus())));
    if (opened)
        undo->EndTransaction(true);
}

void MsegPresetBrowser::ShowError(const std::string& inText)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetPopupType(IMessagePopup::kErrorKind);
    if (mMessagePopup->mMessage != nullptr)
    {
        mMessagePopup->mMessage->setVisible(!inText.empty());
        mMessagePopup->mMessage->SetText(inText);
    }
    mMessagePopup->SetMessage(inText);
    mMessagePopup->SetButton(
        0, "Ok", [] { return true; }, true, true);
    if (auto* component = mMessagePopup->GetComponent())
        component->Show();
}

} // namespace Velmora::JuceVelmoraLib

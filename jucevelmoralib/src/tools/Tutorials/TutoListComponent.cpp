#include "jucevelmoralib/src/tools/Tutorials/TutoListComponent.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/SharedConstants.h"

#include <algorithm>
#include <stdexcept>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Tutorials/TutoListComponent.cpp"

namespace Velmora::Tutorials {

namespace {

const TutoListTextStyle& StyleOf(const TutoListTextStyles& inStyles, TutoTextKind inKind)
{
    return inStyles[static_cast<size_t>(inKind)];
}

juce::Colour WithAlphaByte(uint32_t inArgb, uint8_t inAlpha)
{
    return juce::Colour((inArgb & 0x00FFFFFFu) | (static_cast<uint32_t>(inAlpha) << 24));
}

// Shows the shared popup with button 0 "Ok" running inOk; with inCancel also button 1 "Cancel".
void ShowStartPopup(DeclarativeUI::SShared& ioShared, int inKind, const std::string& inMessage,
                    const std::function<void()>& inOk, bool inCancel)
{
    const auto& components = ioShared.GetComponents();
    const auto toolbar = components.find("Toolbar_Preset_Lib");
    auto* toolbarButton =
        toolbar != components.end() ? dynamic_cast<JuceVelmoraLib::Button*>(toolbar->second) : nullptr;
    const auto found = components.find("MessagePopup");
    auto* popup = found != components.end() ? dynamic_cast<JuceVelmoraLib::MessagePopup*>(found->second) : nullptr;
    if (popup == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found");
    popup->SetPopupType(inKind);
    popup->SetFlags(static_cast<uint8_t>(popup->GetFlags() & ~JuceVelmoraLib::ATopLevelComponent::kCloseOnClick));
    if (popup->mMessage != nullptr)
    {
        popup->mMessage->setVisible(!inMessage.empty());
        popup->mMessage->SetText(inMessage);
    }
    popup->SetMessage(inMessage);
    // The toolbar button may go with a rebuild while the popup is open.
    juce::Component::SafePointer<JuceVelmoraLib::Button> safeToolbar(toolbarButton);
    popup->SetButton(
        0, "Ok",
        [safeToolbar, inOk]
        {
            if (safeToolbar != nullptr)
                safeToolbar->SetToggled(false);
            if (inOk)
                inOk();
            return true;
        },
        true, true);
    if (inCancel)
        popup->SetButton(
            1, "Cancel", [] { return true; }, true, true);
    popup->Show();
}

} // namespace

std::optional<std::string> ChooseRoutingHelpEntry(const std::vector<std::string>& inNames, const std::string& inHost)
{
    for (const std::string_view wanted : {std::string_view(inHost), TutorialConstants::kUnknownHost})
        if (std::find(inNames.begin(), inNames.end(), wanted) != inNames.end())
            return std::string(wanted);
    return std::nullopt;
}

TutoListComponent::TutoListComponent(const std::string& inName)
    : SmartComponent(inName), ISmartComponentListener(inName)
{
}

TutoListComponent::~TutoListComponent()
{
    StopListening();
}

void TutoListComponent::StopListening()
{
    for (auto& group : mGroups)
        for (auto& item : group.mItems)
            item->RemoveListener(this);
    for (auto* button : {mCloseButton, mNextButton, mPrevButton})
        if (button != nullptr)
            button->RemoveListener(this);
}

std::unique_ptr<TutoListComponent> TutoListComponent::Create(const rapidxml::xml_node<>& inNode,
                                                             const std::string& inName,
                                                             DeclarativeUI::SShared& ioShared)
{
    auto list = std::make_unique<TutoListComponent>(inName);
    list->mTextStyles = ReadTutoListTextStyles(inNode, ioShared);
    return list;
}

void TutoListComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    const auto& actions = ioShared.GetActions();
    const auto action = actions.find("Tutorial");
    mTutorialAction = action != actions.end() ? dynamic_cast<TutorialAction*>(action->second) : nullptr;
    if (mTutorialAction == nullptr)
    {
        VLOG_AT("gui", CLog::kWarning, "Tutorial not found");
        return;
    }
    mStepBox = &DeclarativeUI::GetRequiredComponent(ioShared, "tuto_TextBox", "gui-tuto.xml", {});
    const auto child = [this](const char* inName, const char* inMessage)
    {
        auto* found = mStepBox->GetChild(inName, true);
        if (found == nullptr)
            VELMORA_THROW_FILE(std::string(inMessage) + " in gui-tuto.xml not found .");
        return found;
    };
    mStepsLabel = child("tuto_TextBox_Steps", "tuto_TextBox_Steps");
    for (auto [member, name, message] : {std::tuple{&mCloseButton, "tuto_TextBox_Close", "mTuto_TextBox_Close"},
                                         std::tuple{&mNextButton, "tuto_TextBox_Next", "mTuto_TextBox_Next"},
                                         std::tuple{&mPrevButton, "tuto_TextBox_Prev", "mTuto_TextBox_Prev"}})
    {
        *member = child(name, message);
        (*member)->AddListener(this);
    }
    mNextText = mNextButton->GetNormalDrawable().GetText();
}

void TutoListComponent::AddGroup(const std::string& inCategory, const std::vector<std::string>& inNames)
{
    auto group = std::find_if(mGroups.begin(), mGroups.end(),
                              [&](const TutoListGroup& inGroup)
                              { return inGroup.mHeader->getName().toStdString() == inCategory; });
    if (group != mGroups.end())
    {
        while (!group->mItems.empty())
        {
            group->mItems.back()->RemoveListener(this);
            group->mItems.pop_back();
        }
    }
    else
    {
        mGroups.push_back(TutoListGroup{std::make_unique<SmartComponent>(inCategory), {}});
        group = std::prev(mGroups.end());
    }
    if (mTutorialAction != nullptr && mTutorialAction->HasCategories())
    {
        group->mHeader->SetText(inCategory);
        group->mHeader->setVisible(true);
        group->mHeader->GetTextPart().SetJustification(juce::Justification::left);
        addChildComponent(group->mHeader.get());
    }

    std::vector<std::string> chosen = inNames;
    if (inCategory == TutorialConstants::kRoutingHelp)
    {
        const auto entry = ChooseRoutingHelpEntry(inNames, mTutorialAction != nullptr ? mTutorialAction->GetHostName()
                                                                                      : std::string());
        if (!entry)
        {
            mGroups.erase(group);
            return;
        }
        chosen = {*entry};
    }
    const juce::Colour background = GetBackground().GetColour();
    for (const auto& name : chosen)
    {
        auto item = std::make_unique<JuceVelmoraLib::Button>(name, false);
        item->SetText(GetTutorialDisplayName(name));
        item->AddListener(this);
        item->setVisible(true);
        item->SetBackgroundColour(background);
        JuceVelmoraLib::SetAlphaHitTested(*item, false);
        item->GetTextPart().SetJustification(juce::Justification::left);
        item->InitAfterBuild();
        JuceVelmoraLib::ToggleAttributes look;
        look.mToggleable = false;
        look.mActiveBackgroundColour = background;
        item->SetToggleAttributes(look);
        addChildComponent(item.get());
        group->mItems.push_back(std::move(item));
    }
}

void TutoListComponent::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (mTutorialAction == nullptr)
        return;
    const float scale = GetScale();
    const int width = getWidth();
    const float measureWidth = scale > 0.0f ? static_cast<float>(width) / scale : 0.0f;
    const auto& titleStyle = StyleOf(mTextStyles, TutoTextKind::MainTitle);
    const auto& headerStyle = StyleOf(mTextStyles, TutoTextKind::Header);
    const auto& bodyStyle = StyleOf(mTextStyles, TutoTextKind::Body);
    const juce::Font titleFont = titleStyle.mFont.withPointHeight(titleStyle.mFontSize);
    const juce::Font headerFont = headerStyle.mFont.withPointHeight(headerStyle.mFontSize);
    const juce::Font bodyFont = bodyStyle.mFont.withPointHeight(bodyStyle.mFontSize);

    int y = 0;
    // Places one block at y and returns its height in pixels.
    const auto place = [&](SmartComponent& ioBlock, const juce::Font& inFont, const TutoListTextStyle& inStyle)
    {
        const float measured =
            MeasureTutoText(inFont, ioBlock.GetNormalDrawable().GetText(), measureWidth, juce::Justification::left);
        const int height = static_cast<int>(measured * scale);
        ioBlock.setBounds(static_cast<int>(inStyle.mTextX * scale), y, width, height);
        return height;
    };

    const std::string& titleText = mTutorialAction->GetListTitleText();
    if (mListTitle != nullptr)
        removeChildComponent(mListTitle.get());
    mListTitle = std::make_unique<SmartComponent>(titleText);
    addChildComponent(mListTitle.get());
    mListTitle->setVisible(true);
    mListTitle->SetText(titleText);
    ApplyTutoTextLook(*mListTitle, titleStyle, titleFont, titleStyle.mFontSize * scale, juce::Justification::left);
    const int titleHeight = place(*mListTitle, titleFont, titleStyle);
    y = static_cast<int>(titleStyle.mTextY * scale) + titleHeight;

    const bool headers = mTutorialAction->HasCategories();
    for (auto& group : mGroups)
    {
        if (headers)
        {
            ApplyTutoTextLook(*group.mHeader, headerStyle, headerFont, headerStyle.mFontSize * scale,
                              juce::Justification::left);
            y += place(*group.mHeader, headerFont, headerStyle) + static_cast<int>(headerStyle.mTextY * scale);
        }
        for (auto& item : group.mItems)
        {
            const juce::Colour pressed = WithAlphaByte(bodyStyle.mTextColour, 0xCC);
            item->SetTextColour(juce::Colour(bodyStyle.mTextColour));
            item->InitAfterBuild();
            JuceVelmoraLib::ToggleAttributes look;
            look.mToggleable = false;
            look.mActiveTextColour = pressed;
            look.mHoverTextColour = pressed;
            look.mActiveBackgroundColour = item->GetBackgroundColour(false);
            item->SetToggleAttributes(look);
            item->SetFont(bodyFont, false);
            item->SetFontSize(bodyStyle.mFontSize * scale);
            y += place(*item, bodyFont, bodyStyle) + static_cast<int>(bodyStyle.mTextY * scale);
        }
        y += static_cast<int>(headerStyle.mTextY * 2.0f * scale);
    }
    SetHeight(y < 2 ? 1 : y);
}

void TutoListComponent::onSmartComponentClicked(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent&)
{
    if (mTutorialAction == nullptr || inSender == nullptr)
        return;
    // A mouse callback: a missing popup or preset browser is logged here, it never reaches the toolkit.
    try
    {
        for (const auto& group : mGroups)
            for (const auto& item : group.mItems)
                if (item.get() == inSender)
                {
                    mTutorialAction->ShouldOverrideCurrentPresetAndLoadTuto(inSender->getName().toStdString());
                    return;
                }
        if (inSender == mCloseButton)
            mTutorialAction->CloseTuto();
        else if (inSender == mNextButton)
            mTutorialAction->ChangeStep(true);
        else if (inSender == mPrevButton)
            mTutorialAction->ChangeStep(false);
    }
    catch (const std::exception& exception)
    {
        VLOG_AT("gui", CLog::kError, "Tutorials - [OnComponentClicked] ", exception.what());
    }
}

void TutoListComponent::onSmartComponentDeleted(DeclarativeUI::SmartComponent* inSender)
{
    for (auto* member : {&mCloseButton, &mNextButton, &mPrevButton})
        if (*member == inSender)
            *member = nullptr;
}

void TutoListComponent::SetNextText(const std::string& inText)
{
    if (mNextButton != nullptr)
        mNextButton->SetText(inText);
}

void TutoListComponent::SetNextVisible(bool inVisible)
{
    if (mNextButton != nullptr)
        mNextButton->setVisible(inVisible);
}

void TutoListComponent::SetPrevVisible(bool inVisible)
{
    if (mPrevButton != nullptr)
        mPrevButton->setVisible(inVisible);
}

void TutoListComponent::SetStepBoxVisible(bool inVisible)
{
    if (mStepBox != nullptr)
        mStepBox->setVisible(inVisible);
}

void TutoListComponent::SetStepsText(const std::string& inText)
{
    if (mStepsLabel != nullptr)
        mStepsLabel->SetText(inText);
}

void TutorialAction::ShouldOverrideCurrentPresetAndLoadTuto(const std::string& inName)
{
    const int32_t row = GetTutoIdFromName(inName);
    if (row != -1)
    {
        ShouldOverrideCurrentPresetAndLoadTuto(row);
        return;
    }
    ShowStartPopup(mShared, JuceVelmoraLib::IMessagePopup::kErrorKind, "Error while loading Tutorial: " + inName, {},
                   false);
}

void TutorialAction::ShouldOverrideCurrentPresetAndLoadTuto(int32_t inRow)
{
    const auto start = [this, inRow]
    {
        CloseTuto();
        LoadTuto(inRow);
    };
    // The warning says the tour loads a preset over the edits: true only of a tour that loads one.
    const bool loads = inRow >= 0 && static_cast<size_t>(inRow) < mTutorials.size() &&
                       LoadsAPreset(mTutorials[static_cast<size_t>(inRow)]);
    if (mSettings.mPresetManager == nullptr || !mSettings.mPresetManager->IsPresetModified() || !loads)
    {
        start();
        return;
    }
    ShowStartPopup(mShared, JuceVelmoraLib::IMessagePopup::kWarningKind,
                   "Launching tutorial will override your current preset. Make sure you have saved your "
                   "modifications before continuing.",
                   start, true);
}

} // namespace Velmora::Tutorials

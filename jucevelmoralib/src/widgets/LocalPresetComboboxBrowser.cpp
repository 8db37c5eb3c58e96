#include "jucevelmoralib/src/widgets/LocalPresetComboboxBrowser.h"

#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/LocalPresetComboboxBrowser.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kGlobalName = "Global";
// Names the widget in the errors of a GUI that lacks its shared popups.
constexpr const char* kRequester = "localpresetcombobrowser";

bool IsColourSet(juce::Colour inColour)
{
    return inColour.getARGB() != 0;
}

int PositionOf(const std::vector<std::string>& inList, const std::string& inName)
{
    const auto found = std::find(inList.begin(), inList.end(), inName);
    return found == inList.end() ? -1 : static_cast<int>(found - inList.begin());
}

} // namespace

LocalPresetPopupItem::LocalPresetPopupItem(std::shared_ptr<LocalPresetMenu> inMenu, const std::string& inText,
                                           bool inDeletable, bool inIsCurrent)
    : juce::PopupMenu::CustomComponent(true),
      mText(inText),
      mDeletable(inDeletable),
      mIsCurrent(inIsCurrent),
      mMenu(inMenu),
      mFont(inMenu->mFont),
      mDeleteFont(inMenu->mDeleteFont),
      mHoverColour(inMenu->mHoverColour),
      mTextColour(inMenu->mTextColour),
      mHighlightTextColour(inMenu->mHighlightTextColour),
      mItemHeight(inMenu->mItemHeight),
      mScale(inMenu->mScale)
{
}

void LocalPresetPopupItem::getIdealSize(int& outWidth, int& outHeight)
{
    outWidth = static_cast<int>(std::ceil(mFont.getStringWidthFloat(ToJuceText(mText))) + 50.0f * mScale);
    outHeight = mItemHeight;
}

void LocalPresetPopupItem::paint(juce::Graphics& ioGraphics)
{
    const int w = getWidth();
    const int h = getHeight();
    if (isItemHighlighted())
        ioGraphics.fillAll(mHoverColour);
    else if (mIsCurrent)
    {
        const juce::Colour hover = mHoverColour;
        const auto lighten = [](juce::uint8 inChannel)
        { return static_cast<juce::uint8>(255 - static_cast<int>((255 - inChannel) * 0.8333333)); };
        ioGraphics.fillAll(juce::Colour(lighten(hover.getRed()), lighten(hover.getGreen()), lighten(hover.getBlue()),
                                        hover.getAlpha()));
    }
    ioGraphics.setColour(isItemHighlighted() || mIsCurrent ? mHighlightTextColour : mTextColour);
    ioGraphics.setFont(mFont);
    const int innerWidth = w < 3 ? 0 : w - 2;
    const int innerHeight = std::max(h - 2, 0);
    const int left = std::min(innerWidth, innerHeight * 5 / 4);
    const int right = std::min(mDeletable ? static_cast<int>(w * 0.12) + 3 : 3, innerWidth - left);
    ioGraphics.drawFittedText(ToJuceText(mText), left + 1, 1, innerWidth - left - right, innerHeight,
                              juce::Justification::centredLeft, 1);
    if (mDeletable)
    {
        ioGraphics.setFont(mDeleteFont.withHeight(0.75f * static_cast<float>(h)));
        ioGraphics.drawText(juce::String::fromUTF8("\xEE\xA4\x85"), innerWidth - right + 1, 1, right, innerHeight,
                            juce::Justification::centred);
    }
}

void LocalPresetPopupItem::mouseDown(const juce::MouseEvent& inEvent)
{
    if (mDeletable && static_cast<float>(juce::roundToInt(inEvent.position.x)) > kDeleteZone * getWidth())
        if (const auto menu = mMenu.lock())
            menu->mDeleteRequested = true;
}

LocalPresetComboboxBrowser::LocalPresetComboboxBrowser(const std::string& inName) : ComboboxView(inName)
{
    const auto slot = [this](const char* inSlot, std::function<void()> inBody)
    { RegisterSlot(inSlot, DeclarativeUI::e_void_void, std::move(inBody)); };
    slot("UnselectPreset",
         [this]
         {
             mCurrentIndex = -1;
             if (mLocalPresetManager != nullptr)
             {
                 mLocalPresetManager->SetBlockPresetName(mTargetId, {});
                 UpdateDisplayedName(false);
             }
         });
    slot("CloseSavePopup",
         [this]
         {
             if (mTextInputPopup != nullptr)
                 mTextInputPopup->Hide();
         });
    slot("ReloadCurrentPreset",
         [this]
         {
             if (mLocalPresetManager != nullptr && mCurrentIndex >= 0)
                 mLocalPresetManager->LoadPreset(mCurrentIndex, mTargetId);
         });
    slot("SaveGlobal",
         [this]
         {
             if (mLocalPresetManager == nullptr || !mUseGlobal)
                 return;
             mLocalPresetManager->RefreshPresetLists();
             SaveNamed(kGlobalName, PositionOf(mLocalPresetManager->GetUserPresets(), kGlobalName) < 0);
         });
    slot("LoadGlobal",
         [this]
         {
             if (mLocalPresetManager == nullptr || !mUseGlobal)
                 return;
             const int position = PositionOf(mLocalPresetManager->GetUserPresets(), kGlobalName);
             if (position >= 0)
                 mLocalPresetManager->LoadPreset(FactoryCount() + position, mTargetId);
         });
    slot("SetNextItem", [this] { StepPreset(1); });
    slot("SetPreviousItem", [this] { StepPreset(-1); });
    RegisterSignal("CustomItemClicked", DeclarativeUI::e_void_void, &mCustomItemClicked);
    RegisterSignal("GlobalPresetClicked", DeclarativeUI::e_void_int, &mGlobalPresetClicked);
}

LocalPresetComboboxBrowser::~LocalPresetComboboxBrowser()
{
    if (mLocalPresetManager != nullptr)
        mLocalPresetManager->RemoveGuiHandler(*this);
}

std::unique_ptr<LocalPresetComboboxBrowser> LocalPresetComboboxBrowser::Create(const XmlNode& inNode,
                                                                               const std::string& inName,
                                                                               DeclarativeUI::SShared& ioShared)
{
    auto combobox = std::make_unique<LocalPresetComboboxBrowser>(inName);
    combobox->ReadAttributes(inNode, ioShared);
    return combobox;
}

void LocalPresetComboboxBrowser::ReadAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    mTextColour = reader.Colour("browser-text-color").value_or(juce::Colour(0));
    mHoverColour = reader.Colour("browser-hover-color").value_or(juce::Colour(0));
    mHeader = reader.Text("browser-header");
    mNoneText = reader.Text("none-text", "None");
    mShowPresetName = reader.Flag("show-preset-name", false);
    mShowSave = reader.Flag("show-save", false);
    mCustomItem = reader.Raw("custom-item");
    // A negative index wraps to a target no manager has: its loads fail and it shows no name.
    mTargetId = static_cast<size_t>(reader.Integer("target-id", 0));
    mUseGlobal = reader.Flag("use-global", false);
}

LocalPresetComboboxBrowserControlled::LocalPresetComboboxBrowserControlled(
    const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId)
    : LocalPresetComboboxBrowser(inName), IViewControlled(inGenerator, {inParamId}, this)
{
}

std::unique_ptr<LocalPresetComboboxBrowserControlled> LocalPresetComboboxBrowserControlled::Create(
    const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    auto combobox = std::make_unique<LocalPresetComboboxBrowserControlled>(
        inName, ioShared.GetParameterControllerGenerator(), params.mParamId);
    if (!combobox->GetParamController().IsDiscrete())
        throw CException(kNotDiscrete, "widgets/LocalPresetComboboxBrowser", __LINE__);
    combobox->ReadAttributes(inNode, ioShared);
    const WidgetAttributeReader reader(inNode, ioShared);
    // The plain decimal text, as atoi reads it.
    combobox->mTargetIdOffset = reader.AtoNumber<int32_t>("target-id-offset", 0);
    return combobox;
}

void LocalPresetComboboxBrowserControlled::UpdateTargetFromParam()
{
    const size_t target = static_cast<size_t>(std::max(GetParamController().GetIndex() - mTargetIdOffset, 0));
    const bool changed = target != mTargetId;
    mTargetId = target;
    if (changed)
        UpdateDisplayedName(true);
}

void LocalPresetComboboxBrowser::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    ComboboxView::InitAfterAllGUILoaded(ioShared);
    if (mLocalPresetManager == nullptr)
        VELMORA_THROW_FILE(kNoManager);
    mTextInputPopup = &DeclarativeUI::GetRequiredComponentAs<TextInputPopup>(ioShared, "TextInputPopup", kRequester);
    mMessagePopup = &DeclarativeUI::GetRequiredComponentAs<MessagePopup>(ioShared, "MessagePopup", kRequester);
    UpdateDisplayedName(false);
}

int LocalPresetComboboxBrowser::FactoryCount() const
{
    return mLocalPresetManager != nullptr ? static_cast<int>(mLocalPresetManager->GetFactoryPresets().size()) : 0;
}

void LocalPresetComboboxBrowser::DisplayName(const std::string& inText)
{
    if (!mShowPresetName)
        return;
    std::string text = inText.empty() ? mNoneText : inText;
    TruncateText(text);
}

void LocalPresetComboboxBrowser::UpdateDisplayedName(bool inTargetChanged)
{
    if (mLocalPresetManager == nullptr)
        return;
    std::string name = mLocalPresetManager->GetBlockPresetName(mTargetId);
    if (!inTargetChanged && name.empty() && mCurrentIndex >= 0)
        name = mLocalPresetManager->GetPresetNameFromIdx(mCurrentIndex);
    mCurrentName = name;
    DisplayName(name);
}

void LocalPresetComboboxBrowser::PresetNameChanged(size_t inBlock, const std::string& inName)
{
    if (inBlock != mTargetId)
        return;
    mCurrentName = inName;
    mCurrentIndex = -1;
    if (mLocalPresetManager != nullptr)
    {
        if (const int factory = PositionOf(mLocalPresetManager->GetFactoryPresets(), inName); factory >= 0)
            mCurrentIndex = factory;
        else if (const int user = PositionOf(mLocalPresetManager->GetUserPresets(), inName); user >= 0)
            mCurrentIndex = FactoryCount() + user;
    }
    DisplayName(inName);
}

std::shared_ptr<LocalPresetMenu> LocalPresetComboboxBrowser::BuildMenu()
{
    auto menu = std::make_shared<LocalPresetMenu>();
    juce::LookAndFeel& look = getLookAndFeel();
    menu->mTextColour = look.findColour(juce::PopupMenu::textColourId);
    menu->mHighlightTextColour =
        IsColourSet(mTextColour) ? mTextColour : look.findColour(juce::PopupMenu::highlightedTextColourId);
    menu->mHoverColour =
        IsColourSet(mHoverColour) ? mHoverColour : look.findColour(juce::PopupMenu::highlightedBackgroundColourId);
    menu->mFont = look.getPopupMenuFont();
    menu->mItemHeight = juce::roundToInt(1.4f * menu->mFont.getHeightInPoints());
    menu->mScale = GetScale();
    // The entries still show and delete when the glyph font is missing.
    menu->mDeleteFont = FontOrDefault(kGlyphFontName, "Local preset menu");

    LocalPresetManager& manager = *mLocalPresetManager;
    manager.RefreshPresetLists();
    if (!mHeader.empty())
        menu->mMenu.addSectionHeader(ToJuceText(mHeader));
    if (mCurrentIndex >= 0 && manager.GetPresetNameFromIdx(mCurrentIndex) != mCurrentName)
        mCurrentIndex = -1;

    int id = 1;
    std::string folder;
    // A separator only ever follows an entry: none right under the header or at the top.
    bool afterEntry = false;
    const auto separate = [&]
    {
        if (afterEntry)
            menu->mMenu.addSeparator();
        afterEntry = false;
    };
    const auto add = [&](const std::string& inEntry, bool inDeletable)
    {
        std::string text = inEntry;
        if (const size_t slash = inEntry.find('/'); slash != std::string::npos)
        {
            const std::string sub = inEntry.substr(0, slash);
            if (sub != folder)
                menu->mMenu.addSectionHeader(ToJuceText(sub));
            folder = sub;
            text = inEntry.substr(slash + 1);
        }
        menu->mMenu.addCustomItem(
            id, std::make_unique<LocalPresetPopupItem>(menu, text, inDeletable, id == mCurrentIndex + 1), nullptr,
            ToJuceText(text));
        afterEntry = true;
        ++id;
    };
    for (const std::string& entry : manager.GetFactoryPresets())
        add(entry, false);
    separate();
    folder.clear();
    for (const std::string& entry : manager.GetUserPresets())
        add(entry, !(mUseGlobal && entry == kGlobalName));
    const int count = id - 1;
    if (mShowSave)
    {
        separate();
        menu->mMenu.addItem(count + 1, "Save", mCurrentIndex >= FactoryCount());
        menu->mMenu.addItem(count + 2, "Save As");
        afterEntry = true;
    }
    if (!mCustomItem.empty())
    {
        separate();
        menu->mMenu.addItem(count + (mShowSave ? 3 : 1), ToJuceText(mCustomItem));
    }
    return menu;
}

void LocalPresetComboboxBrowser::mouseDown(const juce::MouseEvent& inEvent)
{
    if (mLocalPresetManager == nullptr)
        return;
    const std::shared_ptr<LocalPresetMenu> menu = BuildMenu();
    juce::Component::SafePointer<LocalPresetComboboxBrowser> self(this);
    PickFromMenu(menu->mMenu, juce::PopupMenu::Options().withTargetComponent(this),
                 [self, menu, inEvent](int inResult)
                 {
                     if (self == nullptr)
                         return;
                     const bool deleteRequested = std::exchange(menu->mDeleteRequested, false);
                     // After a failed load the error popup is up and the press ends there.
                     if (self->HandleMenuResult(inResult, deleteRequested) && self != nullptr)
                         self->mouseExit(inEvent);
                 });
}

bool LocalPresetComboboxBrowser::HandleMenuResult(int inResult, bool inDeleteRequested)
{
    if (inResult <= 0 || mLocalPresetManager == nullptr)
        return true;
    LocalPresetManager& manager = *mLocalPresetManager;
    const int count = manager.PresetCount();
    if (mShowSave && inResult == count + 1)
    {
        SaveNamed(mCurrentName, false);
        return true;
    }
    if (mShowSave && inResult == count + 2)
    {
        if (mTextInputPopup == nullptr)
            return true;
        juce::Component::SafePointer<LocalPresetComboboxBrowser> self(this);
        mTextInputPopup->Setup(
            [self](const std::string& inName)
            {
                if (self != nullptr)
                    self->SaveNamed(inName, true);
                return true;
            },
            mCurrentName, "Save As", {}, 256);
        mTextInputPopup->Show();
        return true;
    }
    if (!mCustomItem.empty() && inResult == count + (mShowSave ? 3 : 1))
    {
        mCustomItemClicked();
        return true;
    }
    if (inResult > count)
        return true;
    const int index = inResult - 1;
    if (inDeleteRequested)
    {
        const int user = index - FactoryCount();
        if (user < 0 || mMessagePopup == nullptr)
            return true;
        mPendingDeleteName = manager.GetUserPresets()[static_cast<size_t>(user)];
        mMessagePopup->SetPopupType(IMessagePopup::kDeleteKind);
        if (mMessagePopup->mMessage != nullptr)
            mMessagePopup->mMessage->setVisible(true);
        mMessagePopup->SetMessage(kDeleteQuestion);
        juce::Component::SafePointer<LocalPresetComboboxBrowser> self(this);
        mMessagePopup->SetButton(
            0, "Ok",
            [self]
            {
                if (self != nullptr)
                    self->DeletePendingPreset();
                return true;
            },
            true, true);
        mMessagePopup->SetButton(
            1, "Cancel", [] { return true; }, true, true);
        mMessagePopup->Show();
        return true;
    }
    if (!manager.LoadPreset(index, mTargetId))
    {
        ShowManagerError();
        return false;
    }
    mCurrentIndex = index;
    UpdateDisplayedName(false);
    mGlobalPresetClicked(manager.GetPresetNameFromIdx(index) == kGlobalName ? 1 : 0);
    return true;
}

void LocalPresetComboboxBrowser::SaveNamed(const std::string& inName, bool inAsNew)
{
    if (mLocalPresetManager == nullptr)
        return;
    if (!mLocalPresetManager->SavePreset(inName, mTargetId, inAsNew))
        return ShowManagerError();
    if (const int position = PositionOf(mLocalPresetManager->GetUserPresets(), inName); position >= 0)
        mCurrentIndex = FactoryCount() + position;
    UpdateDisplayedName(false);
}

bool LocalPresetComboboxBrowser::DeletePendingPreset()
{
    if (mLocalPresetManager == nullptr || mPendingDeleteName.empty())
        return false;
    const std::string name = std::exchange(mPendingDeleteName, {});
    // The lists may have changed since the question: the preset is looked up again by its name.
    mLocalPresetManager->RefreshPresetLists();
    const int position = PositionOf(mLocalPresetManager->GetUserPresets(), name);
    if (position < 0)
    {
        VLOG("gui", CLog::kWarning, "Local preset ", name, " is gone; nothing deleted");
        if (mMessagePopup != nullptr)
        {
            mMessagePopup->SetPopupType(IMessagePopup::kErrorKind);
            mMessagePopup->SetMessage(std::string(LocalPresetManager::StatusText(LocalPresetManager::kFileNotFound)));
            mMessagePopup->SetButton(
                0, "Ok", [] { return true; }, true, true);
            mMessagePopup->Show();
        }
        return false;
    }
    if (!mLocalPresetManager->DeletePreset(FactoryCount() + position))
    {
        ShowManagerError();
        return false;
    }
    return true;
}

void LocalPresetComboboxBrowser::ShowManagerError()
{
    if (mMessagePopup == nullptr || mLocalPresetManager == nullptr)
        return;
    mMessagePopup->SetPopupType(IMessagePopup::kErrorKind);
    if (mMessagePopup->mMessage != nullptr)
        mMessagePopup->mMessage->setVisible(true);
    mMessagePopup->SetMessage(std::string(LocalPresetManager::StatusText(mLocalPresetManager->LastStatus())));
    mMessagePopup->SetButton(
        0, "Ok", [] { return true; }, true, true);
    mMessagePopup->Show();
}

void LocalPresetComboboxBrowser::StepPreset(int inStep)
{
    if (mLocalPresetManager == nullptr)
        return;
    const int count = mLocalPresetManager->PresetCount();
    if (count == 0)
        return;
    mCurrentIndex = ((mCurrentIndex + inStep) % count + count) % count;
    mLocalPresetManager->LoadPreset(mCurrentIndex, mTargetId);
    UpdateDisplayedName(false);
}

} // namespace Velmora::JuceVelmoraLib

#include "jucevelmoralib/src/widgets/dialogs/BrowserCombobox.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/GuiVocabulary.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr uint32_t kProductInstrumentKey = 13;

} // namespace

BrowserCombobox::BrowserCombobox(const std::string& inName)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener")
{
}

BrowserCombobox::BrowserCombobox(const std::string& inName, IPresetManager& ioManager, bool inFixedButtonWidth)
    : SmartComponent(inName),
      ISmartComponentListener(inName + "_Listener"),
      mFixedButtonWidth(inFixedButtonWidth),
      mPresetManager(&ioManager),
      mBrowserController(ioManager.GetPresetBrowserController())
{
    if (mBrowserController == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    RegisterSignal("TextIsEditable", DeclarativeUI::e_void_int, &mTextIsEditable);
    RegisterSlot<void()>("SetEllipsis", DeclarativeUI::e_void_void, [this] { SetEllipsis(); });
    RegisterSlot<void()>("SetNoEllipsis", DeclarativeUI::e_void_void, [this] { SetNoEllipsis(); });
}

std::unique_ptr<BrowserCombobox> BrowserCombobox::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         IPresetManager& ioManager, DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    auto combobox = std::make_unique<BrowserCombobox>(inName, ioManager, reader.Flag("fixed-button-w", false));
    const std::string kind(xml_tools::ValueOf(
        XMLUtils::RequireAttribute("item-type", &inNode, reader.GetStyle(), {}, "PresetBrowser/BrowserCombobox", 325)));
    combobox->mItemKind = kind == "Types" ? kTypes : kind == "Packs" ? kPacks : kFixedList;
    return combobox;
}

TextBox* BrowserCombobox::GetTextBox()
{
    if (mTextBox != nullptr)
        return mTextBox;
    for (const auto& entry : GetChildEntries())
        if (auto* box = dynamic_cast<TextBox*>(entry.mChild.get());
            box != nullptr && entry.mName.find("text") != std::string::npos)
            return box;
    return nullptr;
}

void BrowserCombobox::UpdateAfterChildrenLoading()
{
    if (mBrowserController == nullptr)
        return;
    for (const auto& entry : GetChildEntries())
    {
        if (entry.mName.find("text") != std::string::npos)
        {
            auto* box = dynamic_cast<TextBox*>(entry.mChild.get());
            if (box == nullptr)
                throw CException("[BrowserCombobox] Missing mandatory component <textbox> in BrowserCombobox",
                                 "PresetBrowser/BrowserCombobox", 48);
            mTextBox = box;
            box->SetInputRestrictions(0, std::string(DeclarativeUI::Vocabulary::kAllowedFileNameCharacters));
            box->SetStartEditingOnEdit(false);
            box->setEnabled(true);
            box->AddListener(static_cast<ISmartComponentListener*>(this));
        }
        else if (entry.mName.find("button") != std::string::npos)
        {
            auto* button = dynamic_cast<DeclarativeUI::ButtonBase*>(entry.mChild.get());
            if (button == nullptr)
                throw CException(
                    "[BrowserCombobox] Missing mandatory component <button> or <ibutton> in BrowserCombobox",
                    "PresetBrowser/BrowserCombobox", 58);
            mButton = button;
            button->AddListener(static_cast<ISmartComponentListener*>(this));
        }
    }
    // Every step afterwards needs both: a missing one fails the build as a mistyped one does.
    if (mTextBox == nullptr)
        throw CException("[BrowserCombobox] Missing mandatory component <textbox> in BrowserCombobox",
                         "PresetBrowser/BrowserCombobox", 48);
    if (mButton == nullptr)
        throw CException("[BrowserCombobox] Missing mandatory component <button> or <ibutton> in BrowserCombobox",
                         "PresetBrowser/BrowserCombobox", 58);
    SetClickOnReturn(false);
    mTextBox->SetClickOnReturn(false);
}

bool BrowserCombobox::keyPressed(const juce::KeyPress& inKey)
{
    const auto mods = inKey.getModifiers();
    if (inKey.getKeyCode() == juce::KeyPress::downKey && !mods.isShiftDown() && !mods.isCtrlDown() &&
        !mods.isAltDown() && !mods.isCommandDown() && mButton != nullptr)
    {
        mButton->SimulateClick();
        return true;
    }
    return SmartComponent::keyPressed(inKey);
}

bool BrowserCombobox::onSmartComponentArrowKeyPressed(DeclarativeUI::SmartComponent* inChild, bool inIsUp)
{
    if (inChild == nullptr || inChild != mButton || inIsUp)
        return false;
    mButton->SimulateClick();
    return true;
}

void BrowserCombobox::onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent& inEvent)
{
    mouseDoubleClick(inEvent.getEventRelativeTo(this));
}

void BrowserCombobox::focusGained(FocusChangeType inCause)
{
    if (mTextBox != nullptr)
        mTextBox->StartEditing();
    SmartComponent::focusGained(inCause);
}

void BrowserCombobox::focusLost(FocusChangeType inCause)
{
    if (mTextBox != nullptr)
    {
        if (mTextBox->EditorHasFocus())
        {
            mTextBox->CommitEditorText();
            mTextBox->SetEditing(false);
        }
        else if (juce::TextEditor* editor = mTextBox->GetLiveEditor())
            editor->moveCaretToEnd(false);
    }
    SmartComponent::focusLost(inCause);
}

void BrowserCombobox::ResizeForButton(int inTextWidthChange)
{
    mTextBox->setSize(mTextBox->getWidth() + inTextWidthChange, mTextBox->getHeight());
    if (!mFixedButtonWidth && mButton != nullptr)
        mButton->setSize(getHeight(), mButton->getHeight());
}

void BrowserCombobox::enablementChanged()
{
    if (mTextBox != nullptr && mButton != nullptr)
    {
        const bool enabled = IsReactingToMouseWhenDisabled() || isEnabled();
        if (enabled)
        {
            const bool editable = mItemKind != kTypes;
            mTextBox->SetEditable(editable);
            mTextIsEditable(editable ? 1 : 0);
            mTextBox->setEnabled(true);
            mTextBox->SetEditing(true);
            mButton->setEnabled(true);
            mButton->setVisible(true);
        }
        else
        {
            mTextBox->setEnabled(false);
            mButton->setEnabled(false);
            mTextBox->SetEditing(false);
            mButton->setVisible(false);
        }
        if (mTextBox->IsEllipsized() && enabled != mLaidOutEnabled)
        {
            ResizeForButton(enabled ? -getHeight() : getHeight());
            mEllipsisLayout = mTextBox->IsTextShortened();
        }
        mLaidOutEnabled = enabled;
    }
    SmartComponent::enablementChanged();
}

void BrowserCombobox::SetEllipsis()
{
    if (mEllipsisLayout || mTextBox == nullptr || !mTextBox->IsEllipsized())
        return;
    mEllipsisLayout = true;
    ResizeForButton(-getHeight());
}

void BrowserCombobox::SetNoEllipsis()
{
    if (!mEllipsisLayout || mTextBox == nullptr || !mTextBox->IsEllipsized())
        return;
    mEllipsisLayout = false;
    ResizeForButton(getHeight());
}

void BrowserCombobox::SetText(std::string_view inText)
{
    if (mTextBox == nullptr)
    {
        SmartComponent::SetText(inText);
        return;
    }
    mTextBox->SetTextBoxText(std::string(inText));
    mTextBox->repaint();
}

void BrowserCombobox::onSmartComponentClicked(DeclarativeUI::SmartComponent* inChild, const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent.getEventRelativeTo(this));
    if (inChild == nullptr)
        return;
    if (inChild == mButton)
        OpenDropDown();
    else if (inChild == mTextBox && mItemKind == kTypes)
    {
        if (mNewEntry)
            OpenForTyping();
        else
            OpenDropDown(true);
    }
}

void BrowserCombobox::onSmartComponentEditEnded(DeclarativeUI::SmartComponent* inChild, bool inCommitted)
{
    if (inChild != mTextBox || mTextBox == nullptr)
        return;
    if (mItemKind == kTypes && mTextBox->GetText().empty() && !mLastType.empty())
        mType = mLastType;
    for (auto* listener : std::set(GetListeners()))
        listener->onSmartComponentEditEnded(this, inCommitted);
    if (mItemKind == kTypes)
    {
        mTextBox->SetEditable(false);
        mTextIsEditable(0);
    }
}

void BrowserCombobox::OpenForTyping()
{
    if (mTextBox == nullptr)
        return;
    mTextBox->SetEditable(true);
    mTextIsEditable(1);
    if (mItemKind == kTypes)
    {
        mTextBox->SetEditing(true);
        mTextBox->StartEditing();
    }
}

void BrowserCombobox::SetChosenText(const std::string& inText)
{
    if (mTextBox == nullptr)
        return;
    mTextBox->SetTextBoxText(inText);
    mTextBox->NotifyTextValidated(true);
}

void BrowserCombobox::RefreshItems()
{
    if (mBrowserController == nullptr)
        return;
    if (mItemKind == kPacks)
        mItems = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode()
                     ? mBrowserController->GetVisibleBankNames(2, 2, static_cast<int>(kProductInstrumentKey))
                     : mBrowserController->GetBankNames(1);
    else if (mItemKind == kTypes)
        mItems = GetVocabularyTypes(kProductInstrumentKey);
}

juce::PopupMenu BrowserCombobox::BuildTypesMenu()
{
    mSubtypes.clear();
    mSubtypeTypes.clear();
    mNewEntryTypes.clear();
    PresetBrowserModel* model = mBrowserController != nullptr ? mBrowserController->GetModel() : nullptr;
    std::vector<std::vector<std::string>> byType;
    for (const std::string& type : mItems)
    {
        byType.push_back(model != nullptr ? model->GetSubtypesOfType(type, kProductInstrumentKey)
                                          : std::vector<std::string>{});
        for (const std::string& subtype : byType.back())
        {
            mSubtypes.push_back(subtype);
            mSubtypeTypes.push_back(type);
        }
    }
    mFirstNewEntryItem = static_cast<int>(mSubtypes.size()) + 1;
    juce::PopupMenu menu;
    int item = 1;
    for (size_t t = 0; t < mItems.size(); ++t)
    {
        juce::PopupMenu sub;
        for (const std::string& subtype : byType[t])
            sub.addItem(item++, ToJuceText(subtype));
        sub.addItem(mFirstNewEntryItem + static_cast<int>(t), " + New");
        mNewEntryTypes.push_back(mItems[t]);
        menu.addSubMenu(ToJuceText(mItems[t]), sub);
    }
    menu.setLookAndFeel(&getLookAndFeel());
    return menu;
}

void BrowserCombobox::ApplyTypesChoice(int inItem)
{
    if (inItem <= 0)
        return;
    if (inItem < mFirstNewEntryItem && static_cast<size_t>(inItem - 1) < mSubtypes.size())
    {
        mNewEntry = false;
        mType = mSubtypeTypes[static_cast<size_t>(inItem - 1)];
        SetChosenText(mSubtypes[static_cast<size_t>(inItem - 1)]);
        return;
    }
    const int index = inItem - mFirstNewEntryItem;
    if (index < 0 || static_cast<size_t>(index) >= mNewEntryTypes.size())
        return;
    mLastType = mType;
    mType = mNewEntryTypes[static_cast<size_t>(index)];
    if (mTextBox != nullptr)
        mTextBox->SetTextBoxText({});
    OpenForTyping();
    mNewEntry = true;
}

void BrowserCombobox::ApplyFlatChoice(int inItem)
{
    if (inItem > 0 && static_cast<size_t>(inItem) <= mItems.size())
        SetChosenText(mItems[static_cast<size_t>(inItem - 1)]);
}

void BrowserCombobox::OpenDropDown(bool inFromTextBox)
{
    RefreshItems();
    if (mItems.empty())
        return;
    juce::PopupMenu menu;
    if (mItemKind == kTypes)
        menu = BuildTypesMenu();
    else
    {
        const std::string shown = mTextBox != nullptr ? mTextBox->GetText() : std::string();
        for (size_t i = 0; i < mItems.size(); ++i)
            menu.addItem(static_cast<int>(i + 1), ToJuceText(mItems[i]), true, mItems[i] == shown);
    }
    const auto options =
        juce::PopupMenu::Options().withTargetComponent(this).withMinimumWidth(getWidth()).withMaximumNumColumns(1);
    juce::Component::SafePointer<BrowserCombobox> self(this);
    PickFromMenu(std::move(menu), options,
                 [self, inFromTextBox](int inItem)
                 {
                     if (self == nullptr)
                         return;
                     if (self->mItemKind == kTypes)
                         self->ApplyTypesChoice(inItem);
                     else
                         self->ApplyFlatChoice(inItem);
                     if (inFromTextBox && self->mNewEntry)
                         self->OpenForTyping();
                 });
}

} // namespace Velmora::JuceVelmoraLib

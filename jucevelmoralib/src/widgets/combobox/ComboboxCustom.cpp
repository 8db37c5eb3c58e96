#include "jucevelmoralib/src/widgets/combobox/ComboboxCustom.h"

#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/combobox/ComboboxCustom.cpp"

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::ButtonBase;
using DeclarativeUI::SmartComponent;

const DeclarativeUI::SlotRow<ComboboxCustom> ComboboxCustom::kSlots[] = {
    {"OpenCustomComp", &ComboboxCustom::OpenCustomCompSlot},
    {"OpenCustomCompVoid", &ComboboxCustom::OpenCustomCompVoid},
    {"CloseCustomComp", &ComboboxCustom::CloseCustomCompSlot},
};

ComboboxCustom::ComboboxCustom(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                               uint32_t inParamId, SmartComponent* inPanel)
    : Combobox(inName, inGenerator, inParamId), ISmartComponentListener(inName + "_Listener"), mPanel(inPanel)
{
    if (mPanel == nullptr)
        VELMORA_THROW_FILE("The window associated to ComboboxCustom " + inName +
                           " has not been found. It needs to be defined in the root XML");
    mPanelHandler = dynamic_cast<DeclarativeUI::ReferencePositionHandler*>(mPanel);
    if (mPanelHandler == nullptr)
        VELMORA_THROW_FILE("The window associated to ComboboxCustom " + inName +
                           " needs to be a ReferencePositionHandler.");
    mPanel->AddListener(this);
    mReferencePosition.mReferences[inName] = this;
    mReferencePosition.mReferenceName = inName;
    mCloseButton = dynamic_cast<ButtonBase*>(mPanel->GetChild(mPanel->getName().toStdString() + "_Close", true));
    if (mCloseButton != nullptr)
        mCloseButton->AddListener(this);
    DeclarativeUI::RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void ComboboxCustom::OpenCustomCompSlot(const std::string&)
{
    OpenCustomComp();
}

void ComboboxCustom::OpenCustomCompVoid()
{
    OpenCustomComp();
}

void ComboboxCustom::CloseCustomCompSlot()
{
    CloseCustomComp();
}

ComboboxCustom::~ComboboxCustom()
{
    // An open panel keeps the placement this combobox gave it: its next layout must not measure
    // against the combobox, or the container it was placed against, once they are gone.
    if (mPanelHandler != nullptr)
        std::erase_if(mPanelHandler->GetReferencePosition().mReferences,
                      [this](const auto& inReference)
                      {
                          const auto own = mReferencePosition.mReferences.find(inReference.first);
                          return own != mReferencePosition.mReferences.end() && own->second == inReference.second;
                      });
    if (mPanel != nullptr)
        mPanel->RemoveListener(this);
    if (mCloseButton != nullptr)
        mCloseButton->RemoveListener(this);
    for (ButtonBase* button : mItemButtons)
        if (button != nullptr)
            button->RemoveListener(this);
}

std::unique_ptr<ComboboxCustom> ComboboxCustom::Create(const XmlNode& inNode, const std::string& inName,
                                                       IMidiAssignmentManager* inMidiManager,
                                                       DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    if (!reader.Has("custom-comp"))
        VELMORA_THROW_FILE("Attribute (custom-comp) required not defined");
    const std::string panelName = reader.Text("custom-comp");
    SmartComponent* root = ioShared.GetRootView();
    if (root == nullptr || root->GetChildEntries().empty())
        VELMORA_THROW_FILE("The RootComponent has not yet loaded its children so the custom component " + panelName +
                           " cannot be found. \nPlease move the custom component definition outside of this component");
    const auto& components = ioShared.GetComponents();
    const auto found = components.find(panelName);
    if (found == components.end() || found->second == nullptr)
        VELMORA_THROW_FILE("The custom component " + panelName + " has not been found.");
    auto box = std::make_unique<ComboboxCustom>(inName, ioShared.GetParameterControllerGenerator(), params.mParamId,
                                                found->second);
    box->SetComboboxAttributes(inNode, inMidiManager, ioShared, params, ParamListForm::Rebuild);
    const std::vector<std::string> containers =
        UIBuilderUtils::GetAttributeList(ioShared, "rf-container-ref", &inNode, reader.GetStyle(), ";");
    DeclarativeUI::ReferencePosition& position = box->mReferencePosition;
    if (!containers.empty())
    {
        position.mReferences.clear();
        position.mReferenceNames = containers;
        for (const std::string& name : containers)
            if (const auto container = components.find(name);
                container != components.end() && container->second != nullptr)
                position.mReferences[inName] = container->second;
    }
    position.InitFromXML(&inNode, reader.GetStyle(), inName, ioShared);
    // In the order the combobox's description reads them.
    static const AttributeTable<ComboboxCustom> table{
        {"close-on-click", &ComboboxCustom::mCloseOnClick, AttributeParse::AboveZero, true},
        {"set-item-text", &ComboboxCustom::mSetItemText, AttributeParse::StrictFlag, false},
        {"custom-comp-text", &ComboboxCustom::mCustomComponentText, AttributeParse::Text, ""},
        {"close-on-double-click", &ComboboxCustom::mCloseOnDoubleClick, AttributeParse::AboveZero, false},
        {"item-use-text-array", &ComboboxCustom::mItemUsesTextArray, AttributeParse::StrictFlag, false},
    };
    table.Read(reader, *box);
    return box;
}

void ComboboxCustom::Forget(ButtonBase* inButton)
{
    if (inButton != nullptr)
        inButton->RemoveListener(this);
}

void ComboboxCustom::FindItemButtons()
{
    for (ButtonBase* button : mItemButtons)
        Forget(button);
    mItemButtons.clear();
    if (mPanel == nullptr || !HasControllers())
        return;
    const std::vector<std::string> items = GetParamItems();
    const int32_t count = GetParamNbValues();
    const std::string panelName = mPanel->getName().toStdString();
    for (int32_t i = 0; i < count; ++i)
    {
        std::string name = panelName + "_Item" + std::to_string(i + 1);
        if (mItemUsesTextArray)
            name = panelName + "_" +
                   (static_cast<size_t>(i) < items.size() ? items[static_cast<size_t>(i)] : std::string());
        auto* button = dynamic_cast<ButtonBase*>(mPanel->GetChild(name, true));
        if (button != nullptr)
            button->AddListener(this);
        mItemButtons.push_back(button);
    }
}

void ComboboxCustom::RefreshPanel()
{
    if (mPanel == nullptr)
        return;
    if (!mCustomComponentText.empty())
        mPanel->SetText(mCustomComponentText);
    const int32_t shown = GetParamIdxDisplayed();
    const std::vector<std::string> items = GetParamItems();
    const std::vector<bool>& disabled = GetDisabledItems();
    const std::vector<int32_t>& displayed = GetParamToDisplay();
    for (size_t i = 0; i < mItemButtons.size(); ++i)
    {
        ButtonBase* button = mItemButtons[i];
        if (button == nullptr)
            continue;
        button->SetToggled(static_cast<int32_t>(i) == shown);
        button->setEnabled(i >= disabled.size() || !disabled[i]);
        button->setVisible(i >= displayed.size() || displayed[i] >= 0);
        if (mSetItemText && i < items.size())
            button->SetText(items[i]);
    }
    if (shown >= 0 && static_cast<size_t>(shown) < mItemButtons.size() &&
        mItemButtons[static_cast<size_t>(shown)] != nullptr)
        mItemButtons[static_cast<size_t>(shown)]->SetToggled(true);
}

void ComboboxCustom::InitAfterBuild()
{
    FindItemButtons();
    Combobox::InitAfterBuild();
    if (mPanel != nullptr)
        mReferencePosition.InitRefPosition(*mPanel);
}

void ComboboxCustom::OpenCustomComp()
{
    mOpened = true;
    if (HasControllers() && static_cast<size_t>(std::max(GetParamNbValues(), 0)) != mItemButtons.size())
        FindItemButtons();
    RefreshPanel();
    if (mPanel == nullptr)
        return;
    mPanelHandler->GetReferencePosition() = mReferencePosition;
    mPanel->Show();
}

void ComboboxCustom::CloseCustomComp()
{
    if (mPanel != nullptr)
        mPanel->Hide();
}

void ComboboxCustom::mouseDown(const juce::MouseEvent& inEvent)
{
    const bool popupClick = inEvent.mods.isRightButtonDown() || inEvent.mods.isCtrlDown();
    if (HasControllers() && GetParamController().SelectForMidiLearn(popupClick, false))
        return;
    const bool mouseEnabled = isEnabled() || IsReactingToMouseWhenDisabled();
    const bool valid = HasControllers();
    if (mouseEnabled && valid && !GetParamController().GetItems().empty())
    {
        SmartComponent::mouseDown(inEvent);
        OpenCustomComp();
        return;
    }
    VLOG("parameters", CLog::kError, "\n[LOG] ## ", "isMouseEnabled()", " = ", mouseEnabled ? 1 : 0, "\n[LOG] ## ",
         "GetParameterController().IsValid()", " = ", valid ? 1 : 0);
}

void ComboboxCustom::PickItem(size_t inIndex, bool inClose)
{
    const int32_t count = GetParamNbValues();
    const float value = count <= 1 ? 0.0f : static_cast<float>(inIndex) / static_cast<float>(count - 1);
    const uint32_t mainId = GetParamIdFromIdx(std::max(GetMainParamIndex(), 0));
    SetValueOf(mainId, value, true);
    if (auto* signal = GetValueWithIdSignal())
        (*signal)(static_cast<int>(mainId), value);
    if (inClose)
    {
        CloseCustomComp();
        mOpened = false;
    }
    else
        RefreshPanel();
    EmitClickOnItem(static_cast<int>(inIndex));
}

void ComboboxCustom::onSmartComponentClicked(SmartComponent* inSender, const juce::MouseEvent&)
{
    if (!mOpened || inSender == nullptr)
        return;
    if ((inSender == mPanel && mCloseOnClick) || (mCloseButton != nullptr && inSender == mCloseButton))
    {
        CloseCustomComp();
        mOpened = false;
        return;
    }
    for (size_t i = 0; i < mItemButtons.size(); ++i)
        if (mItemButtons[i] != nullptr && inSender == mItemButtons[i])
        {
            PickItem(i, !mCloseOnDoubleClick);
            return;
        }
}

void ComboboxCustom::onSmartComponentDoubleClicked(SmartComponent* inSender, const juce::MouseEvent&)
{
    if (!mOpened || !mCloseOnDoubleClick || inSender == nullptr)
        return;
    for (size_t i = 0; i < mItemButtons.size(); ++i)
        if (mItemButtons[i] != nullptr && inSender == mItemButtons[i])
        {
            PickItem(i, true);
            return;
        }
}

void ComboboxCustom::onSmartComponentVisibilityChanged(SmartComponent* inSender, bool)
{
    // Its own flag: the showing state also follows the ancestors (and a window's desktop).
    if (inSender == mPanel && !mPanel->isVisible())
        mOpened = false;
}

void ComboboxCustom::onSmartComponentDeleted(SmartComponent*)
{
    // One of them goes: the panel's tree is no longer to be trusted.
    if (mPanel != nullptr)
        mPanel->RemoveListener(this);
    if (mCloseButton != nullptr)
        mCloseButton->RemoveListener(this);
    for (ButtonBase* button : mItemButtons)
        Forget(button);
    mPanel = nullptr;
    mPanelHandler = nullptr;
    mCloseButton = nullptr;
    mItemButtons.clear();
}

void ComboboxCustom::LayoutChildren()
{
    Combobox::LayoutChildren();
    if (!mOpened || !mReferencePosition.mChangePosition || mPanel == nullptr)
        return;
    const juce::Component* parent = mPanel->getParentComponent();
    if (parent == nullptr)
        return;
    mPanel->setBounds(static_cast<int>(static_cast<float>(parent->getWidth()) * mReferencePosition.mX),
                      static_cast<int>(static_cast<float>(parent->getHeight()) * mReferencePosition.mY),
                      mPanel->getWidth(), mPanel->getHeight());
}

void ComboboxCustom::OnParamChanged(uint32_t inParamId)
{
    Combobox::OnParamChanged(inParamId);
    if (!mItemButtons.empty() && mPanel != nullptr && mPanel->isVisible())
        RefreshPanel();
}

} // namespace Velmora::JuceVelmoraLib

#include "jucevelmoralib/src/widgets/dialogs/VelmoraDialog.h"

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/CaseChecker.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CSingleton.h"

#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/dialogs/VelmoraDialog.cpp"

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::StandardSignal;

namespace {

const juce::Colour kModalBackground{0xFF27272Du};
const juce::Colour kDarkening{0x80000000u};
const juce::Colour kTransparentWhite{0x00FFFFFFu};

} // namespace

// ---- TempDialog ----

VelmoraDialog::TempDialog::TempDialog(juce::Colour inBackground)
    : juce::DialogWindow({}, inBackground, true, true, 1.0f)
{
}

void VelmoraDialog::TempDialog::closeButtonPressed()
{
    if (mDialog != nullptr)
        mDialog->Hide();
}

// ---- VelmoraDialog ----

VelmoraDialog::VelmoraDialog(const std::string& inName, int inWidth, int inHeight, juce::Component* inCentreAround,
                             bool inAlwaysOnTop)
    : SmartComponent(inName),
      mTitle(inName),
      mWidth(inWidth),
      mHeight(inHeight),
      mCentreAround(inCentreAround),
      mTransparentPanel(inName + "_TransparentPanel"),
      mAlwaysOnTop(inAlwaysOnTop)
{
    RegisterSignal("ButtonClosePressed", DeclarativeUI::e_void_void, &mCloseSignal);
    setBounds(getX(), getY(), inWidth, inHeight);
    mDescription.setVisible(true);
    addAndMakeVisible(mDescription);
}

VelmoraDialog::~VelmoraDialog()
{
    if (mWindow != nullptr)
    {
        mWindow->removeComponentListener(this);
        mWindow->mDialog = nullptr;
        if (mWindow->isCurrentlyModal(false))
            mWindow->exitModalState(0);
        mWindow->removeFromDesktop();
        mWindow->clearContentComponent();
        mTransparentPanel.setVisible(false);
        mWindow.reset();
    }
    for (TextField& field : mTextFields)
        field.mEditor->removeListener(this);
    for (ActionButton& button : mActionButtons)
        button.mButton->removeListener(this);
    mFieldLabels.clear();
}

std::unique_ptr<VelmoraDialog> VelmoraDialog::Create(const XmlNode& inNode, const std::string& inName,
                                                     DeclarativeUI::SShared& ioShared)
{
    // The node's own attributes, as written; its flags name the dialog in their messages.
    AttributeReader own(&inNode, ioShared, false);
    own.WithLabel(inName);
    const std::string title = own.RequiredRaw("window-title", inName, VELMORA_FILE, __LINE__);
    auto dialog = std::make_unique<VelmoraDialog>(inName, 0, 0, ioShared.GetRootView(), true);
    dialog->mTitle = title;
    PlainRows().Read(own, *dialog);
    // atoi's number, held as the layout's float.
    dialog->mCompHeight = static_cast<float>(own.AtoNumber<int>("comp-h", static_cast<int>(dialog->mCompHeight)));
    if (own.Has("darkening-parent"))
    {
        const bool darkening = own.Flag("darkening-parent", false);
        dialog->mTransparentPanel.SetBackgroundColour(darkening ? kDarkening : kTransparentWhite);
        dialog->mTransparentPanel.RepaintPaintArea();
    }
    return dialog;
}

const AttributeTable<VelmoraDialog>& VelmoraDialog::PlainRows()
{
    constexpr AttributeRowFlags kKeep = AttributeRowFlags::KeepWhenAbsent;
    static const AttributeTable<VelmoraDialog> table{
        {"padding-w", &VelmoraDialog::mPaddingW, AttributeParse::AtoNumber, 100, kKeep},
        {"edit-length", &VelmoraDialog::mEditLength, AttributeParse::AtoNumber, 128, kKeep},
        {"modal", &VelmoraDialog::mModal, AttributeParse::Flag, true, kKeep},
    };
    return table;
}

void VelmoraDialog::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    RepaintPaintArea();
}

void VelmoraDialog::UpdateAfterChildrenLoading()
{
    mParent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (mParent == nullptr)
        VELMORA_THROW_FILE("The parent component of toplevel " + getName().toStdString() +
                           " should be a smartcomponent");
    mParent->addChildComponent(mTransparentPanel);
    // It shows in its own window, not among the editor's panels.
    if (isVisible())
        SmartComponent::setVisible(false);
}

void VelmoraDialog::SetDescription(const juce::String& inText, int inHeight)
{
    mDescription.setText(inText, juce::dontSendNotification);
    const int height = inHeight == -1 ? getHeight() - mSpacing - mButtonRowHeight : inHeight;
    if (inText.isEmpty())
        mDescription.setBounds(mMarginX, mSpacing, 0, 0);
    else
        mDescription.setBounds(mMarginX, mSpacing, getWidth() - 2 * mMarginX, height);
    LayoutChildren();
}

void VelmoraDialog::SetErrorDescription(const juce::String& inText, bool)
{
    SetDescription(inText, 30);
    juce::Font font = mDescription.getFont();
    font.setBold(true);
    mDescription.setFont(font);
    mDescription.setColour(juce::Label::textColourId, juce::Colour(0xFFFF0000u));
    mDescription.setVisible(true);
}

void VelmoraDialog::AddButton(const juce::String& inText, Callback inCallback)
{
    auto button = std::make_unique<juce::TextButton>(inText);
    button->setButtonText(inText);
    button->addListener(this);
    juce::TextButton& added = *button;
    mActionButtons.push_back({std::move(button), std::move(inCallback), {}});
    addAndMakeVisible(added);
    LayoutChildren();
}

void VelmoraDialog::AddAsyncButton(const juce::String& inText, AsyncCallback inCallback)
{
    AddButton(inText, {});
    mActionButtons.back().mAsyncCallback = std::move(inCallback);
}

void VelmoraDialog::AddTextField(const std::string& inName, const std::string& inLabelText,
                                 const std::string& inInitialText, int inHeight, int inMaxLength, Callback inCallback,
                                 bool inSkipValidation)
{
    auto editor = std::make_unique<juce::TextEditor>(ToJuceText(inName));
    juce::TextEditor& field = *editor;
    addAndMakeVisible(field);
    field.setWantsKeyboardFocus(true);
    mEditLength = inMaxLength;
    field.setInputRestrictions(inMaxLength);
    field.addListener(this);
    field.setText(ToJuceText(inInitialText), true);
    field.setSize(getWidth() - 2 * mPaddingW, inHeight);
    const juce::String labelText = ToJuceText(inLabelText);
    auto label = std::make_unique<juce::Label>(labelText, labelText);
    label->attachToComponent(&field, true);
    addAndMakeVisible(*label);
    mFieldLabels.push_back(std::move(label));
    mLayoutFields.push_back(&field);
    mTextFields.push_back({std::move(editor), std::move(inCallback)});
    mSkipValidation.push_back(inSkipValidation);
    LayoutChildren();
}

void VelmoraDialog::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const int count = static_cast<int>(mActionButtons.size());
    if (count > 0)
    {
        int width = 80;
        if (getWidth() < (mButtonGap + 80) * count)
            width = getWidth() / count - mButtonGap;
        for (int j = 0; j < count; ++j)
            mActionButtons[static_cast<size_t>(j)].mButton->setBounds(getWidth() - (count - j) * (width + mButtonGap),
                                                                      getHeight() + mSpacing - mButtonRowHeight, width,
                                                                      mButtonRowHeight - 2 * mSpacing);
    }
    int y = mSpacing + mDescription.getY() + mDescription.getHeight();
    for (juce::Component* field : mLayoutFields)
    {
        field->setBounds(mPaddingW, y, getWidth() - 2 * mPaddingW, field->getHeight());
        y += mSpacing + field->getHeight();
    }
    // Inside its window the window sizes itself to the dialog instead.
    if (getParentComponent() != nullptr && dynamic_cast<TempDialog*>(getParentComponent()) == nullptr &&
        getParentComponent() != mWindow.get())
        setCentreRelative(0.5f, 0.5f);
}

void VelmoraDialog::CoverParent()
{
    if (mParent == nullptr)
        return;
    mTransparentPanel.setBounds(mTransparentPanel.getX(), mTransparentPanel.getY(), mParent->getWidth(),
                                mParent->getHeight());
    mTransparentPanel.setVisible(true);
    mTransparentPanel.toFront(false);
}

void VelmoraDialog::OpenWindow(juce::Colour inBackground)
{
    mWindow.reset();
    mWindow = std::make_unique<TempDialog>(inBackground);
    mWindow->mDialog = this;
    if (mAlwaysOnTop)
        mWindow->setAlwaysOnTop(true);
    mWindow->addComponentListener(this);
    mWindow->setContentNonOwned(this, true);
    mWindow->setName(ToJuceText(mTitle));
    mWindow->centreAroundComponent(mCentreAround, mWindow->getWidth(), mWindow->getHeight());
    mWindow->setUsingNativeTitleBar(false);
    mWindow->setDropShadowEnabled(true);
}

void VelmoraDialog::Show()
{
    if (mModal)
    {
        OpenInTempWindow(mResultCallback);
        return;
    }
    CoverParent();
    OpenWindow(CSingleton<AColour>::GetInstance().GetColour("window-bg"));
    setVisible(true);
    mWindow->setVisible(true);
    mWindow->toFront(true);
    mWindow->setAlwaysOnTop(true);
    Emit(StandardSignal::IsVisible);
    if (!mTextFields.empty())
        grabKeyboardFocus();
}

void VelmoraDialog::OpenInTempWindow(ResultCallback inOnClosed)
{
    CoverParent();
    OpenWindow(kModalBackground);
    setVisible(true);
    mResultCallback = std::move(inOnClosed);
    // The result arrives through the callback once the modal state has ended; no loop runs here.
    EnterModalState(*mWindow, true,
                    [safe = juce::Component::SafePointer<VelmoraDialog>(this)](int inResult)
                    {
                        if (safe != nullptr)
                            safe->FinishModal(inResult);
                    });
    Emit(StandardSignal::IsVisible);
    if (!mTextFields.empty())
        grabKeyboardFocus();
}

void VelmoraDialog::FinishModal(int inResult)
{
    if (mWindow == nullptr)
        return;
    CollectValues();
    CloseWindow();
    if (ResultCallback callback = mResultCallback)
        callback(inResult);
}

void VelmoraDialog::CloseWindow()
{
    std::unique_ptr<TempDialog> window = std::move(mWindow);
    window->removeComponentListener(this);
    window->mDialog = nullptr;
    window->removeFromDesktop();
    window->clearContentComponent();
    mTransparentPanel.setVisible(false);
    window.reset();
    // Hiding tells "IsNotVisible" once; a Hide that came first has told it already.
    if (isVisible())
        SmartComponent::setVisible(false);
}

void VelmoraDialog::Hide()
{
    mCloseSignal();
    SmartComponent::setVisible(false);
    if (mWindow == nullptr)
        return;
    if (mModal)
    {
        if (mWindow->isCurrentlyModal(false))
            mWindow->exitModalState(-1);
    }
    else
        mWindow->setVisible(false);
}

void VelmoraDialog::buttonClicked(juce::Button* inButton)
{
    for (size_t j = 0; j < mActionButtons.size(); ++j)
    {
        if (mActionButtons[j].mButton.get() != inButton)
            continue;
        if (const AsyncCallback later = mActionButtons[j].mAsyncCallback)
            later(this,
                  [safe = juce::Component::SafePointer<VelmoraDialog>(this), j](bool inClose)
                  {
                      if (inClose && safe != nullptr)
                          safe->CloseForButton(j);
                  });
        else if (mActionButtons[j].mCallback(this))
            CloseForButton(j);
        return;
    }
}

void VelmoraDialog::CloseForButton(size_t inIndex)
{
    if (mModal && mWindow != nullptr && mWindow->isCurrentlyModal(false))
        mWindow->exitModalState(static_cast<int>(inIndex));
}

void VelmoraDialog::OnTextFieldEvent(juce::TextEditor& inSender)
{
    for (TextField& field : mTextFields)
        if (field.mEditor.get() == &inSender)
            field.mCallback(this);
}

void VelmoraDialog::textEditorTextChanged(juce::TextEditor& inEditor)
{
    OnTextFieldEvent(inEditor);
}

void VelmoraDialog::textEditorReturnKeyPressed(juce::TextEditor& inEditor)
{
    OnTextFieldEvent(inEditor);
}

void VelmoraDialog::textEditorEscapeKeyPressed(juce::TextEditor& inEditor)
{
    OnTextFieldEvent(inEditor);
}

void VelmoraDialog::componentVisibilityChanged(juce::Component& inComponent)
{
    if (mModal || mWindow == nullptr || &inComponent != mWindow.get() || mWindow->isVisible())
        return;
    CollectValues();
    postMessage(new CloseNonModalMessage());
}

void VelmoraDialog::handleMessage(const juce::Message& inMessage)
{
    if (dynamic_cast<const CloseNonModalMessage*>(&inMessage) != nullptr && mWindow != nullptr)
        CloseWindow();
}

void VelmoraDialog::comboBoxChanged(juce::ComboBox*) {}

void VelmoraDialog::CollectValues()
{
    for (const TextField& field : mTextFields)
        mAttributeValues[field.mEditor->getName().toStdString()] = field.mEditor->getText().toStdString();
}

std::string VelmoraDialog::GetAttributeValue(const std::string& inName) const
{
    const auto found = mAttributeValues.find(inName);
    if (found != mAttributeValues.end())
        return found->second;
    VLOG_AT("gui", CLog::kError, "Attribute ", inName, " not found for dialog ", getName().toStdString());
    return {};
}

// ---- OkCancelDialog ----

OkCancelDialog::OkCancelDialog(const std::string& inName, const juce::String& inDescription, Callback inOkCallback,
                               const std::string& inOkText, const std::string& inCancelText, bool inShowThirdButton,
                               Callback inThirdCallback, const std::string& inThirdText)
    : VelmoraDialog(inName, 600, 130, nullptr, true)
{
    VelmoraDialog::SetDescription(inDescription, 50);
    mPaddingW = 20;
    const auto orDefault = [](const std::string& inText, const char* inDefault)
    { return ToJuceText(inText.empty() ? inDefault : inText); };
    AddButton(orDefault(inThirdText, "Don't show this again"), std::move(inThirdCallback));
    AddButton(orDefault(inCancelText, "Cancel"), [](VelmoraDialog*) { return true; });
    AddButton(orDefault(inOkText, "Ok"), std::move(inOkCallback));
    GetActionButton(kThirdButton).setVisible(inShowThirdButton);
}

std::unique_ptr<OkCancelDialog> OkCancelDialog::Create(const XmlNode& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared)
{
    // The node's own texts, as written.
    const AttributeReader own(&inNode, ioShared, false);
    // Its required attribute is reported at its own unit, not at the dialog base it shares a file with.
    const std::string title =
        own.RequiredRaw("window-title", inName, "jucevelmoralib/src/dialogs/OkCancelDialog", __LINE__);
    const juce::String description = own.Has("label") ? ToJuceText(own.Raw("label")) : juce::String();
    const auto accept = [](VelmoraDialog*) { return true; };
    auto dialog = std::make_unique<OkCancelDialog>(inName, description, accept, "", "", false, accept, "");
    dialog->SetTitle(title);
    return dialog;
}

void OkCancelDialog::SetDescription(const juce::String& inText, int)
{
    VelmoraDialog::SetDescription(inText, 50);
    mPaddingW = 20;
}

void OkCancelDialog::SetErrorDescription(const juce::String& inText, bool inEnable)
{
    GetOkButton().setEnabled(inEnable);
    VelmoraDialog::SetErrorDescription(inText, inEnable);
}

void OkCancelDialog::AddNameField(const std::string& inName, const std::string& inLabelText,
                                  const std::string& inInitialText)
{
    AddTextField(
        inName, inLabelText, inInitialText, 25, 32, [](VelmoraDialog*) { return true; }, false);
}

bool OkCancelDialog::ValidateText(const std::string& inText)
{
    std::string message;
    const bool valid = CaseChecker::ValidateName(inText, mEditLength, message);
    if (!valid)
        SetErrorDescription(ToJuceText(message), false);
    return valid;
}

void OkCancelDialog::buttonClicked(juce::Button* inButton)
{
    if (inButton != &GetOkButton())
    {
        VelmoraDialog::buttonClicked(inButton);
        return;
    }
    CollectValues();
    for (size_t i = 0; i < mTextFields.size(); ++i)
        if (!mSkipValidation[i] && !ValidateText(mTextFields[i].mEditor->getText().toStdString()))
            return;
    VelmoraDialog::buttonClicked(inButton);
}

void OkCancelDialog::textEditorTextChanged(juce::TextEditor& inEditor)
{
    if (inEditor.getText().isNotEmpty())
        GetOkButton().setEnabled(true);
}

void OkCancelDialog::textEditorReturnKeyPressed(juce::TextEditor& inEditor)
{
    if (inEditor.getText().isEmpty())
        return;
    GetOkButton().setEnabled(true);
    GetOkButton().triggerClick();
}

void OkCancelDialog::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    GetCancelButton().triggerClick();
}

void OkCancelDialog::comboBoxChanged(juce::ComboBox* inBox)
{
    if (inBox != nullptr && ValidateText(inBox->getText().toStdString()))
        GetOkButton().setEnabled(true);
}

} // namespace Velmora::JuceVelmoraLib

#pragma once

// The base of the simple form dialogs: a description, a column of labelled text fields and a
// right-aligned row of push buttons, shown in a window of its own (TempDialog) while a transparent
// panel lies over the editor component that owns it. No nested loop ever runs: a modal dialog
// enters the window's modal state and hands its result to a callback (the index of the button that
// closed it, -1 for the close button, 0 when the window was hidden otherwise); a non-modal one
// closes through a message it posts to itself. The field texts are collected on closing.
// Message thread only.

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

template <class Record> class AttributeTable;

class VelmoraDialog : public DeclarativeUI::SmartComponent,
                      public juce::ComboBox::Listener,
                      public juce::TextEditor::Listener,
                      public juce::Button::Listener,
                      public juce::ComponentListener,
                      public juce::MessageListener
{
public:
    using Callback = std::function<bool(VelmoraDialog*)>;
    // A button's answer that comes later (declarative/AsyncModal): true through the completion closes a
    // modal dialog, as a callback's true does at once.
    using AsyncCallback = std::function<void(VelmoraDialog*, ResultDone)>;
    using ResultCallback = std::function<void(int)>;

    // The window a dialog opens in: a dialog window with a close button only, Escape hiding it.
    class TempDialog : public juce::DialogWindow
    {
    public:
        explicit TempDialog(juce::Colour inBackground);
        float getDesktopScaleFactor() const override { return 1.0f; }
        void closeButtonPressed() override;
        void paint(juce::Graphics& ioGraphics) override { juce::DocumentWindow::paint(ioGraphics); }

        VelmoraDialog* mDialog = nullptr;
    };

    // Posted by a non-modal dialog to itself: its window goes once its own callbacks have returned.
    class CloseNonModalMessage : public juce::Message
    {
    };

    VelmoraDialog(const std::string& inName, int inWidth, int inHeight, juce::Component* inCentreAround,
                  bool inAlwaysOnTop);
    ~VelmoraDialog() override;

    // The creator of "dialog".
    static std::unique_ptr<VelmoraDialog> Create(const XmlNode& inNode, const std::string& inName,
                                                 DeclarativeUI::SShared& ioShared);

    virtual void SetDescription(const juce::String& inText, int inHeight = -1);
    virtual void SetErrorDescription(const juce::String& inText, bool inEnable);
    void AddButton(const juce::String& inText, Callback inCallback);
    void AddAsyncButton(const juce::String& inText, AsyncCallback inCallback);
    void AddTextField(const std::string& inName, const std::string& inLabelText, const std::string& inInitialText,
                      int inHeight, int inMaxLength, Callback inCallback, bool inSkipValidation);

    void visibilityChanged() override;
    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    virtual void UpdateAfterChildrenLoading();
    void LayoutChildren() override;
    // Modal: OpenInTempWindow with the callback given by SetResultCallback.
    void Show() override;
    void Hide() override;
    // Opens modally; the result reaches the callback once the window has closed and the values
    // are collected.
    void OpenInTempWindow(ResultCallback inOnClosed);
    void SetResultCallback(ResultCallback inOnClosed) { mResultCallback = std::move(inOnClosed); }

    void buttonClicked(juce::Button* inButton) override;
    virtual void OnTextFieldEvent(juce::TextEditor& inSender);
    void textEditorTextChanged(juce::TextEditor& inEditor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& inEditor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& inEditor) override;
    void componentVisibilityChanged(juce::Component& inComponent) override;
    void handleMessage(const juce::Message& inMessage) override;
    void comboBoxChanged(juce::ComboBox* inBox) override;

    void CollectValues();
    // The collected text; empty and a log line for a field that does not exist.
    std::string GetAttributeValue(const std::string& inName) const;

    bool IsModal() const noexcept { return mModal; }
    void SetModal(bool inModal) noexcept { mModal = inModal; }
    const std::string& GetTitle() const noexcept { return mTitle; }
    void SetTitle(const std::string& inTitle) { mTitle = inTitle; }
    TempDialog* GetWindow() const noexcept { return mWindow.get(); }
    juce::Label& GetDescription() noexcept { return mDescription; }
    juce::TextButton& GetActionButton(size_t inIndex) { return *mActionButtons.at(inIndex).mButton; }
    size_t GetActionButtonCount() const noexcept { return mActionButtons.size(); }
    juce::TextEditor& GetTextField(size_t inIndex) { return *mTextFields.at(inIndex).mEditor; }
    size_t GetTextFieldCount() const noexcept { return mTextFields.size(); }
    DeclarativeUI::SmartComponent& GetTransparentPanel() noexcept { return mTransparentPanel; }
    int GetEditLength() const noexcept { return mEditLength; }

protected:
    struct ActionButton
    {
        std::unique_ptr<juce::TextButton> mButton;
        Callback mCallback;
        AsyncCallback mAsyncCallback;
    };
    struct TextField
    {
        std::unique_ptr<juce::TextEditor> mEditor;
        Callback mCallback;
    };

    // The window of either kind, set up and shown but for its modal state.
    void OpenWindow(juce::Colour inBackground);
    void CoverParent();
    // Window gone, panel hidden, dialog hidden, "IsNotVisible".
    void CloseWindow();
    void FinishModal(int inResult);
    // A button's true: a modal dialog's window leaves its modal state with the button's index.
    void CloseForButton(size_t inIndex);
    // The plain numbers and flags of the element.
    static const AttributeTable<VelmoraDialog>& PlainRows();

    int mMarginX = 10;
    int mButtonGap = 20;
    int mPaddingW = 100;
    int mSpacing = 5;
    int mButtonRowHeight = 32;
    bool mModal = true;
    std::string mTitle;
    int mWidth;
    int mHeight;
    std::vector<ActionButton> mActionButtons;
    juce::Label mDescription{"DialogDescription", {}};
    int mEditLength = 128;
    std::vector<TextField> mTextFields;
    std::vector<bool> mSkipValidation;
    std::vector<std::unique_ptr<juce::Label>> mFieldLabels;
    juce::Component* mCentreAround;
    float mCompHeight = -1.0f;
    std::vector<juce::Component*> mLayoutFields;
    std::unordered_map<std::string, std::string> mAttributeValues;
    std::unique_ptr<TempDialog> mWindow;
    DeclarativeUI::SmartComponent* mParent = nullptr;
    DeclarativeUI::SmartComponent mTransparentPanel;
    bool mAlwaysOnTop;
    boost::signals2::signal<void()> mCloseSignal;
    ResultCallback mResultCallback;
};

// The dialog that asks for names: a description, name fields, and from left to right a third choice
// (hidden unless asked for), "Cancel" and "Ok". "Ok" passes only when every checked field holds a
// valid name; otherwise the description turns into the reason, in red, and "Ok" stays disabled
// until the user types again.
class OkCancelDialog : public VelmoraDialog
{
public:
    static constexpr size_t kThirdButton = 0;
    static constexpr size_t kCancelButton = 1;
    static constexpr size_t kOkButton = 2;

    OkCancelDialog(const std::string& inName, const juce::String& inDescription, Callback inOkCallback,
                   const std::string& inOkText, const std::string& inCancelText, bool inShowThirdButton,
                   Callback inThirdCallback, const std::string& inThirdText);

    // The creator of "okcanceldialog".
    static std::unique_ptr<OkCancelDialog> Create(const XmlNode& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);

    void SetDescription(const juce::String& inText, int inHeight = -1) override;
    void SetErrorDescription(const juce::String& inText, bool inEnable) override;
    void buttonClicked(juce::Button* inButton) override;
    void textEditorTextChanged(juce::TextEditor& inEditor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& inEditor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& inEditor) override;
    void comboBoxChanged(juce::ComboBox* inBox) override;
    virtual void AddNameField(const std::string& inName, const std::string& inLabelText,
                              const std::string& inInitialText);
    bool ValidateText(const std::string& inText);

    juce::TextButton& GetOkButton() { return GetActionButton(kOkButton); }
    juce::TextButton& GetCancelButton() { return GetActionButton(kCancelButton); }
};

} // namespace Velmora::JuceVelmoraLib

#pragma once

// A button whose label is edited in place: a click opens a text box over the label, Return or a
// focus change commits, Escape cancels. It also shortens long labels and places up to four optional
// children (icon, delete, second and side buttons), the delete and second ones shown while the
// pointer is over the button or any child. Message thread only.

#include "jucevelmoralib/src/declarative/ComponentVariants.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

class TextBox;

// The text as a label of at most inLimit bytes plus "..." shows it: its head, "...", its last four
// bytes, both parts cut at character boundaries so that the result stays valid UTF-8. The whole text
// when it fits or the limit is below 4.
std::string AbbreviateLabel(std::string_view inText, int inLimit);

class EditableButton : public Button, public MouseEnterGroup, public juce::TextEditor::Listener
{
public:
    // The characters the GUI description's editable buttons accept.
    static constexpr const char* kDefaultAllowedCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

    EditableButton(const std::string& inName, bool inEditable);
    ~EditableButton() override;

    // The creator of "editablebutton".
    static std::unique_ptr<EditableButton> Create(const XmlNode& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);

    void SetText(std::string_view inText) override;
    // The whole text while the label is shortened; the label otherwise.
    const std::string& GetText() const override;
    const std::string& GetDisplayedText() const { return ADrawable::GetText(); }

    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void LayoutChildren() override;
    void ResizeChildren();
    void OnMouseEnterGroup(const juce::MouseEvent& inEvent) override { OnGroupMouseEnter(inEvent); }
    void OnMouseExitGroup(const juce::MouseEvent& inEvent) override { OnGroupMouseExit(inEvent); }
    void OnGroupMouseEnter(const juce::MouseEvent& inEvent);
    void OnGroupMouseExit(const juce::MouseEvent& inEvent);

    void textEditorTextChanged(juce::TextEditor& inEditor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& inEditor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& inEditor) override;
    void textEditorFocusLost(juce::TextEditor& inEditor) override;
    void OnReturnKey();
    void OnEscapeKey();
    void OnFocusLost();
    void EndEditing();
    bool IsEditingText() const;

    void SetEditable(bool inEditable) noexcept { mEditable = inEditable; }
    bool IsEditable() const noexcept { return mEditable; }
    void SetRespectTextDisplay(bool inOn) noexcept { mRespectTextDisplay = inOn; }
    // Shortens (or restores) the current label at once.
    void SetMaxDisplayChars(int inLimit);
    int GetMaxDisplayChars() const noexcept { return mMaxDisplayChars; }
    void SetInputRestrictions(int inMaxLength, const std::string& inAllowed)
    {
        mMaxTextLength = inMaxLength;
        mAllowedCharacters = inAllowed;
    }
    void SetToggleAfterCommit(bool inOn) noexcept { mToggleAfterCommit = inOn; }
    void SetDeleteOnHoverOnly(bool inOn) noexcept { mDeleteOnHoverOnly = inOn; }
    void SetIconX(int inX) noexcept { mIconX = inX; }
    void SetIconSize(int inSize) noexcept { mIconSize = inSize; }
    void SetSideButtonSize(int inSize) noexcept { mSideButtonSize = inSize; }

    // The optional children; the button owns them and makes them its children.
    void SetIcon(std::unique_ptr<juce::Component> inIcon) { mIcon = Adopt(std::move(inIcon)); }
    void SetDeleteButton(std::unique_ptr<Button> inButton);
    void SetSecondButton(std::unique_ptr<juce::Component> inButton) { mSecondButton = Adopt(std::move(inButton)); }
    void SetSideButton(std::unique_ptr<juce::Component> inButton) { mSideButton = Adopt(std::move(inButton)); }
    // Destroys the delete button (a tile's last element has none).
    void RemoveDeleteButton();
    juce::Component* GetIcon() const noexcept { return mIcon.get(); }
    Button* GetDeleteButton() const noexcept { return mDeleteButton.get(); }
    juce::Component* GetSecondButton() const noexcept { return mSecondButton.get(); }
    juce::Component* GetSideButton() const noexcept { return mSideButton.get(); }
    TextBox* GetEditorBox() const noexcept { return mEditor.get(); }

private:
    template <class T>
    std::unique_ptr<T> Adopt(std::unique_ptr<T> inChild)
    {
        if (inChild != nullptr)
            addChildComponent(*inChild);
        ResizeChildren();
        return inChild;
    }
    void MakeEditor();
    void CommitEditorText();

    bool mEditable;
    bool mRespectTextDisplay = false;
    std::unique_ptr<TextBox> mEditor;
    std::unique_ptr<juce::Component> mIcon;
    std::unique_ptr<Button> mDeleteButton;
    std::unique_ptr<juce::Component> mSecondButton;
    std::unique_ptr<juce::Component> mSideButton;
    bool mDeleteOnHoverOnly = false;
    bool mToggleAfterCommit = false;
    int mIconX = -1;
    int mIconSize = -1;
    int mSideButtonSize = -1;
    int mMaxDisplayChars = 0;
    std::string mFullText;
    int mMaxTextLength = 32;
    std::string mAllowedCharacters;
    bool mSettingText = false;
};

} // namespace Velmora::JuceVelmoraLib

#pragma once

// The shared popups' one protocol and the plain message popup. A use runs SetPopupType (which
// resets the previous use), the title, SetMessage, SetButton for each button wanted, then Show; a
// button whose callback returns true (and that may close) hides the popup. The children are found
// by name: the popup's name followed by " Title", " Message", " Buttons 1" and the rest. Message
// thread only.

#include "jucevelmoralib/src/widgets/ATopLevelComponent.h"

#include <functional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IButton;
class TextBox;

class IMessagePopup
{
public:
    // The kinds callers pass to SetPopupType.
    static constexpr int kSaveKind = 0;
    static constexpr int kDeleteKind = 1;
    static constexpr int kErrorKind = 4;
    static constexpr int kWarningKind = 5;
    static constexpr int kInfoKind = 6;

    struct PopupButton
    {
        IButton* mButton = nullptr;
        std::function<bool()> mCallback;
        bool mClosesPopup = true;
        std::string mText;
    };

    // After a click on a listed button while the box is ticked, the callback runs.
    struct Checkbox
    {
        bool mEnabled = false;
        DeclarativeUI::SmartComponent* mContainer = nullptr;
        IButton* mCheckboxButton = nullptr;
        DeclarativeUI::SmartComponent* mText = nullptr;
        std::function<bool()> mCallback;
        std::vector<int> mButtonIndices;

        void Reset();
    };

    virtual DeclarativeUI::SmartComponent* GetComponent() = 0;
    virtual const DeclarativeUI::SmartComponent* GetComponent() const = 0;
    virtual ~IMessagePopup();

    virtual void SetPopupType(int inType);
    // Finds the children; ends with the information kind.
    virtual void InitPopup();
    virtual const std::string& GetPopupTypeName() const = 0;

    // Index 0, 1 or 2; nothing for a button the popup does not have.
    void SetButton(unsigned inIndex, const std::string& inText, const std::function<bool()>& inCallback, bool inVisible,
                   bool inClosesPopup);
    void SetMessage(const std::string& inText);
    // Sizes the message to the text (and the popup around it) when auto-resize is on.
    void FitToMessage(const std::string& inText);
    void OnComponentClicked(DeclarativeUI::SmartComponent* inSender);

    DeclarativeUI::SmartComponent* mTitle = nullptr;
    DeclarativeUI::SmartComponent* mTitleIcon = nullptr;
    DeclarativeUI::SmartComponent* mMessage = nullptr;
    DeclarativeUI::SmartComponent* mSeparator = nullptr;
    PopupButton mButtons[3];
    Checkbox mCheckbox;
    bool mIsResizing = false;
    int mHeightWithoutMessage = 0;
    std::string mNamePrefix;
    bool mIsWaiting = false;
    bool mAutoResize = true;

protected:
    // The layout rule every implementation shares: nothing while fitting; afterwards the height
    // without the message is taken again.
    void RecordHeightWithoutMessage();
};

// The part every message-like popup shares: a top-level component that is its own IMessagePopup,
// lays out with the popup rule and sends its clicks to OnComponentClicked.
class ATopLevelMessagePopup : public ATopLevelComponent, public IMessagePopup
{
public:
    ATopLevelMessagePopup(const std::string& inName, int inFlags);

    // The drawables have a title of their own.
    using IMessagePopup::mTitle;

    DeclarativeUI::SmartComponent* GetComponent() override { return this; }
    const DeclarativeUI::SmartComponent* GetComponent() const override { return this; }
    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;

protected:
    void OnTopLevelClicked(DeclarativeUI::SmartComponent* inSender) override { OnComponentClicked(inSender); }
};

class MessagePopup : public ATopLevelMessagePopup
{
public:
    static constexpr int kFlags = kDarkeningParent | kCenterOnOpening;

    explicit MessagePopup(const std::string& inName);
    ~MessagePopup() override;

    // The creator of "message-popup".
    static std::unique_ptr<MessagePopup> Create(const XmlNode& inNode, const std::string& inName,
                                                DeclarativeUI::SShared& ioShared);

    void SetPopupType(int inType) override;
    void InitPopup() override;
    const std::string& GetPopupTypeName() const override;
    // Escape answers as the button that declines would, so the asker's own cancel runs.
    bool keyPressed(const juce::KeyPress& inKey) override;

    TextBox* mDetails = nullptr;
};

} // namespace Velmora::JuceVelmoraLib

#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Velmora::WrapperLib {

// What the controller asks of the editor's message popup (a shared component of the slot-0 UI
// builder). The editor's popup implements it once the editor exists; until then the controller
// finds none. Message thread.
class IMessagePopup
{
public:
    static constexpr int32_t kErrorKind = 4;

    // Returns true to let the popup close.
    using ButtonAction = std::function<bool()>;

    virtual ~IMessagePopup() = default;

    // The kind sets the popup's title and icon.
    virtual void SetPopupType(int32_t inKind) = 0;
    // The title label's text; false (nothing set) when the popup has no title label.
    virtual bool SetTitleText(const std::string& inText) = 0;
    // "" without a title label.
    virtual std::string GetTitleText() const = 0;
    // The text component: shown or hidden, and its text; false when the popup has none.
    virtual bool SetTextComponent(const std::string& inText, bool inVisible) = 0;
    // Sets the message and lays the popup out for it.
    virtual void SetMessage(const std::string& inText) = 0;
    virtual void SetButton(int32_t inIndex, const std::string& inLabel, ButtonAction inAction, bool inVisible,
                           bool inClosesPopup) = 0;
    virtual void Show() = 0;
    virtual void Close() = 0;
};

} // namespace Velmora::WrapperLib

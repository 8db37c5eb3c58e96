#pragma once

#include "VST3/IMessagePopup.h"

#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {
class SmartComponent;
class UIBuilder;
} // namespace Velmora::DeclarativeUI

namespace Velmora::WrapperLib {

// The controller's face of the editor's shared message popup: the builder's component of that name
// when it is a message popup. The controller looks it up again before every use, since a rebuild of
// the GUI replaces the component. Message thread.
class EditorMessagePopup final : public IMessagePopup
{
public:
    static constexpr std::string_view kComponentName = "MessagePopup";

    // Points at the builder's popup; false (and nothing pointed at) when the builder has none.
    bool Attach(const DeclarativeUI::UIBuilder& inBuilder);
    void Detach() noexcept { mComponent = nullptr; }

    void SetPopupType(int32_t inKind) override;
    bool SetTitleText(const std::string& inText) override;
    std::string GetTitleText() const override;
    bool SetTextComponent(const std::string& inText, bool inVisible) override;
    void SetMessage(const std::string& inText) override;
    void SetButton(int32_t inIndex, const std::string& inLabel, ButtonAction inAction, bool inVisible,
                   bool inClosesPopup) override;
    void Show() override;
    void Close() override;

private:
    // The builder's component, a message popup (checked by Attach).
    DeclarativeUI::SmartComponent* mComponent = nullptr;
};

} // namespace Velmora::WrapperLib

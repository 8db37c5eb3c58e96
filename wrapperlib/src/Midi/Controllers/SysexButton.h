#pragma once

#include "Midi/Controllers/SysexComponent.h"
#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::WrapperLib {

// A component bound to one hardware button by its index: a latching (or, monostable, momentary)
// toggled state, a long press after 500 ms, a text and a colour for the toggled state, all reported
// through named signals. Its family's subclass draws it. Message thread.
class SysexButton : public SysexComponent
{
public:
    static constexpr int kLongPressTimer = 1;
    static constexpr int kLongPressMs = 500;

    SysexButton(std::string_view inTitle, std::optional<uint64_t> inIndex);
    ~SysexButton() override;

    void timerCallback(int inTimerId) override;
    bool HandleControllerEvent(const ControllerEvent& inEvent) override;

    virtual void SetToggled(bool inOn, bool inNotify);
    // "index", "text-active", "color-active", "monostable", "action-on-long-press".
    virtual void ParseAttributes(const rapidxml::xml_node<>& inNode, SysexShared& ioShared);
    virtual void OnLongPress();

    const std::optional<uint64_t>& GetIndex() const noexcept { return mIndex; }
    bool IsToggled() const noexcept { return mToggled; }
    bool IsMonostable() const noexcept { return mMonostable; }
    void SetMonostable(bool inOn) noexcept { mMonostable = inOn; }
    const std::string& GetTextActive() const noexcept { return mTextActive; }
    uint32_t GetColorActive() const noexcept { return mColorActive; }
    bool HasColorActive() const noexcept { return mHasColorActive; }

protected:
    std::optional<uint64_t> mIndex;
    std::string mTextActive;
    uint32_t mColorActive = 0;
    bool mHasColorActive = false;
    bool mToggled = false;
    bool mMonostable = false;
    bool mLongPressed = false;
    bool mActionOnLongPress = false;

    boost::signals2::signal<void()> mToggleOn;
    boost::signals2::signal<void()> mToggleOff;
    boost::signals2::signal<void(int)> mToggleStatus;
    boost::signals2::signal<void(int)> mButtonPressed;
    boost::signals2::signal<void()> mButtonLongPressed;

    friend class SysexTabGroup;

private:
    // Slots.
    void Press(int inOn, int inNotify);
    void SetTextActive(const std::string& inText);
    void SetColorActive(const std::string& inText);

    static const DeclarativeUI::SlotRow<SysexButton> kSlots[];
};

namespace SysexAttributes {

// An unsigned expression over the description's constants, to 64 bits; a value that is no number
// or beyond the 64-bit range is refused rather than wrapped.
uint64_t ReadUnsigned(const rapidxml::xml_node<>& inNode, std::string_view inName, const SysexShared& inShared);

} // namespace SysexAttributes

} // namespace Velmora::WrapperLib

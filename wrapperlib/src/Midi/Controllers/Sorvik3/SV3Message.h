#pragma once

#include "Midi/Controllers/SysexUIBuilder.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Velmora::WrapperLib::SV3 {

// The colours of the SV3 display (ARGB).
inline constexpr uint32_t NoPartColour = 0xFF00BCFAu;
inline constexpr uint32_t Part1Colour = 0xFFFF792Fu;
inline constexpr uint32_t Part2Colour = 0xFF2AFF86u;
inline constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Names that arrive as text (styles, icons, event types, categories) are matched by this hash.
constexpr uint64_t Hash(std::string_view inName) noexcept
{
    return SysexUIBuilder::HashTag(inName);
}

// One field value of a display message.
struct Byte
{
    uint8_t value = 0;
};
struct Value14
{
    uint16_t value = 0;
};
struct Colour
{
    uint32_t argb = 0;
};
struct Text
{
    std::string text;
};
using SV3MessageValue = std::variant<Byte, Value14, Colour, Text>;

// A text line of a page, with its optional colour.
struct SV3TextLine
{
    std::string text;
    uint32_t colour = 0;
    bool hasColour = false;
};

// One SV3 display message: a type, raw prefix bytes and fields serialised in ascending key order,
// each as its key, its value's bytes and a 0.
struct SV3Message
{
    uint8_t type = 0;
    std::vector<uint8_t> prefix;
    std::map<uint8_t, SV3MessageValue> fields;

    SV3Message& Set(uint8_t inKey, SV3MessageValue inValue)
    {
        fields[inKey] = std::move(inValue);
        return *this;
    }
    // key: the text; key + 1: whether a colour follows; key + 2: the colour.
    SV3Message& AddLine(uint8_t inKey, const SV3TextLine& inLine);
    std::vector<uint8_t> Encode() const;
};

// What the parameter popup shows of a parameter moved on the controller (texts already cut at their
// first line feed).
struct SV3ParamPopup
{
    bool alternate = false;
    std::string valueText;
    std::string name;
    uint8_t value = 0;
    uint32_t colour = 0;
};

// A channel 0..255 as the display takes it: trunc(c x 0.49411768 + 1), single precision.
uint8_t ColourChannel(uint8_t inChannel) noexcept;

// The text up to its first line feed.
std::string FirstLine(std::string_view inText);

//--- The page builders, each returning the encoded message.
std::vector<uint8_t> GlobalColourMsg(uint32_t inColour);
std::vector<uint8_t> ButtonOffMsg(uint64_t inIndex);
std::vector<uint8_t> TwoLineMsg(const SV3TextLine& inLine1, const SV3TextLine& inLine2);
std::vector<uint8_t> NoticeMsg(const SV3TextLine& inLine1, const SV3TextLine& inLine2);
std::vector<uint8_t> SplitShortcutMsg(const SV3TextLine& inLine1, const SV3TextLine& inLine2);
std::vector<uint8_t> IconLineMsg(const SV3TextLine& inLine1, const SV3TextLine& inLine2, uint8_t inIcon);
std::vector<uint8_t> TwoIconLineMsg(const SV3TextLine& inLine1, const SV3TextLine& inLine2, uint8_t inLeft,
                                    uint8_t inRight, uint8_t inSelected);
std::vector<uint8_t> PopupMsg(const SV3TextLine& inLine1, const SV3TextLine& inLine2);
std::vector<uint8_t> PopupCodeMsg(const SV3TextLine& inLine1, const SV3TextLine& inLine2, uint8_t inCode);
// Type 29 for the alternate popup, else 28.
std::vector<uint8_t> ParamPopupMsg(const SV3ParamPopup& inRecord);

// The preset type's icon; 15 for any name not in the table.
uint8_t TypeIconFromName(std::string_view inName) noexcept;
// The instrument's icon; none for key 0, 59 above the table.
std::optional<uint8_t> InstrumentIconFromKey(uint32_t inKey) noexcept;

} // namespace Velmora::WrapperLib::SV3

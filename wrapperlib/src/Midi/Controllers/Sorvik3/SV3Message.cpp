#include "Midi/Controllers/Sorvik3/SV3Message.h"

#include "Midi/Controllers/SysexUIBuilder.h"

#include <array>
#include <cmath>

namespace Velmora::WrapperLib::SV3 {

namespace {

std::vector<uint8_t> LinesMsg(uint8_t inType, const SV3TextLine& inLine1, const SV3TextLine& inLine2)
{
    SV3Message message{inType, {}, {}};
    message.AddLine(0, inLine1).AddLine(3, inLine2);
    return message.Encode();
}

// Icon codes of instrument keys 1 to 97.
constexpr std::array<uint8_t, 97> kInstrumentIcons = {
    18, 42, 39, 28, 16, 48, 35, 49, 58, 59, 56, 52, 37, 33, 54, 44, 53, 24, 59, 59, 59, 45, 30, 59, 31,
    26, 25, 44, 59, 59, 59, 59, 59, 59, 38, 55, 29, 24, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59,
    43, 57, 32, 59, 59, 59, 34, 35, 53, 18, 59, 59, 59, 59, 51, 40, 59, 46, 50, 36, 59, 28, 44, 59, 47,
    59, 21, 22, 59, 59, 59, 20, 59, 19, 59, 23, 17, 58, 59, 59, 41, 27, 59, 39, 59, 87, 88,
};

} // namespace

uint8_t ColourChannel(uint8_t inChannel) noexcept
{
    return static_cast<uint8_t>(std::trunc(static_cast<float>(inChannel) * 0.49411768f + 1.0f));
}

std::string FirstLine(std::string_view inText)
{
    return std::string(inText.substr(0, inText.find('\n')));
}

SV3Message& SV3Message::AddLine(uint8_t inKey, const SV3TextLine& inLine)
{
    Set(inKey, Text{inLine.text});
    Set(static_cast<uint8_t>(inKey + 1), Byte{static_cast<uint8_t>(inLine.hasColour ? 1 : 0)});
    if (inLine.hasColour)
        Set(static_cast<uint8_t>(inKey + 2), Colour{inLine.colour});
    return *this;
}

std::vector<uint8_t> SV3Message::Encode() const
{
    std::vector<uint8_t> bytes{type};
    bytes.insert(bytes.end(), prefix.begin(), prefix.end());
    for (const auto& [key, value] : fields)
    {
        bytes.push_back(key);
        if (const auto* byte = std::get_if<Byte>(&value))
            bytes.push_back(byte->value);
        else if (const auto* value14 = std::get_if<Value14>(&value))
        {
            bytes.push_back(static_cast<uint8_t>(value14->value >> 7));
            bytes.push_back(static_cast<uint8_t>(value14->value & 0x7F));
        }
        else if (const auto* colour = std::get_if<Colour>(&value))
        {
            bytes.push_back(ColourChannel(static_cast<uint8_t>(colour->argb >> 16)));
            bytes.push_back(ColourChannel(static_cast<uint8_t>(colour->argb >> 8)));
            bytes.push_back(ColourChannel(static_cast<uint8_t>(colour->argb)));
        }
        else
            for (const char c : std::get<Text>(value).text)
                bytes.push_back(static_cast<uint8_t>(c) & 0x7F);
        bytes.push_back(0);
    }
    return bytes;
}

std::vector<uint8_t> GlobalColourMsg(uint32_t inColour)
{
    SV3Message message{0, {}, {}};
    return message.Set(0, Colour{inColour}).Encode();
}

std::vector<uint8_t> ButtonOffMsg(uint64_t inIndex)
{
    SV3Message message{static_cast<uint8_t>(inIndex + 1), {}, {}};
    return message.Set(0, Byte{0}).Encode();
}

std::vector<uint8_t> TwoLineMsg(const SV3TextLine& inLine1, const SV3TextLine& inLine2)
{
    return LinesMsg(12, inLine1, inLine2);
}

std::vector<uint8_t> NoticeMsg(const SV3TextLine& inLine1, const SV3TextLine& inLine2)
{
    return LinesMsg(13, inLine1, inLine2);
}

std::vector<uint8_t> SplitShortcutMsg(const SV3TextLine& inLine1, const SV3TextLine& inLine2)
{
    return LinesMsg(14, inLine1, inLine2);
}

std::vector<uint8_t> IconLineMsg(const SV3TextLine& inLine1, const SV3TextLine& inLine2, uint8_t inIcon)
{
    SV3Message message{16, {}, {}};
    return message.AddLine(0, inLine1).AddLine(3, inLine2).Set(6, Byte{inIcon}).Encode();
}

std::vector<uint8_t> TwoIconLineMsg(const SV3TextLine& inLine1, const SV3TextLine& inLine2, uint8_t inLeft,
                                    uint8_t inRight, uint8_t inSelected)
{
    SV3Message message{17, {}, {}};
    return message.AddLine(0, inLine1)
        .AddLine(3, inLine2)
        .Set(6, Byte{inLeft})
        .Set(7, Byte{inRight})
        .Set(8, Byte{inSelected})
        .Encode();
}

std::vector<uint8_t> PopupMsg(const SV3TextLine& inLine1, const SV3TextLine& inLine2)
{
    return LinesMsg(24, inLine1, inLine2);
}

std::vector<uint8_t> PopupCodeMsg(const SV3TextLine& inLine1, const SV3TextLine& inLine2, uint8_t inCode)
{
    SV3Message message{27, {}, {}};
    return message.AddLine(0, inLine1).AddLine(3, inLine2).Set(6, Byte{inCode}).Encode();
}

std::vector<uint8_t> ParamPopupMsg(const SV3ParamPopup& inRecord)
{
    SV3Message message{static_cast<uint8_t>(inRecord.alternate ? 29 : 28), {}, {}};
    return message.Set(0, Text{inRecord.valueText})
        .Set(1, Text{inRecord.name})
        .Set(2, Byte{inRecord.value})
        .Set(3, Byte{1})
        .Set(4, Colour{inRecord.colour})
        .Encode();
}

uint8_t TypeIconFromName(std::string_view inName) noexcept
{
    switch (Hash(inName))
    {
    case Hash("Bass"):
        return 1;
    case Hash("Brass & Winds"):
        return 2;
    case Hash("Drums"):
        return 3;
    case Hash("Electric Piano"):
        return 4;
    case Hash("Keys"):
        return 5;
    case Hash("Lead"):
        return 6;
    case Hash("Organ"):
        return 7;
    case Hash("Pad"):
        return 8;
    case Hash("Piano"):
        return 9;
    case Hash("Sequence"):
        return 10;
    case Hash("Sound Effects"):
        return 11;
    case Hash("Strings"):
        return 12;
    case Hash("Template"):
        return 13;
    case Hash("Vocal"):
        return 14;
    default:
        return 15;
    }
}

std::optional<uint8_t> InstrumentIconFromKey(uint32_t inKey) noexcept
{
    if (inKey == 0)
        return std::nullopt;
    if (inKey > kInstrumentIcons.size())
        return 59;
    return kInstrumentIcons[inKey - 1];
}

} // namespace Velmora::WrapperLib::SV3

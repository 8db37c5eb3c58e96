#pragma once

#include <cstdint>
#include <string_view>

namespace Velmora::WrapperLib {

// The parameter popup as the screen tree receives it.
struct ParamDisplayRecord
{
    bool style = false;
    std::string_view name;
    std::string_view valueText;
    int32_t value = 0; // 0..127
};

// One hardware event offered to the screen tree, depth first, until a component consumes it. Only
// the fields of the kind are meaningful.
struct ControllerEvent
{
    enum Kind : uint32_t
    {
        kDisplayButton = 1, // buttonIndex, pressed
        kEncoderTurn = 2,   // steps, value
        kEncoderPress = 3,  // pressed
        kBackButton = 4,    // pressed
        kParamDisplay = 5,  // paramDisplay
        kSplitPoint = 6,    // splitPoint: note in the low byte, on flag in the next
        kPartTranspose = 7, // part, text, transpose, rawValue
        kSoftConnect = 8,
    };

    uint32_t kind = 0;
    uint32_t buttonIndex = 0;
    bool pressed = false;
    int32_t steps = 0;
    float value = 0.0f;
    const ParamDisplayRecord* paramDisplay = nullptr;
    int32_t splitPoint = 0;
    int32_t part = 0;
    std::string_view text;
    bool transpose = false;
    int32_t rawValue = 0;
};

} // namespace Velmora::WrapperLib

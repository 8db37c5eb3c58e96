#pragma once

#include "jucevelmoralib/src/widgets/sliders/views/ImageSlider.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::DeclarativeUI {

// The painted value as a row of digit cells drawn from a strip: frames 1..10 the digits 0..9, 11 a
// minus sign, 12 an empty cell, 13 a decimal point. Numerals are right-aligned; with signed digits
// the first cell is kept for the sign.
class ImageTextSlider : public ImageSlider
{
public:
    static constexpr std::string_view kViewName = "imagetextslider";
    static constexpr uint64_t kMinusFrame = 11;
    static constexpr uint64_t kBlankFrame = 12;
    static constexpr uint64_t kPointFrame = 13;

    // The frames of the cells, left to right, and the cell the point stands before (none: -1).
    struct Cells
    {
        std::vector<uint64_t> mFrames;
        int64_t mPointCell = -1;
    };

    using ImageSlider::ImageSlider;

    void enablementChanged() override;
    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& ioGraphics) override;
    void UpdateFromParam(uint32_t inParamId) override;
    void SetSpecificAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared) override;
    std::string_view GetViewName() const override { return kViewName; }

    // The cells of a display value (or, for a list, of its current name).
    Cells CellsForValue(float inValue) const;
    Cells CellsForName(const std::string& inName) const;
    Cells CellsOfPaintedParameter();

    float mDigitScale = 1.0f;
    float mHorizontalSpacing = 0.85f;
    bool mSignedDigits = true;
    bool mDisplayZeroWithMinusSign = true;
    int32_t mFloatPrecision = 0;
    uint64_t mDigitCount = 3;

private:
    Cells CellsOfText(const std::string& inText, bool inZero, int64_t inPointCell) const;
};

} // namespace Velmora::DeclarativeUI

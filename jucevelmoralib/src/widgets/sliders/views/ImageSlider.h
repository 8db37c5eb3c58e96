#pragma once

#include "jucevelmoralib/src/widgets/sliders/ISlider.h"

#include "basictools/mapping/TablePotardMapping.h"

#include <optional>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {

// A slider drawn from the frames of an image strip: the value picks a frame (1-based), drawn over
// the whole component. Optional: a hover strip, a marker strip for the features' values, and a
// table bending the value before the frame is chosen.
class ImageSlider : public ISlider
{
public:
    static constexpr std::string_view kViewName = "imageslider";
    // Pixels of this alpha and more are hit.
    static constexpr juce::uint8 kHitAlpha = 64;

    using ISlider::ISlider;

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    bool hitTest(int inX, int inY) override;
    void Paint(juce::Graphics& ioGraphics) override;
    const AttributesMap& GetAttributesMap() const override;
    void UpdateFromParam(uint32_t inParamId) override;
    void SetParamIdxToPaint(size_t inIndex) override;
    void PaintValueMarker(juce::Graphics& ioGraphics, juce::Colour inA, juce::Colour inB, uint32_t inParamId,
                          float inValue) override;
    void RepaintValueChange(float inOld, float inNew) override;
    void SetSpecificAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared) override;
    std::string_view GetViewName() const override { return kViewName; }

    // The frame count a strip's file name carries after its last '_' ("knob_64.png": 64).
    static std::optional<int32_t> FrameCountFromName(std::string_view inPath);
    // The table from its text: values in 0..1, strictly increasing; throws otherwise.
    static MappingTools::TablePotardMapping ParseMappingTable(std::string_view inText, const SShared& inShared,
                                                              std::string_view inSliderName);
    // The frame (from 1) of a value among n frames.
    static int32_t FrameOf(float inValue, int32_t inCount) noexcept;
    // Gives a component without width or height the size of a frame.
    void SizeToImage(std::string_view inName);
    // The marker rectangle at the current height.
    juce::Rectangle<int> MarkerArea() const;

    int32_t mImageCount = 1;
    int32_t mFrame = 0;
    bool mHasHoverImage = false;
    bool mHovered = false;
    int32_t mMarkerImageCount = 0;
    int32_t mMarkerX = 0;
    int32_t mMarkerY = 0;
    int32_t mMarkerW = 0;
    int32_t mMarkerH = 0;
    std::optional<MappingTools::TablePotardMapping> mMappingTable;

protected:
    // The image stretched over the area, then its tints (overlay, hover colour, fg colour, disabled).
    void PaintImageWithTints(juce::Graphics& ioGraphics, const juce::Image& inImage, juce::Rectangle<int> inArea,
                             juce::Colour inOverlay);
    // The frame of the painted value, or 0 when it did not change.
    bool UpdateFrame();
};

} // namespace Velmora::DeclarativeUI

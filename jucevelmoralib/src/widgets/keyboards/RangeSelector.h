#pragma once

// A MIDI zone laid over a keyboard child ("<name>_Child"): everything outside the range between two
// normalised parameters is shaded, and the two ends are dragged along the child. Two optional split
// parameters are copied into the ends when they change. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI
{
class SShared;
}

namespace Velmora::JuceVelmoraLib
{

class RangeSelector : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // "rangeselector". Throws on a missing range parameter and on values out of order or outside 0..1.
    static std::unique_ptr<RangeSelector> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                 DeclarativeUI::SShared& ioShared);
    RangeSelector(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                  const std::vector<uint32_t>& inParamIds, uint32_t inSplitStop, uint32_t inSplitStart);
    ~RangeSelector() override;

    void InitAfterBuild() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    void PaintSelectionOverlay(juce::Graphics& ioGraphics) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void OnParamChanged(uint32_t inParamId) override;

    // x of a normalised value over the child, in the selector's coordinates.
    float ValueToX(float inValue) const;
    bool IsDragging() const noexcept { return mDragging; }
    uint32_t GetGrabbedParam() const noexcept { return mGrabbed; }
    void SetMarkerColour(juce::Colour inColour) noexcept { mMarkerColour = inColour; }

private:
    float ValueOf(int inIndex);
    void WriteGesture(uint32_t inParamId, float inValue);
    void PaintMarker(juce::Graphics& ioGraphics, std::string_view inImage, float inX, bool inStop);

    DeclarativeUI::SmartComponent* mChild = nullptr;
    bool mDragging = false;
    uint32_t mGrabbed = kNoParamId;
    // Absent split parameters are the none identifier: 0 is a parameter like any other.
    uint32_t mSplitStop;
    uint32_t mSplitStart;
    int mReferenceWidth = 1;
    float mGrabDistance = 10.0f;
    juce::Colour mMarkerColour{0x00FFFFFFu};
    // The marker pictures given, in order: the first serves the start, the second the stop.
    std::vector<std::string> mMarkerImages;
};

} // namespace Velmora::JuceVelmoraLib

#pragma once

// "custom-shaped-component": a widget painted as a polygon (closed) or polyline (open) through
// points given in pixels at build time, stretched with the component afterwards. Corners are
// rounded by a cubic construction of its own or by the toolkit's rounded-corner path. The same shape
// serves the component's shadows and clipping. Message thread only.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class CustomShapedComponent : public DeclarativeUI::SmartComponent
{
public:
    CustomShapedComponent(const std::string& inName, std::vector<juce::Point<float>> inPoints, bool inClosed);

    // "closed-shape" (default true), "end-cap-style" (open shapes: "butt", "square", "rounded"),
    // "cubic-rounded-corners" and the "point" children with "x" and "y".
    static std::unique_ptr<CustomShapedComponent> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared);

    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    // Builds the unit path from the size of this moment; a component without area stays empty.
    void UpdateAfterChildrenLoading();
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    DrawableShape GetShape() const override { return GetOutlineShape(); }
    DrawableShape GetContentShape() const override { return GetInnerShape(); }
    DrawableShape GetOutlineShape() const;
    DrawableShape GetInnerShape() const;

    // The points as a path in pixels, corners rounded with the cubic construction of radius r.
    static juce::Path BuildCubicPath(const std::vector<juce::Point<float>>& inPoints, bool inClosed, float inRadius);

    void SetCubicRoundedCorners(bool inOn) noexcept { mCubicRoundedCorners = inOn; }
    void SetEndCapStyle(juce::PathStrokeType::EndCapStyle inStyle) noexcept { mEndCap = inStyle; }
    const juce::Path& GetUnitPath() const noexcept { return mUnitPath; }
    const juce::Path& GetScaledPath() const noexcept { return mScaledPath; }
    bool IsClosed() const noexcept { return mClosed; }

private:
    float BorderStrokeThickness() const;

    std::vector<juce::Point<float>> mPoints;
    juce::Path mUnitPath;
    juce::Path mScaledPath;
    bool mClosed = true;
    bool mCubicRoundedCorners = false;
    juce::PathStrokeType::EndCapStyle mEndCap = juce::PathStrokeType::butt;
};

} // namespace Velmora::JuceVelmoraLib

#pragma once

// A fixed-size ruler showing a window [start, end] of a time span (fractions of the whole), moved
// and resized by dragging around the press point, and published as "ZoomChanged" (end - start,
// start). "NewZoom" takes a window without clamping and without echoing it. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class ZoomRuler : public DeclarativeUI::SmartComponent
{
public:
    explicit ZoomRuler(const std::string& inName);

    // The creator of "zoomruler".
    static std::unique_ptr<ZoomRuler> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                             DeclarativeUI::SShared& ioShared);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void InitAfterBuild() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;

    void ResetZoom();
    void NewZoom(double inVisible, double inStart);
    void SetMaxValue(double inValue);

    double GetStart() const noexcept { return mStart; }
    double GetEnd() const noexcept { return mEnd; }
    double GetMinimumSpan() const noexcept { return mMinimumSpan; }
    float GetMaxValue() const noexcept { return mMaxValue; }

    bool mDisplayMouse = false;

private:
    // Slots.
    void ResetZoomSlot();
    void NewZoomSlot(double inVisible, double inStart);
    void SetMaxValueSlot(double inValue);
    void SetMaxValueInt(int inValue);

    static const DeclarativeUI::SlotRow<ZoomRuler> kSlots[];

    void Emit();

    double mStart = 0.0;
    double mEnd = 1.0;
    double mAnchorFraction = 0.0;
    int mLastX = 0;
    int mLastY = 0;
    float mMaxValue = 10.0f;
    double mMinimumSpan = 1.0 / 512.0;
    boost::signals2::signal<void(double, double)> mZoomChanged;
};

} // namespace Velmora::JuceVelmoraLib

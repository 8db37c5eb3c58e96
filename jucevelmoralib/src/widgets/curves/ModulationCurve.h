#pragma once

// A quadratic modulation shape over four parameters (start height, control point, end height),
// edited by dragging its three handles; and the spring-loaded ribbon strip that moves one parameter
// away from 0.5 and lets it return on release. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class ModulationCurve : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static std::unique_ptr<ModulationCurve> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared);

    ModulationCurve(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                    const std::vector<uint32_t>& inParamIds, juce::Colour inLine, juce::Colour inBackground,
                    juce::Colour inArrow);

    void PaintBackground(juce::Graphics& ioGraphics) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(static_cast<int>(inParamId)); }
    virtual void UpdateFromParam(int inParamId);

    // -1 none, 1 start, 2 control point, 3 end.
    int GetGrabbedHandle() const noexcept { return mGrabbed; }
    juce::Point<int> ToPixels(juce::Point<float> inCurvePoint) const;
    juce::Point<float> ToCurve(juce::Point<int> inPixel) const;
    float GetStart() const noexcept { return mStart; }
    juce::Point<float> GetControl() const noexcept { return mControl; }
    float GetEnd() const noexcept { return mEnd; }

private:
    std::vector<size_t> PositionsOf(int inHandle) const;
    void FollowPointer(juce::Point<float> inCurvePoint, bool inClamp);

    std::vector<uint32_t> mParamIds;
    float mStart = 0.0f;
    juce::Point<float> mControl;
    float mEnd = 0.0f;
    int mGrabbed = -1;
    juce::Point<float> mPressPosition;
    juce::Colour mLineColour;
    juce::Colour mArrowColour;
    juce::Colour mBackgroundColour;
};

class Ribbon : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static std::unique_ptr<Ribbon> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                          DeclarativeUI::SShared& ioShared);

    Ribbon(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId);
    ~Ribbon() override;

    void PaintBackground(juce::Graphics& ioGraphics) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(static_cast<int>(inParamId)); }
    virtual void UpdateFromParam(int inParamId);
    void timerCallback() override;

    bool IsShown() const noexcept { return mShown; }
    int GetPressX() const noexcept { return mPressX; }
    // The image's left edge as Paint would draw it now.
    int ImageX();

private:
    int ImageWidth() const;

    uint32_t mParamId;
    bool mShown = false;
    int mPressX = -1;
    int mDragImageX = 0;
    bool mDragging = false;
    bool mPressed = false;
    bool mReleasing = false;
};

} // namespace Velmora::JuceVelmoraLib

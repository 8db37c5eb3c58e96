#pragma once

// Two parameters as a point held inside a disc, shown as a dot on the circle through it; and the
// diamond envelope mixer, a five-point path whose points are dragged one at a time and whose
// dragged point can write its four corner weights. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class VocalFilterComponentXY : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static std::unique_ptr<VocalFilterComponentXY> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                          DeclarativeUI::SShared& ioShared);

    VocalFilterComponentXY(const std::string& inName, const std::vector<uint32_t>& inParamIds,
                           DeclarativeUI::IParameterControllerGenerator* inGenerator);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void visibilityChanged() override;
    void InitAfterBuild() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(static_cast<int>(inParamId)); }
    virtual void UpdateFromParam(int inParamId);
    void ResetToDefault(bool inNotify) override;
    void InitCurrentXY();

    float GetX() const noexcept { return mX; }
    float GetY() const noexcept { return mY; }

private:
    // The point as the X and Y parameters hold it.
    void ReadPoint();

    std::vector<uint32_t> mParamIds;
    float mX = 0.5f;
    float mY = 0.5f;
    bool mDragging = false;
    int mReferenceHeight = 0;
    // The builder's preset manager tells whether a preset or a state is being loaded.
    DeclarativeUI::IParameterControllerGenerator* mGenerator;
};

class EnvelopeMixer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    struct SEnvelopeMixerAttribute
    {
        std::vector<std::string> mImagePaths;
        int32_t mMousePrecision = -1;
        int32_t mFineTunePrecision = -5;
        bool mComputeCoeff = false;
        juce::Colour mLineColour{0x00000000u};
        juce::Colour mHighlightLineColour{0x00000000u};
    };

    static std::unique_ptr<EnvelopeMixer> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                 DeclarativeUI::SShared& ioShared);

    EnvelopeMixer(const std::string& inName, const SEnvelopeMixerAttribute& inAttributes,
                  DeclarativeUI::IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void InitAfterBuild() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(static_cast<int>(inParamId)); }
    virtual void UpdateFromParam(int inParamId);
    void DrawPoint(juce::Graphics& ioGraphics, int inPoint, bool inGrabbed, float inX, float inY);

    // Value space (X, Y) to pixels and back.
    juce::Point<int> ToPixels(juce::Point<float> inValue) const;
    juce::Point<float> ToValues(juce::Point<int> inPixel) const;
    int GetGrabbedPoint() const noexcept { return mGrabbedPoint; }
    int GetCurrentPrecision() const noexcept { return mCurrentPrecision; }
    // The first highlighted segment (1 to 4), or 0.
    int HighlightedSegment() const;

private:
    uint32_t IdAt(size_t inPosition) const { return mParamIds[inPosition]; }

    SEnvelopeMixerAttribute mAttributes;
    std::vector<uint32_t> mParamIds;
    int mCurrentPrecision;
    juce::Point<float> mPressPosition;
    juce::Point<float> mPressValues;
    std::array<float, 10> mValues{};
    std::array<bool, 4> mSegmentHighlighted{};
    int mGrabbedPoint = -1;
    // The visible value window: its width and height, and its ends along x and y.
    juce::Point<float> mViewSpan{1.16f, 1.16f};
    juce::Range<float> mViewX{-0.08f, 1.08f};
    juce::Range<float> mViewY{-0.08f, 1.08f};
    juce::Point<float> mImageSize;
};

} // namespace Velmora::JuceVelmoraLib

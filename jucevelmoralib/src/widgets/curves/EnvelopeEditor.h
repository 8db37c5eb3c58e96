#pragma once

// A five-point envelope over eleven parameters (five levels, four lengths, an alternative last
// length and its switch), dragged by its handles. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI
{
class SShared;
}

namespace Velmora::JuceVelmoraLib
{

class EnvelopeEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    struct Attributes
    {
        juce::Colour mLineColour{0x00000000u};
        int32_t mMousePrecision = -1;
        int32_t mFineTunePrecision = -5;
        bool mY5Locked = false;
    };

    static std::unique_ptr<EnvelopeEditor> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);

    EnvelopeEditor(const std::string& inName, const Attributes& inAttributes,
                   DeclarativeUI::IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(static_cast<int>(inParamId)); }
    virtual void UpdateFromParam(int inParamId);

    void DrawHandle(juce::Graphics& ioGraphics, juce::Point<float> inPoint) const;

    // Handle 1 to 5 while one is dragged, else -1.
    int32_t GetSelectedHandle() const noexcept { return mSelectedHandle; }
    int32_t GetCurrentPrecision() const noexcept { return mCurrentPrecision; }
    int32_t GetHandleSize() const noexcept { return mHandleSize; }
    // Points 0 to 4 in envelope units.
    const std::array<juce::Point<float>, 5>& GetPoints() const noexcept { return mPoints; }
    juce::Point<int> ToPixels(juce::Point<float> inPoint) const;
    juce::Point<float> ToUnits(juce::Point<int> inPixel) const;

private:
    float Value(size_t inPosition);
    void Write(size_t inPosition, float inValue);
    // The positions a handle drags: its length (none for handle 1), then its level.
    std::vector<size_t> PositionsOf(int32_t inHandle) const;

    std::vector<uint32_t> mParamIds;
    int32_t mCurrentPrecision;
    int32_t mMousePrecision;
    int32_t mFineTunePrecision;
    juce::Point<float> mPressPoint;
    float mStartTime = 0.0f;
    float mStartLevel = 0.0f;
    std::array<float, 4> mLengths{};
    int32_t mReleaseSelector = 0;
    std::array<juce::Point<float>, 5> mPoints{};
    float mGapEnd = 0.0f;
    juce::Colour mLineColour;
    bool mY5Locked;
    int32_t mSelectedHandle = -1;
    int32_t mHandleSize = 0;
};

} // namespace Velmora::JuceVelmoraLib

#pragma once

// The base of the screens that draw a filter's response: a level curve (dB) over a logarithmic
// frequency axis, filled below, with a 0 dB line, an optional glow and edge shadows, drawn with
// OpenGL inside an ancestor's context. Drags change the cutoff (horizontally) and the resonance
// (vertically). Parameters, slots, layout and mouse run on the message thread; the curve is
// rebuilt in the frame, which the render walk runs under the message-manager lock, so the two
// sides never see each other half-way.

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"

#include "basictools/mapping/PotardMappingVariant.h"

#include <rapidxml/rapidxml.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IFilterScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlledWithParamList
{
public:
    enum BaseRole : size_t
    {
        kCutoff = 0,
        kCutoffCont = 1,
        kResonance = 2,
        kResonanceCont = 3,
        kFirstDerivedRole = 4,
    };
    static constexpr std::array<const char*, 4> kBaseNames{"Cutoff", "Cutoff_Cont", "Resonance", "Resonance_Cont"};
    static constexpr juce::uint32 kNoFillColour = 0x00FFFFFFu;
    static constexpr float kDragStep = 0.0013333333f;

    // The base's four names go in front of the derived screen's expected names.
    IFilterScreen(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                  DeclarativeUI::ParamAttributesWithExpectedNames inAttributes);
    ~IFilterScreen() override;

    // The attributes common to every screen; throws when the frequency axis cannot be drawn.
    void ReadScreenAttributes(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void InitAfterBuild() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void RenderOpenGLWithinParentContext() override;
    void OpenGLContextClosing() override;
    void LayoutChildren() override;
    bool RegisterSlotImpl(const std::string& inName) override;
    void UpdateFromParam(uint32_t inParamId) override;

    // One level per frequency (dB, or radians while phase is shown); levels come in as zeros.
    virtual void ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& ioLevels) = 0;
    // A parameter that is not one of the base's four changed; sets the flag when the curve must change.
    virtual void OnDerivedParamChanged(uint32_t inParamId, bool& ioNeedsRecompute) = 0;
    virtual uint32_t GetHorizontalDragParam() const { return ParamAt(kCutoffCont); }
    virtual uint32_t GetVerticalDragParam() const { return ParamAt(kResonanceCont); }

    // The id at a list position; absent (all ones) past the end.
    uint32_t ParamAt(size_t inIndex) const noexcept;
    bool IsParam(size_t inIndex, uint32_t inParamId) const noexcept
    {
        return inParamId != kNoParamId && ParamAt(inIndex) == inParamId;
    }
    // The controller of a bound id, null for an absent one.
    DeclarativeUI::IParameterController* ControllerFor(uint32_t inParamId);
    float NormalisedValueOf(uint32_t inParamId);
    int32_t DiscreteIndexOfParam(uint32_t inParamId);
    // The controller's value mapping; the linear one without a controller.
    MappingTools::PotardMappingVariant MappingOf(uint32_t inParamId);
    // The resonance brought back to its knob position and mapped through another curve.
    float RemapResonance(const MappingTools::PotardMappingVariant& inTarget) const noexcept;

    // Rebuilds the curve, the glow strip and the fill polygon from the grid when flagged or empty.
    void RebuildCurve();
    // The height of a level on an axis: -10 below it, H + 10 above it.
    float HeightOf(float inLevel, const MappingTools::PotardMappingVariant& inAxis) const noexcept;

    // Members the derived screens and the frame share; plain, since both sides run under the
    // message-manager lock.
    bool mNeedsRecompute = false;
    std::vector<float> mFrequencies;
    float mCutoff = 1.0f;
    MappingTools::PotardMappingVariant mCutoffMapping;
    float mResonance = 1.0f;
    MappingTools::PotardMappingVariant mResonanceMapping;
    std::vector<float> mCurveStrip;
    std::vector<float> mGlowStrip;
    std::vector<float> mFillPolygon;
    juce::uint32 mAlphaColour = kNoFillColour;
    MappingTools::PotardMappingVariant mLevelMapping;
    MappingTools::PotardMappingVariant mPhaseMapping;
    bool mAdaptiveYAxis = false;
    float mConfiguredLevelMax = 60.0f;
    bool mAdaptYAxisPending = true;
    bool mShowPhase = false;
    float mFreqMin = 20.0f;
    float mFreqMax = 20000.0f;
    float mLogFreqMin = 1.30103f;
    float mLogFreqSpan = 3.0f;
    juce::Point<int> mLastMousePos{0, 0};
    bool mHorizontalDrag = false;
    bool mVerticalDrag = false;
    bool mDrawShadows = false;
    bool mDrawGlow = false;
    float mLineThickness = 4.0f;
    float mPrettyAlphaAmount = 0.4f;
    OpenGLGraphicalUtility::GaussianBlur mGlow;

private:
    static DeclarativeUI::ParamAttributesWithExpectedNames WithBaseNames(
        DeclarativeUI::ParamAttributesWithExpectedNames inAttributes);

    std::vector<float> mLevels;
    std::vector<juce::Point<float>> mCurvePoints;
};

// One step of the screens' drag from the last position: nothing inside the dead zone around the
// press, 0 on the move that leaves it (which picks the axis), else the pixels along the axis the
// step took (right and up positive). The bias keeps the current axis unless the other clearly dominates.
std::optional<int> FilterScreenDragStep(juce::Point<int> inAt, juce::Point<int>& ioLast, bool& ioHorizontal,
                                        bool& ioVertical) noexcept;
// Sets a parameter moved by 1/750 per pixel, clamped to [0, 1]; nothing without a controller.
void NudgeFilterScreenParam(DeclarativeUI::IParameterController* ioController, int inPixels);

// The polygon under a curve: its points, then the bottom corners and back up to the first point.
void BuildFillUnderCurve(const std::vector<juce::Point<float>>& inPoints, float inWidth,
                         std::vector<float>& outPolygon);
// The polygon through the stencil, covered by a gradient from the top (at the alpha) to nothing at
// 15 % of the height.
void DrawFillUnderCurve(const std::vector<float>& inPolygon, float inWidth, float inHeight, juce::Colour inColour,
                        float inTopAlpha);

// A linear mapping over the range, not flipped.
MappingTools::PotardMappingVariant LinearMappingOver(float inMin, float inMax);

// "0x"-prefixed or bare hexadecimal ARGB, read up to the first other character; the no-fill
// colour when no number can be read or it is out of range.
juce::uint32 ParseAlphaColour(const std::string& inText) noexcept;

} // namespace Velmora::JuceVelmoraLib

#pragma once

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// One cycle of a low-frequency oscillator as the engine makes it: a morph along a list of shapes,
// warped by a symmetry, shifted by a phase, optionally smoothed, with a fade-in region and the
// engine's phase as a marker. Horizontal drags edit the symmetry edit parameter, vertical ones the
// shape edit parameter. Drawn with OpenGL inside the parent's context. Parameters bind by role
// name. Message thread, but for the render.
class LfoShapeScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    enum Role : size_t
    {
        kShape,
        kSymmetry,
        kShapeEdit,
        kSymmetryEdit,
        kUnipolar,
        kPhase,
        kSetting,
        kSmooth,
        kKeyTrack,
        kFade,
        kPhaseFeedback,
        kValueFeedback,
        kRoleCount
    };
    enum Shape : int32_t
    {
        kSine,
        kTriangle,
        kSquare,
        kSampleAndHold,
        kSaw,
        kRamp,
        kShapeCount
    };
    // The last of the feedback types "smooth-scanner", "hard-scanner", "vertical-bar", "point".
    static constexpr int32_t kPointFeedback = 3;
    static constexpr std::array<const char*, kRoleCount> kRoleNames{
        "Shape", "Symmetry", "ShapeEdit", "SymmetryEdit", "Unipolar", "Phase", "Setting",
        "Smooth", "KeyTrack", "Fade", "PhaseFeedback", "ValueFeedback"};
    static constexpr std::array<const char*, kShapeCount> kShapeNames{"Sine", "Triangle", "Square",
                                                                      "SampleAndHold", "Saw", "Ramp"};

    LfoShapeScreen(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                   std::vector<uint32_t> inParamIds, const std::vector<std::string>& inParamNames);

    // The builder's creator for "lfoscreen".
    static std::unique_ptr<LfoShapeScreen> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);

    // The value of a shape at a cycle position b (0..1).
    static float ShapeValue(int32_t inShape, float inB) noexcept;

    void SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared) override;
    void InitAfterBuild() override;
    void LayoutChildren() override;
    void OnParamChanged(uint32_t inParamId) override;
    void RenderOpenGLWithinParentContext() override;
    // In a tree drawn in software, the same cycle (without the running glow): the middle line, the
    // curve and the engine's phase as a point.
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;

    // The curve and vertices from the current values (the render does this when flagged).
    void RebuildCurve();
    // The curve's colour: the disabled one while disabled (when it has one), else the foreground.
    juce::Colour CurveColour() const;

    std::array<uint32_t, kRoleCount> mRoleIds{};
    float mShapePosition = 0.0f;
    float mSymmetry = 0.5f;
    bool mUnipolar = false;
    std::vector<int32_t> mShapeList{kSine, kTriangle, kSquare, kSampleAndHold};
    float mSampleAndHoldBlend = 0.0f;
    float mPhaseFeedback = 0.0f;
    float mValueFeedback = 0.0f;
    float mPhase = 0.0f;
    int32_t mSetting = 0;
    std::array<float, 3> mSettingValues{};
    bool mFadeShown = false;
    juce::Colour mFadeColour{0xFFFFFFFFu};
    std::array<std::vector<float>, kShapeCount> mTables;
    std::vector<float> mCurve;
    bool mDrawAlpha = true;
    bool mDrawGlow = true;
    bool mDrawSampleAndHold = true;
    float mCurveOffset = 0.0f;
    float mCurveScale = 1.0f;
    float mLineThickness = 1.0f;
    std::vector<float> mVertices;
    std::chrono::steady_clock::time_point mLastRender{};
    float mRunningTime = 0.0f;
    float mFeedbackWidth = -1.0f;
    juce::Colour mFeedbackColour;
    int32_t mVertexCount = 0;
    float mFeedbackPointRatio = 0.05f;
    int32_t mFeedbackType = kPointFeedback;
    bool mRecompute = false;
    juce::Point<int> mLastMouse;
    bool mHorizontalDrag = false;
    bool mVerticalDrag = false;

private:
    DeclarativeUI::IParameterController* RoleController(size_t inRole);
    bool IgnoresMouse() const;
};

} // namespace Velmora::JuceVelmoraLib

#pragma once

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// One envelope shape, chosen through a shape order and bent by one amount, drawn with OpenGL
// inside the parent's context as a line over a fading fill; vertical drags move a control
// parameter of the amount. The grain window and the trance-gate step share it, each with its own
// shapes. Parameters by name: "env-type", "env-param", "env-param-cont". Message thread, but for
// the render.
class EnvelopeShapeScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlledWithParamList
{
public:
    enum Role : size_t
    {
        kTypeRole = 0,
        kAmountRole = 1,
        kControlRole = 2,
    };
    struct Kind
    {
        // The value of a shape at t (0..1) for an amount; shapes past the last are flat.
        float (*mValue)(int inShape, float inAmount, float inT);
        int mShapeCount;
        const char* mOrderError;
        // The fill's alpha at the top of the range, and whether it is drawn as a quad strip.
        uint8_t mFillAlpha;
        bool mQuadStrip;
        // The grain's sinc dips below zero and gets a higher baseline.
        bool mRaisedSinc;
    };

    EnvelopeShapeScreen(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                        const DeclarativeUI::ParamAttributesWithExpectedNames& inAttributes, const Kind& inKind,
                        std::vector<int> inShapeOrder);

    // "shape-order" as integers; the default order when absent. Throws the kind's error for an
    // empty list or one longer than the shapes.
    static std::vector<int> ReadShapeOrder(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared,
                                           const Kind& inKind);

    void UpdateFromParam(uint32_t inParamId) override;
    void LayoutChildren() override;
    void InitAfterBuild() override;
    void RenderOpenGLWithinParentContext() override;
    // Nothing: the curve's colour is the look's background, which would cover the screen's frame.
    void PaintBackground(juce::Graphics& /*ioGraphics*/) override {}
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;

    // The line, one point per pixel column (W + 1), rebuilt when flagged.
    void RebuildIfNeeded();

    const Kind& mKind;
    float mAmount = 0.0f;
    int mShape = 0;
    std::vector<int> mShapeOrder;
    float mVerticalOffset = 0.0f;
    float mVerticalScale = 0.0f;
    float mMargin = 0.0f;
    float mSpan = 0.0f;
    std::vector<juce::Point<float>> mPoints;
    std::vector<float> mStrip;
    std::vector<float> mFillPolygon;
    bool mRecompute = false;
    juce::Point<int> mLastMouse;

private:
    void PlaceVertically();
    DeclarativeUI::IParameterController* RoleController(Role inRole);
};

class GrainShapeScreen : public EnvelopeShapeScreen
{
public:
    using EnvelopeShapeScreen::EnvelopeShapeScreen;
    static const Kind kKind;
    static float Value(int inShape, float inAmount, float inT);
    // The builder's creator for "grainshapescreen".
    static std::unique_ptr<GrainShapeScreen> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                    DeclarativeUI::SShared& ioShared);
};

class TranceGateShapeScreen : public EnvelopeShapeScreen
{
public:
    using EnvelopeShapeScreen::EnvelopeShapeScreen;
    static const Kind kKind;
    static float Value(int inShape, float inAmount, float inT);
    // The builder's creator for "trancegateshapescreen".
    static std::unique_ptr<TranceGateShapeScreen> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared);
};

} // namespace Velmora::JuceVelmoraLib

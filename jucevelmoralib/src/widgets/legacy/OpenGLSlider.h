#pragma once

// The legacy knob drawn in the editor's OpenGL pass: a dark ring with a lighter gap, two marker
// dots, a value arc and a short pointer, all in multiples of the width. Mouse handling, editing
// and binding are the legacy slider's.

#include "jucevelmoralib/src/widgets/legacy/Slider.h"

namespace Velmora::JuceVelmoraLib {

class OpenGLSlider : public Slider
{
public:
    static constexpr juce::uint32 kRingColour = 0xff252525u;
    static constexpr juce::uint32 kGapColour = 0xff373737u;

    // Angles in radians, counter-clockwise from +x with y upwards, for a normalised value f.
    struct Angles
    {
        float theta = 0.0f;
        float pointerStart = 0.0f;
        float pointerEnd = 0.0f;
        bool hasArc = false;
        float arcStart = 0.0f;
        float arcEnd = 0.0f;
    };
    static Angles ComputeAngles(float inValue, bool inBipolar);

    static std::unique_ptr<OpenGLSlider> Create(const XmlNode& inNode, const std::string& inName,
                                                IMidiAssignmentManager* inMidiManager,
                                                DeclarativeUI::SShared& ioShared);
    OpenGLSlider(const std::string& inName, const SSliderAttribute& inAttribute,
                 DeclarativeUI::IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds);

    void UpdateFromParam(uint32_t inParamId) override;
    void RenderOpenGLWithinParentContext() override;

    // The main parameter's value as the knob shows it: stepped, then reversed.
    float GetShownValue();
    juce::Colour GetDiscColour() const noexcept { return mDiscColour; }
    bool IsBipolar() const noexcept { return mBipolar; }

private:
    juce::Colour mDiscColour{0x00000000u};
    bool mBipolar = false;
};

} // namespace Velmora::JuceVelmoraLib

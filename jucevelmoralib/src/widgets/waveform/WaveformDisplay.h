#pragma once

// One period of a basic shape (sine, triangle, rising and falling saw, square) chosen by a
// parameter and shifted by another's phase, drawn as a glowing curve over a tinted area with an
// axis and, when centred, a centre line. Each bound parameter has a role name ("WaveForm", "Phase").

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class WaveformDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    WaveformDisplay(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                    const std::vector<uint32_t>& inParamIds);

    // The creator of "waveformdisplay".
    static std::unique_ptr<WaveformDisplay> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared);

    // The shape's value at a position within the period.
    static float ShapeValue(int32_t inWaveform, float inX, bool inCentred);
    // One value per pixel column of a display w wide, phase included.
    std::vector<float> ColumnValues(int inWidth) const;

    void InitAfterBuild() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void OnParamChanged(uint32_t inParamId) override;

    int32_t GetWaveform() const noexcept { return mWaveform; }
    float GetPhase() const noexcept { return mPhase; }

    std::map<int32_t, std::string> mRoles;
    juce::Colour mAxisColour{0xFF000000u};
    juce::Colour mWaveColour{0xFF7F0000u};
    bool mCentred = true;

private:
    float mPhase = 0.0f;
    int32_t mWaveform = 0;
    int mInitialHeight = 0;
};

} // namespace Velmora::JuceVelmoraLib

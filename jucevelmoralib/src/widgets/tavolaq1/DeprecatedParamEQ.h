#pragma once

// The older four-band parametric equaliser editor: a low shelf, two peaks and a high shelf on the
// same axis, mappings and curve as ParamEQ, with pins it draws and drags itself, per-band frequency
// ranges from the element, a framed grid in margins and a gradient under the curve. A pin drag is
// one edit gesture on the band's parameters. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/widgets/curves/ParamEQModel.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class DeprecatedParamEQ : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::IViewControlled,
                          public ParamEQModel
{
public:
    using XmlNode = rapidxml::xml_node<>;
    static constexpr int kBands = 4;
    static constexpr size_t kRequiredParams = ParamCount(kBands);

    struct Settings : ParamEQAttributes
    {
        Settings() { mNumGridLines = 11; }
        // The display range in Hz.
        int mMinFreq = 12;
        int mMaxFreq = 20000;
        // Each band's frequency range in Hz; -1 for none.
        std::array<int, kBands> mBandMin{-1, -1, -1, -1};
        std::array<int, kBands> mBandMax{-1, -1, -1, -1};
    };

    // Throws on fewer than 14 parameters, only one of "min-freq" and "max-freq", a display range
    // that spans no octave, "dB-lines" or "freq-lines" 0 and a missing "pin-image".
    static std::unique_ptr<DeprecatedParamEQ> CreateDeprecatedParamEQ(const XmlNode& inNode, const std::string& inName,
                                                                      DeclarativeUI::SShared& ioShared);

    DeprecatedParamEQ(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                      const std::vector<uint32_t>& inParamIds, const Settings& inSettings);
    ~DeprecatedParamEQ() override;

    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(static_cast<int>(inParamId)); }
    virtual void UpdateFromParam(int inParamId);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void InitAfterBuild() override;
    void LayoutChildren() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;

    // The centre of a band's pin and the side of every pin.
    juce::Point<int> PinCentre(int inBand) const;
    int PinSize() const;
    // The band being dragged plus one; -1 while none is.
    int GetSelectedPin() const noexcept { return mSelectedPin; }
    // Left, bottom, right, top.
    std::array<int, 4> GetMargins() const noexcept { return {mMarginLeft, mMarginBottom, mMarginRight, mMarginTop}; }
    juce::Colour GetGridColour() const noexcept { return mGridColour; }

    // The grid as painted: labels with their boxes, vertical line positions, dB line heights.
    struct Label
    {
        std::string mText;
        juce::Rectangle<int> mBox;
    };
    std::vector<Label> FrequencyLabels() const;
    std::vector<Label> DbLabels() const;
    std::vector<int> GridLineXs() const;
    std::vector<int> DbLineYs() const;

private:
    bool ReactsToMouse() const;
    int DbLineY(int inLine) const;
    // Frequency and gain, or the Q of a peak for a popup-menu drag.
    void Write(int inBand, float inFreqValue, float inValue, bool inPopup);
    void CloseGestures();

    Settings mSettings;
    juce::Colour mGridColour;
    int mSelectedPin = -1;
    float mQAtPress = 0.0f;
    int mPinImageHeight = 0;
};

} // namespace Velmora::JuceVelmoraLib

#pragma once

// The lo-fi effect's screen: the live spectrum of its input and output with the Nyquist frequency
// of the lowered rate as a marker and the pre- and post-filter cutoffs as curves. Drags move the
// rate ("freq-cont", horizontally) and the jitter (vertically). Parameters, slots, timer, layout
// and mouse run on the message thread; the curves are built in the frame, under the root's lock.

#include "jucevelmoralib/src/declarative/Skin/ComponentFX.h"
#include "jucevelmoralib/src/widgets/spectrum/Spectrum.h"

#include <array>
#include <chrono>
#include <functional>

namespace Velmora::JuceVelmoraLib {

class LoFiFilterScreen : public Spectrum, public DeclarativeUI::ISmartComponentListener
{
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    enum Role : size_t
    {
        kFreq = 0,
        kFreqCont,
        kJitter,
        kPreFilterOn,
        kPreFilterFreq,
        kPostFilterOn,
        kPostFilterFreq,
    };
    static constexpr std::array<const char*, 7> kRoleNames{"freq",           "freq-cont",       "jitter",
                                                           "pre-filter-on",  "pre-filter-freq", "post-filter-on",
                                                           "post-filter-freq"};

    LoFiFilterScreen(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                     std::vector<uint32_t> inAudioIds, std::vector<uint32_t> inParamIds);
    // Throws "<name> param not defined" for the first of the two audio and seven roles missing.
    static std::unique_ptr<LoFiFilterScreen> Create(const XmlNode& inNode, const std::string& inName,
                                                    DeclarativeUI::SShared& ioShared);
    void ReadAttributes(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared,
                        size_t inNumStreams) override;

    void UpdateFromParam(uint32_t inParamId) override;
    void timerCallback() override;
    void LayoutChildren() override;
    bool RegisterSlotImpl(const std::string& inName) override;
    void RenderOpenGLWithinParentContext() override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;

    // The idle return reads this clock; the system clock unless a test sets another.
    void SetClock(Clock inClock) { mClock = std::move(inClock); }
    // The marker's centre in columns, for the Nyquist frequency as it stands.
    float NyquistMarkerX() const noexcept;
    // The cutoff of a filter offset by octaves from the Nyquist frequency, within the spectrum's axis.
    float FilterCutoff(float inOctaves) const noexcept;
    // Builds the flagged curves.
    void RebuildCurves();

    bool mAxisReady = false;
    std::vector<uint32_t> mParamIds;
    int32_t mDisplayMode = 0;
    float mNyquistFrequency = 22050.0f;
    bool mPreFilterOn = false;
    float mPreFilterOctaves = 0.0f;
    bool mPostFilterOn = false;
    float mPostFilterOctaves = 0.0f;
    StateColours mNyquistColours;
    float mNyquistThickness = 1.5f;
    std::vector<float> mPreFilterStrip;
    std::vector<float> mPostFilterStrip;
    std::vector<float> mPostFilterFill;
    StateColours mFilterCurveColours;
    float mFilterCurveThickness = 2.0f;
    bool mRebuildPre = false;
    bool mRebuildPost = false;
    std::chrono::system_clock::time_point mIdleSince;
    bool mIdlePending = false;
    juce::Point<int> mDragReference{0, 0};
    bool mDragHorizontal = false;
    bool mDragVertical = false;

private:
    uint32_t Role(size_t inRole) const noexcept { return mParamIds[inRole]; }
    void BuildCurve(float inOctaves, std::vector<float>& outStrip, std::vector<float>* outFill);
    void DrawPostFilter(juce::Colour inColour, float inStripAlpha);

    Clock mClock;
    std::vector<juce::Point<float>> mPoints;
};

} // namespace Velmora::JuceVelmoraLib

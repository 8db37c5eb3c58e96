#pragma once

// A bar per harmonic (level or phase), drawn with four tools, loaded with classic spectra,
// restricted to harmonic families and grown by an animation; and the voice modulator, whose
// children light up while the engine reports them active. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

// The editing tools, by the numbers layouts send through "SwitchTool"; any other number edits nothing.
enum class HistogramTool : int32_t
{
    kDraw = 0,
    kLine = 1,
    kErase = 2,
    kScale = 3,
    // Chosen by the modifier keys at each edit.
    kByModifiers = 4,
};

// The harmonics left editable, by the numbers layouts send through "SwitchRestriction"; any other
// number leaves all.
enum class HarmonicRestriction : int32_t
{
    kNone = 0,
    kOdd = 1,
    kEven = 2,
    kPowersOfTwo = 3,
    kThreeTimesPowersOfTwo = 4,
};

class Histogram : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static std::unique_ptr<Histogram> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                             DeclarativeUI::SShared& ioShared);

    Histogram(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
              const std::vector<uint32_t>& inParamIds, int inBarCount, bool inSigned, float inShift,
              bool inFeedbackMode);
    ~Histogram() override;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(inParamId); }
    virtual void UpdateFromParam(uint32_t inParamId);
    void timerCallback() override;

    void SetBar(int inBar, float inValue);
    void EditAt(int inX, int inY, const juce::ModifierKeys& inMods);
    void SetRestriction(int inRestriction);
    void UpdateTooltip(int inX);
    void SetTooltipLabel(std::string inLabel) { mTooltipLabel = std::move(inLabel); }

    int BarAt(int inX) const;
    float ValueAt(int inY) const;
    const std::vector<float>& GetValues() const noexcept { return mValues; }
    bool IsRestricted(int inBar) const { return mRestricted[static_cast<size_t>(inBar)]; }
    float GetNeutralValue() const noexcept { return mNeutral; }
    // Bar i's rectangle and lane as Paint draws them.
    juce::Rectangle<int> BarBounds(int inBar) const;
    float BarPitch() const;
    int BarWidth() const;

private:
    // Slots.
    void SwitchTool(int inTool);
    void Reset();
    void Animate();
    void SineHarmonics();
    void SawtoothHarmonics();
    void TriangleHarmonics();
    void SquareHarmonics();
    void TrianglePhases();

    static const DeclarativeUI::SlotRow<Histogram> kSlots[];

    void WriteSpectrum(const std::function<float(int)>& inValueOf);

    std::vector<uint32_t> mParamIds;
    std::vector<float> mValues;
    std::vector<float> mScaleSnapshot;
    std::vector<bool> mRestricted;
    int mBarCount;
    bool mSigned;
    float mShift;
    bool mPressed = false;
    bool mDragged = false;
    int mPressBar = -1;
    int mCurrentBar = -1;
    float mPressValue = 0.0f;
    float mCurrentValue = 0.0f;
    float mPreviousY = 0.0f;
    HistogramTool mTool = HistogramTool::kDraw;
    HarmonicRestriction mRestriction = HarmonicRestriction::kNone;
    float mNeutral;
    std::vector<float> mAnimationTargets;
    int mAnimationStep = 0;
    bool mFeedbackMode;
    std::string mTooltipLabel;
    boost::signals2::signal<void()> mAnimationTriggered;
};

class VoiceModulator : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static std::unique_ptr<VoiceModulator> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);

    VoiceModulator(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                   const std::vector<uint32_t>& inParamIds, bool inPerChild);
    ~VoiceModulator() override;

    void InitAfterBuild() override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(inParamId); }
    virtual void UpdateFromParam(uint32_t inParamId);
    void timerCallback() override;
    void SetActiveColour(juce::Colour inColour) noexcept { mActiveColour = inColour; }

    bool IsLit(size_t inChild) const { return inChild < mLit.size() && mLit[inChild]; }
    int GetCurrentChild() const noexcept { return mCurrentChild; }

private:
    DeclarativeUI::SmartComponent* Child(size_t inIndex) const;
    void Light(size_t inChild);
    void Unlight(size_t inChild);

    juce::Colour mActiveColour{0x00000000u};
    juce::Colour mSavedColour{0x00000000u};
    uint32_t mFirstParamId = 0;
    bool mPerChild;
    int mCurrentChild = 0;
    std::vector<bool> mLit;
};

} // namespace Velmora::JuceVelmoraLib

#pragma once

// An on/off parameter button that is also a modulation destination ("modbutton"). While the
// modulation manager edits a source, a click switches that source's amount for this destination
// instead of the button's own parameter, and "HasModulation" tells whether the amount is on. An
// optional third parameter (4 values: Off, Not Assigned Off, Not Assigned On, On) says that an
// assign source controls the button. Message thread only.

#include "jucevelmoralib/src/declarative/ModulationManagerDest.h"
#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class ModulableButton : public ButtonControlled, public DeclarativeUI::ModulationManagerDest
{
public:
    static constexpr uint32_t kDefaultModulationColour = 0xFFE88723u;
    static constexpr int kAmountIndex = 1;
    static constexpr int kFeedbackIndex = 2;

    ModulableButton(const std::string& inName, bool inToggleable,
                    DeclarativeUI::IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds);
    ~ModulableButton() override;

    static std::unique_ptr<ModulableButton> Create(const XmlNode& inNode, const std::string& inName,
                                                   IMidiAssignmentManager* inMidiManager,
                                                   DeclarativeUI::SShared& ioShared);

    // The modulation manager's face.
    int32_t GetModAmountParamIdx() const override { return kAmountIndex; }
    int32_t GetModActivatedParamIdx() const override { return -1; }
    int32_t GetAssignedParamIdx() const override { return -1; }
    void SetDestIndex(size_t) override {}
    float GetNeutralAmount() const override { return 0.0f; }
    void SetAssigning(bool inOn) override { SetModulationActive(inOn); }
    void SetModulationActive(bool inOn);

    void OnParamChanged(uint32_t inParamId) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    juce::Image GetStateImage(bool inState) const override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void GetParameterInfos(std::vector<DeclarativeUI::ParameterInfo>& outInfos) override;

    bool IsModulationActive() const noexcept { return mModulationActive; }
    bool HasFeedback() const noexcept { return mHasFeedback; }
    int32_t GetFeedbackState() const noexcept { return mFeedbackState; }
    juce::Colour GetModulationColour() const noexcept { return mModulationColour; }

private:
    uint32_t AmountId() const { return GetParamIdFromIdx(kAmountIndex); }
    // Slots by position: a one-parameter view answers every id with its main parameter.
    bool IsAmountOn() { return GetParamControllerAt(kAmountIndex).GetValue() > 0.0f; }
    void ToggleAmount();
    void ApplyEnabledRule();

    bool mClickConsumed = false;
    bool mModulationActive = false;
    bool mHasFeedback = false;
    juce::Colour mModulationColour{kDefaultModulationColour};
    boost::signals2::signal<void(int)> mHasModulation;
    int32_t mFeedbackState = 0;
};

} // namespace Velmora::JuceVelmoraLib

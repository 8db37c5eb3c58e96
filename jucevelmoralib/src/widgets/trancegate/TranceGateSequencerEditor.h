#pragma once

#include "jucevelmoralib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class SShared;

// The trance gate's step editor: the fields its named slots work on (steps, links, step count,
// colours) and the slots themselves, registered when a connection asks for them. Its drawing and
// editing by the mouse belong to the effect screens. Parameters, in order: the step flags (data),
// the link flags (data), the step count (discrete, 2 to 32 steps). Message thread only.
class TranceGateSequencerEditor : public SmartComponent, public IViewControlled
{
public:
    static constexpr int32_t kMaxSteps = 32;
    enum ParamRole : size_t
    {
        kStepFlagsParam = 0,
        kLinkFlagsParam = 1,
        kStepCountParam = 2,
    };

    TranceGateSequencerEditor(const std::string& inName, IParameterControllerGenerator* inGenerator,
                              const std::vector<uint32_t>& inParamIds);

    // The builder's creator for "trance-gate-sequencer-editor".
    static std::unique_ptr<TranceGateSequencerEditor> Create(const rapidxml::xml_node<>& inNode,
                                                             const std::string& inName, SShared& ioShared);

    bool RegisterSlotImpl(const std::string& inName) override;
    void OnParamChanged(uint32_t inParamId) override;

    // The slot bodies.
    void DuplicateSequence();
    void RotateLeft();
    void RotateRight();
    // The pattern to its three parameters, with notification.
    void WritePattern();
    // The step count a parameter value stands for: 2 to 32.
    static int32_t StepCountFromValue(float inValue) noexcept;

    std::array<uint8_t, kMaxSteps> mStepFlags{};
    std::array<uint8_t, kMaxSteps> mLinkFlags{};
    int32_t mStepCount = 16;
    int32_t mParamStepCount = 16;
    std::array<uint32_t, 3> mParamIds{kNoParamId, kNoParamId, kNoParamId};
    juce::Colour mStepOnColour{0xFFFFFFFFu};
    juce::Colour mCurrentStepOnColour{0xFFFFFFFFu};

private:
    // The count the pattern slots work on, when it fits (1 to 32, 2n within 32 when doubling).
    bool StepCountFits(bool inDoubling) const noexcept;
    IParameterController* ControllerOf(ParamRole inRole);
};

} // namespace Velmora::DeclarativeUI

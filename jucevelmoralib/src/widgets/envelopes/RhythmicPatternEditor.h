#pragma once

// A row of on/off steps, of which the first L play. The steps are toggle buttons declared anywhere
// under the editor's node; the pattern (the length, then the steps) lives in a data parameter, and a
// discrete parameter picks the length from its integer item texts. Message thread only.

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib
{

class Button;

// The pattern record: the length, then 64 steps (1 on, 0 off).
struct RhythmicPatternData
{
    static constexpr size_t kSteps = 64;
    static constexpr size_t kSize = 1 + kSteps;
    // What the parameter carries: the length and the first 16 steps.
    static constexpr size_t kParamSize = 17;

    std::array<uint8_t, kSize> mBytes{};

    uint8_t Length() const noexcept { return mBytes[0]; }
    uint8_t& Step(size_t inIndex) noexcept { return mBytes[1 + inIndex]; }
    uint8_t Step(size_t inIndex) const noexcept { return mBytes[1 + inIndex]; }
    // Copies at most the record's size; returns the count copied.
    size_t Read(const void* inData, size_t inSize) noexcept;
};

class RhythmicPatternEditor : public DeclarativeUI::SmartComponent,
                              public DeclarativeUI::IViewControlledWithParamList,
                              public DeclarativeUI::ISmartComponentListener
{
public:
    enum Role : size_t
    {
        kPattern,
        kLength
    };

    // "rhythmic-pattern-editor".
    static std::unique_ptr<RhythmicPatternEditor> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared);
    RhythmicPatternEditor(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                          const DeclarativeUI::ParamAttributesWithExpectedNames& inAttributes);
    ~RhythmicPatternEditor() override;

    void InitAfterBuild() override;
    void UpdateFromParam(uint32_t inParamId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    // The low 8 bits of the integer an item text begins with; empty when it begins with none.
    static std::optional<uint8_t> LengthOfItemText(const std::string& inText);

    const RhythmicPatternData& GetPattern() const noexcept { return mPattern; }
    const std::vector<uint8_t>& GetAllowedLengths() const noexcept { return mAllowedLengths; }
    const std::vector<Button*>& GetStepButtons() const noexcept { return mStepButtons; }

private:
    void CollectButtons(DeclarativeUI::SmartComponent& ioParent);
    void WritePattern();

    std::vector<Button*> mStepButtons;
    std::vector<uint8_t> mAllowedLengths;
    RhythmicPatternData mPattern;
};

} // namespace Velmora::JuceVelmoraLib

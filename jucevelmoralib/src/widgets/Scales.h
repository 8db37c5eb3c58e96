#pragma once

#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class SoftBar;

// The scale selector: a 12-bit pitch-class mask in one parameter ("user-scale-data", 4096 values)
// edited through twelve note buttons (children "<name>_C" ... "<name>_B"), optional weight bars
// (none or twelve SoftBar descendants over 6-valued lists) and an optional preset parameter
// ("scale-preset") choosing among built-in scales. Message thread only.
class Scales : public SmartComponent, public IViewControlledWithParamList, public ISmartComponentListener
{
public:
    static constexpr int kNotes = 12;
    static constexpr int32_t kMaskValues = 4096;
    static constexpr int32_t kWeightValues = 6;
    enum Role : size_t
    {
        kScaleData = 0,
        kScalePreset = 1,
    };

    struct Scale
    {
        int32_t mMask = 0;
        std::array<uint8_t, kNotes> mWeights{};
    };

    static const std::array<const char*, kNotes>& NoteNames();
    // The built-in scales by name.
    static const std::map<std::string, Scale>& ScaleTable();

    Scales(const std::string& inName, IParameterControllerGenerator* inGenerator,
           const ParamAttributesWithExpectedNames& inAttributes);

    // The builder's creator for "scales".
    static std::unique_ptr<Scales> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                          SShared& ioShared);

    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    void UpdateAfterChildrenLoading();
    void UpdateFromParam(uint32_t inParamId) override;
    void onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentDeleted(SmartComponent* inComponent) override;

    // A weight bar's weight index, 0 to 5.
    static int WeightIndexOf(float inValue, bool inReversed) noexcept;
    int32_t CurrentMask() const noexcept;
    bool HasPreset();

    std::array<Component::SafePointer<ButtonBase>, kNotes> mNoteButtons;
    std::vector<Component::SafePointer<SoftBar>> mWeightSliders;
    std::array<bool, kNotes> mNoteEnabled{};
    std::array<uint8_t, kNotes> mNoteWeights{};
    std::vector<Scale> mScales;
    std::vector<std::string> mScalesToUse;
    float mCustomPresetValue = 1.0f;

private:
    IParameterController* RoleController(Role inRole);
    int NoteIndexOf(const SmartComponent* inComponent) const;
    int WeightIndexOfSlider(const SmartComponent* inComponent) const;
    int ReadWeight(SoftBar& inSlider);
    void SetWeight(SoftBar& ioSlider, float inValue);
    void WriteMask();
};

} // namespace Velmora::DeclarativeUI

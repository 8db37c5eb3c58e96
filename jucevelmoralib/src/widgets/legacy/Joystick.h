#pragma once

// The two-parameter pad ("joystick"): one picture of a square grid for the pair of values (X to the
// right, Y upwards, or turned by 45 degrees into a diamond), both values moved at once by dragging.
// Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "basictools/mapping/PotardMappingVariant.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class IMidiAssignmentManager;

class Joystick : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    using XmlNode = rapidxml::xml_node<>;
    using ParamMapping = MappingTools::PotardMappingVariant;

    // Needs two parameters, X then Y.
    static std::unique_ptr<Joystick> Create(const XmlNode& inNode, const std::string& inName,
                                            IMidiAssignmentManager* inMidiManager, DeclarativeUI::SShared& ioShared);

    Joystick(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
             const std::vector<uint32_t>& inParamIds, int32_t inNbImages, bool inRotated);
    ~Joystick() override;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void FitSizeToImage(std::string_view inName);
    const AttributesMap& GetAttributesMap() const override;

    // A normalised view position (x right, y down) into parameter space, in place.
    void ToParamSpace(float& ioX, float& ioY) const;
    // The 1-based picture of the grid for these values.
    int32_t ComputeImageIdx(float inX, float inY) const;

    void GetParameterInfos(std::vector<DeclarativeUI::ParameterInfo>& outInfos) override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(inParamId); }
    void UpdateFromParam(uint32_t inParamId);
    // 0: X, 1: Y; any other index gives 0 with X's precision.
    std::string GetValueText(int32_t inIndex);

    int32_t GetNbImages() const noexcept { return mNbImages; }
    int32_t GetCurrentImageIdx() const noexcept { return mCurrentImageIdx; }
    bool IsRotated() const noexcept { return mRotated; }
    const ParamMapping& GetMappingX() const noexcept { return mMappingX; }
    const ParamMapping& GetMappingY() const noexcept { return mMappingY; }

private:
    bool IsBlocked() const;
    bool IsInAssignMode();
    float DisplayValue(size_t inAxis);
    DeclarativeUI::IParameterController& Axis(size_t inAxis) { return GetParamControllerAt(inAxis); }

    int32_t mNbImages = 0;
    float mGuiOldValueNormalizedX = 0.5f;
    float mGuiOldValueNormalizedY = 0.5f;
    int32_t mCurrentImageIdx = 1;
    std::vector<uint32_t> mParamIds;
    ParamMapping mMappingX;
    ParamMapping mMappingY;
    bool mRotated = false;
    // The ids whose edit a press began, ended at the release whatever happened between.
    std::vector<uint32_t> mOpenGestures;
    // The press went to a MIDI learn or mapping mode: its drags move nothing.
    bool mPressTakenByAssignment = false;
};

} // namespace Velmora::JuceVelmoraLib

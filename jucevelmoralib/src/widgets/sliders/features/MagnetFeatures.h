#pragma once

// Magnet zones: the drag travel divided into continuous zones and dead zones that hold a value,
// written as <zone> children or generated from <magnet-values> lists.

#include "jucevelmoralib/src/widgets/sliders/SliderComposer.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include <string>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {

// One row of the zone table: a stretch of drag travel and the values at its two ends (equal for a
// dead zone).
struct MagnetZone
{
    float dragFrom = 0.0f;
    float dragTo = 0.0f;
    float valueFrom = 0.0f;
    float valueTo = 0.0f;
    bool skipAtDragStart = false;
    std::string tooltip;

    bool IsDead() const noexcept { return valueFrom == valueTo; }
    bool HasNoTravel() const noexcept { return dragFrom == dragTo; }
    bool operator==(const MagnetZone&) const = default;
};

// One entry of a <magnet-values> list while the table is generated.
struct MagnetValue
{
    float value = 0.0f;
    float deadZoneSize = 0.1f;
    std::string tooltip;
    bool useTooltipAfter = false;
};

class WithMagnetism : public SliderFeature
{
public:
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap&) {}
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    // Appends the zones generated from the node's <magnet-values> children.
    void GenerateMagnetValues(const std::string& inName, const rapidxml::xml_node<>& inNode, SShared& ioShared);
    // A display value of the main parameter as a normalized value.
    float MappedToNormalized(float inMapped) const;

    bool HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId);
    NewValue ComputeNewValue(uint32_t inParamId, float inStart, float inDelta) const;
    bool HandleMouseWheel(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel);
    void GetTooltipEntries(std::vector<ParameterInfo>& ioEntries) const;

    // The zone a value lies in, else the nearest; -1 only for an empty table.
    int ZoneOfValue(float inValue) const;
    // The zone a drag position lies in; -1 when none.
    int ZoneOfDrag(float inPosition) const;
    // The zone tooltip with its "{expression[:decimals]}" placeholders replaced; false when one
    // cannot be evaluated.
    bool ReplacePlaceholders(const MagnetZone& inZone, float inValue, std::string& outText) const;

    std::vector<MagnetZone> mZones;
    bool mAtDragStart = false;
    bool mLeftStartValue = false;
    float mValueAtMouseDown = -1.0f;

private:
    struct Running
    {
        float valueTo = 0.0f;
        float dragTo = 0.0f;
    };
    void ReadZone(const std::string& inName, const rapidxml::xml_node<>& inZone, SShared& ioShared, Running& ioRunning);
    uint32_t PaintedId() const;
};

} // namespace Velmora::DeclarativeUI

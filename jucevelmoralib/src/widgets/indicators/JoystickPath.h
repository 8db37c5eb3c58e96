#pragma once

// "joystick-path": a path of up to n points on a pad, each point's X and Y (and rates) being
// parameters. Points up to the last active one are shown and joined; clicking the empty pad adds
// one, a popup-menu click removes the last. Two feedback parameters draw where the engine is, and
// the edited-point parameters mirror the point being edited. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class JoystickPath : public DraggablePoint::Owner,
                     public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::IViewControlled
{
public:
    enum Role : int32_t
    {
        kX = 0,
        kY,
        kRateSynced,
        kRateUnsynced,
        kLastActive,
        kFeedbackNext,
        kFeedbackPosition,
        kEditedPoint,
        kEditedX,
        kEditedY,
        kEditedRateSynced,
        kEditedRateUnsynced,
    };
    static constexpr uint32_t kUnbound = 0xFFFFFFFFu;
    static constexpr float kSnapDistance = 0.05f;
    static constexpr juce::uint32 kPointColour = 0xFFD3D3D3u;
    // Draws in [0, 2^31).
    using RandomSource = std::function<uint32_t()>;

    // The slot table holds 4n + 8 ids in role order; "nb-points" below 2 is refused by Create.
    JoystickPath(int32_t inNbPoints, const std::string& inName,
                 DeclarativeUI::IParameterControllerGenerator* inGenerator, std::vector<uint32_t> inSlots);
    static std::unique_ptr<JoystickPath> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                DeclarativeUI::SShared& ioShared);
    // The slot table from parameter names and ids: the first role text found in a name decides.
    static std::vector<uint32_t> SlotsFromNames(int32_t inNbPoints, const std::vector<std::string>& inNames,
                                                const std::vector<uint32_t>& inIds);

    void PointDragged(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointPressed(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointDoubleClicked(DraggablePoint& ioPoint, int inIndex, const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void LayoutChildren() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void OnParamChanged(uint32_t inParamId) override;
    static float ClampPosition(float inValue) { return std::clamp(inValue, 0.0f, 1.0f); }
    int GetPointSize() const { return static_cast<int>(80.0f * GetScale()); }

    // The pad's own click logic, the pointer in the path's coordinates.
    void PadClicked(juce::Point<float> inPosition, const juce::ModifierKeys& inMods);
    // A point dragged to a centre in the path's coordinates.
    void DragPoint(int inIndex, juce::Point<float> inCentre, bool inShift);
    void ResetPath();
    void GenerateRandomPath();
    void SetRandomSource(RandomSource inSource) { mRandom = std::move(inSource); }
    void SetMinPoints(int32_t inMinPoints) noexcept { mMinPoints = inMinPoints; }
    void SetImagePoint(int32_t inIndex, const std::string& inImage);
    void SetSegmentColour(juce::Colour inColour) noexcept { mSegmentColour = inColour; }

    int32_t GetLastActive() const noexcept { return mLastActive; }
    int32_t GetEdited() const noexcept { return mEdited; }
    DraggablePoint& GetPoint(int inIndex) { return *mPoints[static_cast<size_t>(inIndex)]; }
    // Centre of point k - 1 to centre of point k at the feedback position; none when not shown.
    std::optional<juce::Point<float>> FeedbackDot() const;
    uint32_t SlotId(Role inRole, int32_t inPoint = 0) const;

private:
    bool IsBound(Role inRole, int32_t inPoint = 0) const { return SlotId(inRole, inPoint) != kUnbound; }
    float ValueOf(Role inRole, int32_t inPoint = 0);
    int32_t IndexOf(Role inRole);
    void WriteValue(Role inRole, int32_t inPoint, float inValue, bool inNotify);
    void WriteIndex(Role inRole, int32_t inIndex);
    // A popup-menu click while a point above the minimum is shown.
    bool RemovesLastPoint(const juce::ModifierKeys& inMods) const;
    void RemoveLastPoint();
    void PlacePoint(int32_t inIndex);
    juce::Point<float> CentreOf(int32_t inIndex) const;

    int32_t mNbPoints;
    std::vector<uint32_t> mSlots;
    // Children of the path, which owns them.
    std::vector<DraggablePoint*> mPoints;
    bool mInvertVertical = true;
    bool mShowCross = true;
    int32_t mMinPoints = 1;
    int32_t mLastActive = 0;
    int32_t mEdited = 0;
    int32_t mFeedbackNext = 0;
    float mFeedbackPosition = 0.0f;
    juce::Colour mSegmentColour{0xFF358ABEu};
    float mFeedbackDotSize = 25.0f;
    RandomSource mRandom;
};

} // namespace Velmora::JuceVelmoraLib

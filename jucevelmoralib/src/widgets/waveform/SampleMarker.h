#pragma once

// A transparent overlay over a waveform showing and editing four positions of a sample (trim start
// and end, loop start and end, normalised) bound to parameters, with read-only tune and feedback
// lines. It follows a zoom window, shades outside the trim range, draws with OpenGL and takes the
// mouse only over its markers. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class SampleMarker : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    enum Marker : int32_t
    {
        kTrimStart = 0,
        kTrimEnd = 1,
        kLoopStart = 2,
        kLoopEnd = 3,
        kNone = 4,
    };
    // "loop-markers-shape": "half" or "full" triangles.
    enum class LoopShape
    {
        kHalf,
        kFull,
    };
    enum Role : size_t
    {
        kRoleTrimStart = 0,
        kRoleTrimEnd,
        kRoleLoopStart,
        kRoleLoopEnd,
        kRoleLoopActive,
        kRoleTunePosition,
        kRoleFeedback,
        kRoleCount,
    };
    static const std::array<const char*, kRoleCount>& RoleNames();
    using Triangle = std::array<juce::Point<float>, 3>;

    SampleMarker(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                 const std::vector<uint32_t>& inParamIds, const std::vector<std::string>& inParamNames);

    // The creator of "samplemarker".
    static std::unique_ptr<SampleMarker> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                DeclarativeUI::SShared& ioShared);

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    bool hitTest(int inX, int inY) override;
    void RenderOpenGLWithinParentContext() override;
    void LayoutChildren() override;
    // "samplemarker": the two marker colours, the hover colour and the loop fill, read and written.
    const AttributesMap& GetAttributesMap() const override;

    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(inParamId); }
    virtual void UpdateFromParam(uint32_t inParamId);
    virtual void GetMargin(float& outMargin, float inWidth, float inHeight);
    virtual float ClampPosition(float inValue);
    virtual void RebuildAllMarkerShapes();
    virtual void OnZoomChanged() {}
    virtual void BeforeRender(float /*inWidth*/, float /*inHeight*/) {}
    virtual void AfterRender(float /*inWidth*/, float /*inHeight*/) {}

    int32_t FindMarkerAt(float inX, float inY) const;
    void ApplyMarkerValue(uint32_t inParamId, bool inForcedWrite, float inValue);
    // Moves the hovered marker to a pixel position as a drag does.
    void DragTo(float inX);
    void NewZoom(double inWidth, double inStart);
    void SetSampleLength(int inFrames);
    void SetSampleLengthAndRate(double inFrames, double inSampleRate);
    void SendOptimalZoom();

    float XOf(float inValue) const;
    float ValueOf(float inX) const;
    float GetPosition(int32_t inMarker) const { return mPositions[static_cast<size_t>(inMarker)]; }
    int32_t GetHovered() const noexcept { return mHovered; }
    void SetHovered(int32_t inMarker);
    float GetMinimumDistance() const noexcept { return mMinDistance; }
    const Triangle& GetShape(int32_t inMarker) const { return mShapes[static_cast<size_t>(inMarker)]; }
    bool IsLoopActive() const noexcept { return mLoopActive; }
    int32_t GetRoleIndex(Role inRole) const { return mRoles[inRole]; }

    int32_t mMinLoopSamples = 0;
    float mMinLoopMs = 1.0f;
    float mHeightRatio = 0.15f;
    std::array<juce::Colour, 4> mMarkerColours;
    juce::Colour mSampleMarkerColour{0xFFFFFFFFu};
    juce::Colour mLoopMarkerColour{0xFFFFFFFFu};
    juce::Colour mHoverColour{0x00FFFFFFu};
    juce::Colour mLoopFillColour{0x00FFFFFFu};
    bool mFillOutsideMarkers = true;
    bool mHideLoopWhenInactive = false;
    bool mWithBottomLine = false;
    LoopShape mLoopShape = LoopShape::kHalf;
    bool mPreserveLoopSize = false;

private:
    // Slots.
    void DeactivateConstraints();
    void ActivateConstraints();
    void MarkerChanged(int inId, float inValue);
    void Hover(Marker inMarker);
    void TrimStartHover();
    void TrimEndHover();
    void LoopStartHover();
    void LoopEndHover();
    void NoHover();
    void LockUpdate(int inOn);

    static const DeclarativeUI::SlotRow<SampleMarker> kSlots[];

    void RebuildMarkerShape(int32_t inMarker);
    bool LoopMarkersHidden() const noexcept { return mHideLoopWhenInactive && !mLoopActive; }
    // The role's parameter written without notification; an absent role is logged and skipped.
    void WriteRole(Role inRole, float inValue, bool inNotify = false);
    void Push(Role inRole, float inValue);
    int32_t RoleOfIndex(int32_t inIndex) const;
    void RequestRepaint();

    std::array<float, 4> mPositions{0.0f, 1.0f, 0.0f, 1.0f};
    std::array<int32_t, kRoleCount> mRoles;
    std::array<Triangle, 4> mShapes{};
    int32_t mHovered = kNone;
    float mZoomStart = 0.0f;
    float mZoomWidth = 1.0f;
    float mMargin = 0.0f;
    float mDrawWidth = 0.0f;
    float mMinDistance = 0.0f;
    float mPreservedLoopSize = 0.0f;
    bool mLoopActive = false;
    bool mLoopPushedWhileInactive = false;
    bool mConstraintsOff = false;
    bool mUpdateLock = false;
    float mTunePosition = 0.5f;
    float mFeedbackPosition = 0.0f;
    boost::signals2::signal<void(double, double)> mOptimalZoom;
};

} // namespace Velmora::JuceVelmoraLib

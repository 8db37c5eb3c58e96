#pragma once

// The classic delay/attack/decay/sustain/release envelope over up to sixteen named parameters:
// five draggable points, up to three bend handles, a status that decides which of several stacked
// envelopes is in front and editable, and the playback marker. Drawn in software, or, with a
// feedback type, by the curve shader inside the parent's OpenGL context. Everything runs on the
// message thread except the OpenGL render, which reads only the snapshot the message thread hands
// over under a mutex.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/actions/EnvelopeHelpers.h"
#include "jucevelmoralib/src/widgets/curves/BendableSegment.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class ADSREnvelope : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::IViewControlledWithParamList,
                     public DraggablePoint::Owner,
                     public BendableSegment::Owner,
                     public IMouseBoundsScrollComp
{
public:
    enum SustainStyle : int32_t
    {
        kSustainNone = 0,
        kSustainImage = 1,
        kSustainLine = 2,
    };

    // Positions of the expected parameters.
    enum Role : size_t
    {
        kAttack = 0,
        kDecay = 1,
        kSustain = 2,
        kRelease = 3,
        kDelay = 4,
        kAttackCurve = 5,
        kDecayCurve = 6,
        kReleaseCurve = 7,
        kPeak = 8,
        kInitialPeak = 9,
        kReleaseLevel = 10,
        kFeedbackPhase = 11,
        kFeedbackPhasePosition = 12,
        kEditedPoint = 13,
        kAmplitudeStart = 14,
        kFeedbackValue = 15,
        kRoleCount = 16,
    };

    static const std::vector<std::string>& ExpectedNames();

    // What the OpenGL render draws, rebuilt by the message thread after every change.
    struct GLSnapshot
    {
        std::vector<float> mVertices; // x, y pairs (y upwards), then 128 zeros
        int mVertexCount = 0;
        juce::Point<float> mFeedbackMarker;
        juce::Rectangle<float> mBoundsInParent;
        juce::Colour mBackground;
        juce::Colour mGrid;
        juce::Colour mCurve;
        juce::Colour mFeedback;
        uint64_t mColumns = 1;
        uint64_t mRows = 1;
        float mScale = 1.0f;
        float mLineThickness = 4.0f;
        float mFeedbackWidth = -1.0f;
        bool mDrawGlow = true;
        int mFeedbackType = 3;
    };

    static std::unique_ptr<ADSREnvelope> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                DeclarativeUI::SShared& ioShared);

    ADSREnvelope(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                 DeclarativeUI::ParamAttributesWithExpectedNames&& inParams, bool inUnused);
    ~ADSREnvelope() override;

    // SmartComponent and juce::Component.
    void InitAfterBuild() override;
    void LayoutChildren() override;
    void paint(juce::Graphics& ioGraphics) override;
    void RenderOpenGLWithinParentContext() override;
    bool hitTest(int inX, int inY) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    const AttributesMap& GetAttributesMap() const override;
    void enablementChanged() override;

    // Parameters.
    void UpdateFromParam(uint32_t inParamId) override;
    bool UpdateCachedValue(size_t inRole);
    void ApplyCachedValue(size_t inRole, bool inSingle);

    void SetStatus(int inStatus);
    int GetStatus() const noexcept { return mStatus; }
    int GetIndex() const noexcept { return mEditorIndex; }
    void SetIndex(int inIndex) noexcept { mEditorIndex = inIndex; }

    // DraggablePoint::Owner.
    void PointDragged(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointReleased(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inCentre,
                       const juce::MouseEvent& inEvent) override;
    void PointPressed(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    float GetLastPointPosition() const override;

    // BendableSegment::Owner.
    int GetPointScreenY(int inPointIndex) override;
    void CommitSegmentBend(int inSegmentIndex) override;
    void OnBendChanged(int inSegmentIndex) override { CommitSegmentBend(inSegmentIndex); }
    void OnSegmentChanged(int inSegmentIndex) override;
    void OnSegmentGestureEnded(int, bool) override {}
    float GetMaxBend() override;
    void OnSegmentDragged(BendableSegment& ioSegment, int inIndex, juce::Point<int> inPosition,
                          const juce::MouseEvent& inEvent) override;
    void OnSegmentReleased(BendableSegment&, int, juce::Point<int>, const juce::MouseEvent&) override {}
    void OnSegmentPressed(BendableSegment& ioSegment, int inIndex, juce::Point<int> inPosition,
                          const juce::MouseEvent& inEvent) override;

    // IMouseBoundsScrollComp: points 1 to 4.
    DraggablePoint* GetPoint(int inIndex) override;

    // The envelope curve from a to b with bend k at t in [0, 1], as the drawing and the handles use it.
    static float CurveY(float inFromY, float inToY, float inBend, float inT);

    // The software curve path and its playback marker (none outside phases 1 to 5).
    juce::Path BuildCurvePath(std::optional<juce::Point<float>>& outMarker) const;
    // Builds the OpenGL snapshot and hands it to the render.
    void PublishOpenGLSnapshot();
    // The snapshot waiting for the next render (empty once a render took it).
    GLSnapshot GetPublishedSnapshot() const;

    DraggablePoint* GetPointAt(size_t inIndex) const
    {
        return inIndex < mPoints.size() ? mPoints[inIndex].get() : nullptr;
    }
    BendableSegment* GetSegment(size_t inIndex) const
    {
        return inIndex < mSegments.size() ? mSegments[inIndex] : nullptr;
    }
    float GetCachedValue(size_t inRole) const { return mCachedValues[inRole]; }
    int GetStageCount() const noexcept { return mHasDelay ? 4 : 3; }
    float GetSustainWidth() const noexcept { return mSustainWidth; }
    int GetFeedbackType() const noexcept { return mFeedbackType; }
    float GetFeedbackWidthPixels(float inScale) const;
    bool IsVerticesDirty() const noexcept { return mVerticesDirty; }
    juce::Colour GetSegmentPointColour() const noexcept { return mSegmentPointColour; }
    uint64_t GetHorizontalGrid() const noexcept { return mHorizontalGrid; }
    uint64_t GetVerticalGrid() const noexcept { return mVerticalGrid; }

private:
    // Slots.
    void OnStatus(int inIndex, int inStatus);
    void LastPtPositionAsked();
    void SetPointInnerDotColor(const std::string& inText);

    static const DeclarativeUI::SlotRow<ADSREnvelope> kSlots[];

    friend class ADSREnvelopeAttributes;

    uint32_t IdOf(size_t inRole) const;
    // The roles that are heights above the bottom edge.
    static bool IsLevel(size_t inRole);
    bool IsBound(size_t inRole) const { return IdOf(inRole) != kNoParamId; }
    DeclarativeUI::IParameterController* ControllerOf(size_t inRole);
    // The real value of a normalised one for the role's parameter, and back.
    float ToReal(size_t inRole, float inNormalised);
    float FromReal(size_t inRole, float inReal);
    // During a point's drag a value goes to the host inside an edit gesture of its parameter.
    void SetParamValue(size_t inRole, bool inNotifyBack, float inValue);
    void EndPointGesture();
    void Tell(size_t inRole);
    void SetPointX(size_t inPoint, float inValue);
    void SetPointY(size_t inPoint, float inValue);
    juce::Point<int> CentreOf(size_t inPoint) const;
    float BendOf(size_t inPoint) const;
    void EmitLastPointPosition();
    void SetSegmentPointColourFromText(const std::string& inText);
    juce::Colour BackgroundColour() const;
    juce::Colour ForegroundColour() const;
    bool UsesDisabledColour() const;
    void MarkChanged();
    // Walks the curve, giving each vertex (screen coordinates) to the sink; answers the marker.
    template <class Sink> std::optional<juce::Point<float>> TraceCurve(float inOffsetX, Sink&& inSink) const;

    int mStatus = 3;
    juce::Colour mDefaultColour{0x4C6551D0u};
    juce::Colour mHighlightColour{0x0000A8FFu};
    bool mDrawGlow = true;
    bool mFillBelow = true;
    bool mPrettyAlpha = false;
    float mPrettyAlphaAmount = 0.3f;
    float mFakeDecayReleaseCurve = 0.0f;
    float mFakeReleaseCurve = 0.0f;
    float mLineThickness = 4.0f;
    int mEditorIndex = -1;
    int mReferenceHeight = 1;
    float mDragAnchorX = 0.0f;
    // A point is being dragged; the role whose edit gesture is open (kRoleCount: none).
    bool mPointDragging = false;
    size_t mGestureRole = kRoleCount;
    float mWidgetsScale = 1.0f;
    std::array<float, kRoleCount> mCachedValues{};
    std::array<std::unique_ptr<DraggablePoint>, 5> mPoints;
    std::array<BendableSegment*, 3> mSegments{};
    juce::Colour mSegmentPointColour{0x00FFFFFFu};
    bool mUsingRates = false;
    bool mLinearTime = true;
    bool mHasDelay = false;
    bool mHasStartPoint = false;
    int32_t mSustainStyle = kSustainNone;
    float mSustainSize = 0.0f;
    float mSustainWidth = 0.0f;
    bool mAllowCurveEdition = false;
    juce::Colour mGridColour{0x00FFFFFFu};
    uint64_t mHorizontalGrid = 1;
    uint64_t mVerticalGrid = 1;
    float mFeedbackWidth = -1.0f;
    float mFeedbackPointSize = 10.0f;
    float mPointSize = 20.0f;
    juce::Colour mFeedbackColour{0xFFFFFFFFu};
    bool mVerticesDirty = true;
    int mFeedbackType = 3;
    bool mShiftDragEnable = false;
    bool mBipolar = false;
    boost::signals2::signal<void(double)> mLastPointPositionSignal;

    // Render thread only.
    std::chrono::steady_clock::time_point mLastRenderTime{};
    float mShaderTime = 0.0f;
    GLSnapshot mRendered;
    // Message thread only: the snapshot being built (its buffers are reused).
    GLSnapshot mBuilding;
    // Shared: the latest published snapshot.
    mutable std::mutex mSnapshotMutex;
    GLSnapshot mPending;
    bool mHasPending = false;
};

} // namespace Velmora::JuceVelmoraLib

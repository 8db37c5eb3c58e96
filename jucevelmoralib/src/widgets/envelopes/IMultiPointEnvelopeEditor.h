#pragma once

// The multi-segment envelope: a chain of points joined by exponential segments, kept in plain arrays
// sized once from the XML, with one point component, one bend handle per segment and optional
// randomness markers as children. Where the values live is the concrete editor's business: it
// implements the read and write operations. Message thread only.

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/actions/EnvelopeHelpers.h"
#include "jucevelmoralib/src/widgets/curves/BendableSegment.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
struct SParameterAttribute;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {

class IMultiPointEnvelopeEditor : public DeclarativeUI::SmartComponent,
                                  public DraggablePoint::Owner,
                                  public IMouseBoundsScrollComp
{
public:
    class EnvelopeListener
    {
    public:
        virtual ~EnvelopeListener() = default;
        virtual void OnPointAdded(int inIndex) = 0;
        // False refuses the removal.
        virtual bool OnPointRemoving(int inIndex) = 0;
        virtual void OnPointMoved(DraggablePoint* inPoint, int inIndex) = 0;
    };

    // The handle in the middle of a segment: it holds the segment's tension, the editor turns it into
    // the stored curve value.
    class BendableSegment : public DeclarativeUI::SmartComponent
    {
    public:
        BendableSegment(const std::string& inName, IMultiPointEnvelopeEditor* inOwner, int inIndex);

        void mouseEnter(const juce::MouseEvent& inEvent) override;
        void mouseExit(const juce::MouseEvent& inEvent) override;
        void mouseDown(const juce::MouseEvent& inEvent) override;
        void mouseDrag(const juce::MouseEvent& inEvent) override;
        void mouseUp(const juce::MouseEvent& inEvent) override;
        void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
        void PaintBackground(juce::Graphics& ioGraphics) override;

        int GetIndex() const noexcept { return mIndex; }

        float mTension = 0.0f;

    protected:
        IMultiPointEnvelopeEditor* mOwner;
        int mIndex;
        float mLastDragOffset = 0.0f;
    };

    static constexpr int kPointBaseSize = 64;
    static constexpr int kHandleBaseWidth = 26;
    static constexpr int kHandleBaseHeight = 38;

    explicit IMultiPointEnvelopeEditor(const std::string& inName);
    ~IMultiPointEnvelopeEditor() override;

    // Storage.
    virtual int ReadNumPoints() = 0;
    virtual float ReadPointTime(int inIndex) = 0;
    virtual float ReadPointLevel(int inIndex) = 0;
    virtual float ReadSegmentCurve(int inIndex) = 0;
    virtual float ReadPointTimeRandomness(int /*inIndex*/) { return 0.0f; }
    virtual float ReadPointLevelRandomness(int /*inIndex*/) { return 0.0f; }
    virtual float PixelToTime(int inX, int inPreviousIndex) = 0;
    virtual float PixelToLevel(int inY) = 0;
    virtual int GetPointX(int inIndex) = 0;
    virtual int GetPointY(int inIndex) = 0;
    virtual void WritePoint(int inIndex) = 0;
    virtual void WriteNumPoints() = 0;
    virtual void WriteSegmentCurve(int inIndex) = 0;
    virtual void WritePointRandomness(int /*inIndex*/) {}
    virtual void WriteAddedPoint(int /*inIndex*/) {}
    virtual void WriteRemovedPoint(int /*inIndex*/) {}
    virtual void CommitPointAdded(int inIndex);
    virtual void CommitPointRemoved(int inIndex);
    virtual bool CanRemoveLastPoint() { return false; }

    // The points' gestures.
    void PointDragged(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointPressed(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointReleased(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inCentre,
                       const juce::MouseEvent& inEvent) override;
    void PointEntered(DraggablePoint& ioPoint, int inIndex, const juce::MouseEvent& inEvent) override;
    void PointExited(DraggablePoint& ioPoint, int inIndex, const juce::MouseEvent& inEvent) override;
    void PointDoubleClicked(DraggablePoint& ioPoint, int inIndex, const juce::MouseEvent& inEvent) override;
    // Every point but the first (the scrolling action never drags point 0).
    DraggablePoint* GetPoint(int inIndex) override;

    // The model.
    virtual int InsertPoint(int inX, int inY, float inCurveBefore, float inCurveAfter, bool inCommit);
    virtual void RemovePoint(int inIndex, bool inCommit);
    virtual void MovePoint(int inX, int inY, int inIndex, bool inWrite, bool inRelative);
    virtual void RebuildPoints(bool inWriteLastPoint);
    virtual void SetBipolar(bool inOn);
    // Reads the attributes every envelope editor shares; throws CException on a bad configuration.
    virtual void InitFromXML(const DeclarativeUI::SParameterAttribute& inParams, const rapidxml::xml_node<>& inNode,
                             DeclarativeUI::SShared& ioShared);
    virtual void SetNumPoints(int inCount);
    virtual void SelectPoint(int inIndex, bool inNotify);
    virtual std::unique_ptr<BendableSegment> CreateSegment(const std::string& inName, int inIndex);
    virtual int ClampPointX(int inIndex, int inX, bool inRelative);
    virtual int ClampPointY(int /*inIndex*/, int inY) { return inY; }
    virtual void UpdateCurveFromSegment(int inIndex);
    virtual void UpdatePointPosition(int inIndex);
    virtual void UpdateCurvePath();
    virtual void EmitPointMoved(int inIndex);
    virtual void WritePointsFrom(int inIndex);

    void PlaceSegmentHandle(int inIndex);
    void AddEnvelopeListener(EnvelopeListener* inListener);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void InitAfterBuild() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void PaintEnvelope(juce::Graphics& ioGraphics);

    // The curve value of a tension and back, over the editor's largest tension.
    float CurveOfTension(float inTension) const noexcept;
    float TensionOfCurve(float inCurve) const noexcept;
    // The drawn height of a centre y (the display level scales it around the base line).
    float DrawnHeight(float inY) const noexcept;
    // The segment shape from (x0, y0) to (x1, y1) at x, tension already limited; the outline samples it.
    static float SegmentShape(float inX0, float inY0, float inX1, float inY1, float inTension, float inX) noexcept;

    int GetNumPoints() const noexcept { return mNumPoints; }
    int GetMaxPoints() const noexcept { return mMaxPoints; }
    int GetSelectedPointIndex() const noexcept { return mSelectedPointIndex; }
    const std::vector<float>& GetTimes() const noexcept { return mTimes; }
    const std::vector<float>& GetLevels() const noexcept { return mLevels; }
    const std::vector<float>& GetCurves() const noexcept { return mCurves; }
    const juce::Path& GetCurvePath() const noexcept { return mCurvePath; }
    DraggablePoint* PointAt(int inIndex) const;
    BendableSegment* SegmentAt(int inIndex) const;
    RandomnessMarker* MarkerAt(int inIndex) const;
    // x + width / 2, y + width / 2 of point i's component; -1 when there is none.
    juce::Point<int> CentreOf(int inIndex) const;

    float mMaxTension = 10.0f;
    bool mSetValueOnMouseUp = false;
    juce::Colour mSegmentColour{0x00000000u};

protected:
    int PointSide() const;
    int HandleWidth() const;
    int HandleHeight() const;
    float BaseLine() const;
    using MouseNotification = void (DeclarativeUI::ISmartComponentListener::*)(DeclarativeUI::SmartComponent*,
                                                                               const juce::MouseEvent&);
    void NotifyListeners(MouseNotification inNotification, const juce::MouseEvent& inEvent);
    // Every point from inIndex on placed again, then the handles of their segments.
    void PlaceFrom(int inIndex);
    std::unique_ptr<DraggablePoint> MakePoint(int inIndex, juce::Point<int> inCentre);
    std::unique_ptr<RandomnessMarker> MakeMarker(int inIndex);
    void DestroyChildren();

    std::vector<EnvelopeListener*> mEnvelopeListeners;
    int mReferenceHeight = 0;
    int mMinPoints = 2;
    int mMaxPoints = 2;
    float mSegmentThickness = 3.0f;
    float mWidgetsScale = 1.0f;
    bool mFillBottom = true;
    bool mShowRandomness = false;
    bool mRemoveOnRelease = false;
    std::vector<float> mTimes;
    std::vector<float> mLevels;
    std::vector<float> mTimeRandomness;
    std::vector<float> mLevelRandomness;
    std::vector<float> mCurves;
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    std::vector<std::unique_ptr<RandomnessMarker>> mRandomnessMarkers;
    std::vector<std::unique_ptr<BendableSegment>> mSegments;
    int mNumPoints = 0;
    // The point a background press created, while that press lasts (the scrolling record has its own).
    int mDraggedPointIndex = -1;
    int mSelectedPointIndex = 0;
    int mSavedSelectedIndex = 0;
    bool mConstrainedLastPoint = true;
    bool mUsingRates = false;
    bool mInvertedRates = false;
    float mDisplayLevel = 1.0f;
    juce::Colour mBipolarLineColour{0x00000000u};
    float mFillAlpha = 0.3f;
    float mAlphaMultiplier = 1.0f;
    bool mDrawGlow = true;
    bool mDrawAlpha = true;
    bool mPrettyAlpha = false;
    bool mEditable = true;
    bool mBipolar = false;
    bool mXRelative = false;
    bool mForceRelativeMove = false;
    bool mHasCurves = true;
    juce::Path mCurvePath;
    bool mWithLevel = true;
    bool mInitialised = false;
    boost::signals2::signal<void(int)> mPointMovedSignal;
};

// The creator of an editor over its node's parameter list: made with the list, then set up from the
// node by its InitFromXML.
template <class Editor>
std::unique_ptr<Editor> CreateEditorOverParamList(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    auto editor = std::make_unique<Editor>(inName, ioShared.GetParameterControllerGenerator(), params.mParamIds);
    editor->InitFromXML(params, inNode, ioShared);
    return editor;
}

} // namespace Velmora::JuceVelmoraLib

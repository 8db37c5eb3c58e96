#pragma once

// A polyline of draggable points ordered from left to right: a click adds a point, a drag moves it
// between its neighbours, a popup-menu click removes a middle point. The velocity curve editor
// binds such a curve to parameters. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class BasicCurveEditor : public DeclarativeUI::SmartComponent, public DraggablePoint::Owner
{
public:
    using XmlNode = rapidxml::xml_node<>;

    struct Flags
    {
        bool mSeqXAxisConstraint = false;
        bool mFirstXAxisFixed = false;
        bool mLastXAxisFixed = false;
        int mGapSize = 0;
    };
    // "seqxaxisconstraint", "firstxaxisfixed", "lastxaxisfixed" (on only for 1) and "gap-size", read
    // from the element itself as decimal integers.
    static Flags ReadFlags(const XmlNode& inNode);
    static std::unique_ptr<BasicCurveEditor> Create(const XmlNode& inNode, const std::string& inName);

    BasicCurveEditor(const std::string& inName, Flags inFlags);
    ~BasicCurveEditor() override;

    void InitAfterBuild() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;

    void PointDragged(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointPressed(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;

    // Keeps x between the neighbours (and the fixed ends), y inside the editor, and places the point.
    virtual void MovePoint(int inIndex, int inX, int inY);
    virtual void OnPointDragged(int inIndex, juce::Point<int> inCentre);
    virtual void OnPointPressed(int inIndex, const juce::MouseEvent& inEvent);
    // Pixels; returns the new point's position in the list.
    virtual int AddPoint(int inX, int inY);
    // The two ends are never removed.
    virtual void RemovePoint(int inIndex);
    virtual void UpdateCurve();
    virtual void ResetPoints();

    size_t GetNumPoints() const noexcept { return mPoints.size(); }
    DraggablePoint& GetPoint(size_t inIndex) const { return *mPoints[inIndex]; }
    int GetMaxPoints() const noexcept { return mMaxPoints; }
    const Flags& GetFlags() const noexcept { return mFlags; }
    const juce::Path& GetCurvePath() const noexcept { return mCurvePath; }
    const juce::Path& GetAreaPath() const noexcept { return mAreaPath; }
    int GetPointSizeReference() const noexcept { return mPointSize; }

protected:
    void SetMaxPoints(int inMaximum) noexcept { mMaxPoints = inMaximum; }
    void DeleteAllPoints();
    // The height the points were placed at; the current height when that was 0 (and 1 when both are).
    int ReferenceHeight() const;
    // Integer point size at the current height.
    int CurrentPointSize() const;

    std::deque<std::unique_ptr<DraggablePoint>> mPoints;

private:
    void Renumber();

    Flags mFlags;
    juce::Path mCurvePath;
    juce::Path mAreaPath;
    int mReferenceHeight = 0;
    juce::Rectangle<int> mReferenceBounds;
    int mPointSize = 50;
    int mSelectedIndex = -1;
    int mMaxPoints = 32;
};

// The instrument's velocity response: N points bound to pairs of parameters and a point count, with
// the played velocities shown as fading lines rising to the curve.
class VelocityCurveEditor : public BasicCurveEditor, public DeclarativeUI::IViewControlled, private juce::Timer
{
public:
    static constexpr size_t kNotes = 128;
    static constexpr int kFreshHit = 20;

    // Throws on a list shorter than the 128 notes and the count, and on an odd number of curve ids.
    static std::unique_ptr<VelocityCurveEditor> Create(const XmlNode& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared);
    // Refuses a list shorter than the 128 notes and the count, and an odd number of curve ids.
    static void CheckParameterList(const std::vector<uint32_t>& inIds);

    VelocityCurveEditor(const std::string& inName, Flags inFlags,
                        DeclarativeUI::IParameterControllerGenerator* inGenerator,
                        const std::vector<uint32_t>& inParamIds);
    ~VelocityCurveEditor() override;

    void InitAfterBuild() override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(inParamId); }
    void UpdateFromParam(uint32_t inParamId);
    void SendValues();
    void OnPointDragged(int inIndex, juce::Point<int> inCentre) override;
    void OnPointPressed(int inIndex, const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    // One step of the hit fading (every 60 ms while a hit shows).
    void timerCallback() override;

    int GetHitCounter(size_t inNote) const { return mHitCounters[inNote]; }
    bool IsFading() const { return isTimerRunning(); }
    size_t GetMaxCurvePoints() const noexcept { return mCurveIds.size(); }

private:
    uint32_t mCountId;
    std::vector<std::pair<uint32_t, uint32_t>> mCurveIds;
    std::array<uint32_t, kNotes> mNoteIds{};
    std::array<int, kNotes> mHitCounters{};
    std::array<float, kNotes> mHitVelocities{};
};

} // namespace Velmora::JuceVelmoraLib

#pragma once

// The older velocity-curve widgets of one instrument: a polyline of corner-placed points (a click
// adds one, a drag moves it between its neighbours, a popup-menu click removes an inner one) and
// the velocity editor that binds it to parameters and shows played notes as fading lines.
// Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/tavolaq1/VelocityCurveFiles.h"

#include <rapidxml/rapidxml.hpp>

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class DeprecatedBasicCurveEditor : public DeclarativeUI::SmartComponent
{
public:
    class DeprecatedBasicPoint : public DeclarativeUI::SmartComponent
    {
    public:
        DeprecatedBasicPoint(const std::string& inName, DeprecatedBasicCurveEditor& ioOwner, int inIndex);
        void mouseDown(const juce::MouseEvent& inEvent) override;
        void mouseDrag(const juce::MouseEvent& inEvent) override;
        void mouseUp(const juce::MouseEvent& inEvent) override;
        // The whole covered area: the point's effects draw beyond its bounds.
        void mouseEnter(const juce::MouseEvent&) override { RepaintPaintArea(); }
        void mouseExit(const juce::MouseEvent&) override { RepaintPaintArea(); }
        void PaintBackground(juce::Graphics& ioGraphics) override;

        int mIndex;
        bool mPressed = false;

    private:
        juce::Point<int> mDragStart;
        DeprecatedBasicCurveEditor& mOwner;
    };

    DeprecatedBasicCurveEditor(const std::string& inName, bool inSeqXConstraint, bool inFirstXFixed, bool inLastXFixed,
                               int inGapSize);
    ~DeprecatedBasicCurveEditor() override;

    void InitAfterBuild() override;
    void LayoutChildren() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;

    virtual void MovePoint(int inIndex, juce::Point<int> inPosition);
    virtual void OnPointPressed(int inIndex, const juce::MouseEvent& inEvent);
    // Normalised, y downwards; neither rebuilds the paths nor checks max points.
    virtual void AddPoint(float inX, float inY);
    virtual void RemovePoint(int inIndex);
    virtual void RebuildPaths();
    virtual void ResetPoints();
    void ConstrainPoint(int inIndex, int inX, int inY);
    // Normalised, y upwards. Throws on more than max points or fewer than 2, before anything changes.
    void SetPoints(const std::vector<VelocityCurveFiles::CurvePoint>& inPoints);
    // The points normalised with y upwards, as curve files hold them.
    std::vector<VelocityCurveFiles::CurvePoint> GetNormalisedPoints() const;

    // Point side at the current height.
    int ScaledPointSize() const;
    size_t GetNumPoints() const noexcept { return mPoints.size(); }
    juce::Point<int> GetCorner(size_t inIndex) const { return mPoints[inIndex]->getPosition(); }
    int GetMaxPoints() const noexcept { return mMaxPoints; }
    bool IsModified() const noexcept { return mModified; }
    void SetModified(bool inModified) noexcept { mModified = inModified; }
    const juce::Path& GetStrokePath() const noexcept { return mStrokePath; }
    const juce::Path& GetFillPath() const noexcept { return mFillPath; }

protected:
    void SetMaxPoints(int inMaximum) noexcept { mMaxPoints = inMaximum; }
    void DeleteAllPoints();
    int InitialHeight() const noexcept { return mInitialHeight > 0 ? mInitialHeight : std::max(getHeight(), 1); }
    int PointSize() const noexcept { return mPointSize; }

    std::deque<std::unique_ptr<DeprecatedBasicPoint>> mPoints;

private:
    void Renumber();

    bool mSeqXConstraint;
    bool mFirstXFixed;
    bool mLastXFixed;
    juce::Path mStrokePath;
    juce::Path mFillPath;
    int mInitialHeight = 0;
    int mPointSize = 0;
    juce::Rectangle<int> mLastBounds;
    int mGapSize;
    bool mModified = true;
    int mMaxPoints = 32;
};

class DeprecatedVelocityCurveEditor : public DeprecatedBasicCurveEditor,
                                      public DeclarativeUI::IViewControlled,
                                      private juce::Timer
{
public:
    static constexpr size_t kNotes = 128;
    static constexpr int kFreshHit = 20;

    // One played note's line, from the curve to the bottom edge.
    struct HitLine
    {
        int mX = 0;
        float mY = 0.0f;
        uint8_t mAlpha = 0;
    };

    // "velocitycurveeditor" of the older instrument. Throws on fewer than 129 ids and an odd number of
    // curve ids.
    static std::unique_ptr<DeprecatedVelocityCurveEditor> CreateDeprecatedVelocityCurveEditor(
        const rapidxml::xml_node<>& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared);

    DeprecatedVelocityCurveEditor(const std::string& inName, bool inSeqXConstraint, bool inFirstXFixed,
                                  bool inLastXFixed, int inGapSize,
                                  DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                  const std::vector<uint32_t>& inParamIds);
    ~DeprecatedVelocityCurveEditor() override;

    void InitAfterBuild() override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(inParamId); }
    virtual void UpdateFromParam(uint32_t inParamId);
    void WritePointsToParams();
    void MovePoint(int inIndex, juce::Point<int> inPosition) override;
    void OnPointPressed(int inIndex, const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void timerCallback() override;

    std::optional<HitLine> GetHitLine(size_t inNote) const;
    bool IsFading() const { return isTimerRunning(); }

private:
    uint32_t mCountId;
    std::vector<uint32_t> mCurveIds;
    std::array<uint32_t, kNotes> mNoteIds{};
    std::array<int, kNotes> mHitCounters{};
    std::array<float, kNotes> mHitVelocities{};
};

} // namespace Velmora::JuceVelmoraLib

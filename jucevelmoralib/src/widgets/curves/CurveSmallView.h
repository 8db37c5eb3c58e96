#pragma once

// A curve kept in a data parameter (one float per point, -1..1), with the playback's tracking
// highlight, the voices' remanence trails and step quantization; and the editor that draws into it
// with seven tools and an unbounded undo history. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class SShared;

// A drawing surface that a component laid over it pauses while that component drags.
class IDrawableComponent
{
public:
    bool mDrawingEnabled = true;
};

} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {

class CurveSmallView : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    using XmlNode = rapidxml::xml_node<>;

    static std::unique_ptr<CurveSmallView> Create(const XmlNode& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);

    CurveSmallView(const std::string& inName, const std::vector<uint32_t>& inParamIds,
                   const std::vector<std::string>& inParamNames, juce::Colour inColour,
                   DeclarativeUI::IParameterControllerGenerator* inGenerator);

    void InitAfterBuild() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(static_cast<int>(inParamId)); }
    virtual void UpdateFromParam(int inParamId);

    bool IsCurveParamDataValid();
    void UpdateRemanence();

    int GetPointCount() const noexcept { return mPointCount; }
    int GetTrailDepth() const noexcept { return mTrailDepth; }
    int GetQuantizationSteps() const noexcept { return mQuantizationSteps; }
    int GetTrackingDirection() const noexcept { return mTrackingDirection; }
    int GetLastTrackingIndex() const noexcept { return mLastTrackingIndex; }
    const std::vector<int>& GetTrackingAges() const noexcept { return mTrackingAges; }
    const juce::ColourGradient& GetTrackingGradient() const noexcept { return mTrackingGradient; }
    bool IsActive() const noexcept { return mActive; }
    const juce::Path& GetCurvePath() const noexcept { return mCurvePath; }
    const std::vector<juce::Path>& GetTrailPaths() const noexcept { return mTrailPaths; }
    const juce::Path& GetMarkerPath() const noexcept { return mMarkerPath; }
    juce::Colour GetLightColour() const noexcept { return mLightColour; }
    // The index whose value point inIndex shows under the current quantization.
    int SampledIndex(int inIndex) const;
    // The alphas of the trails, newest first: each 0.8 of the one before.
    static std::vector<uint8_t> TrailAlphas(size_t inCount);

protected:
    // The point count, the trail depth and the reference height, fixed once the view is built.
    void ReadSizes();
    // The curve's values as the view shows them: read from the parameter when it is valid.
    bool ReadCurve();
    // The pixel height of a value at the current height, within the component.
    int HeightOf(float inValue) const;
    // The scale of the strokes: the height over the height at the build (1 when that was 0).
    float StrokeScale() const;
    void ReadQuantization();
    void StrokeTrails(juce::Graphics& ioGraphics, float inThickness) const;

    juce::Path mCurvePath;
    std::vector<juce::Path> mTrailPaths;
    juce::Path mMarkerPath;
    int mPointCount = 0;
    float mHalfSpan = 0.0f;
    int mTrailDepth = 0;
    int mQuantizationSteps = 0;
    std::vector<int> mTrackingAges;
    int mTrackingDirection = 0;
    int mLastTrackingIndex = 0;
    int mReferenceHeight = 0;
    juce::Colour mColour;
    juce::Colour mLightColour;
    juce::ColourGradient mTrackingGradient;
    bool mActive = true;
    int mCurveParamId = -1;
    int mRemanenceParamId = -1;
    int mQuantizationParamId = -1;
    int mTrackingParamId = -1;
    int mActiveParamId = -1;
    // The curve the view draws (the editor's working copy).
    std::vector<float> mValues;

private:
    void UpdateTracking();
};

class CurveEditor : public CurveSmallView, public DeclarativeUI::IDrawableComponent
{
public:
    enum Tool : int32_t
    {
        Pencil = 0,
        StraightLine = 1,
        Exponential = 2,
        Sine = 3,
        Noise = 4,
        Square = 5,
        Eraser = 6,
        BendExponential = 7,
    };

    struct SCurveEditorAttribute
    {
        juce::Colour mColour{0xFFFFFFFFu};
        float mGlowSize = 1.0f;
        float mAlphaValue = 1.0f;
    };

    static std::unique_ptr<CurveEditor> Create(const XmlNode& inNode, const std::string& inName,
                                               DeclarativeUI::SShared& ioShared);

    CurveEditor(std::string inName, const std::vector<uint32_t>& inParamIds,
                const std::vector<std::string>& inParamNames, SCurveEditorAttribute inAttributes,
                DeclarativeUI::IParameterControllerGenerator* inGenerator);

    void InitAfterBuild() override;
    void LayoutChildren() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    // A change of the curve parameter reloads the working copy; other refreshes keep it.
    void UpdateFromParam(int inParamId) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;

    void RebuildPaths();
    void PushUndoSnapshot();
    void Undo();
    void Redo();

    int32_t GetTool() const noexcept { return mTool; }
    const std::vector<float>& GetCurve() const noexcept { return mValues; }
    const std::vector<float>& GetWork() const noexcept { return mWork; }
    const std::deque<std::vector<float>>& GetUndoHistory() const noexcept { return mUndo; }
    const std::deque<std::vector<float>>& GetRedoHistory() const noexcept { return mRedo; }
    const juce::Path& GetPreviewPath() const noexcept { return mPreviewPath; }
    const juce::Path& GetFillPath() const noexcept { return mFillPath; }
    bool IsStrokeInProgress() const noexcept { return mStrokeInProgress; }
    float GetGlowSize() const noexcept { return mGlowSize; }
    float GetAlphaValue() const noexcept { return mAlphaValue; }
    // The point index of a normalised x (halves away from zero), within the curve.
    int IndexOf(float inX) const;

private:
    juce::Point<float> Normalised(const juce::MouseEvent& inEvent) const;
    void ApplyTool(juce::Point<float> inPointer);
    void SendCurve();
    void RestoreSnapshot(const std::vector<float>& inSnapshot);
    DeclarativeUI::IParameterController* CurveController();

    juce::Path mPreviewPath;
    juce::Path mFillPath;
    int32_t mTool = Pencil;
    float mCurvature = 1.0f;
    juce::Colour mPreviewColour{0xFFFF00FFu};
    bool mPreviewActive = false;
    bool mStrokeInProgress = false;
    bool mSkipNextSnapshot = false;
    juce::Point<float> mLastPoint;
    juce::Point<float> mPressPoint;
    std::vector<float> mWork;
    std::deque<std::vector<float>> mUndo;
    std::deque<std::vector<float>> mRedo;
    float mSegmentXStart = 0.0f;
    float mSegmentXEnd = 0.0f;
    float mSegmentYStart = 0.0f;
    float mSegmentYEnd = 0.0f;
    float mLastSegmentXStart = 0.0f;
    float mLastSegmentXEnd = 0.0f;
    juce::Point<float> mReleasePoint;
    int32_t mNoiseState = 0;
    bool mInitialised = false;
    float mGlowSize;
    float mAlphaValue;
};

} // namespace Velmora::JuceVelmoraLib

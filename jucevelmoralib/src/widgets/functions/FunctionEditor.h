#pragma once

// The editor of a function of one variable (LFO shapes, envelopes, MIDI curves): a chain of points
// joined by bendable segments over a grid, with three modes (function, envelope with a sustain
// point, loopable envelope with loop pins), column drawing, two menus and an OpenGL curve with the
// engine's position on it. Abstract: the subclass stores the points (OnFunctionChanged). Message
// thread only, except the render, which reads only the snapshot handed over under a mutex.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/envelopes/LoopableMultipointEnvelopEditor.h"
#include "jucevelmoralib/src/widgets/functions/FunctionPoints.h"
#include "jucevelmoralib/src/widgets/waveform/LooperPin.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class CopyBlockComponent;
class MiniFileBrowser;

class FunctionEditorAttributes : public LooperPinAttributes
{
public:
    bool mEdgeContinuity = true;
    float mResetValue = 0.0f;
    juce::Colour mPointColour{0xFFFFFFFFu};
    juce::Colour mUnselectedFillColour{0xFFFFFFFFu};
    juce::Colour mSelectedFillColour{0xFFFFFFFFu};
    juce::Colour mPointSpecificColour{0xFF7FFF00u};
    juce::Colour mCurveColour{0xFFFF0000u};
    juce::Colour mGridColour{0xFFD3D3D3u};
    juce::Colour mFeedbackColour{0xFFFFFFFFu};
    int32_t mPointSize = 40;
    float mPointBorderSize = 2.0f;
    bool mSelectedPointCircleAround = true;
    int32_t mFeedbackPointSize = 35;
    int32_t mSegmentHandleSize = 30;
    uint32_t mPointsLimit = 32;
    float mMaxTension = 1000.0f;
    std::string mRootFolder;
    std::string mPresetFolder;
    bool mIsSamplePath = false;
    bool mStereoFeedback = false;
    float mFeedbackWidth = -1.0f;
    bool mMidiCurve = false;
    int32_t mFeedbackType = 0;
};

class FunctionEditor : public DeclarativeUI::SmartComponent,
                       public FunctionEditorAttributes,
                       public DeclarativeUI::IViewControlledWithParamList,
                       public DraggablePoint::Owner,
                       public BendableSegment::Owner,
                       public LooperPin::Owner,
                       public ScreenProperty
{
public:
    enum Role : size_t
    {
        kHorizontalGrid = 0,
        kVerticalGrid,
        kSnapToGrid,
        kSustainPoint,
        kLoopStartPoint,
        kTensionMode,
        kFeedbackPhase,
        kFeedbackNextSegment,
        kFeedbackPhase2,
        kFeedbackNextSegment2,
        kBipolar,
        kDrawMode,
        kCurrentPresetPath,
        kRoleCount,
    };
    enum Mode : int32_t
    {
        kFunctionMode = 0,
        kEnvelopeMode = 1,
        kLoopableMode = 2,
    };
    // Editor menu results; copy targets follow from kFirstCopyId.
    enum MenuId : int
    {
        kReset = 1,
        kDuplicate = 2,
        kHorizontalFlip = 3,
        kVerticalFlip = 4,
        kDeleteSelected = 5,
        kFirstCopyId = 6,
        kSaveAsId = 1000,
    };
    // Point menu results.
    enum PointMenuId : int
    {
        kDeletePoint = 1,
        kDeleteSelectedPoints = 2,
        kSetLoopStart = 3,
        kSetSustain = 4,
    };
    static constexpr juce::juce_wchar kDrawCursorGlyph = 0xE9FE;
    static constexpr int kDrawCursorSide = 30;

    static const std::vector<std::string>& RoleNames();

    FunctionEditor(const rapidxml::xml_node<>& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared,
                   const std::vector<std::string>& inExtraNames);
    ~FunctionEditor() override;

    // Called after every change of the points, unless a batch edit or a parameter is being applied.
    virtual void OnFunctionChanged() = 0;
    void UpdateFromParam(uint32_t inParamId) override;

    // SmartComponent and juce::Component.
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    void InitAfterBuild() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void PaintSelectionOverlay(juce::Graphics& ioGraphics) override;
    void RenderOpenGLWithinParentContext() override;
    void LayoutChildren() override;
    // The points container is drawn within the view's OpenGL context: it is asked again once shown.
    void NotifyVisibilityChanged(bool inShowing) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    // A disabled editor takes no mouse unless it is set to react while disabled.
    bool IgnoresMouse() const;

    // DraggablePoint::Owner.
    void PointDragged(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointPressed(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointReleased(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inCentre,
                       const juce::MouseEvent& inEvent) override;
    void PointEntered(DraggablePoint& ioPoint, int inIndex, const juce::MouseEvent& inEvent) override;
    void PointExited(DraggablePoint& ioPoint, int inIndex, const juce::MouseEvent& inEvent) override;
    void PointDoubleClicked(DraggablePoint& ioPoint, int inIndex, const juce::MouseEvent& inEvent) override;

    // BendableSegment::Owner.
    int GetPointScreenY(int inPointIndex) override;
    void CommitSegmentBend(int) override {}
    void OnBendChanged(int inSegmentIndex) override;
    void OnSegmentChanged(int inSegmentIndex) override;
    void OnSegmentGestureEnded(int, bool) override {}
    float GetMaxBend() override { return mMaxTension; }
    void OnSegmentDragged(BendableSegment& ioSegment, int inIndex, juce::Point<int> inPosition,
                          const juce::MouseEvent& inEvent) override;
    void OnSegmentReleased(BendableSegment&, int, juce::Point<int>, const juce::MouseEvent&) override {}
    void OnSegmentPressed(BendableSegment& ioSegment, int inIndex, juce::Point<int> inPosition,
                          const juce::MouseEvent& inEvent) override;

    // LooperPin::Owner.
    void PinPressed(int32_t inKind) override;
    void PinReleased(int32_t inKind) override;
    void PinDragged(int32_t inKind, juce::Point<int> inPosition) override;

    // ScreenProperty.
    void SetGeometry(float inWidth, float inHeight, float inMargin) override;

    // Modes, indices and edits.
    void SetFunctionMode(int32_t inMode);
    void SetSustainPoint(int32_t inIndex);
    void SetLoopStartPoint(int32_t inIndex);
    void ApplyPointIndexParam(size_t inRole);
    void ResetPoints(bool inAddDefaults);
    void ClearSelection();
    void AddPointAt(int inX, int inY);
    void RemovePoint(int inIndex);
    void RemoveSelectedPoints();
    void DoubleCurve();
    void ShiftPoints(int inDirection);
    void MirrorVertical();
    void MirrorHorizontal();
    void DrawStep(const juce::MouseEvent& inEvent);
    void Recolour();
    // The preset path slot: writes the root folder joined with the relative text; false (and
    // nothing written) when the text leaves the root or is no sequence of plain names.
    bool SetCurrentPresetRelativeToRoot(const std::string& inRelative);

    // The curve vertices (x, y pairs, y up) as the render draws them, then 128 zeros.
    struct Vertices
    {
        std::vector<float> mData;
        int mCount = 0;
    };
    Vertices BuildVertices() const;
    // The engine's position on the curve, in editor pixels (y down); none without feedback.
    std::optional<juce::Point<float>> FeedbackMarker(bool inAdditional) const;
    float FeedbackWidthPixels() const;

    // What the OpenGL render reads, rebuilt on the message thread.
    struct GLSnapshot
    {
        Vertices mVertices;
        juce::Rectangle<float> mBoundsInParent;
        juce::Rectangle<int> mSelection;
        juce::Colour mCurve;
        juce::Colour mFeedback;
        float mScale = 1.0f;
        float mFeedbackWidth = 1.0f;
        float mFeedbackX0 = 0.0f;
        float mFeedbackX1 = 0.0f;
        float mMarginBottom = 0.0f;
        float mPointRadius = 0.0f;
        std::optional<juce::Point<float>> mMarker;
        std::optional<juce::Point<float>> mMarker2;
        bool mLooped = true;
        bool mBipolar = false;
        bool mFeedbackOn = false;
        bool mStereo = false;
        int mFeedbackType = 0;
    };
    GLSnapshot BuildSnapshot() const;

    // Observers for tests and subclasses.
    FunctionPoints& GetPoints() noexcept { return mPoints; }
    const FunctionPoints& GetPoints() const noexcept { return mPoints; }
    int32_t GetMode() const noexcept { return mMode; }
    int32_t GetSustainIndex() const noexcept { return mSustainIndex; }
    int32_t GetLoopStartIndex() const noexcept { return mLoopStartIndex; }
    bool IsBipolar() const noexcept { return mBipolar; }
    bool IsMenuOpen() const noexcept { return mMenuOpen; }
    bool IsCurveDirty() const noexcept { return mCurveDirty; }
    uint8_t GetGridColumnsShown() const noexcept { return mGridColumnsShown; }
    uint8_t GetGridRowsShown() const noexcept { return mGridRowsShown; }
    const std::vector<uint8_t>& GetColumnChoices() const noexcept { return mColumnChoices; }
    const std::vector<uint8_t>& GetRowChoices() const noexcept { return mRowChoices; }
    const std::vector<DraggablePoint*>& GetSelectedPoints() const noexcept { return mSelectedPoints; }
    const std::vector<BendableSegment*>& GetSelectedSegments() const noexcept { return mSelectedSegments; }
    const juce::MouseCursor& GetDrawCursor() const noexcept { return mDrawCursor; }
    const juce::Image& GetDrawCursorImage() const noexcept { return mDrawCursorImage; }
    LooperPin& GetStartPin() noexcept { return *mStartPin; }
    LooperPin& GetEndPin() noexcept { return *mEndPin; }
    DeclarativeUI::SmartComponent& GetPointsContainer() noexcept { return *mPointsContainer; }
    juce::Rectangle<int> GetSelectionRect() const noexcept { return mSelectionRect; }
    float GetFeedbackPhase() const noexcept { return mFeedbackPhase; }
    int32_t GetFeedbackSegment() const noexcept { return mFeedbackSegment; }

protected:
    DeclarativeUI::IParameterController* RoleController(size_t inRole);
    uint32_t RoleId(size_t inRole) const;
    bool HasRole(size_t inRole) const { return RoleId(inRole) != kNoParamId; }
    // Adds both handles of point k to the container, the segment behind.
    void AttachHandles(size_t inIndex);
    void PlaceAllSegmentHandles();
    void PublishSnapshot();
    // Joins a base folder and a text as a path append does.
    static std::string JoinFolder(const std::string& inBase, const std::string& inText);

    bool mBatchEdit = false;
    FunctionPoints mPoints;
    bool mApplyingParam = false;
    int32_t mDrawMode = 0;
    int32_t mLastDrawColumn = 0;
    bool mDrawing = false;
    juce::MouseCursor mDrawCursor;
    juce::Image mDrawCursorImage;
    std::vector<uint8_t> mColumnChoices{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 24, 32};
    std::vector<uint8_t> mRowChoices{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                     13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    std::unique_ptr<DeclarativeUI::SmartComponent> mPointsContainer;
    bool mBipolar = false;
    bool mClickConsumed = false;
    DraggablePoint* mActivePoint = nullptr;
    juce::Colour mSustainPointColour;
    juce::Colour mLoopStartPointColour;
    std::vector<DraggablePoint*> mSelectedPoints;
    juce::Rectangle<int> mSelectionRect;
    std::vector<BendableSegment*> mSelectedSegments;
    bool mPropagatingDrag = false;
    uint8_t mGridColumnsShown = 16;
    uint8_t mGridRowsShown = 1;
    float mFeedbackPhase = 0.0f;
    float mFeedbackPhase2 = 0.0f;
    int32_t mFeedbackSegment = 0;
    int32_t mFeedbackSegment2 = 0;
    int32_t mMode = kFunctionMode;
    int32_t mSustainIndex = 0;
    int32_t mLoopStartIndex = 0;
    bool mMenuOpen = false;
    bool mCurveDirty = true;
    MiniFileBrowser* mPresetBrowser = nullptr;
    CopyBlockComponent* mCopyBlock = nullptr;
    std::unique_ptr<LooperPin> mStartPin;
    std::unique_ptr<LooperPin> mEndPin;
    int32_t mDraggedPin = -1;
    std::unique_ptr<boost::signals2::signal<void()>> mResetSignal;

private:
    // Slots, registered when a connection first asks for them.
    void ClearPoints();
    void SetCurrentPresetRelativeToRootSlot(const std::string& inText);
    void SetCurveColor(const std::string& inText);
    void ApplyPointColour(bool inSpecific, const std::string& inText);
    void SetPointColor(const std::string& inText);
    void SetSpecificPointColor(const std::string& inText);
    void SetLoopColor(const std::string& inText);
    void SetPinColor(const std::string& inText);

    static const DeclarativeUI::SlotRow<FunctionEditor> kSlots[];

    // The editor's and the model's geometry from the size and the display scale; the scale.
    float ApplyGeometry();
    void ApplyGridParam(size_t inRole);
    void LoadChoices(size_t inRole, std::vector<uint8_t>& ioChoices);
    void WritePointIndex(size_t inRole, int32_t inIndex);
    void PlacePins();
    void PlaceStartPin();
    void PlaceEndPin();
    int PinSide() const;
    juce::Colour RoleColour(int inIndex) const;
    void ShowEditorMenu();
    void ShowPointMenu(int inIndex);
    void OnEditorMenuResult(int inId);
    void SelectInRectangle();
    void RebuildDrawCursor();
    void RemoveHandles(FunctionPoint& ioPoint);
    // The function's value at x in 0..1, linear between the points, wrapping one period.
    float LinearValueAt(float inX) const;
    void InsertDrawCorner(float inX, float inY, bool inStart, int& ioAdded, int& ioLowest);
    void RelevelColumn(int inColumn, float inLevel);
    void OneColumnStep(int inColumn, float inLevel);

    // The render's side: the snapshot in use, the one handed over, and the clock.
    mutable std::mutex mSnapshotMutex;
    GLSnapshot mPending;
    bool mHasPending = false;
    GLSnapshot mRendered;
    std::chrono::steady_clock::time_point mLastFrameTime = std::chrono::steady_clock::now();
    float mTime = 0.0f;
    float mTimeOffset = 0.0f;
};

} // namespace Velmora::JuceVelmoraLib

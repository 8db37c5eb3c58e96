#pragma once

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {

class SShared;

// The step sequencer's pattern editor: rows by steps, a note starts in one cell and lasts whole (or
// half) steps, with two values per note. The pattern lives in the instrument's parameters; the roll
// edits a local copy and writes it back when a gesture ends. Message thread only.
class PianoRoll : public SmartComponent, public IViewControlledWithParamList
{
public:
    enum Index : size_t
    {
        IsRunning = 0,
        PositionPointerCurrentStep = 1,
        PositionPointerInStep = 2,
        SequencerState = 3,
        SequencerParam1State = 4,
        SequencerParam2State = 5,
        TrackLength = 6,
        SequencerPolyrhythm = 7,
        OnOff = 8,
    };
    enum DragMode : int32_t
    {
        DragNone = 0,
        DragResizeStart = 1,
        DragResizeEnd = 2,
        DragMove = 3,
        DragTrackLength = 4,
        DragParam1 = 5,
        DragParam2 = 6,
        DragRubberBand = 7,
        DragFreeDraw = 8,
    };
    struct SOptions
    {
        bool mEdit = false;
    };
    struct Grid
    {
        std::vector<float> mCells;
        uint32_t mRows = 0;
        uint32_t mSteps = 0;
        bool Empty() const noexcept { return mCells.empty(); }
        float& At(int inRow, int inStep)
        {
            return mCells[static_cast<size_t>(inStep) + static_cast<size_t>(inRow) * mSteps];
        }
        float At(int inRow, int inStep) const
        {
            return mCells[static_cast<size_t>(inStep) + static_cast<size_t>(inRow) * mSteps];
        }
    };
    using Cell = std::pair<int32_t, int32_t>; // row, step

    static const std::vector<std::string>& ExpectedNames();

    PianoRoll(const std::string& inName, IParameterControllerGenerator* inGenerator,
              const ParamAttributesWithExpectedNames& inAttributes, uint32_t inRows, uint32_t inSteps,
              const SOptions& inOptions, bool inGridSlots = true);
    ~PianoRoll() override = default;

    // The builder's creator for "pianoroll"; "param-type" "float" builds the float-parameter roll.
    static std::unique_ptr<PianoRoll> CreatePianoRoll(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                      SShared& ioShared);

    void CheckGridParamSize(size_t inIndex, Grid& ioGrid);
    void ReadAttributes(const rapidxml::xml_node<>& inNode, const rapidxml::xml_node<>* inStyle, SShared& ioShared);

    void UpdateFromParam(uint32_t inParamId) override;
    virtual void WriteModelToParams();
    virtual void NotifyEditedNote();
    virtual int32_t GetParam1NoteRange() const { return 127; }
    virtual bool AdjustNoteParam1(int32_t inRow, int32_t inStep, float inDelta);
    virtual juce::Colour GetNoteColour(float inValue) const;

    void Show() override
    {
        setVisible(true);
        NotifyEditedNote();
    }
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void DrawNote(juce::Graphics& g, const std::string& inText, juce::Justification inJustification, float inX,
                  float inY, float inLength, float inColumnWidth, float inRowHeight, float inParam2);

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;

    int32_t FindNoteStart(int32_t inRow, int32_t inStep) const;
    bool AddNoteAt(int32_t inRow, int32_t inStep);
    bool RemoveNoteAt(int32_t inRow, int32_t inStep, bool inDropFromSelection);
    bool MoveNoteStart(int32_t inRow, int32_t inOldStart, int32_t inNewStart);
    bool SetNoteEnd(int32_t inRow, int32_t inStart, int32_t inLastStep);
    bool SetNoteEndInHalfSteps(int32_t inRow, int32_t inStart, float inEnd);
    bool MoveNote(int32_t inRow, int32_t inStart, int32_t inNewRow, int32_t inNewStep, bool inCopy, float inLength);
    void SelectNotesInRect(int32_t inFirstStep, int32_t inFirstRow, int32_t inWidth, int32_t inHeight);
    void UpdateHover(int inX, int inY, bool inShift);

    IParameterController* Controller(size_t inIndex) const;
    bool Bound(size_t inIndex) const { return Controller(inIndex) != nullptr; }
    bool Inside(int32_t inRow, int32_t inStep) const noexcept
    {
        return inRow >= 0 && inStep >= 0 && static_cast<uint32_t>(inRow) < mRows &&
               static_cast<uint32_t>(inStep) < mSteps;
    }
    float Length(int32_t inRow, int32_t inStep) const
    {
        return Inside(inRow, inStep) && !mLengths.Empty() ? mLengths.At(inRow, inStep) : 0.0f;
    }
    static std::string NoteName(int inNote);

    int32_t mEditRow = -1, mEditStep = -1;
    int32_t mStepDelta = 0, mEndDelta = 0, mRowDelta = 0;
    float mPressLength = 0.0f, mCurrentLength = 0.0f;
    uint32_t mRows;
    uint32_t mSteps;
    bool mEdit;
    Grid mLengths, mParam1, mParam2;
    std::vector<float> mTrackLengths, mCurrentSteps, mPositionsInStep;
    bool mPolyrhythm = false;
    Cell mEdited{-1, -1};
    Cell mHovered{-1, -1};
    bool mFreeDraw = false;
    std::vector<Cell> mSelection;
    bool mMultiSelect = false;
    juce::Rectangle<int> mSelectionRect;
    float mParam1DragStart = -1.0f, mParam2DragStart = -1.0f;
    int32_t mDragMode = DragNone;
    bool mOn = true, mRunning = false;
    bool mEnableStepEdit = true, mShowParamInStep = false, mShowSelectedStep = true, mShowParam1AsNote = false,
         mShowParam2AsVelocity = false, mResetParam2 = true, mColourKeyRows = false, mLengthInHalfSteps = false;
    int32_t mColourKeyRowsOffset = 0;
    uint32_t mMaxStepsPerColumn = 128;
    bool mEnableDelKey = false, mEnableSelectAll = false, mEnableNotesResizing = true, mEnableDragTopStep = true;
    float mParam1Default = 0.0f, mParam2Default = 0.0f, mParam1Sensitivity = 0.004f, mParam2Sensitivity = 0.004f;
    juce::Point<int> mPressOrigin;
    juce::Colour mBgDark{0xFF4C4C4Cu}, mBgLight{0xFF545454u}, mInactive{0xFF404040u}, mLines{0xFF404040u},
        mStepsColour{0xFF202020u}, mEditedNoteColour{0xFFFFFFFFu}, mTrackLengthColour{0xFFFFFFFFu},
        mPlaybackColour{0xFFFF4040u};

    boost::signals2::signal<void(int)> mNoteOnSignal;
    boost::signals2::signal<void(double)> mLengthSignal, mParam1Signal, mParam2Signal;
    boost::signals2::signal<void(const std::string&)> mStepInfoSignal;
    boost::signals2::signal<void(int)> mStepChangedSignal;

protected:
    // The grid slots write whole data blocks: rolls over per-slot parameters leave them out.
    void Initialize(bool inGridSlots);
    void WriteGrid(size_t inIndex, const Grid& inGrid);
    void WriteTrackLengths(bool inOnlyWhenChanged);
    void ClearEditState() noexcept;
    juce::Point<int> OriginInTopLevel() const;
    Cell CellAt(juce::Point<int> inPosition) const;
    float HalfStepAt(int inX) const;
    int32_t HalfStepNoteStart(int32_t inRow, float inHalfStep) const;
    bool ColumnFull(int32_t inStep, int32_t inExceptRow = -1) const;
    void ResetCell(int32_t inRow, int32_t inStep);
    // A vertical value drag: from the value at its first step, over the note's whole steps.
    bool DragNoteValue(Grid& ioGrid, float& ioDragStart, int32_t inRow, int32_t inStep, float inDelta);
    // The edited cell (edit cell plus deltas, clamped), or (-1, -1).
    Cell EditedCell() const noexcept;
};

} // namespace Velmora::DeclarativeUI

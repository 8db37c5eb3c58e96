#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/pianoroll/PianoRollData.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class SShared;

template <size_t N> class FreePianoRoll;
template <size_t N> class FreePianoRollListener;

// A companion of one free piano roll: told synchronously, on the message thread, of every change of
// its notes and of its time range. Either side detaches the other when it goes first.
template <> class FreePianoRollListener<kFreePianoRollNotes>
{
public:
    FreePianoRoll<kFreePianoRollNotes>* mPianoRoll = nullptr;

    virtual void OnNotesChanged(const PianoRollNotes& inNotes) = 0;
    virtual void OnRangeChanged(const float* inRange) = 0;

protected:
    FreePianoRollListener() = default;
    ~FreePianoRollListener();
    FreePianoRollListener(const FreePianoRollListener&) = delete;
    FreePianoRollListener& operator=(const FreePianoRollListener&) = delete;
};

// The editor of a free pattern of up to 1024 notes kept whole in one data parameter.
template <>
class FreePianoRoll<kFreePianoRollNotes>
    : public SmartComponent, public IViewControlledWithParamList, private juce::Timer
{
public:
    using Listener = FreePianoRollListener<kFreePianoRollNotes>;
    enum Role : size_t
    {
        IsRunning = 0,
        CurentPosition = 1,
        Data = 2,
        TrackLength = 3,
        Scale = 4,
        ScaleMode = 5,
    };
    enum class EditMode
    {
        None,
        ResizeStart,
        ResizeEnd,
        Move,
        RubberBand,
        ToggleSelection,
        Velocity,
    };
    struct KeyCursor
    {
        int mIndex = -1;
        float mFraction = 0.0f;
        bool mOnGrid = false;
        float mSteps = 0.0f;
        int mSemitones = 0;
        float mLength = 0.0f;
    };
    struct Colours
    {
        juce::Colour mBgDark{0xff4c4c4cu}, mBgLight{0xff545454u}, mInactive{0xff404040u}, mLines{0xff404040u},
            mNotes{0xff202020u}, mEditedNote{0xffffffffu}, mTrackLength{0xffffffffu}, mPlayback{0xffff4040u},
            mCursor{0xffffffffu};
    };

    FreePianoRoll(const std::string& inName, IParameterControllerGenerator* inGenerator,
                  const ParamAttributesWithExpectedNames& inAttributes, int inRows, int inMinNote, int inMaxLength);
    ~FreePianoRoll() override;

    // The builder's creator for "freepianoroll".
    static std::unique_ptr<FreePianoRoll> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                 SShared& ioShared);

    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    void UpdateAfterChildrenLoading();
    void InitAfterAllGUILoaded(SShared& ioShared) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void UpdateFromParam(uint32_t inParamId) override;
    virtual juce::Colour GetNoteColour(float inVelocity) const;

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;

    void AddListener(Listener* inListener);
    void RemoveListener(Listener* inListener) noexcept;

    // Snaps the displayed buffer to the scale, writes it and tells the listeners.
    void CommitNotes();
    void SnapPitches(PianoRollNotes& ioNotes) const;
    // Packs the main notes, writes them and tells the listeners (no snapping).
    void WriteMainNotes();
    PianoRollNotes& Displayed() noexcept { return mWorkingMode ? mWorking : mNotes; }
    void NotifyNotes(const PianoRollNotes& inNotes, const Listener* inExcept = nullptr);
    void NotifyRange(const float* inRange, const Listener* inExcept = nullptr);
    void WriteBlock();
    void ClearPointer() noexcept
    {
        mDownPoint = {};
        mHovered = -1;
    }
    void ResetKeyCursor() noexcept { mKey = {}; }
    void PlaceKeyCursor() noexcept;

    // The slots' work.
    void ClearNotes();
    void Legato();
    void Duplicate();
    void ApplyScale();
    void Transpose(int inSemitones);
    // Empty on success, else the error text (also shown in the message popup).
    std::string LoadFile(const std::string& inPath);
    void CopySelection();
    void PasteClipboard(bool inDeselect);
    void DeleteSelectedNotes();
    void DuplicateSelection();

    uint8_t SnapPitch(int inRawPitch) const noexcept
    {
        return PianoRollScales::Snap(inRawPitch, PianoRollScales::Mask(mScale), mScaleMode);
    }
    float StepOfX(float inX) const noexcept;
    // Pixels per step; 0 for an empty track.
    float StepWidth() const noexcept;
    float RowOfY(float inY) const noexcept;

    const int mRows;
    const int mMinNote;
    const int mMaxLength;
    int mTrackLength = 0;
    float mPosition = 0.0f;
    bool mRunning = false;
    int mScale = 0;
    int mScaleMode = 0;

    PianoRollNotes mNotes;
    PianoRollNotes mWorking;
    PianoRollNotes mClipboard;
    PianoRollNotes mSaved;
    // The index by row of the notes an edit resolves overlaps in (legato's main notes, a drag's or an
    // arrow key's displayed notes), built when the edit starts resolving.
    PianoRollRows mRowIndex;
    float mClipboardLength = 0.0f;
    PianoRollData mBlock;
    bool mWorkingMode = false;
    bool mShowLive = false;
    std::array<float, 2> mRange{};
    std::array<float, 2> mLiveRange{};
    EditMode mMode = EditMode::None;
    int mHovered = -1;
    juce::Point<float> mDownPoint;
    bool mDragStarted = false;
    bool mNoSnap = false;
    juce::Rectangle<float> mRubberBand;
    KeyCursor mKey;
    Colours mColours;
    std::vector<Listener*> mListeners;
    SmartComponent* mRoot = nullptr;
    juce::Component::SafePointer<juce::Component> mPopup;
    std::unique_ptr<boost::signals2::signal<void(int)>> mHoveredSignal;

private:
    // The slot "loadfile".
    void LoadFileSlot(const std::string& inPath);

    static const SlotRow<FreePianoRoll> kSlots[];

    void timerCallback() override;
    IParameterController* RoleController(Role inRole) const;
    void RepaintStrip(float inStep, float inExtraSteps = 0.0f);
    void TakeOverWorking() noexcept;
    void Prologue() noexcept;
    void Epilogue() noexcept;
    void SetRangeToHullOfSelection() noexcept;
    void WriteTrackLength();
    void ShowError(const std::string& inText);
    void EmitHovered(int inNote);
    void UpdateHoveredNote(const juce::MouseEvent& inEvent);
    float SnapDelta(float inDelta, float inReference) const noexcept;
    void ResizeSelectedNotes(float inDelta, bool inResolve);
    void MoveSelectedNotes(int inSemitones, float inSteps);
    // Whether the note's own start moved (the notes may then be out of order). Notes it overrides are
    // pushed past the end, for the next trim to drop (outPushed, when given, is then set). With the
    // rows of the displayed notes, only the note's own row is looked at.
    bool ResolveOverlaps(size_t inIndex, const PianoRollRows* inRows = nullptr, bool* outPushed = nullptr);
    void ArrowEdit(float inSteps, int inSemitones, float inLength, float inFraction, bool inOnGrid);
    void RemoveSelectedFrom(PianoRollNotes& ioNotes) noexcept;
};

} // namespace Velmora::DeclarativeUI

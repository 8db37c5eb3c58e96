#pragma once

#include "jucevelmoralib/src/widgets/pianoroll/FreePianoRoll.h"

namespace Velmora::DeclarativeUI {

template <size_t N> class FreeVelocityRoll;
template <size_t N> class FreePianoRollRangeDisplay;

// The velocity lane under a free piano roll: selects notes and drags their velocities, showing the
// edit live in the roll and writing the roll's pattern on release.
template <>
class FreeVelocityRoll<kFreePianoRollNotes>
    : public SmartComponent, public IViewControlledWithParamList, public FreePianoRollListener<kFreePianoRollNotes>
{
public:
    enum Role : size_t
    {
        IsRunning = 0,
        CurentPosition = 1,
        TrackLength = 2,
    };

    FreeVelocityRoll(const std::string& inName, IParameterControllerGenerator* inGenerator,
                     const ParamAttributesWithExpectedNames& inAttributes);
    ~FreeVelocityRoll() override = default;

    static std::unique_ptr<FreeVelocityRoll> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                    SShared& ioShared);

    void InitAfterAllGUILoaded(SShared& ioShared) override;
    void OnNotesChanged(const PianoRollNotes& inNotes) override;
    void OnRangeChanged(const float* inRange) override;
    void UpdateFromParam(uint32_t inParamId) override;
    void LayoutChildren() override { repaint(); }
    void PaintBackground(juce::Graphics& ioGraphics) override;
    juce::Colour GetNoteColour(float inFraction) const;

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override { mouseUp(inEvent); }

    int HitTestNote(float inX, float inY) const noexcept;

    int mTrackMaxLength = 32;
    std::string mPianoRollName;
    bool mIsRunning = false;
    float mPlaybackPosition = 0.0f;
    int mTrackLength = 0;
    bool mPrettyAlpha = false;
    float mPrettyAlphaAmount = 0.1f;
    juce::Colour mPrettyAlphaColour{0xffffffffu};
    juce::Colour mSelectedPrettyAlphaColour{0xffffffffu};
    float mNotesHeight = 20.0f;
    bool mEditPending = false;
    PianoRollNotes mNotes;
    PianoRollNotes mWorkingNotes;
    bool mRubberBandActive = false;
    juce::Point<float> mMouseDownPoint;
    juce::Rectangle<float> mRubberBand;
    std::array<float, 2> mRange{};
    boost::signals2::signal<void(int, int)> mSelectedRangeSignal;
    bool mDrawCircle = true;
    FreePianoRoll<kFreePianoRollNotes>::Colours mColours;
    juce::Colour mHoveredNoteColour{0xffffffffu};

private:
    float StepWidth() const noexcept { return static_cast<float>(getWidth()) / static_cast<float>(mTrackMaxLength); }
    // The full-height strip around a line at a step, widened by further steps.
    void RepaintStrip(float inStep, float inExtraSteps = 0.0f);
    void PushWorkingNotes();
    void PushRange();
    void CommitToPianoRoll();
    void EmitRange(const PianoRollNotes& inNotes);
    void DrawNote(juce::Graphics& g, bool inSelected, bool inHovered, const PianoRollNote& inNote, float inStepWidth);
};

// The range bar over a free piano roll: its time range (a cursor when empty) and the selected notes.
template <>
class FreePianoRollRangeDisplay<kFreePianoRollNotes> : public SmartComponent,
                                                       public FreePianoRollListener<kFreePianoRollNotes>
{
public:
    explicit FreePianoRollRangeDisplay(const std::string& inName) : SmartComponent(inName) {}
    ~FreePianoRollRangeDisplay() override = default;

    static std::unique_ptr<FreePianoRollRangeDisplay> Create(const rapidxml::xml_node<>& inNode,
                                                             const std::string& inName, SShared& ioShared);

    void SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, SShared& ioShared) override;
    void InitAfterAllGUILoaded(SShared& ioShared) override;
    void OnNotesChanged(const PianoRollNotes& inNotes) override;
    void OnRangeChanged(const float* inRange) override;
    void LayoutChildren() override { repaint(); }
    void PaintBackground(juce::Graphics& ioGraphics) override;

    PianoRollNotes mNotes;
    int mTrackMaxLength = 32;
    std::string mPianoRollName;
    std::array<float, 2> mRange{};
    float mRangeHeight = 20.0f;
    juce::Colour mRangeColour{0x33ffffffu};
    float mSelectedNotesHeight = 4.0f;
    juce::Colour mSelectedNotesColour{0xffffffffu};
    float mCursorHeight = 20.0f;
    float mCursorWidth = 10.0f;
    juce::Colour mCursorColour{0xffffffffu};
};

// The roll of that name in the build's component table, or null.
FreePianoRoll<kFreePianoRollNotes>* FindFreePianoRoll(const SShared& inShared, const std::string& inName);

} // namespace Velmora::DeclarativeUI

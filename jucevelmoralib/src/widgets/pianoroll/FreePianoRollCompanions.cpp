#include "jucevelmoralib/src/widgets/pianoroll/FreePianoRollCompanions.h"

#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include <algorithm>
#include <cmath>

namespace Velmora::DeclarativeUI {

using FreeRoll = FreePianoRoll<kFreePianoRollNotes>;
using VelocityLane = FreeVelocityRoll<kFreePianoRollNotes>;
using RangeBar = FreePianoRollRangeDisplay<kFreePianoRollNotes>;

namespace FreePianoRollCompanionsDetail {

constexpr uint8_t kHoverBits = PianoRollNote::kHighlighted | PianoRollNote::kHovered;

float VelocityFraction(const PianoRollNote& inNote) noexcept
{
    return static_cast<float>(inNote.mVelocity - 1) / 127.0f;
}

// The selected notes' lowest and highest velocities; (128, -1) when none is selected.
std::pair<int, int> SelectedVelocities(const PianoRollNotes& inNotes) noexcept
{
    int low = 128;
    int high = -1;
    for (const PianoRollNote& note : inNotes)
        if (note.IsSelected())
        {
            low = std::min<int>(low, note.mVelocity);
            high = std::max<int>(high, note.mVelocity);
        }
    return {low, high};
}

// Two packed patterns that differ only in the pointer's hover marks are the same pattern.
bool SamePattern(const PianoRollData& inA, const PianoRollData& inB) noexcept
{
    if (inA.Count() != inB.Count())
        return false;
    const size_t end = 4 + PianoRollData::kNoteBytes * inA.Count();
    for (size_t i = 0; i < end; ++i)
    {
        const bool flags = i >= 4 && (i - 4) % PianoRollData::kNoteBytes == PianoRollData::kNoteBytes - 1;
        const uint8_t mask = flags ? static_cast<uint8_t>(~kHoverBits) : uint8_t{0xff};
        if ((inA.mBytes[i] & mask) != (inB.mBytes[i] & mask))
            return false;
    }
    return true;
}

} // namespace FreePianoRollCompanionsDetail

using namespace FreePianoRollCompanionsDetail;

FreeRoll* FindFreePianoRoll(const SShared& inShared, const std::string& inName)
{
    const auto& components = inShared.GetComponents();
    const auto found = components.find(inName);
    return found == components.end() ? nullptr : dynamic_cast<FreeRoll*>(found->second);
}

VelocityLane::FreeVelocityRoll(const std::string& inName, IParameterControllerGenerator* inGenerator,
                               const ParamAttributesWithExpectedNames& inAttributes)
    : SmartComponent(inName), IViewControlledWithParamList(inGenerator, inAttributes, this)
{
}

std::unique_ptr<VelocityLane> VelocityLane::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   SShared& ioShared)
{
    SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    auto lane = std::make_unique<VelocityLane>(
        inName, ioShared.GetParameterControllerGenerator(),
        ParamAttributesWithExpectedNames(std::move(params), {"IsRunning", "CurentPosition", "TrackLength"}));
    lane->RegisterSignal("SelectedVelocityRangeChanged", e_void_int_int, &lane->mSelectedRangeSignal);
    const JuceVelmoraLib::AttributeReader reader(inNode, ioShared);
    // Every coordinate divides by the length.
    lane->mTrackMaxLength = std::max(1, reader.Integer("track-max-length", 32));
    lane->mPianoRollName = reader.Text("free-piano-roll");
    auto& c = lane->mColours;
    const std::pair<const char*, juce::Colour*> colours[] = {
        {"bg-dark", &c.mBgDark},
        {"bg-light", &c.mBgLight},
        {"col-inactive-color", &c.mInactive},
        {"lines-color", &c.mLines},
        {"notes-color", &c.mNotes},
        {"hovered-note-color", &lane->mHoveredNoteColour},
        {"edited-note-color", &c.mEditedNote},
        {"track-length-color", &c.mTrackLength},
        {"playback-line-color", &c.mPlayback},
        {"pretty-alpha-color", &lane->mPrettyAlphaColour},
        {"selected-note-pretty-alpha-color", &lane->mSelectedPrettyAlphaColour}};
    for (const auto& [name, colour] : colours)
        *colour = reader.Colour(name, *colour);
    lane->mDrawCircle = reader.Flag("notes-draw-circle", true);
    lane->mPrettyAlpha = reader.Flag("pretty-alpha", false);
    lane->mPrettyAlphaAmount = reader.Number("pretty-alpha-amount", 0.1f);
    lane->mNotesHeight = reader.Number("notes-height", 20.0f);
    return lane;
}

void VelocityLane::InitAfterAllGUILoaded(SShared& ioShared)
{
    if (FreeRoll* roll = FindFreePianoRoll(ioShared, mPianoRollName))
        roll->AddListener(this);
}

void VelocityLane::EmitRange(const PianoRollNotes& inNotes)
{
    const auto [low, high] = SelectedVelocities(inNotes);
    mSelectedRangeSignal(low, high);
}

void VelocityLane::OnNotesChanged(const PianoRollNotes& inNotes)
{
    mEditPending = false;
    mNotes = inNotes;
    EmitRange(mNotes);
    repaint();
}

void VelocityLane::OnRangeChanged(const float* inRange)
{
    mRange = {inRange[0], inRange[1]};
    repaint();
}

void VelocityLane::UpdateFromParam(uint32_t inParamId)
{
    const int32_t index = GetParamIdxFromId(inParamId);
    if (index < 0 || GetParamSlots()[static_cast<size_t>(index)].mController == nullptr)
        return;
    const IParameterController& controller = *GetParamSlots()[static_cast<size_t>(index)].mController;
    switch (static_cast<Role>(index))
    {
    case IsRunning:
        if (const bool running = controller.GetValue() >= 0.5f; running != mIsRunning)
        {
            mIsRunning = running;
            RepaintStrip(mPlaybackPosition);
        }
        break;
    case CurentPosition:
        if (const float position = controller.GetValue() * static_cast<float>(mTrackMaxLength);
            position != mPlaybackPosition)
        {
            RepaintStrip(mPlaybackPosition);
            mPlaybackPosition = position;
            RepaintStrip(mPlaybackPosition);
        }
        break;
    case TrackLength:
        if (const int length = controller.GetIndex() + 1; length != mTrackLength)
        {
            RepaintStrip(static_cast<float>(std::min(length, mTrackLength)),
                         static_cast<float>(std::abs(length - mTrackLength)));
            mTrackLength = length;
        }
        break;
    }
}

void VelocityLane::RepaintStrip(float inStep, float inExtraSteps)
{
    const float s = StepWidth();
    const float scale = GetScale();
    repaint(juce::Rectangle<float>(inStep * s - 2.0f * scale, 0.0f, 10.0f * scale + inExtraSteps * s,
                                   static_cast<float>(getHeight()))
                .getSmallestIntegerContainer());
}

int VelocityLane::HitTestNote(float inX, float inY) const noexcept
{
    const float h = static_cast<float>(getHeight());
    const float s = StepWidth();
    const float worst = static_cast<float>(mTrackMaxLength + 1) * s;
    float bestSelected = worst;
    float bestOther = worst;
    int selected = -1;
    int other = -1;
    for (uint32_t i = 0; i < mNotes.mCount; ++i)
    {
        const PianoRollNote& note = mNotes.mNotes[i];
        const float top = 0.95f * h * (1.0f - VelocityFraction(note));
        if (inY < top || inY > top + 0.05f * h || inX < note.mStart * s || inX >= note.End() * s)
            continue;
        const float distance = inX - note.mStart * s;
        if (note.IsSelected() && distance < bestSelected)
        {
            bestSelected = distance;
            selected = static_cast<int>(i);
        }
        else if (!note.IsSelected() && distance < bestOther)
        {
            bestOther = distance;
            other = static_cast<int>(i);
        }
    }
    return selected >= 0 ? selected : other;
}

void VelocityLane::PushWorkingNotes()
{
    if (mPianoRoll == nullptr)
        return;
    FreeRoll& roll = *mPianoRoll;
    roll.mWorking = mWorkingNotes;
    roll.mWorkingMode = true;
    roll.ClearPointer();
    roll.NotifyNotes(roll.mWorking, this);
    roll.repaint();
}

void VelocityLane::PushRange()
{
    if (mPianoRoll == nullptr)
        return;
    mPianoRoll->mRange = mRange;
    mPianoRoll->NotifyRange(mRange.data(), this);
    mPianoRoll->repaint();
}

void VelocityLane::mouseMove(const juce::MouseEvent& inEvent)
{
    for (PianoRollNote& note : mNotes)
        note.mFlags &= static_cast<uint8_t>(~kHoverBits);
    const int hit = HitTestNote(inEvent.position.x, inEvent.position.y);
    if (hit >= 0)
        mNotes.mNotes[static_cast<size_t>(hit)].mFlags |= kHoverBits;
    setMouseCursor(hit >= 0 ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
    mWorkingNotes = mNotes;
    PushWorkingNotes();
    mEditPending = true;
    repaint();
}

void VelocityLane::mouseDown(const juce::MouseEvent& inEvent)
{
    const int hit = HitTestNote(inEvent.position.x, inEvent.position.y);
    const float h = std::max(1.0f, static_cast<float>(getHeight()));
    mMouseDownPoint = {inEvent.position.x / StepWidth(), inEvent.position.y / h};
    mEditPending = true;
    if (hit < 0)
    {
        for (PianoRollNote& note : mNotes)
            note.mFlags = 0;
        const auto step = static_cast<float>(juce::roundToInt(mMouseDownPoint.x));
        mRange = {step, step};
        PushRange();
        mRubberBandActive = true;
    }
    else if (!mNotes.mNotes[static_cast<size_t>(hit)].IsSelected())
    {
        for (PianoRollNote& note : mNotes)
            note.mFlags = 0;
        PianoRollNote& note = mNotes.mNotes[static_cast<size_t>(hit)];
        note.mFlags = PianoRollNote::kSelected;
        mRange = {std::floor(note.mStart), std::ceil(note.End())};
        PushRange();
    }
    else
        for (PianoRollNote& note : mNotes)
            note.mFlags &= static_cast<uint8_t>(~kHoverBits);
    mWorkingNotes = mNotes;
    PushWorkingNotes();
    repaint();
    EmitRange(mWorkingNotes);
}

void VelocityLane::mouseDrag(const juce::MouseEvent& inEvent)
{
    const float h = std::max(1.0f, static_cast<float>(getHeight()));
    if (mRubberBandActive)
    {
        const juce::Point<float> p(inEvent.position.x / StepWidth(), inEvent.position.y / h);
        const float x0 = std::min(p.x, mMouseDownPoint.x);
        const float y0 = std::min(p.y, mMouseDownPoint.y);
        mRubberBand = {x0, y0, std::abs(mMouseDownPoint.x - p.x), std::abs(mMouseDownPoint.y - p.y)};
        const float x1 = mRubberBand.getRight();
        const float y1 = mRubberBand.getBottom();
        int low = 128;
        int high = -1;
        for (PianoRollNote& note : mWorkingNotes)
        {
            const float t = 0.95f * VelocityFraction(note);
            const bool inside = std::min(note.mStart + 0.05f, x1) - std::max(x0, note.mStart) > 0.0f &&
                                std::min(1.0f - t, y1) - std::max(0.95f - t, y0) > 0.0f;
            if (inside)
            {
                note.mFlags |= PianoRollNote::kSelected;
                low = std::min<int>(low, note.mVelocity);
                high = std::max<int>(high, note.mVelocity);
            }
            else
                note.mFlags &= static_cast<uint8_t>(~PianoRollNote::kSelected);
        }
        mRange = {static_cast<float>(juce::roundToInt(x0)), static_cast<float>(juce::roundToInt(x1))};
        PushRange();
        mSelectedRangeSignal(low, high);
        repaint();
        PushWorkingNotes();
        repaint();
        return;
    }
    const float dy = inEvent.position.y - inEvent.mouseDownPosition.y;
    mWorkingNotes = mNotes;
    const auto delta = static_cast<int>(static_cast<float>(-juce::roundToInt(dy)) * 127.0f / (0.95f * h));
    for (PianoRollNote& note : mWorkingNotes)
        if (note.IsSelected())
            note.mVelocity =
                static_cast<uint8_t>(note.mVelocity + std::clamp(delta, 1 - note.mVelocity, 127 - note.mVelocity));
    EmitRange(mWorkingNotes);
    PushWorkingNotes();
    repaint();
}

void VelocityLane::CommitToPianoRoll()
{
    FreeRoll& roll = *mPianoRoll;
    roll.mNotes = mNotes;
    roll.mWorkingMode = false;
    PianoRollData packed = roll.mBlock;
    packed.Pack(roll.mNotes);
    // A pointer that only crossed the lane must not mark the preset modified or add an undo step.
    const bool changed = !SamePattern(packed, roll.mBlock);
    roll.mBlock = packed;
    if (changed)
        roll.WriteBlock();
    roll.NotifyNotes(roll.mNotes);
    roll.mWorkingMode = false;
    roll.ResetKeyCursor();
    roll.PlaceKeyCursor();
    roll.ClearPointer();
    roll.NotifyNotes(roll.mNotes, this);
    roll.repaint();
}

void VelocityLane::mouseUp(const juce::MouseEvent& /*inEvent*/)
{
    if (mEditPending)
        mNotes = mWorkingNotes;
    mRubberBandActive = false;
    mRubberBand = {};
    if (mPianoRoll != nullptr)
        CommitToPianoRoll();
    mEditPending = false;
    repaint();
}

juce::Colour VelocityLane::GetNoteColour(float inFraction) const
{
    const juce::Colour base = mColours.mNotes;
    const juce::Colour first =
        juce::Colour::fromHSV(base.getHue(), std::min(1.0f, base.getSaturation() * (0.7f * inFraction + 0.3f)),
                              base.getBrightness(), base.getFloatAlpha());
    return juce::Colour::fromHSV(first.getHue(), first.getSaturation(),
                                 std::min(1.0f, first.getBrightness() * (0.4f * inFraction + 0.6f)),
                                 first.getFloatAlpha());
}

void VelocityLane::DrawNote(juce::Graphics& g, bool inSelected, bool inHovered, const PianoRollNote& inNote,
                            float inStepWidth)
{
    const float h = static_cast<float>(getHeight());
    const float nh = mNotesHeight * GetScale();
    const float f = VelocityFraction(inNote);
    const float thickness = inSelected ? 2.0f : 1.0f;
    g.setColour(inHovered ? mHoveredNoteColour : mColours.mEditedNote);
    const float x = inNote.mStart * inStepWidth;
    const float width = inNote.mLength * inStepWidth;
    if (width > nh)
    {
        const auto y = static_cast<float>(static_cast<int>(0.5f * nh + (h - nh) * (1.0f - f)));
        g.drawLine(mDrawCircle ? x + nh : x, y, x + width, y, thickness);
        if (mPrettyAlpha)
        {
            const juce::Colour colour = inSelected ? mSelectedPrettyAlphaColour : mPrettyAlphaColour;
            const uint8_t alpha = mPrettyAlphaAmount <= 0.0f ? 0
                                  : mPrettyAlphaAmount >= 1.0f
                                      ? 255
                                      : static_cast<uint8_t>(juce::roundToInt(mPrettyAlphaAmount * 255.0f));
            g.setGradientFill(juce::ColourGradient(colour.withAlpha(alpha), 0.0f, 0.0f, colour.withAlpha(uint8_t{0}),
                                                   0.0f, 0.9f * h, false));
            g.fillRect(juce::Rectangle<float>(x, y, width, h));
        }
    }
    if (mDrawCircle)
    {
        juce::Colour colour = GetNoteColour(f);
        if (inHovered)
            colour = colour.withRotatedHue(0.5f);
        g.setColour(colour);
        const juce::Rectangle<float> circle(x, (h - nh) * (1.0f - f), nh, nh);
        if (inSelected)
            g.fillEllipse(circle);
        g.drawEllipse(circle, thickness);
    }
    g.setColour(mColours.mNotes);
}

void VelocityLane::PaintBackground(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float s = StepWidth();
    const float scale = GetScale();
    if (mTrackMaxLength >= 4)
    {
        const int bars = mTrackMaxLength / 4;
        const float barWidth = w / static_cast<float>(bars);
        for (int i = 0; i < bars; ++i)
        {
            g.setColour(i % 2 == 0 ? mColours.mBgDark : mColours.mBgLight);
            g.fillRect(juce::Rectangle<float>(static_cast<float>(i) * barWidth, 0.0f, barWidth, h));
        }
    }
    if (h > 0.0f)
    {
        g.setColour(mColours.mLines);
        for (int i = 0; i < mTrackMaxLength; ++i)
            g.fillRect(static_cast<int>(static_cast<float>(i) * s + 0.5f), 0, 1, getHeight());
    }
    const PianoRollNotes& notes = mEditPending ? mWorkingNotes : mNotes;
    for (const PianoRollNote& note : notes)
        if ((note.mFlags & (PianoRollNote::kSelected | PianoRollNote::kHovered)) == 0)
            DrawNote(g, false, false, note, s);
    for (const PianoRollNote& note : notes)
        if (note.IsSelected() && (note.mFlags & PianoRollNote::kHovered) == 0)
            DrawNote(g, true, false, note, s);
    for (const PianoRollNote& note : notes)
        if ((note.mFlags & PianoRollNote::kHovered) != 0)
            DrawNote(g, note.IsSelected(), true, note, s);
    float end = static_cast<float>(mTrackLength) * s;
    if (end == w)
        end -= 2.0f * scale;
    g.setColour(mColours.mTrackLength);
    g.fillRect(static_cast<int>(end), 0, 1, getHeight());
    g.setColour(mColours.mInactive);
    g.fillRect(juce::Rectangle<float>(end + 1.0f, 0.0f, std::max(0.0f, w - 1.0f - end), h));
    if (mIsRunning)
    {
        g.setColour(mColours.mPlayback);
        g.fillRect(static_cast<int>(mPlaybackPosition * s), 0, 1, getHeight());
    }
    if (mRubberBandActive)
    {
        g.setColour(juce::Colours::white);
        g.drawRect(juce::Rectangle<float>(mRubberBand.getX() * s, mRubberBand.getY() * h, mRubberBand.getWidth() * s,
                                          mRubberBand.getHeight() * h),
                   2.0f);
    }
}

// ---- Range display ----

std::unique_ptr<RangeBar> RangeBar::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                           SShared& ioShared)
{
    auto bar = std::make_unique<RangeBar>(inName);
    const JuceVelmoraLib::AttributeReader reader(inNode, ioShared);
    bar->mTrackMaxLength = std::max(1, reader.Integer("track-max-length", 32));
    bar->mPianoRollName = reader.Text("free-piano-roll");
    // Read for the XML's sake: the display always holds 1024 notes.
    (void)reader.Integer("nb-notes", 1024);
    return bar;
}

void RangeBar::SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, SShared& ioShared)
{
    if (inNode == nullptr)
        return;
    const JuceVelmoraLib::AttributeReader reader(*inNode, inStyle, ioShared);
    mRangeColour = reader.Colour("range-color", mRangeColour);
    mSelectedNotesColour = reader.Colour("selected-notes-color", mSelectedNotesColour);
    mCursorColour = reader.Colour("cursor-color", mCursorColour);
    const std::pair<const char*, float*> sizes[] = {{"range-height", &mRangeHeight},
                                                    {"selected-notes-height", &mSelectedNotesHeight},
                                                    {"cursor-height", &mCursorHeight},
                                                    {"cursor-width", &mCursorWidth}};
    for (const auto& [name, size] : sizes)
        *size = reader.Number(name, *size);
}

void RangeBar::InitAfterAllGUILoaded(SShared& ioShared)
{
    if (FreeRoll* roll = FindFreePianoRoll(ioShared, mPianoRollName))
        roll->AddListener(this);
}

void RangeBar::OnNotesChanged(const PianoRollNotes& inNotes)
{
    mNotes = inNotes;
    repaint();
}

void RangeBar::OnRangeChanged(const float* inRange)
{
    mRange = {inRange[0], inRange[1]};
    repaint();
}

void RangeBar::PaintBackground(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float s = w / static_cast<float>(mTrackMaxLength);
    const float scale = GetScale();
    g.fillAll(GetBackground().GetColour());
    if (mRange[0] == mRange[1])
    {
        const float ch = mCursorHeight * scale;
        const float half = mCursorWidth * 0.5f * scale;
        const float cx = mRange[0] * s;
        g.setColour(mCursorColour);
        g.fillRect(juce::Rectangle<float>(cx - 1.5f * scale, h - ch, 3.0f * scale, ch));
        juce::Path triangle;
        triangle.addTriangle(cx, h - ch + half, cx - half, h - ch, cx + half, h - ch);
        g.fillPath(triangle);
    }
    else
    {
        float low = mRange[0];
        float high = mRange[1];
        if (low > high)
        {
            low = static_cast<float>(mTrackMaxLength) + 1.0f;
            high = -1.0f;
        }
        for (const PianoRollNote& note : mNotes)
            if (note.IsSelected())
            {
                low = std::min(low, note.mStart);
                high = std::max(high, note.End());
            }
        if (low < high)
        {
            g.setColour(mRangeColour);
            g.fillRect(juce::Rectangle<float>(low * s, 0.0f, (high - low) * s, mRangeHeight * scale));
        }
    }
    g.setColour(mSelectedNotesColour);
    for (const PianoRollNote& note : mNotes)
        if (note.IsSelected())
            g.fillRect(juce::Rectangle<float>(note.mStart * s, 0.0f, note.mLength * s, mSelectedNotesHeight * scale));
}

} // namespace Velmora::DeclarativeUI

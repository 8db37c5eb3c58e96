#include "jucevelmoralib/src/widgets/envelopes/LoopableMultipointEnvelopEditor.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Velmora::JuceVelmoraLib {

// ---- The loop look ----

void LooperPinAttributes::ReadAttributes(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    mPinSize = read.Number("pin-size", mPinSize);
    mPinColour = read.Colour("pin-color", mPinColour);
    mLoopColour = read.Colour("loop-color", mLoopColour);
    mSupportEmptyLoop = read.Flag("support-empty-loop", mSupportEmptyLoop);
    mLoopOnLastPoint = read.Flag("loop-on-last-point", mLoopOnLastPoint);
    mPinLineSize = read.Number("pin-line-size", mPinLineSize);
}

void LooperPinAttributes::PaintLoop(const juce::Component& inStart, const juce::Component& inEnd,
                                    juce::Graphics& ioGraphics, int inHeight, int inTop) const
{
    if (!inStart.isVisible() || !inEnd.isVisible())
        return;
    const int sx = inStart.getX();
    const int sw = inStart.getWidth();
    const int sh = inStart.getHeight();
    const int right = std::max(inEnd.getX() + sw, sx);
    const auto x0 = static_cast<float>(sx);
    const auto x1 = static_cast<float>(right);
    const auto top = static_cast<float>(inTop);
    const auto bottom = static_cast<float>(inHeight + 2 * inTop);
    ioGraphics.setColour(mLoopColour);
    ioGraphics.fillRect(sx, inTop + sh / 2, right - sx, inHeight);
    ioGraphics.setColour(mPinColour);
    ioGraphics.drawLine(x0, top, x0, bottom, mPinLineSize);
    ioGraphics.drawLine(x1, top, x1, bottom, mPinLineSize);
    const auto middle = static_cast<float>(inTop + sh / 2);
    juce::Path triangles;
    triangles.addTriangle(x0, top, x0 + static_cast<float>(sw), middle, x0, top + static_cast<float>(sh));
    triangles.addTriangle(x1, top, x1, top + static_cast<float>(sh), x1 - static_cast<float>(sw), middle);
    ioGraphics.fillPath(triangles);
}

// ---- The editor ----

std::unique_ptr<LoopableMultipointEnvelopEditor> LoopableMultipointEnvelopEditor::Create(
    const rapidxml::xml_node<>& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared)
{
    return CreateEditorOverParamList<LoopableMultipointEnvelopEditor>(inNode, inName, ioShared);
}

LoopableMultipointEnvelopEditor::LoopableMultipointEnvelopEditor(
    const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
    const std::vector<uint32_t>& inParamIds)
    : BasicMultiPointEnvelopEditor(inName, inGenerator, inParamIds),
      mStartPin(std::make_unique<LooperPin>(inName, 0, static_cast<LooperPin::Owner&>(*this))),
      mEndPin(std::make_unique<LooperPin>(inName, 1, static_cast<LooperPin::Owner&>(*this)))
{
    mStartPin->setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
    mEndPin->setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

LoopableMultipointEnvelopEditor::~LoopableMultipointEnvelopEditor()
{
    removeChildComponent(mStartPin.get());
    removeChildComponent(mEndPin.get());
}

int LoopableMultipointEnvelopEditor::LastLoopIndex() const
{
    return mLoopOnLastPoint ? mNumPoints - 1 : mNumPoints - 2;
}

int LoopableMultipointEnvelopEditor::PinSide() const
{
    return static_cast<int>(mPinSize * static_cast<float>(getHeight()));
}

int LoopableMultipointEnvelopEditor::PointCentreX(int inIndex) const
{
    if (inIndex < 0 || inIndex >= mNumPoints)
        return -1;
    const DraggablePoint* point = PointAt(inIndex);
    return point != nullptr ? point->getX() + point->getWidth() / 2 : -1;
}

int LoopableMultipointEnvelopEditor::DiscreteIndexOf(uint32_t inParamId)
{
    const DeclarativeUI::IParameterController* controller = ControllerOf(inParamId);
    return controller != nullptr ? controller->GetIndex() : 0;
}

void LoopableMultipointEnvelopEditor::WriteLoopParam(uint32_t inParamId, int inIndex)
{
    // An unbound role writes nowhere.
    WriteIndexTo(ControllerOf(inParamId), inIndex);
}

void LoopableMultipointEnvelopEditor::PlaceStartPin()
{
    const int side = PinSide();
    mStartPin->setBounds(PointCentreX(mLoopStart), 0, side, side);
    repaint();
}

void LoopableMultipointEnvelopEditor::PlaceEndPin()
{
    const int side = PinSide();
    mEndPin->setBounds(PointCentreX(mLoopEnd) - side, 0, side, side);
    repaint();
}

void LoopableMultipointEnvelopEditor::ShowPin(LooperPin& ioPin, bool inShown)
{
    if (inShown)
        ioPin.toFront(false);
    else
        ioPin.toBack();
    ioPin.setVisible(inShown);
    ioPin.setEnabled(inShown);
    ioPin.setInterceptsMouseClicks(inShown, inShown);
}

void LoopableMultipointEnvelopEditor::ColourUnsetPoints()
{
    for (auto& point : mPoints)
        if (point->GetColour() == juce::Colour(0x00FFFFFFu))
            point->SetColour(mActiveSegmentColour);
}

void LoopableMultipointEnvelopEditor::InitFromXML(const DeclarativeUI::SParameterAttribute& inParams,
                                                  const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared)
{
    BasicMultiPointEnvelopEditor::InitFromXML(inParams, inNode, ioShared);
    const std::vector<std::string> names = ParameterNames(inParams);
    for (size_t i = 0; i < names.size(); ++i)
    {
        const std::string& name = names[i];
        const uint32_t id = GetParamSlots()[i].mParamId;
        if (name.find("Sustain Point") != std::string::npos)
            mSustainPointParamId = id;
        else if (name.find("Loop Start") != std::string::npos)
            mLoopStartParamId = id;
        else if (name.find("Display Sust Point") != std::string::npos)
            mDisplaySustPointParamId = id;
    }
    ReadAttributes(inNode, ioShared);
}

void LoopableMultipointEnvelopEditor::InitAfterBuild()
{
    BasicMultiPointEnvelopEditor::InitAfterBuild();
    ColourUnsetPoints();
    const int side = PinSide();
    for (LooperPin* pin : {mStartPin.get(), mEndPin.get()})
    {
        pin->setSize(side, side);
        pin->setVisible(true);
        addChildComponent(*pin);
    }
    UpdateFromParam(mDisplaySustPointParamId);
    UpdateFromParam(mSustainPointParamId);
    UpdateFromParam(mLoopStartParamId);
}

void LoopableMultipointEnvelopEditor::LayoutChildren()
{
    BasicMultiPointEnvelopEditor::LayoutChildren();
    const int side = PinSide();
    mStartPin->setSize(side, side);
    mEndPin->setSize(side, side);
    PlaceStartPin();
    PlaceEndPin();
}

void LoopableMultipointEnvelopEditor::PaintSelectionOverlay(juce::Graphics& ioGraphics)
{
    if (mLoopShown)
        PaintLoop(*mStartPin, *mEndPin, ioGraphics, getHeight(), 0);
}

void LoopableMultipointEnvelopEditor::SetLoopShown(bool inShown)
{
    mLoopShown = inShown;
    if (mStatus == 3)
        if (DraggablePoint* point = mLoopEnd < mNumPoints ? PointAt(mLoopEnd) : nullptr)
            point->SetDisplayImage(!inShown);
    PlaceStartPin();
    PlaceEndPin();
    if (!inShown || mStatus == 3)
    {
        ShowPin(*mStartPin, inShown);
        ShowPin(*mEndPin, inShown);
    }
    repaint();
}

void LoopableMultipointEnvelopEditor::UpdateFromParam(uint32_t inParamId)
{
    if (inParamId == kNoParamId || !mInitialised)
        return;
    if (inParamId == mSustainPointParamId)
    {
        LoopEndChanged();
        return;
    }
    if (inParamId == mLoopStartParamId)
    {
        const int s = DiscreteIndexOf(mLoopStartParamId);
        const int e = DiscreteIndexOf(mSustainPointParamId);
        mLoopEnd = e;
        if (s == mLoopStart)
            return;
        const int last = LastLoopIndex();
        if ((s < e || (s == e && mSupportEmptyLoop)) && e <= last)
            mLoopStart = s;
        else if (e <= last)
        {
            mLoopStart = s;
            mLoopEnd = mSupportEmptyLoop ? s : s + 1;
            WriteLoopParam(mSustainPointParamId, mLoopEnd);
            PlaceEndPin();
        }
        else
        {
            mLoopStart = mSupportEmptyLoop ? e : e - 1;
            WriteLoopParam(mLoopStartParamId, mLoopStart);
        }
        PlaceStartPin();
        return;
    }
    if (inParamId == mDisplaySustPointParamId)
    {
        const DeclarativeUI::IParameterController* controller = ControllerOf(inParamId);
        SetLoopShown(controller != nullptr && controller->GetValue() > 0.0f);
        return;
    }
    BasicMultiPointEnvelopEditor::UpdateFromParam(inParamId);
}

void LoopableMultipointEnvelopEditor::LoopEndChanged()
{
    const int s = DiscreteIndexOf(mLoopStartParamId);
    if (s != mLoopStart)
    {
        // The start pin follows the stored start at once, not at the next layout.
        mLoopStart = s;
        PlaceStartPin();
    }
    const int e = DiscreteIndexOf(mSustainPointParamId);
    if (!mLoopShown)
    {
        const bool onLast = e == mNumPoints - 1 && !mLoopOnLastPoint;
        SetSustainPoint(onLast ? e - 1 : e, onLast);
        return;
    }
    if (e == mLoopEnd)
        return;
    if (e > s)
    {
        const int last = LastLoopIndex();
        if (e <= last)
            mLoopEnd = e;
        else
        {
            mLoopEnd = last;
            WriteLoopParam(mSustainPointParamId, last);
            VLOG_AT("gui", CLog::kWarning, "[MSEG] Pt ", last);
        }
        PlaceEndPin();
        return;
    }
    if (s > 0 || mSupportEmptyLoop)
    {
        mLoopEnd = e;
        mLoopStart = mSupportEmptyLoop ? e : e - 1;
        if (mLoopStart < 0)
        {
            // The start must stay a point: the loop becomes the first one.
            mLoopStart = 0;
            mLoopEnd = 1;
            WriteLoopParam(mSustainPointParamId, mLoopEnd);
        }
        WriteLoopParam(mLoopStartParamId, mLoopStart);
        PlaceStartPin();
    }
    else
    {
        mLoopEnd = 1;
        WriteLoopParam(mSustainPointParamId, 1);
    }
    PlaceEndPin();
}

void LoopableMultipointEnvelopEditor::SetSustainPoint(int inIndex, bool inWriteParameter)
{
    const int last = mLoopOnLastPoint ? mNumPoints - 1 : mNumPoints - 2;
    if (inIndex < 1 || inIndex > last)
        return;
    if (mLoopStart >= inIndex)
    {
        mLoopStart = inIndex - 1;
        WriteLoopParam(mLoopStartParamId, mLoopStart);
    }
    mLoopEnd = inIndex;
    if (!mLoopShown)
    {
        for (auto& point : mPoints)
            point->SetDisplayImage(false);
        if (DraggablePoint* point = PointAt(mLoopEnd))
            point->SetDisplayImage(true);
    }
    if (inWriteParameter)
        WriteLoopParam(mSustainPointParamId, mLoopEnd);
    repaint();
}

void LoopableMultipointEnvelopEditor::PinPressed(int32_t inKind)
{
    if (mDraggedPin == -1)
        mDraggedPin = inKind;
}

void LoopableMultipointEnvelopEditor::PinReleased(int32_t inKind)
{
    if (mDraggedPin != -1 && mDraggedPin == inKind)
        mDraggedPin = -1;
}

void LoopableMultipointEnvelopEditor::PinDragged(int32_t inKind, juce::Point<int> inPosition)
{
    if (inKind != mDraggedPin)
        return;
    int nearest = 0;
    if (mNumPoints >= 2)
    {
        int best = std::abs(inPosition.x - PointCentreX(0));
        for (int i = 1; i < mNumPoints; ++i)
            if (const int distance = std::abs(inPosition.x - PointCentreX(i)); distance < best)
            {
                best = distance;
                nearest = i;
            }
    }
    const int gap = mSupportEmptyLoop ? 0 : 1;
    if (inKind == 1)
    {
        if (nearest == mLoopEnd)
            return;
        mLoopEnd = std::min(LastLoopIndex(), std::max(nearest, mLoopStart + gap));
        WriteLoopParam(mSustainPointParamId, mLoopEnd);
        PlaceEndPin();
    }
    else
    {
        if (nearest == mLoopStart)
            return;
        mLoopStart = std::min(nearest, mLoopEnd - gap);
        WriteLoopParam(mLoopStartParamId, mLoopStart);
        PlaceStartPin();
    }
    repaint();
}

int LoopableMultipointEnvelopEditor::InsertPoint(int inX, int inY, float inCurveBefore, float inCurveAfter,
                                                 bool inCommit)
{
    const int k = BasicMultiPointEnvelopEditor::InsertPoint(inX, inY, inCurveBefore, inCurveAfter, inCommit);
    const int last = mNumPoints - 1;
    if (mWithLevel && mZeroLastLevel && inCommit && isShowing() && last >= 0)
    {
        mLevels[static_cast<size_t>(last)] = 0.0f;
        WritePoint(last);
        UpdatePointPosition(last);
    }
    if (DraggablePoint* point = PointAt(last); point != nullptr && point->GetColour() == juce::Colour(0x00FFFFFFu))
        point->SetColour(mActiveSegmentColour);
    mEditable = mStatus == 3;
    for (auto& point : mPoints)
        point->setEnabled(mEditable);
    for (auto& segment : mSegments)
        segment->setEnabled(mEditable);
    for (auto& marker : mRandomnessMarkers)
        marker->setEnabled(mEditable);
    if (k >= 0 && inCommit)
    {
        if (mLoopEnd >= k)
        {
            WriteLoopParam(mSustainPointParamId, mLoopEnd + 1);
            if (mLoopShown)
            {
                ++mLoopEnd;
                PlaceEndPin();
            }
            else
                SetSustainPoint(mLoopEnd + 1, false);
        }
        if (mLoopStart >= k)
        {
            ++mLoopStart;
            WriteLoopParam(mLoopStartParamId, mLoopStart);
            PlaceStartPin();
        }
    }
    return k;
}

void LoopableMultipointEnvelopEditor::RemovePoint(int inIndex, bool inCommit)
{
    const int before = mNumPoints;
    BasicMultiPointEnvelopEditor::RemovePoint(inIndex, inCommit);
    if (inIndex <= 0 || !inCommit || mNumPoints == before)
        return;
    if (mLoopStart >= inIndex)
    {
        --mLoopStart;
        WriteLoopParam(mLoopStartParamId, mLoopStart);
        PlaceStartPin();
    }
    if (mLoopEnd < inIndex)
        return;
    const int e = mLoopEnd - 1;
    if (e == mLoopStart)
    {
        if (mLoopEnd != mNumPoints - 1)
            return;
        if (mLoopShown)
        {
            mLoopStart = mLoopEnd - 2;
            mLoopEnd = e;
            PlaceStartPin();
            PlaceEndPin();
            WriteLoopParam(mSustainPointParamId, e);
        }
        WriteLoopParam(mLoopStartParamId, mLoopStart);
        return;
    }
    WriteLoopParam(mSustainPointParamId, e);
    if (mLoopShown)
    {
        mLoopEnd = e;
        PlaceEndPin();
    }
    else
        SetSustainPoint(e, false);
}

void LoopableMultipointEnvelopEditor::SetNumPoints(int inCount)
{
    const int count = std::clamp(inCount, mMinPoints, mMaxPoints);
    if (count == mNumPoints)
        return;
    if (count > mNumPoints)
    {
        const DraggablePoint* point = PointAt(mNumPoints - 1);
        const juce::Point<int> centre = point != nullptr ? point->GetCentre() : juce::Point<int>();
        for (int added = count - mNumPoints; added > 0; --added)
            InsertPoint(centre.x, centre.y, 0.5f, 0.5f, false);
        const int last = mNumPoints - 1;
        mTimes[static_cast<size_t>(last)] = ReadPointTime(last);
        UpdatePointPosition(last);
        return;
    }
    while (mNumPoints > count)
    {
        const int j = mNumPoints - 1;
        const auto k = static_cast<size_t>(j);
        mTimes[k] = mXRelative ? (mUsingRates ? 1.0f : 0.0f) : mTimes[k - 1];
        mLevels[k] = mLevels[k - 1];
        const int before = mNumPoints;
        RemovePoint(j - 1, false);
        if (mNumPoints == before)
            break;
    }
}

void LoopableMultipointEnvelopEditor::RebuildPoints(bool inWriteLastPoint)
{
    BasicMultiPointEnvelopEditor::RebuildPoints(inWriteLastPoint);
    ColourUnsetPoints();
    if (!mLoopShown && mStatus == 3)
        if (DraggablePoint* point = PointAt(mLoopEnd))
            point->SetDisplayImage(true);
}

void LoopableMultipointEnvelopEditor::EmitPointMoved(int inIndex)
{
    if (inIndex < 0 || inIndex > mNumPoints - 1)
        return;
    BasicMultiPointEnvelopEditor::EmitPointMoved(inIndex);
    if (inIndex == mLoopStart)
        PlaceStartPin();
    else if (inIndex == mLoopEnd)
        PlaceEndPin();
}

void LoopableMultipointEnvelopEditor::PointDoubleClicked(DraggablePoint&, int inIndex, const juce::MouseEvent&)
{
    if (mLoopShown)
        return;
    SetSustainPoint(inIndex, true);
    repaint();
}

void LoopableMultipointEnvelopEditor::SetStatus(int inStatus)
{
    BasicMultiPointEnvelopEditor::SetStatus(inStatus);
    if (mStatus == 3)
    {
        SetLoopShown(mLoopShown);
        EmitLastPointPosition();
        return;
    }
    ShowPin(*mStartPin, false);
    ShowPin(*mEndPin, false);
}

} // namespace Velmora::JuceVelmoraLib

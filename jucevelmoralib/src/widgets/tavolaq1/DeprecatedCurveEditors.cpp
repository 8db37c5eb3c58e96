#include "jucevelmoralib/src/widgets/tavolaq1/DeprecatedCurveEditors.h"

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/curves/BasicCurveEditor.h"
#include "jucevelmoralib/src/widgets/curves/CurveBlocks.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/stlutils/Rounding.h"

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/tavolaq1/DeprecatedCurveEditors.cpp"

namespace Velmora::JuceVelmoraLib {

using Point = DeprecatedBasicCurveEditor::DeprecatedBasicPoint;

// ---- Points ----

Point::DeprecatedBasicPoint(const std::string& inName, DeprecatedBasicCurveEditor& ioOwner, int inIndex)
    : SmartComponent(inName), mIndex(inIndex), mOwner(ioOwner)
{
}

void Point::mouseDown(const juce::MouseEvent& inEvent)
{
    mDragStart = getPosition();
    juce::Component::SafePointer<DeprecatedBasicPoint> self(this);
    mOwner.OnPointPressed(mIndex, inEvent);
    if (self != nullptr)
        mPressed = true;
}

void Point::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    const juce::Point<float> offset = inEvent.position - inEvent.mouseDownPosition;
    juce::Point<int> target = mDragStart + juce::Point<int>(juce::roundToInt(offset.x), juce::roundToInt(offset.y));
    target.x = std::clamp(target.x, 0, std::max(0, mOwner.getWidth()));
    target.y = std::clamp(target.y, 0, std::max(0, mOwner.getHeight()));
    mOwner.MovePoint(mIndex, target);
}

void Point::mouseUp(const juce::MouseEvent&)
{
    mPressed = false;
}

void Point::PaintBackground(juce::Graphics& ioGraphics)
{
    if (mPressed)
        if (const juce::Image hover = GetImage("bg-image-hover"); hover.isValid())
        {
            ioGraphics.drawImage(hover, getLocalBounds().toFloat());
            return;
        }
    SmartComponent::PaintBackground(ioGraphics);
}

// ---- The curve editor ----

DeprecatedBasicCurveEditor::DeprecatedBasicCurveEditor(const std::string& inName, bool inSeqXConstraint,
                                                       bool inFirstXFixed, bool inLastXFixed, int inGapSize)
    : SmartComponent(inName),
      mSeqXConstraint(inSeqXConstraint),
      mFirstXFixed(inFirstXFixed),
      mLastXFixed(inLastXFixed),
      mGapSize(inGapSize)
{
    mStrokePath.setUsingNonZeroWinding(true);
    mFillPath.setUsingNonZeroWinding(true);
}

DeprecatedBasicCurveEditor::~DeprecatedBasicCurveEditor()
{
    DeleteAllPoints();
}

void DeprecatedBasicCurveEditor::DeleteAllPoints()
{
    for (auto& point : mPoints)
        removeChildComponent(point.get());
    mPoints.clear();
}

int DeprecatedBasicCurveEditor::ScaledPointSize() const
{
    return getHeight() * mPointSize / InitialHeight();
}

void DeprecatedBasicCurveEditor::InitAfterBuild()
{
    mInitialHeight = getHeight();
    mLastBounds = getBounds();
    int width = 0;
    int height = 0;
    mPointSize = GetImageSize("bg-image", width, height) && width > 0 ? width : 40;
    ResetPoints();
}

void DeprecatedBasicCurveEditor::ResetPoints()
{
    DeleteAllPoints();
    AddPoint(0.0f, 1.0f);
    AddPoint(1.0f, 0.0f);
    for (size_t i = 0; i < mPoints.size(); ++i)
        ConstrainPoint(static_cast<int>(i), GetCorner(i).x, GetCorner(i).y);
    RebuildPaths();
}

void DeprecatedBasicCurveEditor::Renumber()
{
    for (size_t i = 0; i < mPoints.size(); ++i)
        mPoints[i]->mIndex = static_cast<int>(i);
}

void DeprecatedBasicCurveEditor::AddPoint(float inX, float inY)
{
    const int s = ScaledPointSize();
    auto point = std::make_unique<DeprecatedBasicPoint>(getName().toStdString() + std::to_string(mPoints.size()), *this,
                                                        static_cast<int>(mPoints.size()));
    point->setBounds(static_cast<int>(static_cast<float>(getWidth() - s) * inX),
                     static_cast<int>(static_cast<float>(getHeight() - s) * inY), s, s);
    point->SetImageAttribute("bg-image", GetBackgroundImagePath(), false);
    point->SetImageAttribute("bg-image-hover", GetImageAttribute("bg-image-hover"), false);
    point->setVisible(true);
    addAndMakeVisible(*point);
    const int x = point->getX();
    const auto at = std::find_if(mPoints.begin(), mPoints.end(), [x](const auto& inP) { return inP->getX() > x; });
    mPoints.insert(at, std::move(point));
    Renumber();
}

void DeprecatedBasicCurveEditor::RemovePoint(int inIndex)
{
    if (inIndex <= 0 || inIndex + 1 >= static_cast<int>(mPoints.size()))
        return;
    removeChildComponent(mPoints[static_cast<size_t>(inIndex)].get());
    mPoints.erase(mPoints.begin() + inIndex);
    Renumber();
    RebuildPaths();
}

void DeprecatedBasicCurveEditor::OnPointPressed(int inIndex, const juce::MouseEvent& inEvent)
{
    if (inEvent.mods.isPopupMenu() && inIndex < static_cast<int>(mPoints.size()))
    {
        RemovePoint(inIndex);
        RebuildPaths();
    }
}

void DeprecatedBasicCurveEditor::MovePoint(int inIndex, juce::Point<int> inPosition)
{
    if (inIndex < 0 || inIndex >= static_cast<int>(mPoints.size()))
        return;
    ConstrainPoint(inIndex, inPosition.x, inPosition.y);
    RebuildPaths();
}

void DeprecatedBasicCurveEditor::ConstrainPoint(int inIndex, int inX, int inY)
{
    const auto count = static_cast<int>(mPoints.size());
    if (inIndex < 0 || inIndex >= count)
        return;
    const int s = ScaledPointSize();
    const auto xOf = [this](int inI) { return mPoints[static_cast<size_t>(inI)]->getX(); };
    int minimum = 0;
    int maximum = 0;
    if (inIndex == 0)
        maximum = mFirstXFixed || count < 2 ? 0 : xOf(1);
    else if (inIndex == count - 1)
    {
        maximum = getWidth() - s;
        minimum = mLastXFixed ? maximum : xOf(inIndex - 1);
    }
    else
    {
        minimum = xOf(inIndex - 1);
        maximum = xOf(inIndex + 1);
    }
    const int x = std::min(std::max(inX, minimum), maximum);
    const int y = std::min(inY < 1 ? 0 : inY, getHeight() - s);
    mPoints[static_cast<size_t>(inIndex)]->setTopLeftPosition(x, y);
}

void DeprecatedBasicCurveEditor::RebuildPaths()
{
    std::vector<juce::Point<int>> centres;
    for (const auto& point : mPoints)
        centres.emplace_back(point->getX() + point->getWidth() / 2, point->getY() + point->getHeight() / 2);
    if (mGapSize > 0)
    {
        if (centres.size() < 2)
            return;
        const int g =
            static_cast<int>(static_cast<float>(mGapSize * getHeight()) / static_cast<float>(InitialHeight()));
        juce::Path stroke;
        for (size_t i = 0; i + 1 < centres.size(); ++i)
        {
            const juce::Point<float> a = centres[i].toFloat();
            const juce::Point<float> b = centres[i + 1].toFloat();
            const float d = a.getDistanceFrom(b);
            if (d <= 0.0f)
                continue;
            const juce::Point<float> t = (b - a) * (static_cast<float>(g) / d);
            const juce::Point<int> from = (a + t).toInt();
            const juce::Point<int> to = (b - t).toInt();
            stroke.startNewSubPath(from.toFloat());
            stroke.lineTo(to.toFloat());
        }
        if (stroke.isEmpty())
            return;
        mStrokePath = stroke;
    }
    else
    {
        mStrokePath.clear();
        for (size_t i = 0; i < centres.size(); ++i)
            i == 0 ? mStrokePath.startNewSubPath(centres[i].toFloat()) : mStrokePath.lineTo(centres[i].toFloat());
    }
    mFillPath.clear();
    if (!centres.empty())
    {
        const auto h = static_cast<float>(getHeight());
        const auto w = static_cast<float>(getWidth());
        mFillPath.startNewSubPath(0.0f, h);
        mFillPath.lineTo(0.0f, static_cast<float>(centres.front().y));
        for (const auto& centre : centres)
            mFillPath.lineTo(centre.toFloat());
        mFillPath.lineTo(w, static_cast<float>(centres.back().y));
        mFillPath.lineTo(w, h);
    }
    repaint();
}

void DeprecatedBasicCurveEditor::SetPoints(const std::vector<VelocityCurveFiles::CurvePoint>& inPoints)
{
    if (inPoints.size() > static_cast<size_t>(std::max(mMaxPoints, 0)))
        VELMORA_THROW_FILE("Velocity curve editor - Trying to load too many points");
    // The end points' constraints read their neighbour: a curve needs both ends.
    if (inPoints.size() < 2)
        VELMORA_THROW_FILE("Velocity curve editor - A curve needs at least 2 points");
    DeleteAllPoints();
    for (const auto& point : inPoints)
        AddPoint(std::clamp(UnitValueOrZero(point.mX), 0.0f, 1.0f), 1.0f - UnitValueOrZero(point.mY));
    for (size_t i = 0; i < mPoints.size(); ++i)
        ConstrainPoint(static_cast<int>(i), GetCorner(i).x, GetCorner(i).y);
    RebuildPaths();
}

std::vector<VelocityCurveFiles::CurvePoint> DeprecatedBasicCurveEditor::GetNormalisedPoints() const
{
    const int s = ScaledPointSize();
    const auto w = static_cast<float>(getWidth() - s);
    const auto h = static_cast<float>(getHeight() - s);
    std::vector<VelocityCurveFiles::CurvePoint> points;
    for (const auto& point : mPoints)
        points.push_back({w > 0.0f ? static_cast<float>(point->getX()) / w : 0.0f,
                          h > 0.0f ? 1.0f - static_cast<float>(point->getY()) / h : 0.0f});
    return points;
}

void DeprecatedBasicCurveEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    if (!inEvent.mods.isLeftButtonDown() || static_cast<int>(mPoints.size()) >= mMaxPoints || mPoints.empty())
        return;
    const auto s0 = static_cast<float>(mPoints.front()->getWidth());
    const float w = static_cast<float>(getWidth()) - s0;
    const float h = static_cast<float>(getHeight()) - s0;
    if (w <= 0.0f || h <= 0.0f)
        return;
    AddPoint((static_cast<float>(inEvent.x) - s0 * 0.5f) / w, (static_cast<float>(inEvent.y) - s0 * 0.5f) / h);
    mModified = true;
    for (size_t i = 0; i < mPoints.size(); ++i)
        ConstrainPoint(static_cast<int>(i), GetCorner(i).x, GetCorner(i).y);
    RebuildPaths();
}

void DeprecatedBasicCurveEditor::LayoutChildren()
{
    if (mPoints.empty())
        return;
    int side = static_cast<int>(static_cast<float>(mPointSize) * static_cast<float>(getHeight()) /
                                static_cast<float>(InitialHeight()));
    side += side % 2;
    const auto lastW = static_cast<float>(std::max(mLastBounds.getWidth(), 1));
    const auto lastH = static_cast<float>(std::max(mLastBounds.getHeight(), 1));
    for (auto& point : mPoints)
        point->setBounds(static_cast<int>(static_cast<float>(getWidth()) * static_cast<float>(point->getX()) / lastW),
                         static_cast<int>(static_cast<float>(getHeight()) * static_cast<float>(point->getY()) / lastH),
                         side, side);
    mLastBounds = getBounds();
    for (size_t i = 0; i < mPoints.size(); ++i)
        ConstrainPoint(static_cast<int>(i), GetCorner(i).x, GetCorner(i).y);
    RebuildPaths();
}

void DeprecatedBasicCurveEditor::PaintBackground(juce::Graphics& ioGraphics)
{
    const float scale = static_cast<float>(getHeight()) / static_cast<float>(InitialHeight());
    const juce::Colour colour = GetCurrentDrawable()->GetForeground().GetColour();
    CSingleton<ALookAndFeel>::GetInstance().StrokePathWithGlow(ioGraphics, mStrokePath, colour, 3.0f * scale,
                                                               30.0f * scale);
    const auto height = static_cast<float>(getHeight());
    ioGraphics.setGradientFill(
        juce::ColourGradient(colour.withAlpha(uint8_t{0}), 0.0f, height, ScaleAlpha(colour, 0.5f), 0.0f, 0.0f, false));
    if (!mFillPath.isEmpty())
        ioGraphics.fillPath(mFillPath);
}

// ---- The velocity curve editor ----

std::unique_ptr<DeprecatedVelocityCurveEditor> DeprecatedVelocityCurveEditor::CreateDeprecatedVelocityCurveEditor(
    const rapidxml::xml_node<>& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared)
{
    const std::vector<uint32_t> ids =
        ParameterList(DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param"));
    VelocityCurveEditor::CheckParameterList(ids);
    const BasicCurveEditor::Flags flags = BasicCurveEditor::ReadFlags(inNode);
    return std::make_unique<DeprecatedVelocityCurveEditor>(inName, flags.mSeqXAxisConstraint, flags.mFirstXAxisFixed,
                                                           flags.mLastXAxisFixed, flags.mGapSize,
                                                           ioShared.GetParameterControllerGenerator(), ids);
}

DeprecatedVelocityCurveEditor::DeprecatedVelocityCurveEditor(const std::string& inName, bool inSeqXConstraint,
                                                             bool inFirstXFixed, bool inLastXFixed, int inGapSize,
                                                             DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                                             const std::vector<uint32_t>& inParamIds)
    : DeprecatedBasicCurveEditor(inName, inSeqXConstraint, inFirstXFixed, inLastXFixed, inGapSize),
      IViewControlled(inGenerator, inParamIds, this),
      mCountId(inParamIds.at(kNotes)),
      mCurveIds(inParamIds.begin() + kNotes + 1, inParamIds.end())
{
    std::copy_n(inParamIds.begin(), kNotes, mNoteIds.begin());
    SetMaxPoints(static_cast<int>(mCurveIds.size() / 2));
}

DeprecatedVelocityCurveEditor::~DeprecatedVelocityCurveEditor()
{
    stopTimer();
}

void DeprecatedVelocityCurveEditor::InitAfterBuild()
{
    DeprecatedBasicCurveEditor::InitAfterBuild();
    UpdateFromParam(mCountId);
    for (const uint32_t id : mCurveIds)
        UpdateFromParam(id);
}

void DeprecatedVelocityCurveEditor::UpdateFromParam(uint32_t inParamId)
{
    if (const auto note = std::find(mNoteIds.begin(), mNoteIds.end(), inParamId); note != mNoteIds.end())
    {
        const float v = GetParamController(inParamId).GetValue();
        if (v > 0.0f && v <= 1.0f)
        {
            const auto k = static_cast<size_t>(note - mNoteIds.begin());
            mHitCounters[k] = kFreshHit;
            mHitVelocities[k] = v;
            startTimer(60);
        }
        return;
    }
    if (const auto curve = std::find(mCurveIds.begin(), mCurveIds.end(), inParamId); curve != mCurveIds.end())
    {
        const auto i = static_cast<size_t>(curve - mCurveIds.begin()) / 2;
        if (i >= mPoints.size())
            return;
        const int s = ScaledPointSize();
        const float x = UnitValueOrZero(GetParamController(mCurveIds[2 * i]).GetValue());
        const float y = UnitValueOrZero(GetParamController(mCurveIds[2 * i + 1]).GetValue());
        const juce::Point<int> target(static_cast<int>(static_cast<float>(getWidth() - s) * x),
                                      static_cast<int>(static_cast<float>(getHeight() - s) * (1.0f - y)));
        if (target == GetCorner(i))
            return;
        mPoints[i]->setTopLeftPosition(target);
        for (size_t j = 0; j < mPoints.size(); ++j)
            ConstrainPoint(static_cast<int>(j), GetCorner(j).x, GetCorner(j).y);
        RebuildPaths();
        return;
    }
    if (inParamId == mCountId)
    {
        // More points than curve parameters could neither be placed nor written.
        const int n = std::min(GetParamController(inParamId).GetIndex(), GetMaxPoints());
        if (n < 2 || n == static_cast<int>(mPoints.size()))
            return;
        ResetPoints();
        for (int j = 0; j < n - 2; ++j)
            AddPoint(1.0f, 1.0f);
        RebuildPaths();
    }
}

void DeprecatedVelocityCurveEditor::WritePointsToParams()
{
    const int maxPoints = GetMaxPoints();
    SetValueOf(mCountId, maxPoints == 0 ? 0.0f : static_cast<float>(mPoints.size()) / static_cast<float>(maxPoints),
               false);
    const auto points = GetNormalisedPoints();
    for (size_t i = 0; i < points.size() && 2 * i + 1 < mCurveIds.size(); ++i)
    {
        SetValueOf(mCurveIds[2 * i], points[i].mX, false);
        SetValueOf(mCurveIds[2 * i + 1], points[i].mY, false);
    }
}

void DeprecatedVelocityCurveEditor::MovePoint(int inIndex, juce::Point<int> inPosition)
{
    DeprecatedBasicCurveEditor::MovePoint(inIndex, inPosition);
    WritePointsToParams();
}

void DeprecatedVelocityCurveEditor::OnPointPressed(int inIndex, const juce::MouseEvent& inEvent)
{
    if (!inEvent.mods.isPopupMenu())
        return;
    DeprecatedBasicCurveEditor::OnPointPressed(inIndex, inEvent);
    WritePointsToParams();
}

void DeprecatedVelocityCurveEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    DeprecatedBasicCurveEditor::mouseDown(inEvent);
    // Every left press on the background sends the whole curve, a point added or not.
    if (inEvent.mods.isLeftButtonDown())
        WritePointsToParams();
}

void DeprecatedVelocityCurveEditor::timerCallback()
{
    if (!TickDown(mHitCounters))
        stopTimer();
    repaint();
}

std::optional<DeprecatedVelocityCurveEditor::HitLine> DeprecatedVelocityCurveEditor::GetHitLine(size_t inNote) const
{
    if (inNote >= kNotes || mHitCounters[inNote] <= 0 || mPoints.size() < 2)
        return std::nullopt;
    const int c = mHitCounters[inNote];
    const int n = getHeight() * PointSize() / InitialHeight();
    const float hf = static_cast<float>(n) * 0.5f;
    HitLine line;
    line.mAlpha = static_cast<float>(c) * 0.05f >= 1.0f
                      ? uint8_t{255}
                      : static_cast<uint8_t>(RoundHalfEven(static_cast<float>(c) * 12.75f));
    line.mX = static_cast<int>(static_cast<float>(getWidth() - n) * mHitVelocities[inNote] + static_cast<float>(n / 2));
    const auto x = static_cast<float>(line.mX);
    size_t j = mPoints.size() - 2;
    for (size_t k = 0; k + 1 < mPoints.size(); ++k)
        if (static_cast<float>(GetCorner(k + 1).x) + hf > x)
        {
            j = k;
            break;
        }
    const juce::Point<float> a = GetCorner(j).toFloat();
    const juce::Point<float> b = GetCorner(j + 1).toFloat();
    line.mY = b.x == a.x ? a.y + hf : a.y + hf + (b.y - a.y) * (x - (a.x + hf)) / (b.x - a.x);
    return line;
}

void DeprecatedVelocityCurveEditor::PaintBackground(juce::Graphics& ioGraphics)
{
    DeprecatedBasicCurveEditor::PaintBackground(ioGraphics);
    const auto height = static_cast<float>(getHeight());
    for (size_t note = 0; note < kNotes; ++note)
        if (const auto line = GetHitLine(note); line && line->mY < height)
        {
            ioGraphics.setColour(juce::Colour(0x00D3D3D3u).withAlpha(line->mAlpha));
            ioGraphics.fillRect(static_cast<float>(line->mX), line->mY, 1.0f, height - line->mY);
        }
}

} // namespace Velmora::JuceVelmoraLib

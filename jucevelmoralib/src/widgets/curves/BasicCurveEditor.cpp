#include "jucevelmoralib/src/widgets/curves/BasicCurveEditor.h"

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/curves/CurveBlocks.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/curves/BasicCurveEditor.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

int IntegerAttribute(const rapidxml::xml_node<>& inNode, const char* inName)
{
    // A decimal integer as atoi reads it; 0 when absent.
    const auto* attribute = inNode.first_attribute(inName);
    return attribute != nullptr ? xml_tools::AttributeAto<int>(*attribute) : 0;
}

} // namespace

BasicCurveEditor::Flags BasicCurveEditor::ReadFlags(const XmlNode& inNode)
{
    Flags flags;
    flags.mSeqXAxisConstraint = IntegerAttribute(inNode, "seqxaxisconstraint") == 1;
    flags.mFirstXAxisFixed = IntegerAttribute(inNode, "firstxaxisfixed") == 1;
    flags.mLastXAxisFixed = IntegerAttribute(inNode, "lastxaxisfixed") == 1;
    flags.mGapSize = IntegerAttribute(inNode, "gap-size");
    return flags;
}

std::unique_ptr<BasicCurveEditor> BasicCurveEditor::Create(const XmlNode& inNode, const std::string& inName)
{
    return std::make_unique<BasicCurveEditor>(inName, ReadFlags(inNode));
}

BasicCurveEditor::BasicCurveEditor(const std::string& inName, Flags inFlags) : SmartComponent(inName), mFlags(inFlags)
{
    mCurvePath.setUsingNonZeroWinding(true);
    mAreaPath.setUsingNonZeroWinding(true);
}

BasicCurveEditor::~BasicCurveEditor()
{
    DeleteAllPoints();
}

void BasicCurveEditor::DeleteAllPoints()
{
    for (auto& point : mPoints)
        removeChildComponent(point.get());
    mPoints.clear();
    mSelectedIndex = -1;
}

int BasicCurveEditor::ReferenceHeight() const
{
    if (mReferenceHeight > 0)
        return mReferenceHeight;
    return std::max(getHeight(), 1);
}

int BasicCurveEditor::CurrentPointSize() const
{
    return mPointSize * getHeight() / ReferenceHeight();
}

void BasicCurveEditor::InitAfterBuild()
{
    mReferenceHeight = getHeight();
    mReferenceBounds = getBounds();
    int width = 0;
    int height = 0;
    mPointSize = GetImageSize("bg-image", width, height) && width > 0 ? width : 50;
    ResetPoints();
}

void BasicCurveEditor::ResetPoints()
{
    DeleteAllPoints();
    AddPoint(0, 1);
    AddPoint(1, 0);
    for (size_t i = 0; i < mPoints.size(); ++i)
    {
        const juce::Point<int> centre = mPoints[i]->GetCentre();
        MovePoint(static_cast<int>(i), centre.x, centre.y);
    }
    UpdateCurve();
}

void BasicCurveEditor::Renumber()
{
    for (size_t i = 0; i < mPoints.size(); ++i)
        mPoints[i]->SetIndex(static_cast<int>(i));
}

int BasicCurveEditor::AddPoint(int inX, int inY)
{
    const std::string name = getName().toStdString() + std::to_string(mPoints.size());
    auto point = std::make_unique<DraggablePoint>(name, this, static_cast<int>(mPoints.size()), juce::Point<int>(), 26);
    const int side = CurrentPointSize();
    point->setSize(side, side);
    const float half = static_cast<float>(side) / 2.0f;
    point->setTopLeftPosition(static_cast<int>(static_cast<float>(inX) - half),
                              static_cast<int>(static_cast<float>(inY) - half));
    point->SetImageAttribute("bg-image", GetImageAttribute("bg-image"), true);
    point->SetImageAttribute("bg-image-hover", GetImageAttribute("bg-image-hover"), true);
    addAndMakeVisible(*point);
    const auto at = std::find_if(mPoints.begin(), mPoints.end(),
                                 [inX](const auto& inPoint) { return inPoint->GetCentre().x > inX; });
    const auto position = static_cast<int>(at - mPoints.begin());
    mPoints.insert(at, std::move(point));
    Renumber();
    return position;
}

void BasicCurveEditor::RemovePoint(int inIndex)
{
    if (inIndex <= 0 || inIndex >= static_cast<int>(mPoints.size()) - 1)
        return;
    removeChildComponent(mPoints[static_cast<size_t>(inIndex)].get());
    mPoints.erase(mPoints.begin() + inIndex);
    if (mSelectedIndex == inIndex)
        mSelectedIndex = -1;
    Renumber();
    UpdateCurve();
}

void BasicCurveEditor::MovePoint(int inIndex, int inX, int inY)
{
    const auto count = static_cast<int>(mPoints.size());
    if (inIndex < 0 || inIndex >= count)
        return;
    const int width = getWidth();
    const auto centreX = [this](int inAt) { return mPoints[static_cast<size_t>(inAt)]->GetCentre().x; };
    int low = 0;
    int high = width;
    if (inIndex == 0)
    {
        low = 0;
        high = mFlags.mFirstXAxisFixed ? 0 : (count > 1 ? centreX(1) : width);
    }
    else if (inIndex == count - 1)
    {
        low = mFlags.mLastXAxisFixed ? width : centreX(inIndex - 1);
        high = width;
    }
    else
    {
        low = centreX(inIndex - 1);
        high = centreX(inIndex + 1);
    }
    int x = std::max(inX, low);
    x = std::min(x, high);
    const int y = std::clamp(inY, 0, std::max(getHeight(), 0));
    mPoints[static_cast<size_t>(inIndex)]->SetCentrePosition({x, y});
}

void BasicCurveEditor::OnPointDragged(int inIndex, juce::Point<int> inCentre)
{
    if (inIndex > static_cast<int>(mPoints.size()))
        return;
    MovePoint(inIndex, inCentre.x, inCentre.y);
    UpdateCurve();
}

void BasicCurveEditor::OnPointPressed(int inIndex, const juce::MouseEvent& inEvent)
{
    if (!IsPopupMenuClick(inEvent.mods) || inIndex < 0 || inIndex >= static_cast<int>(mPoints.size()))
        return;
    RemovePoint(inIndex);
    UpdateCurve();
}

void BasicCurveEditor::PointDragged(DraggablePoint&, int inIndex, juce::Point<int> inCentre, const juce::MouseEvent&)
{
    OnPointDragged(inIndex, inCentre);
}

void BasicCurveEditor::PointPressed(DraggablePoint&, int inIndex, juce::Point<int>, const juce::MouseEvent& inEvent)
{
    OnPointPressed(inIndex, inEvent);
}

void BasicCurveEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    if (!inEvent.mods.isLeftButtonDown() || static_cast<int>(mPoints.size()) >= mMaxPoints)
        return;
    const int index = AddPoint(inEvent.x, inEvent.y);
    mSelectedIndex = index;
    DraggablePoint& point = *mPoints[static_cast<size_t>(index)];
    point.mouseDown(inEvent.getEventRelativeTo(&point));
    for (size_t i = 0; i < mPoints.size(); ++i)
    {
        const juce::Point<int> centre = mPoints[i]->GetCentre();
        MovePoint(static_cast<int>(i), centre.x, centre.y);
    }
    UpdateCurve();
}

void BasicCurveEditor::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    if (mSelectedIndex >= 0 && mSelectedIndex < static_cast<int>(mPoints.size()))
    {
        DraggablePoint& point = *mPoints[static_cast<size_t>(mSelectedIndex)];
        point.mouseDrag(inEvent.getEventRelativeTo(&point));
    }
}

void BasicCurveEditor::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    mSelectedIndex = -1;
}

void BasicCurveEditor::UpdateCurve()
{
    std::vector<juce::Point<float>> centres;
    for (const auto& point : mPoints)
        centres.push_back(point->GetCentre().toFloat());
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    if (mFlags.mGapSize > 0)
    {
        const int gap = mFlags.mGapSize * getHeight() / ReferenceHeight();
        if (centres.size() < 2)
            return;
        juce::Path segments;
        bool any = false;
        for (size_t i = 0; i + 1 < centres.size(); ++i)
        {
            const float distance = centres[i].getDistanceFrom(centres[i + 1]);
            if (distance == 0.0f)
                continue;
            const juce::Point<float> unit = (centres[i + 1] - centres[i]) / distance;
            const juce::Point<float> from = centres[i] + unit * static_cast<float>(gap);
            const juce::Point<float> to = centres[i + 1] - unit * static_cast<float>(gap);
            segments.startNewSubPath(std::trunc(from.x), std::trunc(from.y));
            segments.lineTo(std::trunc(to.x), std::trunc(to.y));
            any = true;
        }
        if (!any)
            return;
        mCurvePath = segments;
        mCurvePath.setUsingNonZeroWinding(true);
    }
    else
    {
        mCurvePath.clear();
        for (size_t i = 0; i < centres.size(); ++i)
            i == 0 ? mCurvePath.startNewSubPath(centres[i]) : mCurvePath.lineTo(centres[i]);
    }
    mAreaPath.clear();
    if (!centres.empty())
    {
        mAreaPath.startNewSubPath(0.0f, height);
        mAreaPath.lineTo(0.0f, centres.front().y);
        for (const auto& centre : centres)
            mAreaPath.lineTo(centre);
        mAreaPath.lineTo(width, centres.back().y);
        mAreaPath.lineTo(width, height);
    }
    repaint();
}

void BasicCurveEditor::LayoutChildren()
{
    if (mPoints.empty())
        return;
    int side = mPointSize * getHeight() / ReferenceHeight();
    side += side % 2;
    const float scaleX = mReferenceBounds.getWidth() > 0
                             ? static_cast<float>(getWidth()) / static_cast<float>(mReferenceBounds.getWidth())
                             : 1.0f;
    const float scaleY = mReferenceBounds.getHeight() > 0
                             ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceBounds.getHeight())
                             : 1.0f;
    for (auto& point : mPoints)
    {
        const juce::Point<int> centre = point->GetCentre();
        const float x = static_cast<float>(centre.x) * scaleX;
        const float y = static_cast<float>(centre.y) * scaleY;
        const float half = static_cast<float>(side) / 2.0f;
        point->setBounds(static_cast<int>(x - half), static_cast<int>(y - half), side, side);
    }
    mReferenceBounds = getBounds();
    for (size_t i = 0; i < mPoints.size(); ++i)
    {
        const juce::Point<int> centre = mPoints[i]->GetCentre();
        MovePoint(static_cast<int>(i), centre.x, centre.y);
    }
    UpdateCurve();
}

void BasicCurveEditor::PaintBackground(juce::Graphics& ioGraphics)
{
    const float f = static_cast<float>(getHeight()) / static_cast<float>(ReferenceHeight());
    const juce::Colour colour = GetCurrentDrawable()->GetForeground().GetColour();
    CSingleton<ALookAndFeel>::GetInstance().StrokePathWithGlow(ioGraphics, mCurvePath, colour, 3.0f * f, 30.0f * f);
    const float height = static_cast<float>(getHeight());
    ioGraphics.setGradientFill(
        juce::ColourGradient(colour.withAlpha(uint8_t{0}), 0.0f, height, ScaleAlpha(colour, 0.5f), 0.0f, 0.0f, false));
    ioGraphics.fillPath(mAreaPath);
}

// ---- The velocity curve editor ----

std::unique_ptr<VelocityCurveEditor> VelocityCurveEditor::Create(const XmlNode& inNode, const std::string& inName,
                                                                 DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const std::vector<uint32_t> ids = ParameterList(params);
    CheckParameterList(ids);
    return std::make_unique<VelocityCurveEditor>(inName, ReadFlags(inNode), ioShared.GetParameterControllerGenerator(),
                                                 ids);
}

void VelocityCurveEditor::CheckParameterList(const std::vector<uint32_t>& inIds)
{
    if (inIds.size() < kNotes + 1)
        VELMORA_THROW_FILE("Velocity curve editor - Not enough parameters: " + std::to_string(inIds.size()) + " for " +
                           std::to_string(kNotes + 1) + " at least");
    if ((inIds.size() - kNotes - 1) % 2 != 0)
        VELMORA_THROW_FILE("Velocity curve editor - Wrong number of curve parameters");
}

VelocityCurveEditor::VelocityCurveEditor(const std::string& inName, Flags inFlags,
                                         DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                         const std::vector<uint32_t>& inParamIds)
    : BasicCurveEditor(inName, inFlags), IViewControlled(inGenerator, inParamIds, this), mCountId(inParamIds.at(kNotes))
{
    std::copy_n(inParamIds.begin(), kNotes, mNoteIds.begin());
    for (size_t i = kNotes + 1; i + 1 < inParamIds.size(); i += 2)
        mCurveIds.emplace_back(inParamIds[i], inParamIds[i + 1]);
    SetMaxPoints(static_cast<int>(mCurveIds.size()));
}

VelocityCurveEditor::~VelocityCurveEditor()
{
    stopTimer();
}

void VelocityCurveEditor::InitAfterBuild()
{
    BasicCurveEditor::InitAfterBuild();
    UpdateFromParam(mCountId);
    for (const auto& [x, y] : mCurveIds)
    {
        UpdateFromParam(x);
        UpdateFromParam(y);
    }
}

void VelocityCurveEditor::SendValues()
{
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    if (width <= 0.0f || height <= 0.0f)
        return;
    const auto n = static_cast<float>(mCurveIds.size());
    SetValueOf(mCountId, n == 0.0f ? 0.0f : static_cast<float>(mPoints.size()) / n, true);
    for (size_t i = 0; i < mPoints.size() && i < mCurveIds.size(); ++i)
    {
        const juce::Point<int> centre = mPoints[i]->GetCentre();
        const float x = std::round(static_cast<float>(centre.x) * 127.0f / width) / 127.0f;
        const float y = std::round(127.0f - static_cast<float>(centre.y) * 127.0f / height) / 127.0f;
        SetValueOf(mCurveIds[i].first, x, true);
        SetValueOf(mCurveIds[i].second, y, true);
    }
}

void VelocityCurveEditor::UpdateFromParam(uint32_t inParamId)
{
    for (size_t note = 0; note < kNotes; ++note)
        if (mNoteIds[note] == inParamId)
        {
            const float v = GetParamController(inParamId).GetValue();
            if (v > 0.0f && v <= 1.0f)
            {
                mHitCounters[note] = kFreshHit;
                mHitVelocities[note] = v;
                startTimer(60);
            }
            break;
        }
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const auto valueOf = [this](uint32_t inId) { return UnitValueOrZero(GetParamController(inId).GetValue()); };
    for (size_t k = 0; k < 2 * mCurveIds.size(); ++k)
    {
        const auto& pair = mCurveIds[k / 2];
        if ((k % 2 == 0 ? pair.first : pair.second) != inParamId)
            continue;
        const size_t i = k / 2;
        if (i >= mPoints.size())
            break;
        float x = valueOf(pair.first);
        const float y = valueOf(pair.second);
        if (i == 0)
            x = 0.0f;
        if (i + 1 == mPoints.size())
            x = 1.0f;
        const juce::Point<int> target(static_cast<int>(width * x), static_cast<int>(height * (1.0f - y)));
        if (target != mPoints[i]->GetCentre())
        {
            mPoints[i]->SetCentrePosition(target);
            UpdateCurve();
        }
        break;
    }
    if (inParamId == mCountId)
    {
        // A count above the curve's pairs would read past them.
        const int count = std::min(GetParamController(inParamId).GetIndex(), static_cast<int>(mCurveIds.size()));
        if (count >= 2 && count != static_cast<int>(mPoints.size()))
        {
            DeleteAllPoints();
            for (int j = 0; j < count; ++j)
            {
                const auto& pair = mCurveIds[static_cast<size_t>(j)];
                AddPoint(static_cast<int>(width * valueOf(pair.first)),
                         static_cast<int>(height * (1.0f - valueOf(pair.second))));
            }
            for (size_t i = 0; i < mPoints.size(); ++i)
            {
                const juce::Point<int> centre = mPoints[i]->GetCentre();
                MovePoint(static_cast<int>(i), centre.x, centre.y);
            }
            UpdateCurve();
        }
    }
}

void VelocityCurveEditor::OnPointDragged(int inIndex, juce::Point<int> inCentre)
{
    if (inIndex <= static_cast<int>(mPoints.size()))
        BasicCurveEditor::OnPointDragged(inIndex, inCentre);
    SendValues();
}

void VelocityCurveEditor::OnPointPressed(int inIndex, const juce::MouseEvent& inEvent)
{
    if (!IsPopupMenuClick(inEvent.mods))
        return;
    if (inIndex < static_cast<int>(mPoints.size()))
        BasicCurveEditor::OnPointPressed(inIndex, inEvent);
    SendValues();
}

void VelocityCurveEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    BasicCurveEditor::mouseDown(inEvent);
    if (inEvent.mods.isLeftButtonDown())
        SendValues();
}

void VelocityCurveEditor::timerCallback()
{
    bool any = false;
    for (int& counter : mHitCounters)
    {
        if (counter >= 1 && counter <= kFreshHit)
            --counter;
        any = any || counter != 0;
    }
    if (!any)
        stopTimer();
    repaint();
}

void VelocityCurveEditor::PaintBackground(juce::Graphics& ioGraphics)
{
    BasicCurveEditor::PaintBackground(ioGraphics);
    if (mPoints.size() < 2)
        return;
    const int w = getWidth();
    const int h = getHeight();
    const int a = h * GetPointSizeReference() / ReferenceHeight();
    for (size_t note = 0; note < kNotes; ++note)
    {
        const int counter = mHitCounters[note];
        if (counter < 1)
            continue;
        const auto alpha = static_cast<uint8_t>(std::min(255.0f, std::round(static_cast<float>(counter) * 12.75f)));
        const int x = static_cast<int>(static_cast<float>(w - a) * mHitVelocities[note] + static_cast<float>(a / 2));
        size_t j = 1;
        while (j < mPoints.size() && mPoints[j]->GetCentre().x <= x)
            ++j;
        if (j == mPoints.size())
            j = mPoints.size() - 1;
        const juce::Point<float> p0 = mPoints[j - 1]->GetCentre().toFloat();
        const juce::Point<float> p1 = mPoints[j]->GetCentre().toFloat();
        const float y = p1.x == p0.x ? p0.y : p0.y + (p1.y - p0.y) * (static_cast<float>(x) - p0.x) / (p1.x - p0.x);
        if (y < static_cast<float>(h))
        {
            ioGraphics.setColour(juce::Colour(0x00D3D3D3u).withAlpha(alpha));
            ioGraphics.fillRect(static_cast<float>(x), y, 1.0f, static_cast<float>(h) - y);
        }
    }
}

} // namespace Velmora::JuceVelmoraLib

#include "jucevelmoralib/src/widgets/indicators/JoystickPath.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

namespace {

// Role texts in the order a name is tested against them.
constexpr std::array<std::pair<std::string_view, JoystickPath::Role>, 12> kRoleTexts = {{
    {"First Point X", JoystickPath::kX},
    {"First Point Y", JoystickPath::kY},
    {"First Point Rate Synced", JoystickPath::kRateSynced},
    {"First Point Rate UnSynced", JoystickPath::kRateUnsynced},
    {"Last Active Point Index", JoystickPath::kLastActive},
    {"Edited Point", JoystickPath::kEditedPoint},
    {"Edited X", JoystickPath::kEditedX},
    {"Edited Y", JoystickPath::kEditedY},
    {"Edited Rate Synced", JoystickPath::kEditedRateSynced},
    {"Edited Rate UnSynced", JoystickPath::kEditedRateUnsynced},
    {"Feedback Next Point", JoystickPath::kFeedbackNext},
    {"Feedback Position In Segment", JoystickPath::kFeedbackPosition},
}};

bool IsPerPoint(JoystickPath::Role inRole)
{
    return inRole <= JoystickPath::kRateUnsynced;
}

// Slot of a role: per-point roles take n slots each, then the single ones in table order.
size_t SlotOf(JoystickPath::Role inRole, int32_t inNbPoints, int32_t inPoint)
{
    const auto n = static_cast<size_t>(inNbPoints);
    if (IsPerPoint(inRole))
        return static_cast<size_t>(inRole) * n + static_cast<size_t>(inPoint);
    return 4 * n + static_cast<size_t>(inRole - JoystickPath::kLastActive);
}

} // namespace

std::vector<uint32_t> JoystickPath::SlotsFromNames(int32_t inNbPoints, const std::vector<std::string>& inNames,
                                                   const std::vector<uint32_t>& inIds)
{
    std::vector<uint32_t> slots(4 * static_cast<size_t>(inNbPoints) + 8, kUnbound);
    for (size_t i = 0; i < inNames.size() && i < inIds.size(); ++i)
        for (const auto& [text, role] : kRoleTexts)
            if (inNames[i].find(text) != std::string::npos)
            {
                if (IsPerPoint(role))
                    for (int32_t point = 0; point < inNbPoints; ++point)
                        slots[SlotOf(role, inNbPoints, point)] = inIds[i] + static_cast<uint32_t>(point);
                else
                    slots[SlotOf(role, inNbPoints, 0)] = inIds[i];
                break;
            }
    return slots;
}

std::unique_ptr<JoystickPath> JoystickPath::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    // An integer as written (decimal text), as atoi reads it.
    const int32_t count = reader.AtoNumber<int32_t>("nb-points", 0);
    // Fewer than two points leave the path nothing to travel and its index arithmetic nothing to divide by.
    if (count < 2)
        throw std::logic_error("JoystickPath nb-points must be 2 or more");
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    std::vector<uint32_t> slots = SlotsFromNames(count, params.mParamNames, params.mParamIds);
    for (int32_t point = 0; point < count; ++point)
        if (slots[SlotOf(kX, count, point)] == kUnbound || slots[SlotOf(kY, count, point)] == kUnbound)
            throw std::logic_error("JoystickPath mandatory X or Y param missing");
    if (slots[SlotOf(kFeedbackNext, count, 0)] == kUnbound || slots[SlotOf(kFeedbackPosition, count, 0)] == kUnbound)
        throw std::logic_error("JoystickPath mandatory feedback param missing");
    auto path =
        std::make_unique<JoystickPath>(count, inName, ioShared.GetParameterControllerGenerator(), std::move(slots));
    DraggablePoint::ReadStyleAttributes(*path, &inNode, ioShared);
    for (DraggablePoint* point : path->mPoints)
        point->ApplyStyle(path->mPointStyle);
    path->mMinPoints = reader.Integer("min-points", 1);
    if (reader.Has("pt-img-index"))
        path->SetImagePoint(reader.Integer("pt-img-index", 0), path->mPointStyle.mImagePath);
    path->mSegmentColour = reader.Colour("segment-color").value_or(path->mSegmentColour);
    return path;
}

JoystickPath::JoystickPath(int32_t inNbPoints, const std::string& inName,
                           DeclarativeUI::IParameterControllerGenerator* inGenerator, std::vector<uint32_t> inSlots)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inSlots, this),
      mNbPoints(inNbPoints),
      mSlots(std::move(inSlots))
{
    for (int32_t i = 0; i < mNbPoints; ++i)
    {
        auto point = std::make_unique<DraggablePoint>(std::to_string(i), this, i, juce::Point<int>(), 26);
        point->Hide();
        point->setSize(80, 80);
        point->SetColour(juce::Colour(kPointColour));
        addChildComponent(point.get());
        mPoints.push_back(AddSmartChild(std::move(point)));
    }
    RegisterSlot<void()>("ResetPath", DeclarativeUI::e_void_void, std::function<void()>([this] { ResetPath(); }));
    RegisterSlot<void()>("GenerateRandomPath", DeclarativeUI::e_void_void,
                         std::function<void()>([this] { GenerateRandomPath(); }));
    // A generator of its own: seeding the C library's one would change the host's random sequence.
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    mRandom = [engine] { return static_cast<uint32_t>((*engine)() >> 1); };
}

void JoystickPath::SetImagePoint(int32_t inIndex, const std::string& inImage)
{
    // An index past the points names the last one.
    auto& point = *mPoints[static_cast<size_t>(std::clamp(inIndex, 0, mNbPoints - 1))];
    point.SetDisplayImage(true);
    if (!inImage.empty())
        point.SetImageAttribute("bg-image", inImage, true);
}

uint32_t JoystickPath::SlotId(Role inRole, int32_t inPoint) const
{
    return mSlots[SlotOf(inRole, mNbPoints, inPoint)];
}

float JoystickPath::ValueOf(Role inRole, int32_t inPoint)
{
    const uint32_t id = SlotId(inRole, inPoint);
    return id == kUnbound ? 0.0f : GetParamController(id).GetValue();
}

int32_t JoystickPath::IndexOf(Role inRole)
{
    const uint32_t id = SlotId(inRole);
    // Indices past the points name the last one.
    return id == kUnbound ? 0 : std::clamp(GetParamController(id).GetIndex(), 0, mNbPoints - 1);
}

void JoystickPath::WriteValue(Role inRole, int32_t inPoint, float inValue, bool inNotify)
{
    if (const uint32_t id = SlotId(inRole, inPoint); id != kUnbound)
        SetValueOf(id, inValue, inNotify);
}

void JoystickPath::WriteIndex(Role inRole, int32_t inIndex)
{
    WriteValue(inRole, 0, static_cast<float>(inIndex) / static_cast<float>(mNbPoints - 1), true);
}

juce::Point<float> JoystickPath::CentreOf(int32_t inIndex) const
{
    const auto& point = *mPoints[static_cast<size_t>(inIndex)];
    return point.GetCentre().toFloat();
}

void JoystickPath::PlacePoint(int32_t inIndex)
{
    auto& point = *mPoints[static_cast<size_t>(inIndex)];
    const int s = GetPointSize();
    const float x = ClampPosition(ValueOf(kX, inIndex));
    const float y = ClampPosition(mInvertVertical ? 1.0f - ValueOf(kY, inIndex) : ValueOf(kY, inIndex));
    const int cx = static_cast<int>(static_cast<float>(s) / 2.0f + x * static_cast<float>(getWidth() - s));
    const int cy = static_cast<int>(static_cast<float>(s) / 2.0f + y * static_cast<float>(getHeight() - s));
    if (getWidth() > 0 && getHeight() > 0)
        point.SetRelativePosition({static_cast<float>(cx) / static_cast<float>(getWidth()),
                                   static_cast<float>(cy) / static_cast<float>(getHeight())});
    point.setTopLeftPosition(cx - point.getWidth() / 2, cy - point.getWidth() / 2);
}

void JoystickPath::LayoutChildren()
{
    const int s = GetPointSize();
    for (int32_t i = 0; i < mNbPoints; ++i)
    {
        mPoints[static_cast<size_t>(i)]->setSize(s, s);
        PlacePoint(i);
    }
    repaint();
}

void JoystickPath::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    const float scale = GetScale();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    if (mShowCross)
    {
        ioGraphics.setColour(juce::Colour(kPointColour).withAlpha(static_cast<uint8_t>(0x59)));
        ioGraphics.drawLine(w / 2.0f, 0.0f, w / 2.0f, h, 4.0f * scale);
        ioGraphics.drawLine(0.0f, h / 2.0f, w, h / 2.0f, 4.0f * scale);
    }
    ioGraphics.setColour(mSegmentColour);
    for (int32_t i = 0; i < mLastActive && i + 1 < mNbPoints; ++i)
        ioGraphics.drawLine(juce::Line<float>(CentreOf(i), CentreOf(i + 1)), 4.0f * scale);
    if (const auto dot = FeedbackDot())
    {
        const float d = mFeedbackDotSize * scale;
        ioGraphics.fillEllipse(dot->x - d / 2.0f, dot->y - d / 2.0f, d, d);
    }
}

std::optional<juce::Point<float>> JoystickPath::FeedbackDot() const
{
    const int32_t k = mFeedbackNext;
    const float p = mFeedbackPosition;
    if (k <= 0 || k >= mNbPoints || (k == 1 && p == 0.0f))
        return std::nullopt;
    return CentreOf(k) * p + CentreOf(k - 1) * (1.0f - p);
}

bool JoystickPath::RemovesLastPoint(const juce::ModifierKeys& inMods) const
{
    return IsPopupMenuClick(inMods) && IsBound(kLastActive) && mLastActive > mMinPoints - 1;
}

void JoystickPath::RemoveLastPoint()
{
    --mLastActive;
    WriteIndex(kLastActive, mLastActive);
    if (IsBound(kEditedPoint))
        WriteIndex(kEditedPoint, mLastActive);
}

void JoystickPath::PadClicked(juce::Point<float> inPosition, const juce::ModifierKeys& inMods)
{
    // Without "Last Active Point Index" the path cannot grow or shrink.
    if (!IsBound(kLastActive))
        return;
    if (RemovesLastPoint(inMods))
    {
        RemoveLastPoint();
        return;
    }
    if (!inMods.isLeftButtonDown() || mLastActive >= mNbPoints - 1)
        return;
    const auto s = static_cast<float>(GetPointSize());
    float x = (inPosition.x - s / 2.0f) / (static_cast<float>(getWidth()) - s);
    float y = (inPosition.y - s / 2.0f) / (static_cast<float>(getHeight()) - s);
    ++mLastActive;
    const int32_t added = mLastActive;
    if (IsBound(kEditedPoint))
        WriteIndex(kEditedPoint, added);
    WriteIndex(kLastActive, added);
    y = 1.0f - y;
    WriteValue(kX, added, ClampPosition(x), true);
    WriteValue(kY, added, ClampPosition(y), true);
}

void JoystickPath::mouseDown(const juce::MouseEvent& inEvent)
{
    PadClicked(inEvent.position, inEvent.mods);
}

void JoystickPath::PointPressed(DraggablePoint&, int inIndex, juce::Point<int>, const juce::MouseEvent& inEvent)
{
    // A control-click with no point left to remove is a left press like any other.
    if (RemovesLastPoint(inEvent.mods))
    {
        RemoveLastPoint();
        return;
    }
    if (inEvent.mods.isLeftButtonDown() && IsBound(kEditedPoint))
        WriteIndex(kEditedPoint, inIndex);
}

void JoystickPath::DragPoint(int inIndex, juce::Point<float> inCentre, bool inShift)
{
    if (inIndex < 0 || inIndex >= mNbPoints)
        return;
    const auto s = static_cast<float>(GetPointSize());
    float x = (inCentre.x - s / 2.0f) / (static_cast<float>(getWidth()) - s);
    float y = 1.0f - (inCentre.y - s / 2.0f) / (static_cast<float>(getHeight()) - s);
    const float x0 = ValueOf(kX, 0);
    const float y0 = ValueOf(kY, 0);
    if (inIndex != 0 && !inShift && std::abs(x0 - x) < kSnapDistance && std::abs(y0 - y) < kSnapDistance)
    {
        x = x0;
        y = y0;
    }
    else
    {
        x = ClampPosition(x);
        y = ClampPosition(y);
    }
    WriteValue(kX, inIndex, x, true);
    WriteValue(kY, inIndex, y, true);
}

void JoystickPath::PointDragged(DraggablePoint&, int inIndex, juce::Point<int> inCentre,
                                const juce::MouseEvent& inEvent)
{
    DragPoint(inIndex, inCentre.toFloat(), inEvent.mods.isShiftDown());
}

void JoystickPath::PointDoubleClicked(DraggablePoint&, int inIndex, const juce::MouseEvent&)
{
    if (inIndex != 0)
        return;
    WriteValue(kX, 0, 0.5f, true);
    WriteValue(kY, 0, 0.5f, true);
}

void JoystickPath::OnParamChanged(uint32_t inParamId)
{
    const auto found = std::find(mSlots.begin(), mSlots.end(), inParamId);
    if (inParamId == kUnbound || found == mSlots.end())
    {
        repaint();
        return;
    }
    const auto slot = static_cast<int32_t>(found - mSlots.begin());
    const int32_t n = mNbPoints;
    const auto copyWhenEdited = [&](int32_t inPoint, Role inFrom, Role inTo)
    {
        if (inPoint == mEdited && IsBound(inTo))
            WriteValue(inTo, 0, ValueOf(inFrom, inPoint), false);
    };
    if (slot < 4 * n)
    {
        const auto role = static_cast<Role>(slot / n);
        const int32_t point = slot % n;
        if (role == kX || role == kY)
            PlacePoint(point);
        copyWhenEdited(point, role, static_cast<Role>(kEditedX + role));
        repaint();
        return;
    }
    switch (static_cast<Role>(kLastActive + (slot - 4 * n)))
    {
    case kLastActive:
        mLastActive = std::max(IndexOf(kLastActive), mMinPoints - 1);
        mLastActive = std::min(mLastActive, n - 1);
        for (int32_t i = 0; i < n; ++i)
            mPoints[static_cast<size_t>(i)]->setVisible(i <= mLastActive);
        if (IsBound(kEditedPoint))
        {
            if (mLastActive == 0)
                WriteIndex(kEditedPoint, 0);
            else if (mEdited == 0)
                WriteIndex(kEditedPoint, 1);
        }
        break;
    case kEditedPoint:
    {
        const int32_t j = IndexOf(kEditedPoint);
        if (mLastActive == 0 && j != 0)
        {
            WriteIndex(kEditedPoint, 0);
            return;
        }
        if (mLastActive != 0 && j > mLastActive)
        {
            WriteIndex(kEditedPoint, mLastActive);
            return;
        }
        if (j == mEdited)
            break;
        mPoints[static_cast<size_t>(mEdited)]->SetPointSelected(false);
        mEdited = j;
        mPoints[static_cast<size_t>(mEdited)]->SetPointSelected(true);
        for (Role role : {kX, kY, kRateSynced, kRateUnsynced})
            copyWhenEdited(j, role, static_cast<Role>(kEditedX + role));
        break;
    }
    case kEditedX:
    case kEditedY:
    case kEditedRateSynced:
    case kEditedRateUnsynced:
    {
        const auto role = static_cast<Role>(kLastActive + (slot - 4 * n));
        WriteValue(static_cast<Role>(role - kEditedX), mEdited, ValueOf(role), true);
        break;
    }
    case kFeedbackNext:
        mFeedbackNext = IndexOf(kFeedbackNext);
        break;
    case kFeedbackPosition:
        mFeedbackPosition = ValueOf(kFeedbackPosition);
        break;
    default:
        break;
    }
    repaint();
}

void JoystickPath::ResetPath()
{
    if (!IsBound(kLastActive))
        return;
    WriteIndex(kLastActive, std::max(mMinPoints - 1, 0));
    for (Role role : {kRateUnsynced, kRateSynced})
        if (IsBound(role, 0))
        {
            const float value = GetParamController(SlotId(role, 0)).GetDefaultValue();
            for (int32_t i = 0; i < mNbPoints; ++i)
                WriteValue(role, i, value, false);
        }
}

void JoystickPath::GenerateRandomPath()
{
    if (!IsBound(kLastActive))
        return;
    const auto draw = [this] { return static_cast<float>(mRandom()) * (1.0f / 2147483648.0f); };
    const int32_t k = static_cast<int32_t>(mRandom() % static_cast<uint32_t>(mNbPoints - 1)) + 1;
    WriteIndex(kLastActive, k);
    for (int32_t i = 1; i <= k; ++i)
    {
        WriteValue(kX, i, draw(), true);
        WriteValue(kY, i, draw(), true);
        const float t = draw();
        WriteValue(kRateSynced, i, t, true);
        WriteValue(kRateUnsynced, i, t, true);
    }
}

} // namespace Velmora::JuceVelmoraLib

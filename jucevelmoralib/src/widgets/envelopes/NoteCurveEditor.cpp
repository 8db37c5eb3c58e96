#include "jucevelmoralib/src/widgets/envelopes/NoteCurveEditor.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/curves/CurveBlocks.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/NoteCurveEditor.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {
constexpr std::string_view kNoteCurveSource = VELMORA_LOCATION;

constexpr size_t kTimesOffset = 4;
constexpr size_t kLevelsOffset = kTimesOffset + 4 * NoteCurveGuiData::kMaxPoints;
constexpr size_t kTensionsOffset = kLevelsOffset + 4 * NoteCurveGuiData::kMaxPoints;
static_assert(kTensionsOffset + 4 * (NoteCurveGuiData::kMaxPoints - 1) == NoteCurveGuiData::kSize);
} // namespace

// ---- The record ----

std::array<uint8_t, NoteCurveGuiData::kSize> NoteCurveGuiData::Encode() const
{
    std::array<uint8_t, kSize> bytes{};
    WriteLittleEndianWord(bytes.data(), mCount);
    for (size_t i = 0; i < kMaxPoints; ++i)
    {
        WriteLittleEndianFloat(bytes.data() + kTimesOffset + 4 * i, mTimes[i]);
        WriteLittleEndianFloat(bytes.data() + kLevelsOffset + 4 * i, mLevels[i]);
        if (i + 1 < kMaxPoints)
            WriteLittleEndianFloat(bytes.data() + kTensionsOffset + 4 * i, mTensions[i]);
    }
    return bytes;
}

std::optional<NoteCurveGuiData> NoteCurveGuiData::Decode(const void* inData, size_t inSize, int inMaxPoints,
                                                         float inMaxTension, bool& outCountRepaired)
{
    outCountRepaired = false;
    if (inData == nullptr || inSize != kSize)
        return std::nullopt;
    const auto* bytes = static_cast<const uint8_t*>(inData);
    NoteCurveGuiData data;
    const uint32_t count = ReadLittleEndianWord(bytes);
    outCountRepaired = count < 2;
    const auto most = static_cast<uint32_t>(std::clamp(inMaxPoints, 2, static_cast<int>(kMaxPoints)));
    data.mCount = std::clamp(count, 2u, most);
    const float tensionLimit = std::isnan(inMaxTension) ? 0.0f : std::abs(inMaxTension);
    for (size_t i = 0; i < kMaxPoints; ++i)
    {
        data.mTimes[i] = UnitValueOrZero(ReadLittleEndianFloat(bytes + kTimesOffset + 4 * i));
        data.mLevels[i] = UnitValueOrZero(ReadLittleEndianFloat(bytes + kLevelsOffset + 4 * i));
        if (i + 1 < kMaxPoints)
        {
            const float tension = ReadLittleEndianFloat(bytes + kTensionsOffset + 4 * i);
            data.mTensions[i] = std::isnan(tension) ? 0.0f : std::clamp(tension, -tensionLimit, tensionLimit);
        }
    }
    return data;
}

// ---- Creation ----

std::unique_ptr<NoteCurveEditor> NoteCurveEditor::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared)
{
    return CreateEditorOverParamList<NoteCurveEditor>(inNode, inName, ioShared);
}

NoteCurveEditor::NoteCurveEditor(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                 const std::vector<uint32_t>& inParamIds)
    : IMultiPointEnvelopeEditor(inName),
      IViewControlled(inGenerator, inParamIds, this),
      mNoteParamIds(inParamIds.begin(),
                    inParamIds.begin() + static_cast<std::ptrdiff_t>(std::min(inParamIds.size(), kNotes))),
      mFlashCounters(kNotes, 0),
      mFlashHeights(kNotes, 0)
{
    mConstrainedLastPoint = true;
    mBipolar = true;
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

NoteCurveEditor::~NoteCurveEditor()
{
    stopTimer();
}

void NoteCurveEditor::InitFromXML(const DeclarativeUI::SParameterAttribute& inParams,
                                  const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared)
{
    IMultiPointEnvelopeEditor::InitFromXML(inParams, inNode, ioShared);
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    if (read.Has("send-to-processor"))
        mSendToProcessor = std::trunc(read.Double("send-to-processor", 1.0)) > 0.0;
    const size_t needed = mSendToProcessor ? kTablePosition + 1 : kShapePosition + 1;
    if (GetParamSlots().size() < needed)
        throw CException("Note curve editor - Wrong number of parameters", kNoteCurveSource, __LINE__);
    // The record holds 32 points.
    if (mMaxPoints > static_cast<int>(NoteCurveGuiData::kMaxPoints))
        throw CException("Note curve editor - max-points must not exceed 32", kNoteCurveSource, __LINE__);
    ConsumeGuiData(false);
}

DeclarativeUI::IParameterController* NoteCurveEditor::ControllerAtPosition(size_t inPosition)
{
    const std::vector<ParamSlot>& slots = GetParamSlots();
    if (inPosition >= slots.size() || slots[inPosition].mParamId == kNoParamId)
        return nullptr;
    return slots[inPosition].mController.get();
}

void NoteCurveEditor::ConsumeGuiData(bool inLog)
{
    DeclarativeUI::IParameterController* shape = ControllerAtPosition(kShapePosition);
    if (shape == nullptr)
        return;
    const DeclarativeUI::IParameterController::DataView view = shape->GetDataValue();
    bool repaired = false;
    const std::optional<NoteCurveGuiData> data =
        NoteCurveGuiData::Decode(view.mData, view.mSize, mMaxPoints, mMaxTension, repaired);
    if (inLog && (!data || repaired))
        VLOG_AT("preset", CLog::kError, "Note curve editor : corrupted preset data");
    // A record of the wrong size is not a shape: the points stay as they are.
    if (!data)
        return;
    mGuiData = *data;
    if (inLog)
        RebuildPoints(false);
}

// ---- Storage ----

int NoteCurveEditor::ReadNumPoints()
{
    return static_cast<int>(mGuiData.mCount);
}

float NoteCurveEditor::ReadPointTime(int inIndex)
{
    return inIndex >= 0 && inIndex < static_cast<int>(NoteCurveGuiData::kMaxPoints)
               ? mGuiData.mTimes[static_cast<size_t>(inIndex)]
               : 0.0f;
}

float NoteCurveEditor::ReadPointLevel(int inIndex)
{
    return inIndex >= 0 && inIndex < static_cast<int>(NoteCurveGuiData::kMaxPoints)
               ? mGuiData.mLevels[static_cast<size_t>(inIndex)]
               : 0.0f;
}

float NoteCurveEditor::ReadSegmentCurve(int inIndex)
{
    if (mMaxTension == 0.0f || inIndex < 0 || inIndex >= static_cast<int>(NoteCurveGuiData::kMaxPoints) - 1)
        return 0.0f;
    return (mMaxTension + mGuiData.mTensions[static_cast<size_t>(inIndex)]) / (2.0f * mMaxTension);
}

int NoteCurveEditor::Side() const
{
    return PointSide();
}

float NoteCurveEditor::PixelToTime(int inX, int /*inPreviousIndex*/)
{
    const int w = getWidth();
    return w > 0 ? static_cast<float>(inX) / static_cast<float>(w) : 0.0f;
}

float NoteCurveEditor::PixelToLevel(int inY)
{
    const int d = Side();
    const int range = getHeight() - d;
    // A point as tall as the editor leaves no room to move.
    if (range <= 0)
        return 0.0f;
    return static_cast<float>(inY - d / 2) / static_cast<float>(range);
}

int NoteCurveEditor::GetPointX(int inIndex)
{
    if (inIndex < 0 || inIndex >= mNumPoints)
        return 0;
    return static_cast<int>(static_cast<float>(getWidth()) * mTimes[static_cast<size_t>(inIndex)]);
}

int NoteCurveEditor::GetPointY(int inIndex)
{
    if (inIndex < 0 || inIndex >= mNumPoints)
        return 0;
    const int d = Side();
    return static_cast<int>(static_cast<float>(getHeight() - d) * mLevels[static_cast<size_t>(inIndex)] +
                            static_cast<float>(d / 2));
}

void NoteCurveEditor::WritePoint(int /*inIndex*/)
{
    WritePointsFrom(0);
}

void NoteCurveEditor::WriteSegmentCurve(int /*inIndex*/)
{
    WritePointsFrom(0);
}

void NoteCurveEditor::PointDragged(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inCentre,
                                   const juce::MouseEvent& inEvent)
{
    IMultiPointEnvelopeEditor::PointDragged(ioPoint, inIndex, inCentre, inEvent);
    WritePointsFrom(0);
}

void NoteCurveEditor::EmitPointMoved(int inIndex)
{
    if (inIndex < 0 || inIndex >= mNumPoints)
        return;
    const int segments = static_cast<int>(mSegments.size());
    const int modulo = mNumPoints - 1;
    // Moving a point moves the handles from the segment before it to the last one.
    if (modulo > 0)
    {
        if (inIndex == 0)
            for (int j = 0; j <= segments; ++j)
                PlaceSegmentHandle(j % modulo);
        else if (segments >= inIndex - 1)
            for (int j = inIndex; j <= segments; ++j)
                PlaceSegmentHandle(((j - 1) % modulo + modulo) % modulo);
    }
    mPointMovedSignal(inIndex);
}

void NoteCurveEditor::WritePointsFrom(int /*inIndex*/)
{
    NoteCurveGuiData data;
    const size_t count = mPoints.size();
    data.mCount = static_cast<uint32_t>(count);
    for (size_t i = 0; i < count && i < NoteCurveGuiData::kMaxPoints; ++i)
    {
        data.mTimes[i] = mTimes[i];
        data.mLevels[i] = mLevels[i];
        if (i < mSegments.size() && i + 1 < NoteCurveGuiData::kMaxPoints)
            data.mTensions[i] = mCurves[i] * 2.0f * mMaxTension - mMaxTension;
    }
    if (DeclarativeUI::IParameterController* shape = ControllerAtPosition(kShapePosition))
    {
        const std::array<uint8_t, NoteCurveGuiData::kSize> bytes = data.Encode();
        shape->SetDataValue(bytes.data(), bytes.size(), false);
    }
    if (count < 2 || !mSendToProcessor)
        return;
    if (DeclarativeUI::IParameterController* table = ControllerAtPosition(kTablePosition))
    {
        const std::array<float, kNotes> values = SampleTable();
        std::array<uint8_t, kTableSize> bytes{};
        for (size_t n = 0; n < kNotes; ++n)
            WriteLittleEndianFloat(bytes.data() + 4 * n, values[n]);
        table->SetDataValue(bytes.data(), bytes.size(), false);
    }
}

std::array<float, NoteCurveEditor::kNotes> NoteCurveEditor::SampleTable() const
{
    std::array<float, kNotes> table{};
    const auto h = static_cast<float>(getHeight());
    if (mPoints.empty() || h <= 0.0f)
        return table;
    struct Vertex
    {
        float mX;
        float mY;
    };
    std::vector<Vertex> vertices;
    for (const auto& point : mPoints)
        vertices.push_back({static_cast<float>(point->getX() + 16), static_cast<float>(point->getY() + 16)});
    const float step = static_cast<float>(getWidth()) * (1.0f / 127.0f);
    size_t a = 0;
    for (size_t n = 0; n < kNotes; ++n)
    {
        const auto u = static_cast<float>(static_cast<int>(static_cast<float>(n) * step));
        if (u < vertices.front().mX)
        {
            table[n] = 1.0f;
            continue;
        }
        while (a + 1 < vertices.size() && vertices[a + 1].mX <= u)
            ++a;
        // Right of the last vertex the curve keeps its last value.
        if (a + 1 >= vertices.size())
        {
            table[n] = 1.0f - vertices.back().mY / h;
            continue;
        }
        const Vertex& va = vertices[a];
        const Vertex& vb = vertices[a + 1];
        const float dx = vb.mX - va.mX;
        const float dy = vb.mY - va.mY;
        const float k = a < mSegments.size() ? mSegments[a]->mTension : 0.0f;
        const float f =
            k == 0.0f ? va.mY + dy * (u - va.mX) / dx : va.mY + dy * std::expm1((u - va.mX) * k / dx) / std::expm1(k);
        table[n] = 1.0f - f / h;
    }
    return table;
}

// ---- Parameters and markers ----

void NoteCurveEditor::UpdateFromParam(uint32_t inParamId)
{
    if (inParamId == kNoParamId)
        return;
    if (inParamId == GetParamIdFromIdx(static_cast<int32_t>(kShapePosition)))
    {
        ConsumeGuiData(true);
        return;
    }
    if (GetParamSlots().size() > kTablePosition && inParamId == GetParamIdFromIdx(static_cast<int32_t>(kTablePosition)))
        return;
    const auto found = std::find(mNoteParamIds.begin(), mNoteParamIds.end(), inParamId);
    if (found == mNoteParamIds.end())
        return;
    const auto n = static_cast<size_t>(found - mNoteParamIds.begin());
    DeclarativeUI::IParameterController* controller = ControllerAtPosition(n);
    const float v = controller != nullptr ? controller->GetValue() : 0.0f;
    if (v == 0.0f)
        return;
    // The value is truncated before it scales the height: only a full 1 gives a marker.
    mFlashHeights[n] = static_cast<int>(v) * getHeight();
    mFlashCounters[n] = kFlashTicks;
    if (!isTimerRunning())
        startTimer(kFlashPeriodMs);
    repaint();
}

void NoteCurveEditor::timerCallback()
{
    if (!TickDown(mFlashCounters))
        stopTimer();
    repaint();
}

void NoteCurveEditor::PaintBackground(juce::Graphics& ioGraphics)
{
    const int w = getWidth();
    const int h = getHeight();
    const auto fw = static_cast<float>(w);
    const auto fh = static_cast<float>(h);
    const juce::Font font = GetTextPart().GetScaledFont().withHeight(0.05f * fh);
    const juce::Colour text = GetTextColour();
    const juce::Colour grid =
        mSegmentColour.withAlpha(static_cast<juce::uint8>(std::min(255, (mSegmentColour.getAlpha() + 1) / 2)));
    const int labelY = static_cast<int>(0.87f * fh);
    const int labelSide = static_cast<int>(0.083f * fh);
    ioGraphics.setFont(font);
    ioGraphics.setColour(text);
    ioGraphics.drawText("C-2", static_cast<int>(fw * 0.01f), labelY, labelSide, labelSide,
                        juce::Justification::bottomLeft, false);
    const float dashes[] = {2.0f, 2.0f};
    for (int k = 1; k <= 10; ++k)
    {
        const int x = static_cast<int>(std::floor(fw * static_cast<float>(12 * k) / 127.0f));
        ioGraphics.setColour(grid);
        ioGraphics.drawDashedLine(juce::Line<float>(static_cast<float>(x), 0.0f, static_cast<float>(x), fh), dashes, 2,
                                  1.0f);
        ioGraphics.setColour(text);
        ioGraphics.drawText("C" + juce::String(k - 2), static_cast<int>(fw * 0.01f + static_cast<float>(x)), labelY,
                            labelSide, labelSide, juce::Justification::bottomLeft, false);
    }
    for (size_t n = 0; n < kNotes; ++n)
    {
        const int c = mFlashCounters[n];
        if (c <= 0)
            continue;
        const float top = static_cast<float>(h - mFlashHeights[n]) + 0.5f;
        const int centre = static_cast<int>(fw * static_cast<float>(n) / 127.0f);
        for (int d = -4; d <= 4; ++d)
        {
            const float a = std::clamp(
                std::pow(static_cast<float>(c) * 0.01f * static_cast<float>(std::abs(d) + 5), 2.0f), 0.0f, 1.0f);
            const juce::Colour colour =
                mSegmentColour.withAlpha(static_cast<juce::uint8>(juce::roundToInt(a * 255.0f)));
            const auto x = static_cast<float>(centre + d);
            if (top < fh)
            {
                ioGraphics.setColour(colour);
                ioGraphics.fillRect(x, top, 1.0f, fh - top);
            }
            if (top > 0.0f)
            {
                ioGraphics.setGradientFill(
                    juce::ColourGradient(colour, x, top, colour.withAlpha(0.0f), x, 0.0f, false));
                ioGraphics.fillRect(x, 0.0f, 1.0f, top);
            }
        }
    }
    PaintEnvelope(ioGraphics);
}

} // namespace Velmora::JuceVelmoraLib

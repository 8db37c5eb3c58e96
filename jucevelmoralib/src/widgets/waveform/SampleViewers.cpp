#include "jucevelmoralib/src/widgets/waveform/SampleViewers.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/waveform/SampleViewers.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {
constexpr float kEmptyMinimum = std::numeric_limits<float>::max();
constexpr float kEmptyMaximum = -std::numeric_limits<float>::max();
} // namespace

const DeclarativeUI::SlotRow<ISampleViewer> ISampleViewer::kSlots[] = {
    {"NewZoom", &ISampleViewer::NewZoomSlot},
    {"ListenSlot", &ISampleViewer::OnListenSlot},
    {"SetCurveColor", &ISampleViewer::SetCurveColorSlot},
};

ISampleViewer::ISampleViewer(const std::string& inName, MultiSampleMemory* inMemory, int64_t inSlot)
    : SmartComponent(inName), Listener(inMemory, inSlot)
{
    using namespace DeclarativeUI;
    mCurveColour.mNormal = juce::Colour(0xFFFFFFFFu);
    RegisterSignal("ZoomChanged", e_void_double_double, &mZoomChanged);
    RegisterSignal("LengthChanged", e_void_double, &mLengthChanged);
    RegisterSignal("SampleLength", e_void_int, &mSampleLength);
    RegisterSignal("SampleLengthAndSR", e_void_double_double, &mSampleLengthAndSR);
    DeclarativeUI::RegisterSlots(*this, kSlots);
    SetRendersOpenGL(true);
}

// ---- Slots ----

void ISampleViewer::NewZoomSlot(double inLength, double inStart)
{
    NewZoom(inLength, inStart);
}

void ISampleViewer::OnListenSlot(int inSlot)
{
    ListenSlot(inSlot);
}

void ISampleViewer::SetCurveColorSlot(const std::string& inText)
{
    SetCurveColor(inText);
}

ISampleViewer::~ISampleViewer() = default;

const SampleData* ISampleViewer::CurrentData() const
{
    if (mMemory == nullptr || mListenedSlot < 0)
        return nullptr;
    return mMemory->GetSampleData(static_cast<uint64_t>(mListenedSlot));
}

void ISampleViewer::OnSampleChanged(int64_t /*inSlot*/)
{
    mZoomStart = 0.0;
    mZoomEnd = 1.0;
    mRebuild = true;
    mZoomChanged(1.0, 0.0);
    const SampleData* data = CurrentData();
    if (data != nullptr && data->mChannelCount != 0)
    {
        const auto frames = static_cast<int32_t>(std::min<uint64_t>(data->mFrameCount, 2147483647u));
        mLengthChanged(static_cast<double>(static_cast<float>(frames) / data->mSampleRate));
        mSampleLength(frames);
        mSampleLengthAndSR(static_cast<double>(frames), static_cast<double>(data->mSampleRate));
    }
    else
    {
        mSampleLength(0);
        mSampleLengthAndSR(0.0, 1.0);
    }
    repaint();
    TriggerOpenGLRepaint();
}

void ISampleViewer::NewZoom(double inLength, double inStart)
{
    mZoomStart = inStart;
    mZoomEnd = inStart + inLength;
    mRebuild = true;
}

void ISampleViewer::ListenSlot(int inSlot)
{
    // Below -1 there is no slot and no "every slot": ignored.
    if (mMemory == nullptr || inSlot < -1)
        return;
    mMemory->RemoveListener(this, mListenedSlot);
    mListenedSlot = inSlot;
    mMemory->AddListener(this, mListenedSlot);
    OnSampleChanged(mListenedSlot);
}

void ISampleViewer::SetCurveColor(const std::string& inText)
{
    const juce::Colour colour = DeclarativeUI::ColourFromSlotText(inText);
    const bool changed = colour != mCurveColour.mNormal;
    mCurveColour.mNormal = colour;
    if (changed && mCurveColour.mOwner != nullptr)
        repaint();
    TriggerOpenGLRepaint();
}

void ISampleViewer::GetMargins(float& outHorizontal, float& outVertical, float /*inWidth*/, float /*inHeight*/)
{
    outHorizontal = 0.0f;
    outVertical = 0.0f;
}

void ISampleViewer::InitAfterBuild()
{
    mRebuild = true;
}

void ISampleViewer::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    GetMargins(mHorizontalMargin, mVerticalMargin, width, height);
    mInnerWidth = width - 2.0f * mHorizontalMargin;
    mInnerHeight = height - 2.0f * mVerticalMargin;
    mRebuild = true;
}

void ISampleViewer::SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared)
{
    mCurveColour.InitFromXML("curve-color", inNode, inStyle, ioShared, this);
}

void ISampleViewer::RebuildColumns()
{
    for (auto& columns : mColumns)
        columns.clear();
    const SampleData* found = CurrentData();
    static const SampleData sEmpty;
    const SampleData& data = found != nullptr ? *found : sEmpty;
    int width = static_cast<int>(mInnerWidth);
    if (data.mChannelCount == 0 || width < 0)
        width = 0;
    const auto frames = static_cast<double>(data.mFrameCount);
    const double span = (mZoomEnd - mZoomStart) * frames;
    const int count = span > 0.0 ? width : 0;
    const int channels = data.mChannelCount == 2 ? 2 : 1;
    const float step = count > 0 ? static_cast<float>(span / count) : 1.0f;
    const auto size = static_cast<int64_t>(data.mFrameCount);
    // Indices stay inside the sample whatever window "NewZoom" gave.
    const auto clampIndex = [size](float inPosition) -> int64_t
    {
        if (!(inPosition > 0.0f))
            return 0;
        return inPosition >= static_cast<float>(size) ? size : static_cast<int64_t>(inPosition);
    };
    for (int c = 0; c < channels && count > 0; ++c)
    {
        const std::vector<float>& samples = c == 0 ? data.mFirst : data.mSecond;
        const MinMaxOverview& overview = c == 0 ? data.mFirstOverview : data.mSecondOverview;
        const auto available = static_cast<int64_t>(std::min<size_t>(samples.size(), static_cast<size_t>(size)));
        std::vector<WaveformColumn>& columns = mColumns[static_cast<size_t>(c)];
        columns.resize(static_cast<size_t>(count));
        float p = static_cast<float>(mZoomStart * frames);
        if (step >= 1.0f)
        {
            int64_t i0 = clampIndex(p);
            for (int j = 0; j < count; ++j)
            {
                p += step;
                const int64_t i1 = std::max(i0, clampIndex(p));
                const auto range = overview.Range(samples.data(), static_cast<size_t>(available),
                                                  static_cast<size_t>(std::min(i0, available)),
                                                  static_cast<size_t>(std::min(i1, available)));
                columns[static_cast<size_t>(j)] = {static_cast<float>(j), range.first, range.second};
                i0 = i1;
            }
        }
        else
        {
            const auto at = [&](int64_t inIndex)
            { return inIndex >= 0 && inIndex < available ? samples[static_cast<size_t>(inIndex)] : 0.0f; };
            for (int j = 0; j < count; ++j)
            {
                const float floorP = std::floor(p);
                const auto i = std::isfinite(floorP) ? static_cast<int64_t>(floorP) : int64_t{-2};
                const float t = p - floorP;
                const float ym1 = at(i - 1), y0 = at(i), y1 = at(i + 1), y2 = at(i + 2);
                const float c1 = (y1 - ym1) / 2.0f;
                const float c2 = (ym1 + y1) / 2.0f - y0;
                const float c3 = 4.5f * (y1 - y0) - 1.5f * (y2 - ym1);
                const float c4 = 2.5f * (y2 - ym1) - 7.5f * (y1 - y0);
                const float c5 = (ym1 - y2) + 3.0f * (y1 - y0);
                const float value = y0 + t * (c1 + t * (c2 + t * (c3 + t * (c4 + t * c5))));
                columns[static_cast<size_t>(j)] = {static_cast<float>(j), value, value};
                p += step;
            }
        }
    }
    BuildWaveform(mColumns);
    mRebuild = false;
}

void ISampleViewer::RenderOpenGLWithinParentContext()
{
    if (mRebuild)
        RebuildColumns();
    GL().Ortho(0.0, getWidth(), 0.0, getHeight(), -1.0, 1.0);
    DrawBeforeWaveform();
    DrawWaveform();
    DrawAfterWaveform();
}

void SampleViewer::GetMargins(float& outHorizontal, float& outVertical, float /*inWidth*/, float inHeight)
{
    outHorizontal = 0.0f;
    outVertical = 0.05f * inHeight;
}

void SampleViewer::BuildWaveform(const std::array<std::vector<WaveformColumn>, 2>& inColumns)
{
    const float half = mInnerHeight / 2.0f;
    const float centre = static_cast<float>(getHeight()) / 2.0f;
    const float s = GetScale();
    for (size_t c = 0; c < 2; ++c)
    {
        const auto& columns = inColumns[c];
        std::vector<float>& outline = mOutlines[c];
        const size_t n = columns.size();
        outline.resize(4 * n);
        for (size_t k = 0; k < n; ++k)
        {
            const float top = columns[k].mMaximum * half + centre;
            const float bottom = std::min(top - 4.0f * s, columns[k].mMinimum * half + centre);
            const float x = mHorizontalMargin + columns[k].mX;
            outline[2 * k] = x;
            outline[2 * k + 1] = top;
            outline[2 * (2 * n - 1 - k)] = x;
            outline[2 * (2 * n - 1 - k) + 1] = bottom;
        }
    }
}

void SampleViewer::DrawWaveform()
{
    const juce::Rectangle<float> area(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    for (const auto& outline : mOutlines)
        if (!outline.empty())
            OpenGLGraphicalUtility::FillPath(outline, area, GetCurveColour(), juce::gl::GL_TRIANGLE_FAN);
}

void DiscreteSampleViewer::SetBarGeometry(float inWidth, float inPadding)
{
    if (!(inWidth > 0.0f) || !(inPadding >= 0.0f))
        VELMORA_THROW_FILE("DiscreteSampleViewer " + getName().toStdString() +
                           ": bar-width must be positive and bar-padding positive or null");
    mBarWidth = inWidth;
    mBarPadding = inPadding;
}

void DiscreteSampleViewer::SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle,
                                               DeclarativeUI::SShared& ioShared)
{
    ISampleViewer::SetWidgetAttributes(inNode, inStyle, ioShared);
    if (inNode == nullptr)
        return;
    const WidgetAttributeReader reader(*inNode, inStyle, ioShared);
    SetBarGeometry(reader.Number("bar-width", 6.0f), reader.Number("bar-padding", 4.0f));
}

void DiscreteSampleViewer::LayoutChildren()
{
    ISampleViewer::LayoutChildren();
    RebuildTemplate();
}

void DiscreteSampleViewer::RebuildTemplate()
{
    const float w = mBarWidth * GetScale();
    const float h = w / 2.0f;
    const float r = std::min(h - 1.1920929e-7f, std::max(0.0f, GetRoundedCornersSize()));
    const int n = r > 0.0f ? static_cast<int>(std::ceil(r / 2.0f)) + 1 : 0;
    mTemplate.clear();
    mTemplate.reserve(static_cast<size_t>(4 * (n + 1)));
    const std::array<juce::Point<float>, 4> starts{{{0.0f, 1.0f}, {-1.0f, 0.0f}, {0.0f, -1.0f}, {1.0f, 0.0f}}};
    const std::array<juce::Point<float>, 4> centres{{{r, h - r}, {r, r - h}, {w - r, r - h}, {w - r, h - r}}};
    const float turn = n > 0 ? juce::MathConstants<float>::halfPi / static_cast<float>(n) : 0.0f;
    const float cosine = std::cos(turn);
    const float sine = std::sin(turn);
    for (size_t a = 0; a < 4; ++a)
    {
        juce::Point<float> direction = starts[a];
        for (int i = 0; i <= n; ++i)
        {
            mTemplate.push_back(centres[a] + direction * r);
            direction = {direction.x * cosine - direction.y * sine, direction.x * sine + direction.y * cosine};
        }
    }
    mRebuild = true;
}

size_t DiscreteSampleViewer::GetBarCount() const noexcept
{
    const size_t perBar = mTemplate.size() * 3 * 2;
    return perBar == 0 ? 0 : mBarVertices.size() / perBar;
}

void DiscreteSampleViewer::BuildWaveform(const std::array<std::vector<WaveformColumn>, 2>& inColumns)
{
    if (mTemplate.empty())
        RebuildTemplate();
    const float s = GetScale();
    const float w = mBarWidth * s;
    const float pad = mBarPadding * s;
    const float pitch = w + pad;
    const auto n = static_cast<float>(inColumns[0].size());
    const auto bars = static_cast<size_t>((n + pad) / pitch);
    const size_t points = mTemplate.size();
    mBarVertices.resize(bars * points * 3 * 2);
    const float radius = (mInnerHeight - w) / 2.0f;
    const auto height = static_cast<float>(getHeight());
    size_t v = 0;
    for (size_t i = 0; i < bars; ++i)
    {
        const auto first = static_cast<size_t>(static_cast<float>(i) * pitch);
        const auto last = static_cast<size_t>(std::min(static_cast<float>(i + 1) * pitch, n));
        float minimum = kEmptyMinimum;
        float maximum = kEmptyMaximum;
        for (const auto& columns : inColumns)
            for (size_t c = first; c < last && c < columns.size(); ++c)
            {
                minimum = std::min(minimum, columns[c].mMinimum);
                maximum = std::max(maximum, columns[c].mMaximum);
            }
        const float x0 = static_cast<float>(i) * pitch + mHorizontalMargin;
        const float cy = (height + minimum * radius + maximum * radius) / 2.0f;
        const float e = (maximum * radius - minimum * radius) / 2.0f;
        const juce::Point<float> centre{x0 + w / 2.0f, cy};
        const auto place = [&](juce::Point<float> inPoint) {
            return juce::Point<float>{inPoint.x + x0, inPoint.y + cy + (inPoint.y >= 0.0f ? e : -e)};
        };
        for (size_t k = 0; k < points; ++k)
        {
            const juce::Point<float> a = place(mTemplate[(k + points - 1) % points]);
            const juce::Point<float> b = place(mTemplate[k]);
            for (const juce::Point<float>& vertex : {centre, a, b})
            {
                mBarVertices[v++] = vertex.x;
                mBarVertices[v++] = vertex.y;
            }
        }
    }
}

void DiscreteSampleViewer::FillCurveColour()
{
    OpenGLGraphicalUtility::FillRect({0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight())},
                                     GetCurveColour());
}

void DiscreteSampleViewer::DrawWaveform()
{
    if (mBarVertices.empty())
        return;
    OpenGLGraphicalUtility::StencilFillPolygon(
        mBarVertices.data(), static_cast<int>(mBarVertices.size() / 2), 0, 0, [this] { FillCurveColour(); },
        juce::gl::GL_TRIANGLES);
}

} // namespace Velmora::JuceVelmoraLib

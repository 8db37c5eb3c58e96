#pragma once

// Widgets drawing one slot of a multi-sample memory with OpenGL: the base reduces the visible part
// of the sample to one (minimum, maximum) column per pixel (interpolating when fewer frames than
// pixels show), publishes the length and zoom, and follows "NewZoom"; the outline viewer fills the
// columns' outline, the discrete viewer a row of rounded bars. The rebuild happens at the first
// drawing after a change; the drawing reads the memory under the message thread's lock.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/Skin/ComponentFX.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/waveform/MultiSampleMemory.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

struct WaveformColumn
{
    float mX = 0.0f;
    float mMinimum = 0.0f;
    float mMaximum = 0.0f;
};

class ISampleViewer : public DeclarativeUI::SmartComponent, public MultiSampleMemory::Listener
{
public:
    ISampleViewer(const std::string& inName, MultiSampleMemory* inMemory, int64_t inSlot);
    ~ISampleViewer() override;

    void OnSampleChanged(int64_t inSlot) override;
    virtual void BuildWaveform(const std::array<std::vector<WaveformColumn>, 2>& inColumns) = 0;
    virtual void DrawWaveform() = 0;
    virtual void DrawBeforeWaveform() {}
    virtual void DrawAfterWaveform() {}
    virtual void GetMargins(float& outHorizontal, float& outVertical, float inWidth, float inHeight);

    void InitAfterBuild() override;
    void LayoutChildren() override;
    void SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared) override;
    void RenderOpenGLWithinParentContext() override;

    void NewZoom(double inLength, double inStart);
    void ListenSlot(int inSlot);
    void SetCurveColor(const std::string& inText);
    // The columns of the current zoom, then BuildWaveform; what the drawing does when flagged.
    void RebuildColumns();

    const std::array<std::vector<WaveformColumn>, 2>& GetColumns() const noexcept { return mColumns; }
    bool NeedsRebuild() const noexcept { return mRebuild; }
    juce::Colour GetCurveColour() const { return mCurveColour.GetColour(); }
    StateColours& GetCurveColours() noexcept { return mCurveColour; }

protected:
    // The listened slot's data, none when the memory has none for it.
    const SampleData* CurrentData() const;

    float mHorizontalMargin = 0.0f;
    float mVerticalMargin = 0.0f;
    float mInnerHeight = 0.0f;
    float mInnerWidth = 0.0f;
    std::array<std::vector<WaveformColumn>, 2> mColumns;
    StateColours mCurveColour;
    bool mRebuild = true;
    double mZoomStart = 0.0;
    double mZoomEnd = 1.0;
    boost::signals2::signal<void(double, double)> mZoomChanged;
    boost::signals2::signal<void(double)> mLengthChanged;
    boost::signals2::signal<void(int)> mSampleLength;
    boost::signals2::signal<void(double, double)> mSampleLengthAndSR;

private:
    // Slots.
    void NewZoomSlot(double inLength, double inStart);
    void OnListenSlot(int inSlot);
    void SetCurveColorSlot(const std::string& inText);

    static const DeclarativeUI::SlotRow<ISampleViewer> kSlots[];
};

class SampleViewer : public ISampleViewer
{
public:
    using ISampleViewer::ISampleViewer;

    void GetMargins(float& outHorizontal, float& outVertical, float inWidth, float inHeight) override;
    void BuildWaveform(const std::array<std::vector<WaveformColumn>, 2>& inColumns) override;
    void DrawWaveform() override;

    // x, y pairs of each channel's outline.
    const std::array<std::vector<float>, 2>& GetOutlines() const noexcept { return mOutlines; }

private:
    std::array<std::vector<float>, 2> mOutlines;
};

class DiscreteSampleViewer : public ISampleViewer
{
public:
    using ISampleViewer::ISampleViewer;

    void LayoutChildren() override;
    void SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared) override;
    void BuildWaveform(const std::array<std::vector<WaveformColumn>, 2>& inColumns) override;
    void DrawWaveform() override;
    virtual void FillCurveColour();

    // Throws for a width of 0 or below or a negative padding: the bar count divides by them.
    void SetBarGeometry(float inWidth, float inPadding);
    // x, y pairs, three vertices per triangle.
    const std::vector<float>& GetBarVertices() const noexcept { return mBarVertices; }
    const std::vector<juce::Point<float>>& GetBarEndTemplate() const noexcept { return mTemplate; }
    size_t GetBarCount() const noexcept;

private:
    void RebuildTemplate();

    std::vector<float> mBarVertices;
    std::vector<juce::Point<float>> mTemplate;
    float mBarWidth = 6.0f;
    float mBarPadding = 4.0f;
};

} // namespace Velmora::JuceVelmoraLib

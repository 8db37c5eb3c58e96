#pragma once

// The waveform of one sample file whose path is a data parameter's value: the file is read at the
// next tick of a timer (a burst of changes reads the last path once), its length and window are
// published, and the curve grows in over 11 frames. Drawn with OpenGL as min/max columns, or as a
// polyline of samples when fewer frames than pixels show, with a soft glow.

#include "jucevelmoralib/src/core/Samples/SampleOverview.h"
#include "jucevelmoralib/src/core/Samples/SndfileWrapper.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class SampleWaveformViewer : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::IViewControlled,
                             public juce::MultiTimer
{
public:
    SampleWaveformViewer(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                         uint32_t inParamId);
    ~SampleWaveformViewer() override;

    // The creator of "samplewaveformviewer".
    static std::unique_ptr<SampleWaveformViewer> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                        DeclarativeUI::SShared& ioShared);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void RenderOpenGLWithinParentContext() override;
    void LayoutChildren() override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(inParamId); }
    virtual void UpdateFromParam(uint32_t inParamId);
    void timerCallback(int inTimerId) override;
    virtual bool OpenSampleFile(const std::string& inPath, SndfileWrapper& ioFile);
    virtual double ReadAllFrames(SndfileWrapper& ioFile, std::vector<float>& outValues);
    virtual bool LoadSample(const std::string& inPath);

    void NewZoom(double inWidth, double inStart);
    void BuildWaveformGeometry();

    const std::vector<float>& GetValues() const noexcept { return mValues; }
    double GetLength() const noexcept { return mLength; }
    int GetMode() const noexcept { return mMode; }
    const std::vector<juce::Point<float>>& GetPoints() const noexcept { return mPoints; }
    const std::vector<float>& GetTops() const noexcept { return mTops; }
    const std::vector<float>& GetBottoms() const noexcept { return mBottoms; }
    float GetAnimationPosition() const noexcept { return mAnimation; }
    float GetAmplitude() const noexcept { return mAmplitude; }
    const std::string& GetLoadedPath() const noexcept { return mLoadedPath; }

    juce::Colour mCurveColour{0x00000000u};
    juce::Colour mGlowColour{0x00000000u};

private:
    void EmitLengths();

    SndfileWrapper mFile;
    std::string mPendingPath;
    std::string mLoadedPath;
    std::vector<float> mValues;
    MinMaxOverview mOverview;
    double mLength = 0.0;
    double mStart = 0.0;
    double mEnd = 1.0;
    float mAnimation = 1.0f;
    float mAmplitude = 1.0f;
    bool mZoomPending = true;
    std::vector<juce::Point<float>> mPoints;
    std::vector<float> mTops;
    std::vector<float> mBottoms;
    int mMode = 0;
    bool mDirty = true;
    boost::signals2::signal<void(double, double)> mZoomChanged;
    boost::signals2::signal<void(double)> mLengthChanged;
    boost::signals2::signal<void(int)> mSampleLength;
    boost::signals2::signal<void(double, double)> mSampleLengthAndSR;
    boost::signals2::signal<void(int)> mEmptySample;
    boost::signals2::signal<void()> mClickOnEmptyWaveform;
};

} // namespace Velmora::JuceVelmoraLib

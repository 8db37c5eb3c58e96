#pragma once

// The recent history of a value the engine feeds back through a data parameter, kept compressed
// (collinear samples merged) on the message thread and drawn by a shader in the OpenGL pass over a
// grid painted by JUCE.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class FeedbackTracer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    using XmlNode = rapidxml::xml_node<>;
    static constexpr size_t kMaxVertices = 1024;

    struct Point
    {
        float mCount = 0.0f; // samples covered since the previous point
        float mValue = 0.0f;
    };

    FeedbackTracer(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                   const std::vector<uint32_t>& inParamIds);
    static std::unique_ptr<FeedbackTracer> Create(const XmlNode& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);

    void InitAfterBuild() override;
    void OnParamChanged(uint32_t inParamId) override;
    // Re-created or re-bound controllers: the main parameter's history no longer continues.
    void OnParamIdChanged(int32_t inIndex, uint32_t inParamId) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void RenderOpenGLWithinParentContext() override;
    bool RegisterSlotImpl(const std::string& inName) override;

    // The history update with a block of samples; true when a new frame was asked for.
    bool AddSamples(const std::vector<float>& inSamples);
    // The vertices of the curve (x, y pairs in the upward OpenGL coordinates).
    std::vector<float> ComputeVertices() const;
    float Ordinate(float inValue) const;

    const std::deque<Point>& GetHistory() const noexcept { return mHistory; }
    size_t GetTotal() const noexcept { return mTotal; }
    size_t GetHistorySize() const noexcept { return mHistorySize; }
    float GetFlatValue() const noexcept { return mFlatValue; }
    bool IsBipolar() const noexcept { return mBipolar; }

private:
    // Slots, registered when a connection first asks for them.
    void SetFeedbackColor(const std::string& inText);
    void SetBipolar(int inOn);
    void SetUnipolar(int inOn);
    void ShowFeedback(int inOn);

    static const DeclarativeUI::SlotRow<FeedbackTracer> kSlots[];

    void RemoveFromFront(size_t inExcess);
    float Thickness() const;

    juce::Colour mFeedbackColour{0xffff0000u};
    juce::Colour mCentreColour{0x00ffffffu};
    juce::Colour mGridColour{0x00ffffffu};
    juce::Colour mGraduationColour{0x00ffffffu};
    float mLineThickness = 1.0f;
    bool mThicknessRelativeToWidth = true;
    float mGlowSize = 0.0f;
    bool mPretty = true;
    bool mPrettyDoubleGradient = false;
    bool mBipolar = false;
    bool mShowFeedback = true;
    bool mWithAlpha = false;
    bool mWithAlphaDoubleGradient = false;
    bool mGraduationGradient = false;
    bool mPulse = false;
    unsigned mColumns = 1;
    unsigned mRows = 1;
    bool mIsByteData = false;
    size_t mHistorySize = 0;
    size_t mTotal = 0;
    std::deque<Point> mHistory;
    float mFlatValue = -1.0f;
    float mElapsed = 0.0f;
    float mPhase = 0.0f;
    std::chrono::steady_clock::time_point mLastFrame;
    std::vector<float> mVertices; // the last frame's pairs and the upload's padding
};

} // namespace Velmora::JuceVelmoraLib

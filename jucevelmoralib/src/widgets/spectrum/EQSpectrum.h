#pragma once

// A spectrum with filter response curves drawn over it ("eq_spectrum"). The mode is fixed at
// creation: engine-sent curves (feedback), a computed three-band equaliser (force-eq), a computed
// low-pass/high-pass pair (force-filter) or a band-pass outline (simple-hp-lp); the last three
// show control points the mouse drags. Everything but the OpenGL pass runs on the message thread;
// the pass runs inside the root's locked frame, so it sees the vectors whole.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/widgets/spectrum/Spectrum.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// A colour fading over a number of rendered frames; step -1 when no fade runs.
struct ColourFade
{
    juce::uint32 from = 0;
    juce::uint32 current = 0;
    juce::uint32 target = 0;
    int32_t frames = 1;
    int32_t step = -1;
    int32_t easing = 0; // an Easing::EasingType

    bool IsRunning() const noexcept { return step != -1; }
    // Restarts towards the colour from what is drawn now; a fade already aimed there carries on.
    void AimAt(juce::uint32 inColour) noexcept;
    // Every field at the colour, no fade running.
    void SetAt(juce::uint32 inColour) noexcept;
    // One rendered frame of a running fade; the frame after the last step lands on the target.
    void Step() noexcept;
};

class EQSpectrum : public Spectrum
{
public:
    enum CurveType
    {
        kFeedback = 0,
        kForceEq = 1,
        kForceFilter = 2,
        kSimpleHpLp = 3
    };
    static constexpr float kHitRadius = 20.0f;

    EQSpectrum(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
               std::vector<uint32_t> inStreamIds);
    ~EQSpectrum() override;
    // Null when "filter-curve-type" names no mode.
    static std::unique_ptr<EQSpectrum> Create(const XmlNode& inNode, const std::string& inName,
                                              DeclarativeUI::SShared& ioShared);
    void ReadAttributes(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared,
                        size_t inNumStreams) override;

    void InitAfterBuild() override;
    bool RegisterSlotImpl(const std::string& inName) override;
    void UpdateFromParam(uint32_t inParamId) override;
    void timerCallback() override;
    void LayoutChildren() override;
    void GetParameterInfos(std::vector<DeclarativeUI::ParameterInfo>& outInfos) override;
    // The second query: the selected point's frequency with its value text as the view formats it.
    void GetParameterDescriptionInfos(std::vector<DeclarativeUI::ParameterInfo>& outInfos) override;

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;

    void PaintBackground(juce::Graphics& ioGraphics) override;
    void RenderOpenGLWithinParentContext() override;

    // The computed curve of the force modes from the parameters as they are now.
    void RecomputeCurve();
    size_t GetNumFilters() const noexcept { return mFeedbackParamIds.size(); }
    size_t GetNumControlPoints() const noexcept;
    // A control point in component units, y from the bottom edge.
    juce::Point<float> GetControlPoint(size_t inPoint);
    // The first control point within reach of a position (pixels from the top left), in the mode's order.
    std::optional<size_t> HitControlPoint(juce::Point<int> inPosition);
    // The dB legend of the curves' range.
    std::vector<SpectrumDbLabel> GetLegendLabels() const;

    int GetCurveType() const noexcept { return mCurveType; }
    const std::vector<uint32_t>& GetFeedbackParamIds() const noexcept { return mFeedbackParamIds; }
    uint32_t GetResolutionParamId() const noexcept { return mResolutionParamId; }
    uint32_t GetEditedBandParamId() const noexcept { return mEditedBandParamId; }
    const std::array<uint32_t, 9>& GetForceEqParamIds() const noexcept { return mForceEqParamIds; }
    const std::array<uint32_t, 4>& GetForceFilterParamIds() const noexcept { return mForceFilterParamIds; }
    const std::array<uint32_t, 2>& GetHpLpParamIds() const noexcept { return mHpLpParamIds; }
    const std::vector<uint32_t>& GetStreamParamIds() const noexcept { return mStreamParamIds; }
    const std::vector<float>& GetFilterCurve(size_t inFilter) const { return mFilterCurves.at(inFilter); }
    const std::vector<juce::Point<float>>& GetFilterPoints(size_t inFilter) const { return mFilterPoints.at(inFilter); }
    bool IsFilterDisplayed(size_t inFilter) const { return mFilterDisplayed.at(inFilter); }
    bool IsFilterValid(size_t inFilter) const { return mFilterValid.at(inFilter); }
    juce::Colour GetFilterColour(size_t inFilter) const { return juce::Colour(mFilterColours.at(inFilter)); }
    float GetFilterThickness(size_t inFilter) const { return mFilterThickness.at(inFilter); }
    const ColourFade& GetFilterFade(size_t inFilter) const { return mFilterFades.at(inFilter); }
    const ColourFade& GetFillFade() const noexcept { return mFillFade; }
    const std::vector<std::pair<size_t, size_t>>& GetFillPairs() const noexcept { return mFillPairs; }
    juce::Colour GetFillColour() const noexcept { return juce::Colour(mFillColour); }
    juce::Colour GetControlPointsColour() const noexcept { return juce::Colour(mControlPointsColour); }
    juce::Colour GetSelectedPointBorderColour() const noexcept { return juce::Colour(mSelectedPointBorderColour); }
    float GetFilterMinDb() const noexcept { return mFilterMinDb; }
    float GetFilterMaxDb() const noexcept { return mFilterMaxDb; }
    bool IsCurveDirty() const noexcept { return mCurveDirty; }
    bool UsesSimpleCirclePoints() const noexcept { return mSimpleCirclePoints; }
    bool ResetsFrequency() const noexcept { return mResetFrequency; }
    bool HasRightClickControl() const noexcept { return mRightClickControl; }
    int32_t GetDraggedPoint() const noexcept { return mDraggedPoint; }
    int32_t GetEditedBand() const noexcept { return mEditedBand; }
    juce::Point<int> GetLastMouse() const noexcept { return mLastMouse; }

private:
    // Slots, registered when a connection first asks for them.
    void DisplayFilter(int inNumber, int inShow);
    void SetFilterdB(bool inTop, int inDb);
    void SetFilterMindB(int inDb);
    void SetFilterMaxdB(int inDb);
    void FillBetweenFilters(const std::string& inPair, int inAdd);
    void SetFillBetweenFiltersColor(const std::string& inColour);
    void SetFilterColor(const std::string& inColour, int inNumber);
    void SetColourOf(juce::uint32& ioColour, const std::string& inColour);
    void SetControlPointsColor(const std::string& inColour);
    void SetFilterControlSelectedPointBorderColor(const std::string& inColour);

    static const DeclarativeUI::SlotRow<EQSpectrum> kSlots[];

    struct PointParams
    {
        uint32_t frequency = kNoParamId;
        uint32_t vertical = kNoParamId; // gain or resonance; none in simple-hp-lp
        uint32_t shape = kNoParamId;    // curve or Q, force-eq only
    };

    void SizeFilters(size_t inCount);
    PointParams ParamsOfPoint(size_t inPoint) const;
    // The frequency parameter of the selected point of simple-hp-lp; none otherwise.
    uint32_t SelectedFrequencyParam() const noexcept;
    // One record of that point, its frequency formatted here or as its parameter shows it; none
    // without a selected point.
    void AnswerSelectedPoint(std::vector<DeclarativeUI::ParameterInfo>& outInfos, bool inFormatted);
    bool IsModeParam(uint32_t inParamId) const;
    float PlainValue(uint32_t inParamId);
    float NormalisedValue(uint32_t inParamId);
    float PositionOf(uint32_t inParamId, float inPlain);
    float FrequencyShare(float inFrequency) const;
    float CurveHeight(float inDb) const noexcept;
    void Write(uint32_t inParamId, float inNormalised, bool inNotify);
    void Reset(uint32_t inParamId);
    // A 0-based filter from a slot's filter number; nothing (and a log line) outside 1 … n.
    std::optional<size_t> FilterIndex(int inNumber, const char* inSlot) const;
    void DrawControlPoints();

    std::vector<uint32_t> mFeedbackParamIds;
    uint32_t mResolutionParamId = kNoParamId;
    uint32_t mEditedBandParamId = kNoParamId;
    std::vector<std::vector<float>> mFilterCurves;
    std::vector<std::vector<float>> mFilterVertices;
    std::vector<std::vector<juce::Point<float>>> mFilterPoints;
    std::vector<juce::uint32> mFilterColours;
    juce::uint32 mControlPointsColour = 0xFFFFFFFFu;
    juce::uint32 mSelectedPointFillColour = 0xFF555555u;
    juce::uint32 mSelectedPointBorderColour = 0xFF555555u;
    std::vector<bool> mFilterDisplayed;
    std::vector<bool> mFilterValid;
    float mFilterMinDb = -30.0f;
    float mFilterMaxDb = 20.0f;
    std::vector<float> mFilterThickness;
    juce::uint32 mLegendColour = 0xFFFFE4C4u;
    std::vector<std::pair<size_t, size_t>> mFillPairs;
    juce::uint32 mFillColour = 0xFFFFE4C4u;
    int mCurveType = kFeedback;
    std::array<uint32_t, 9> mForceEqParamIds{};
    std::array<uint32_t, 4> mForceFilterParamIds{};
    std::array<uint32_t, 2> mHpLpParamIds{};
    bool mCurveDirty = false;
    std::vector<juce::uint8> mFillAlphas;
    std::vector<ColourFade> mFilterFades;
    ColourFade mFillFade;
    bool mRightClickControl = false;
    juce::Point<int> mDragOffset{0, 0};
    juce::Point<int> mLastMouse{-100, -100};
    int32_t mDraggedPoint = -1;
    int32_t mEditedBand = -1;
    bool mSimpleCirclePoints = false;
    bool mResetFrequency = true;
    // The frequencies the computed curve is evaluated at, and the simple-hp-lp outline's strip.
    std::vector<float> mCurveFrequencies;
    std::vector<juce::Point<float>> mOutline;
    std::vector<float> mOutlineVertices;
};

} // namespace Velmora::JuceVelmoraLib

#pragma once

// A multi-segment curve over the 128 MIDI notes (a keyboard-tracking shape). The whole shape is one
// 384-byte data parameter; every edit writes it and, unless "send-to-processor" is off, a 128-entry
// per-note table sampled from the drawn curve. Each note's activity parameter flashes a fading marker
// at its position. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/widgets/envelopes/IMultiPointEnvelopeEditor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Velmora::JuceVelmoraLib
{

// The shape record, little-endian: count, 32 times, 32 levels (0 top, 1 bottom), 31 tensions.
struct NoteCurveGuiData
{
    static constexpr size_t kMaxPoints = 32;
    static constexpr size_t kSize = 384;

    uint32_t mCount = 0;
    std::array<float, kMaxPoints> mTimes{};
    std::array<float, kMaxPoints> mLevels{};
    std::array<float, kMaxPoints - 1> mTensions{};

    std::array<uint8_t, kSize> Encode() const;
    // A record of exactly kSize bytes, repaired: the count within [2, inMaxPoints], times and levels
    // within 0..1, tensions within the largest tension, NaN read as 0. Empty for another size.
    // outCountRepaired tells that the count was below 2.
    static std::optional<NoteCurveGuiData> Decode(const void* inData, size_t inSize, int inMaxPoints,
                                                  float inMaxTension, bool& outCountRepaired);
};

class NoteCurveEditor : public IMultiPointEnvelopeEditor, public DeclarativeUI::IViewControlled, private juce::Timer
{
public:
    static constexpr size_t kNotes = 128;
    static constexpr size_t kShapePosition = 128;
    static constexpr size_t kTablePosition = 129;
    static constexpr size_t kTableSize = kNotes * sizeof(float);
    static constexpr int kFlashTicks = 20;
    static constexpr int kFlashPeriodMs = 60;

    // "notecurveeditor".
    static std::unique_ptr<NoteCurveEditor> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared);
    NoteCurveEditor(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                    const std::vector<uint32_t>& inParamIds);
    ~NoteCurveEditor() override;

    void InitFromXML(const DeclarativeUI::SParameterAttribute& inParams, const rapidxml::xml_node<>& inNode,
                     DeclarativeUI::SShared& ioShared) override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(inParamId); }
    void UpdateFromParam(uint32_t inParamId);

    int ReadNumPoints() override;
    float ReadPointTime(int inIndex) override;
    float ReadPointLevel(int inIndex) override;
    float ReadSegmentCurve(int inIndex) override;
    float PixelToTime(int inX, int inPreviousIndex) override;
    float PixelToLevel(int inY) override;
    int GetPointX(int inIndex) override;
    int GetPointY(int inIndex) override;
    void WritePoint(int inIndex) override;
    void WriteNumPoints() override {}
    void WriteSegmentCurve(int inIndex) override;
    void PointDragged(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void EmitPointMoved(int inIndex) override;
    void WritePointsFrom(int inIndex) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;

    // The per-note table of the drawn curve: 1 at the top, 0 at the bottom.
    std::array<float, kNotes> SampleTable() const;
    void timerCallback() override;

    const NoteCurveGuiData& GetGuiData() const noexcept { return mGuiData; }
    const std::vector<int>& GetFlashCounters() const noexcept { return mFlashCounters; }
    const std::vector<int>& GetFlashHeights() const noexcept { return mFlashHeights; }
    bool IsSendingToProcessor() const noexcept { return mSendToProcessor; }
    bool IsFading() const { return isTimerRunning(); }

private:
    void ConsumeGuiData(bool inLog);
    int Side() const;
    DeclarativeUI::IParameterController* ControllerAtPosition(size_t inPosition);

    NoteCurveGuiData mGuiData;
    std::vector<uint32_t> mNoteParamIds;
    std::vector<int> mFlashCounters;
    std::vector<int> mFlashHeights;
    bool mSendToProcessor = true;
};

} // namespace Velmora::JuceVelmoraLib

#pragma once

// Time rulers over a musical grid: the maximum time counts steps, a bar is R steps (the resolution)
// and a beat a quarter of a bar. Grid lines run down the whole component and labels read
// bar.beat.step; finer levels appear as the ruler widens with the zoom. The controlled ruler takes
// R from a seven-valued parameter, the syncable one switches between the plain graduation and the
// grid on its first parameter. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/widgets/waveform/TimeRuler.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class SyncedTimeRuler : public TimeRuler
{
public:
    // The resolutions a grid supports, in the controlled ruler's parameter order.
    static constexpr std::array<int32_t, 7> kResolutions{32, 24, 16, 12, 8, 6, 4};
    static bool IsSupportedResolution(int32_t inResolution);
    // The level (0 bar start .. 4 finest) of a step and its label, for a supported resolution.
    static int32_t LevelOf(int32_t inStep, int32_t inResolution);
    static std::string StepLabel(int32_t inStep, int32_t inResolution);

    SyncedTimeRuler(const std::string& inName, int32_t inRulerHeight, float inDefaultZoom, int32_t inLength,
                    int32_t inResolution);

    // The creator of "syncedtimeruler": one of the three classes, by the node's parameters.
    static std::unique_ptr<TimeRuler> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                             DeclarativeUI::SShared& ioShared);

    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;

    // Recomputes which label and line levels fit the current width.
    void UpdateLevels();
    int32_t GetResolution() const noexcept { return mResolution; }
    int32_t GetLength() const noexcept { return mLength; }
    const std::array<bool, 5>& GetLabelLevels() const noexcept { return mLabelLevels; }
    const std::array<bool, 5>& GetLineLevels() const noexcept { return mLineLevels; }

protected:
    void PaintGrid(juce::Graphics& ioGraphics);

    int32_t mResolution;
    int32_t mLength;
    std::array<bool, 5> mLabelLevels{};
    std::array<bool, 5> mLineLevels{};
};

class SyncedTimeRulerControlled : public SyncedTimeRuler, public DeclarativeUI::IViewControlled
{
public:
    SyncedTimeRulerControlled(const std::string& inName, int32_t inRulerHeight, float inDefaultZoom, int32_t inLength,
                              DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId);
    void OnParamChanged(uint32_t inParamId) override;
};

class SyncableTimeRuler : public SyncedTimeRuler, public DeclarativeUI::IViewControlled
{
public:
    SyncableTimeRuler(const std::string& inName, int32_t inRulerHeight, float inDefaultZoom, int32_t inLength,
                      int32_t inResolution, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                      const std::vector<uint32_t>& inParamIds);
    void OnParamChanged(uint32_t inParamId) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    bool IsSynced() const noexcept { return mSynced; }

private:
    std::vector<uint32_t> mParamIds;
    bool mSynced = false;
};

} // namespace Velmora::JuceVelmoraLib

#pragma once

// The response screens: one FilterScreenOf<Row> over the filter-screen base per filter, each row
// giving its tag, its extra parameter names, its modes and its formula (FilterResponses.h). A row
// keeps its own state; the template forwards the base's hooks to it.

#include "jucevelmoralib/src/widgets/filterScreen/IFilterScreen.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

class AttributeReader;

// A screen's mode names and their numbers, looked up exactly (case-sensitive).
using ModeNameMap = std::map<std::string, int32_t, std::less<>>;

// What a row does not override: no options, no slot, the base's drag parameters.
struct FilterRow
{
    struct Options
    {
        bool mWithQ = false;
        bool mSlotModeOnly = false;
    };
    void Attach(IFilterScreen& /*ioScreen*/) {}
    void BeforeScreenAttributes(IFilterScreen& /*ioScreen*/, const AttributeReader& /*inOwn*/) {}
    void AfterScreenAttributes(IFilterScreen& /*ioScreen*/) {}
    bool RegisterSlot(IFilterScreen& /*ioScreen*/, const std::string& /*inName*/) { return false; }
    uint32_t HorizontalDrag(const IFilterScreen& inScreen) const
    {
        return inScreen.IFilterScreen::GetHorizontalDragParam();
    }
    uint32_t VerticalDrag(const IFilterScreen& inScreen) const
    {
        return inScreen.IFilterScreen::GetVerticalDragParam();
    }
};

struct MultiModeBiquadRow : FilterRow
{
    static constexpr std::string_view kTag = "filterscreen_multimode";
    static constexpr std::array<const char*, 3> kNames{"Type", "Family", "Slope"};
    static constexpr bool kReadsWithQ = true;
    static constexpr bool kReadsSlotModeOnly = true;

    explicit MultiModeBiquadRow(const Options& inOptions);
    void BeforeScreenAttributes(IFilterScreen& ioScreen, const AttributeReader& inOwn);
    bool RegisterSlot(IFilterScreen& ioScreen, const std::string& inName);
    void OnParam(IFilterScreen& ioScreen, uint32_t inParamId, bool& ioRecompute);
    void Compute(IFilterScreen& ioScreen, const std::vector<float>& inF, std::vector<float>& ioLevels);
    // Throws "Unknown filter mode " + name for a name not in the table; the mode stays.
    void SelectMode(IFilterScreen& ioScreen, const std::string& inName);
    float SectionQ(const IFilterScreen& inScreen) const noexcept;

    ModeNameMap mModeByName;
    int32_t mMode = 1;
    int32_t mType = 0;
    int32_t mSlope = 0;
    MappingTools::PotardMappingVariant mQMapping;
    bool mWithQ = false;
    bool mSlotModeOnly = false;

private:
    void Install(IFilterScreen& ioScreen, int32_t inMode);
};

struct FormantFilterRow : FilterRow
{
    static constexpr std::string_view kTag = "filterscreen_formant";
    static constexpr std::array<const char*, 5> kNames{"FreqShift", "FreqShift_Cont", "Q", "Q_Cont", "Vowel"};
    static constexpr bool kReadsWithQ = false;
    static constexpr bool kReadsSlotModeOnly = false;

    explicit FormantFilterRow(const Options& /*inOptions*/) {}
    void OnParam(IFilterScreen& ioScreen, uint32_t inParamId, bool& ioRecompute);
    void Compute(IFilterScreen& ioScreen, const std::vector<float>& inF, std::vector<float>& ioLevels);
    uint32_t HorizontalDrag(const IFilterScreen& inScreen) const { return inScreen.ParamAt(5); }
    uint32_t VerticalDrag(const IFilterScreen& inScreen) const { return inScreen.ParamAt(7); }

    float mFreqShift = 0.0f;
    float mQ = 0.0f;
    float mVowel = 0.0f;
};

struct PhaserFilterRow : FilterRow
{
    static constexpr std::string_view kTag = "filterscreen_phaser";
    static constexpr std::array<const char*, 1> kNames{"Order"};
    static constexpr bool kReadsWithQ = false;
    static constexpr bool kReadsSlotModeOnly = false;

    explicit PhaserFilterRow(const Options& /*inOptions*/) {}
    bool RegisterSlot(IFilterScreen& ioScreen, const std::string& inName);
    void OnParam(IFilterScreen& ioScreen, uint32_t inParamId, bool& ioRecompute);
    void Compute(IFilterScreen& ioScreen, const std::vector<float>& inF, std::vector<float>& ioLevels);
    uint32_t VerticalDrag(const IFilterScreen& inScreen) const { return inScreen.ParamAt(4); }

    int32_t mStageCount = 0;
};

struct CombFilterRow : FilterRow
{
    static constexpr std::string_view kTag = "filterscreen_comb";
    static constexpr std::array<const char*, 5> kNames{"Freq", "Freq_Cont", "Gain", "Gain_Cont", "FeedFwd"};
    static constexpr bool kReadsWithQ = true;
    static constexpr bool kReadsSlotModeOnly = false;

    explicit CombFilterRow(const Options& inOptions) : mRawGain(inOptions.mWithQ) {}
    void Attach(IFilterScreen& ioScreen);
    void OnParam(IFilterScreen& ioScreen, uint32_t inParamId, bool& ioRecompute);
    void Compute(IFilterScreen& ioScreen, const std::vector<float>& inF, std::vector<float>& ioLevels);
    uint32_t HorizontalDrag(const IFilterScreen& inScreen) const { return inScreen.ParamAt(5); }
    uint32_t VerticalDrag(const IFilterScreen& inScreen) const { return inScreen.ParamAt(7); }

    MappingTools::PotardMappingVariant mFreqMapping;
    float mFreq = 0.0f;
    MappingTools::PotardMappingVariant mGainMapping;
    float mGain = 0.0f;
    bool mRawGain = false;
    bool mFeedForward = false;
};

struct StateVariableFilterRow : FilterRow
{
    static constexpr std::string_view kTag = "filterscreen_statevar";
    static constexpr std::array<const char*, 1> kNames{"Mode"};
    static constexpr bool kReadsWithQ = false;
    static constexpr bool kReadsSlotModeOnly = false;

    explicit StateVariableFilterRow(const Options& /*inOptions*/) {}
    bool RegisterSlot(IFilterScreen& ioScreen, const std::string& inName);
    void OnParam(IFilterScreen& ioScreen, uint32_t inParamId, bool& ioRecompute);
    void Compute(IFilterScreen& ioScreen, const std::vector<float>& inF, std::vector<float>& ioLevels);

    bool mBandPass = false;
    float mMorph = 0.0f;
};

struct SurgeonFilterRow : FilterRow
{
    static constexpr std::string_view kTag = "filterscreen_surgeon";
    static constexpr std::array<const char*, 3> kNames{"Mode", "Width", "Width_Cont"};
    static constexpr bool kReadsWithQ = false;
    static constexpr bool kReadsSlotModeOnly = false;

    explicit SurgeonFilterRow(const Options& inOptions);
    bool RegisterSlot(IFilterScreen& ioScreen, const std::string& inName);
    void OnParam(IFilterScreen& ioScreen, uint32_t inParamId, bool& ioRecompute);
    void Compute(IFilterScreen& ioScreen, const std::vector<float>& inF, std::vector<float>& ioLevels);
    uint32_t VerticalDrag(const IFilterScreen& inScreen) const;

    ModeNameMap mModeByName;
    int32_t mMode = 0;
    MappingTools::PotardMappingVariant mNotchWidthMapping;
    MappingTools::PotardMappingVariant mBandWidthMapping;
    float mWidth = 0.5f;
};

struct ClusterFilterRow : FilterRow
{
    static constexpr std::string_view kTag = "filterscreen_cluster";
    static constexpr std::array<const char*, 3> kNames{"Mode", "Spread", "NbFilters"};
    static constexpr bool kReadsWithQ = false;
    static constexpr bool kReadsSlotModeOnly = false;

    explicit ClusterFilterRow(const Options& inOptions);
    void AfterScreenAttributes(IFilterScreen& ioScreen) { ioScreen.mAdaptiveYAxis = false; }
    bool RegisterSlot(IFilterScreen& ioScreen, const std::string& inName);
    void OnParam(IFilterScreen& ioScreen, uint32_t inParamId, bool& ioRecompute);
    void Compute(IFilterScreen& ioScreen, const std::vector<float>& inF, std::vector<float>& ioLevels);
    const MappingTools::PotardMappingVariant& QMappingOf(int32_t inMode) const noexcept;

    ModeNameMap mModeByName;
    float mPeakGainFactor = 0.0575646f;
    int32_t mMode = 6;
    float mSpread = 0.0f;
    int32_t mFilterCount = 1;
    MappingTools::PotardMappingVariant mBandQMapping;
    MappingTools::PotardMappingVariant mPairQMapping;
    MappingTools::PotardMappingVariant mPeakQMapping;
    MappingTools::PotardMappingVariant mNotchQMapping;
};

struct TwoPoleFilterRow : FilterRow
{
    static constexpr std::string_view kTag = "filterscreen_twopole";
    static constexpr std::array<const char*, 1> kNames{"Type"};
    static constexpr bool kReadsWithQ = false;
    static constexpr bool kReadsSlotModeOnly = false;

    explicit TwoPoleFilterRow(const Options& inOptions);
    void OnParam(IFilterScreen& ioScreen, uint32_t inParamId, bool& ioRecompute);
    void Compute(IFilterScreen& ioScreen, const std::vector<float>& inF, std::vector<float>& ioLevels);

    int32_t mType = 1;
    MappingTools::PotardMappingVariant mQMapping;
};

template <class Row> class FilterScreenOf final : public IFilterScreen
{
public:
    FilterScreenOf(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                   DeclarativeUI::ParamAttributesWithExpectedNames inAttributes, const FilterRow::Options& inOptions)
        : IFilterScreen(inName, inGenerator, std::move(inAttributes)), mRow(inOptions)
    {
        mRow.Attach(*this);
    }

    // The factory's creator: the row's options from the node itself, the parameters, the row's own
    // attributes, then the base's.
    static std::unique_ptr<FilterScreenOf> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);

    void InitAfterBuild() override
    {
        IFilterScreen::InitAfterBuild();
        // Derived values are read now, so that no formula starts from a 0 frequency or Q.
        for (size_t i = kFirstDerivedRole; i < GetParamIdList().size(); ++i)
            if (ParamAt(i) != kNoParamId)
                UpdateFromParam(ParamAt(i));
    }
    bool RegisterSlotImpl(const std::string& inName) override
    {
        return mRow.RegisterSlot(*this, inName) || IFilterScreen::RegisterSlotImpl(inName);
    }
    void ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& ioLevels) override
    {
        mRow.Compute(*this, inFrequencies, ioLevels);
    }
    void OnDerivedParamChanged(uint32_t inParamId, bool& ioNeedsRecompute) override
    {
        mRow.OnParam(*this, inParamId, ioNeedsRecompute);
    }
    uint32_t GetHorizontalDragParam() const override { return mRow.HorizontalDrag(*this); }
    uint32_t GetVerticalDragParam() const override { return mRow.VerticalDrag(*this); }

    Row mRow;
};

using MultiModeBiquadScreen = FilterScreenOf<MultiModeBiquadRow>;
using FormantFilterScreen = FilterScreenOf<FormantFilterRow>;
using PhaserFilterScreen = FilterScreenOf<PhaserFilterRow>;
using CombFilterScreen = FilterScreenOf<CombFilterRow>;
using StateVariableFilterScreen = FilterScreenOf<StateVariableFilterRow>;
using SurgeonFilterScreen = FilterScreenOf<SurgeonFilterRow>;
using ClusterFilterScreen = FilterScreenOf<ClusterFilterRow>;
using TwoPoleFilterScreen = FilterScreenOf<TwoPoleFilterRow>;

// The screen of a "filterscreen_*" tag; null for any other tag.
std::unique_ptr<DeclarativeUI::SmartComponent> CreateFilterScreenWidget(const rapidxml::xml_node<>& inNode,
                                                                        std::string_view inTag,
                                                                        const std::string& inName,
                                                                        DeclarativeUI::SShared& ioShared);

} // namespace Velmora::JuceVelmoraLib

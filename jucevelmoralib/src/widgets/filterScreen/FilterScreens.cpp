#include "jucevelmoralib/src/widgets/filterScreen/FilterScreens.h"

#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/filterScreen/FilterResponses.h"
#include "jucevelmoralib/src/widgets/filterScreen/LoFiFilterScreen.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/mapping/MappingDisplay.h"

#include <cmath>
#include <functional>
#include <optional>
#include <type_traits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/filterScreen/MultiModeBiquadScreen.cpp"

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;
using MappingTools::PotardMappingVariant;

namespace {

PotardMappingVariant ExponentialOver(float inOrder, float inMin, float inMax)
{
    PotardMappingVariant mapping{MappingTools::ExponentialPotardMapping(inOrder)};
    mapping.SetRange(inMin, inMax);
    return mapping;
}

// A value that changed, stored; the flag raised. An equal one (or a NaN on either side) leaves both alone.
template <class T> bool Store(T& ioMember, T inCandidate, bool& ioRecompute)
{
    if constexpr (std::is_floating_point_v<T>)
        if (std::isnan(inCandidate) || std::isnan(ioMember))
            return false;
    if (inCandidate == ioMember)
        return false;
    ioMember = inCandidate;
    ioRecompute = true;
    return true;
}

// A fixed table's names numbered in table order.
template <size_t N> ModeNameMap NumberedNames(const std::array<const char*, N>& inNames)
{
    ModeNameMap names;
    for (size_t i = 0; i < N; ++i)
        names.emplace(inNames[i], static_cast<int32_t>(i));
    return names;
}

std::optional<int32_t> NumberOf(const ModeNameMap& inNames, const std::string& inName)
{
    const auto found = inNames.find(inName);
    if (found == inNames.end())
        return std::nullopt;
    return found->second;
}

// The "SetMode" slot of the screens whose mode a parameter drives when one is bound.
void RegisterNamedModeSlot(IFilterScreen& ioScreen, std::function<bool(const std::string&)> inSelect)
{
    ioScreen.RegisterSlot<void(const std::string&)>("SetMode", e_void_string,
                                                    [&ioScreen, select = std::move(inSelect)](const std::string& inName)
                                                    {
                                                        if (select(inName))
                                                        {
                                                            ioScreen.mNeedsRecompute = true;
                                                            ioScreen.TriggerOpenGLRepaint();
                                                        }
                                                    });
}

// ---- multi-mode ----

struct ModeRow
{
    const char* mName;
    int32_t mType;
    int32_t mSlope; // -1: unchanged
};

constexpr std::array<ModeRow, 17> kBiquadModes{{{"eLP6", 3, -1},
                                                {"eLP12", 0, 0},
                                                {"eLP24", 0, 1},
                                                {"eLP36", 0, 2},
                                                {"eHP6", 3, -1},
                                                {"eHP12", 1, 0},
                                                {"eHP24", 1, 1},
                                                {"eHP36", 1, 2},
                                                {"eBP12", 2, 0},
                                                {"eBP24", 2, 1},
                                                {"eBP36", 2, 2},
                                                {"eNotch12", 3, 0},
                                                {"eNotch24", 3, 1},
                                                {"eNotch36", 3, 2},
                                                {"eAllPass12", 4, 0},
                                                {"eAllPass24", 4, 1},
                                                {"eAllPass36", 4, 2}}};

// The location the multi-mode screen's errors name.
constexpr std::string_view kMultiModeSource = VELMORA_LOCATION;

constexpr std::array<const char*, 4> kSurgeonModes{"eLP", "eHP", "eNotch", "eBP"};
constexpr std::array<const char*, 7> kClusterModes{"ePeak9",  "ePeak18", "eBP12",   "eBP24",
                                                   "eLPHP12", "eLPHP24", "eNotch24"};

} // namespace

MultiModeBiquadRow::MultiModeBiquadRow(const Options& inOptions)
    : mQMapping(ExponentialOver(5.0f, 0.5f, 15.0f)), mWithQ(inOptions.mWithQ), mSlotModeOnly(inOptions.mSlotModeOnly)
{
    for (size_t i = 0; i < kBiquadModes.size(); ++i)
        mModeByName.emplace(kBiquadModes[i].mName, static_cast<int32_t>(i));
}

void MultiModeBiquadRow::Install(IFilterScreen& ioScreen, int32_t inMode)
{
    mMode = inMode;
    if (ioScreen.mAdaptiveYAxis)
        ioScreen.mAdaptYAxisPending = true;
    if (inMode < 0 || static_cast<size_t>(inMode) >= kBiquadModes.size())
    {
        mType = 3;
        return;
    }
    mType = kBiquadModes[static_cast<size_t>(inMode)].mType;
    if (kBiquadModes[static_cast<size_t>(inMode)].mSlope >= 0)
        mSlope = kBiquadModes[static_cast<size_t>(inMode)].mSlope;
}

void MultiModeBiquadRow::SelectMode(IFilterScreen& ioScreen, const std::string& inName)
{
    if (const auto mode = NumberOf(mModeByName, inName))
    {
        if (*mode != mMode)
            Install(ioScreen, *mode);
        return;
    }
    throw CException("Unknown filter mode " + inName, kMultiModeSource, __LINE__);
}

void MultiModeBiquadRow::BeforeScreenAttributes(IFilterScreen& ioScreen, const AttributeReader& inOwn)
{
    if (const auto* mode = inOwn.Find("mode"))
        SelectMode(ioScreen, mode->value());
}

bool MultiModeBiquadRow::RegisterSlot(IFilterScreen& ioScreen, const std::string& inName)
{
    if (inName != "SetMode")
        return false;
    ioScreen.RegisterSlot<void(const std::string&)>(inName, e_void_string,
                                                    [this, &ioScreen](const std::string& inMode)
                                                    {
                                                        // An unknown mode throws to the slot's guard, which logs
                                                        // it; the mode stays.
                                                        if (!mSlotModeOnly)
                                                            return;
                                                        SelectMode(ioScreen, inMode);
                                                        ioScreen.mNeedsRecompute = true;
                                                    });
    return true;
}

void MultiModeBiquadRow::OnParam(IFilterScreen& ioScreen, uint32_t inParamId, bool& ioRecompute)
{
    const int32_t n = ioScreen.DiscreteIndexOfParam(inParamId);
    if (ioScreen.IsParam(4, inParamId))
    {
        if (!mSlotModeOnly && n != mMode)
        {
            Install(ioScreen, n);
            ioRecompute = true;
        }
        return;
    }
    int32_t* member = ioScreen.IsParam(5, inParamId) ? &mType : ioScreen.IsParam(6, inParamId) ? &mSlope : nullptr;
    if (member != nullptr && n != *member)
    {
        *member = n;
        if (ioScreen.mAdaptiveYAxis)
            ioScreen.mAdaptYAxisPending = true;
        ioRecompute = true;
    }
}

float MultiModeBiquadRow::SectionQ(const IFilterScreen& inScreen) const noexcept
{
    if (mWithQ && mType != 4)
        return inScreen.mResonance;
    return inScreen.RemapResonance(mQMapping);
}

void MultiModeBiquadRow::Compute(IFilterScreen& ioScreen, const std::vector<float>& inF, std::vector<float>& ioLevels)
{
    ioScreen.mShowPhase = mType == 4;
    FilterResponse::MultiMode(inF, ioLevels, ioScreen.mCutoff, SectionQ(ioScreen), mMode, mType, mSlope);
}

// ---- formant ----

void FormantFilterRow::OnParam(IFilterScreen& ioScreen, uint32_t inParamId, bool& ioRecompute)
{
    const float v = ioScreen.NormalisedValueOf(inParamId);
    if (ioScreen.IsParam(4, inParamId))
        Store(mFreqShift, MappingTools::ToMapped(ioScreen.MappingOf(inParamId), v), ioRecompute);
    else if (ioScreen.IsParam(6, inParamId))
        Store(mQ, MappingTools::ToMapped(ioScreen.MappingOf(inParamId), v), ioRecompute);
    else if (ioScreen.IsParam(8, inParamId))
        Store(mVowel, 4.0f * v, ioRecompute);
}

void FormantFilterRow::Compute(IFilterScreen& /*ioScreen*/, const std::vector<float>& inF, std::vector<float>& ioLevels)
{
    FilterResponse::Formant(inF, ioLevels, mFreqShift, mQ, mVowel);
}

// ---- phaser ----

bool PhaserFilterRow::RegisterSlot(IFilterScreen& ioScreen, const std::string& inName)
{
    if (inName != "SetOrder" || ioScreen.ParamAt(4) != IViewControlled::kNoParamId)
        return false;
    ioScreen.RegisterSlot<void(int)>(
        inName, e_void_int,
        [this, &ioScreen](int inStages)
        {
            if (Store(mStageCount, static_cast<int32_t>(inStages), ioScreen.mNeedsRecompute))
                ioScreen.TriggerOpenGLRepaint();
        });
    return true;
}

void PhaserFilterRow::OnParam(IFilterScreen& ioScreen, uint32_t inParamId, bool& ioRecompute)
{
    if (ioScreen.IsParam(4, inParamId))
        Store(mStageCount, 2 * ioScreen.DiscreteIndexOfParam(inParamId) + 2, ioRecompute);
}

void PhaserFilterRow::Compute(IFilterScreen& ioScreen, const std::vector<float>& inF, std::vector<float>& ioLevels)
{
    FilterResponse::Phaser(inF, ioLevels, ioScreen.mCutoff, mStageCount);
}

// ---- comb ----

void CombFilterRow::Attach(IFilterScreen& ioScreen)
{
    // The drag parameter's mapping, else the shown one's; with neither, that of the first parameter
    // bound, and a screen bound to none cannot be built.
    const auto either = [&ioScreen](size_t inCont, size_t inShown)
    {
        for (const size_t role : {inCont, inShown})
            if (ioScreen.ParamAt(role) != IViewControlled::kNoParamId)
                return ioScreen.ParamAt(role);
        for (const uint32_t id : ioScreen.GetParamIdList())
            if (id != IViewControlled::kNoParamId)
                return id;
        return IViewControlled::kNoParamId;
    };
    mFreqMapping = ioScreen.GetParamController(either(5, 4)).GetPotardMapping();
    mGainMapping = ioScreen.GetParamController(either(7, 6)).GetPotardMapping();
}

void CombFilterRow::OnParam(IFilterScreen& ioScreen, uint32_t inParamId, bool& ioRecompute)
{
    const float v = ioScreen.NormalisedValueOf(inParamId);
    // The mapping's clamp would turn a NaN into the bottom of the range.
    if (std::isnan(v))
        return;
    if (ioScreen.IsParam(4, inParamId))
        Store(mFreq, MappingTools::ToMapped(mFreqMapping, v), ioRecompute);
    else if (ioScreen.IsParam(6, inParamId))
    {
        const float gain = mRawGain ? 0.99f * v : MappingTools::ToMapped(mGainMapping, v);
        bool changed = false;
        if (Store(mGain, gain, changed))
        {
            if (ioScreen.mAdaptiveYAxis)
                ioScreen.mAdaptYAxisPending = true;
            ioRecompute = true;
        }
    }
    else if (ioScreen.IsParam(8, inParamId))
        Store(mFeedForward, ioScreen.DiscreteIndexOfParam(inParamId) == 1, ioRecompute);
}

void CombFilterRow::Compute(IFilterScreen& /*ioScreen*/, const std::vector<float>& inF, std::vector<float>& ioLevels)
{
    FilterResponse::Comb(inF, ioLevels, mFreq, mGain, mFeedForward);
}

// ---- state-variable ----

bool StateVariableFilterRow::RegisterSlot(IFilterScreen& ioScreen, const std::string& inName)
{
    if (inName != "SetMode" || ioScreen.ParamAt(4) != IViewControlled::kNoParamId)
        return false;
    ioScreen.RegisterSlot<void(const std::string&)>(
        inName, e_void_string,
        [this, &ioScreen](const std::string& inMode)
        {
            if (inMode == "lp" || inMode == "notch" || inMode == "hp" || inMode == "bp")
            {
                mBandPass = inMode == "bp";
                mMorph = inMode == "notch" ? 0.5f : inMode == "hp" ? 1.0f : 0.0f;
            }
            ioScreen.mNeedsRecompute = true;
            ioScreen.TriggerOpenGLRepaint();
        });
    return true;
}

void StateVariableFilterRow::OnParam(IFilterScreen& ioScreen, uint32_t inParamId, bool& ioRecompute)
{
    if (!ioScreen.IsParam(4, inParamId))
        return;
    const float v = ioScreen.NormalisedValueOf(inParamId);
    const bool bandPass = v < 0.175f;
    const float morph = bandPass ? 0.0f : v * 1.2121212f - 0.21212122f;
    if (bandPass != mBandPass || morph != mMorph)
    {
        mBandPass = bandPass;
        mMorph = morph;
        ioRecompute = true;
    }
}

void StateVariableFilterRow::Compute(IFilterScreen& ioScreen, const std::vector<float>& inF,
                                     std::vector<float>& ioLevels)
{
    FilterResponse::StateVariable(inF, ioLevels, ioScreen.mCutoff, ioScreen.mResonance, mBandPass, mMorph);
}

// ---- surgeon ----

SurgeonFilterRow::SurgeonFilterRow(const Options& /*inOptions*/)
    : mModeByName(NumberedNames(kSurgeonModes)),
      mNotchWidthMapping(LinearMappingOver(5.0f, 50.0f)),
      mBandWidthMapping(LinearMappingOver(70.0f, 200.0f))
{
}

bool SurgeonFilterRow::RegisterSlot(IFilterScreen& ioScreen, const std::string& inName)
{
    if (inName != "SetMode" || ioScreen.ParamAt(4) != IViewControlled::kNoParamId)
        return false;
    RegisterNamedModeSlot(ioScreen,
                          [this, &ioScreen](const std::string& inMode)
                          {
                              const auto mode = NumberOf(mModeByName, inMode);
                              if (!mode || *mode == mMode)
                                  return false;
                              mMode = *mode;
                              if (ioScreen.ParamAt(5) != IViewControlled::kNoParamId)
                                  ioScreen.UpdateFromParam(ioScreen.ParamAt(5));
                              return true;
                          });
    return true;
}

void SurgeonFilterRow::OnParam(IFilterScreen& ioScreen, uint32_t inParamId, bool& ioRecompute)
{
    if (ioScreen.IsParam(4, inParamId))
        Store(mMode, ioScreen.DiscreteIndexOfParam(inParamId), ioRecompute);
    else if (!ioScreen.IsParam(5, inParamId))
        return;
    const float width = MappingTools::ToMapped(mMode == 2 ? mNotchWidthMapping : mBandWidthMapping,
                                               ioScreen.NormalisedValueOf(ioScreen.ParamAt(5)));
    // A width change in the low-pass or high-pass mode is kept for later but redraws nothing.
    if (width != mWidth && (mMode == 2 || mMode == 3))
        ioRecompute = true;
    mWidth = width;
}

void SurgeonFilterRow::Compute(IFilterScreen& ioScreen, const std::vector<float>& inF, std::vector<float>& ioLevels)
{
    FilterResponse::Surgeon(inF, ioLevels, ioScreen.mCutoff, mMode, mWidth);
}

uint32_t SurgeonFilterRow::VerticalDrag(const IFilterScreen& inScreen) const
{
    return mMode == 2 || mMode == 3 ? inScreen.ParamAt(6) : IViewControlled::kNoParamId;
}

// ---- cluster ----

ClusterFilterRow::ClusterFilterRow(const Options& /*inOptions*/)
    : mModeByName(NumberedNames(kClusterModes)),
      mBandQMapping(ExponentialOver(5.0f, 1.5f, 8.0f)),
      mPairQMapping(ExponentialOver(5.0f, 1.5f, 5.0f)),
      mPeakQMapping(ExponentialOver(5.0f, 1.5f, 8.0f)),
      mNotchQMapping(ExponentialOver(5.0f, 1.0f, 8.0f))
{
}

bool ClusterFilterRow::RegisterSlot(IFilterScreen& ioScreen, const std::string& inName)
{
    if (inName != "SetMode" || ioScreen.ParamAt(4) != IViewControlled::kNoParamId)
        return false;
    RegisterNamedModeSlot(ioScreen,
                          [this](const std::string& inMode)
                          {
                              const auto mode = NumberOf(mModeByName, inMode);
                              if (!mode || *mode == mMode)
                                  return false;
                              mMode = *mode;
                              return true;
                          });
    return true;
}

void ClusterFilterRow::OnParam(IFilterScreen& ioScreen, uint32_t inParamId, bool& ioRecompute)
{
    if (ioScreen.IsParam(4, inParamId))
        Store(mMode, ioScreen.DiscreteIndexOfParam(inParamId), ioRecompute);
    else if (ioScreen.IsParam(5, inParamId))
        Store(mSpread, ioScreen.NormalisedValueOf(inParamId), ioRecompute);
    else if (ioScreen.IsParam(6, inParamId))
        Store(mFilterCount, ioScreen.DiscreteIndexOfParam(inParamId) + 1, ioRecompute);
}

const PotardMappingVariant& ClusterFilterRow::QMappingOf(int32_t inMode) const noexcept
{
    switch (inMode)
    {
    case 0:
    case 1:
        return mPeakQMapping;
    case 2:
    case 3:
        return mBandQMapping;
    case 6:
        return mNotchQMapping;
    default:
        return mPairQMapping;
    }
}

void ClusterFilterRow::Compute(IFilterScreen& ioScreen, const std::vector<float>& inF, std::vector<float>& ioLevels)
{
    const auto [bottom, top] = FilterResponse::ClusterAxis(mMode);
    ioScreen.mLevelMapping = LinearMappingOver(bottom, top);
    FilterResponse::Cluster(inF, ioLevels, ioScreen.mCutoff, ioScreen.RemapResonance(QMappingOf(mMode)), mMode, mSpread,
                            mFilterCount);
}

// ---- two-pole ----

TwoPoleFilterRow::TwoPoleFilterRow(const Options& /*inOptions*/) : mQMapping(ExponentialOver(5.0f, 0.1f, 15.0f)) {}

void TwoPoleFilterRow::OnParam(IFilterScreen& ioScreen, uint32_t inParamId, bool& ioRecompute)
{
    if (ioScreen.IsParam(4, inParamId))
        Store(mType, ioScreen.DiscreteIndexOfParam(inParamId), ioRecompute);
}

void TwoPoleFilterRow::Compute(IFilterScreen& ioScreen, const std::vector<float>& inF, std::vector<float>& ioLevels)
{
    FilterResponse::TwoPole(inF, ioLevels, ioScreen.mCutoff, ioScreen.RemapResonance(mQMapping), mType);
}

// ---- creation ----

template <class Row>
std::unique_ptr<FilterScreenOf<Row>> FilterScreenOf<Row>::Create(const rapidxml::xml_node<>& inNode,
                                                                 const std::string& inName, SShared& ioShared)
{
    // The options and the mode are the element's own, never its style's.
    const AttributeReader own(&inNode, ioShared, false);
    FilterRow::Options options;
    if constexpr (Row::kReadsWithQ)
        options.mWithQ = own.Flag("with-q", false);
    if constexpr (Row::kReadsSlotModeOnly)
        options.mSlotModeOnly = own.Flag("slotModeOnly", false);
    SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    std::vector<std::string> names(Row::kNames.begin(), Row::kNames.end());
    auto screen = std::make_unique<FilterScreenOf<Row>>(
        inName, ioShared.GetParameterControllerGenerator(),
        ParamAttributesWithExpectedNames(std::move(params), std::move(names)), options);
    screen->mRow.BeforeScreenAttributes(*screen, own);
    screen->ReadScreenAttributes(inNode, ioShared);
    screen->mRow.AfterScreenAttributes(*screen);
    return screen;
}

std::unique_ptr<SmartComponent> CreateFilterScreenWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                         const std::string& inName, SShared& ioShared)
{
    if (inTag.substr(0, 13) != "filterscreen_")
        return nullptr;
    if (inTag == "filterscreen_lofi")
        return LoFiFilterScreen::Create(inNode, inName, ioShared);
    std::unique_ptr<SmartComponent> screen;
    const auto tryRow = [&]<class Row>()
    {
        if (screen == nullptr && inTag == Row::kTag)
            screen = FilterScreenOf<Row>::Create(inNode, inName, ioShared);
    };
    tryRow.template operator()<MultiModeBiquadRow>();
    tryRow.template operator()<FormantFilterRow>();
    tryRow.template operator()<PhaserFilterRow>();
    tryRow.template operator()<CombFilterRow>();
    tryRow.template operator()<StateVariableFilterRow>();
    tryRow.template operator()<SurgeonFilterRow>();
    tryRow.template operator()<ClusterFilterRow>();
    tryRow.template operator()<TwoPoleFilterRow>();
    return screen;
}

} // namespace Velmora::JuceVelmoraLib

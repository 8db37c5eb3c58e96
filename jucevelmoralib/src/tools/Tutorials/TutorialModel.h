#pragma once

#include "jucevelmoralib/src/declarative/GuiVocabulary.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velmora::DeclarativeUI {
class SmartComponent;
}

// The in-memory form of the tutorials: plain values, copied whole; only a zone's run-time parent is a
// pointer, and it is not owned.
namespace Velmora::Tutorials {

enum class TutoTextKind : int32_t
{
    Title = 0,
    Header = 1,
    Body = 2,
    Header2 = 3,
    Body2 = 4,
    Header3 = 5,
    Body3 = 6,
    Tips = 7,
    Image = 8,
    MainTitle = 9,
    AboveHeader = 10,
};
inline constexpr int32_t kTutoTextKindCount = 11;

// The style words of the file, indexed by kind.
inline constexpr const auto& kTutoTextKindWords = DeclarativeUI::Vocabulary::kTutorialTextFields;
static_assert(kTutoTextKindWords.size() == kTutoTextKindCount);

enum class TutoCondition : int32_t
{
    Next = 0,
    None = 1,
};

struct TutoText
{
    TutoTextKind mKind = TutoTextKind::Title;
    std::string mText;
    bool operator==(const TutoText&) const = default;
};

struct TutoZone
{
    std::string mId;
    juce::Rectangle<int> mRect;
    juce::Rectangle<int> mScaledRect;
    juce::Rectangle<int> mClippedRect;
    int32_t mOffsetY = 0;
    std::string mParent;
    DeclarativeUI::SmartComponent* mParentComponent = nullptr;
};

struct TutoTooltip
{
    TutoZone mZone;
    std::string mText;
    bool mHasNoCoords = false;
};

struct TutoParamValue
{
    uint32_t mParamId = 0;
    float mValue = 0.0f;
    bool mIsMapped = false;
    bool operator==(const TutoParamValue&) const = default;
};

struct TutoPreSignal
{
    std::string mDest;
    std::string mSlot;
    std::string mValue;
    bool operator==(const TutoPreSignal&) const = default;
};

struct TutoScreen
{
    std::string mTitle;
    std::vector<TutoText> mTexts;
    TutoCondition mCondition = TutoCondition::None;
    std::string mComponents;
    std::vector<TutoZone> mZones;
    std::unordered_map<std::string, std::vector<TutoTooltip>> mTooltips;
};

// One step: a "set" and the "screen" after it.
struct Action
{
    std::string mPreset;
    std::vector<TutoParamValue> mParamValues;
    std::vector<TutoPreSignal> mPreSignals;
    TutoScreen mScreen;
};

struct Tutorial
{
    std::string mName;
    std::string mCategory;
    std::string mPath;
    std::string mPreset;
    std::vector<Action> mActions;
    Action mCloseAction;
};

// Whether running the tutorial loads a preset: its own or one of a step's.
inline bool LoadsAPreset(const Tutorial& inTutorial)
{
    if (!inTutorial.mPreset.empty())
        return true;
    for (const Action& step : inTutorial.mActions)
        if (!step.mPreset.empty())
            return true;
    return false;
}

} // namespace Velmora::Tutorials

#pragma once

// One slider view glued to the features of one tag. Every composed operation calls the hooks that
// its features provide, in the tag's order, directly; a hook no feature has is not called.

#include "jucevelmoralib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelmoralib/src/DeclarativeUI/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/sliders/ISlider.h"
#include "jucevelmoralib/src/widgets/sliders/SliderTables.h"

#include <climits>
#include <cmath>
#include <concepts>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {

// The base of every feature: the way back to the slider it is part of. Never deleted through.
class SliderFeature
{
public:
    static constexpr juce::Point<int> kNoTooltipAnchor{INT_MAX, INT_MAX};

    virtual ISlider& GetSlider() = 0;
    virtual const ISlider& GetSlider() const = 0;
    // Where the parameter tooltip is anchored; kNoTooltipAnchor: this feature gives none. Named
    // apart from the slider's own GetTooltipPosition, which the composition overrides: one name
    // would make the composition the final overrider of both, and asking a feature would recurse.
    virtual juce::Point<int> GetFeatureTooltipPosition() const { return kNoTooltipAnchor; }

protected:
    SliderFeature() = default;
    ~SliderFeature() = default;
    SliderFeature(const SliderFeature&) = default;
    SliderFeature& operator=(const SliderFeature&) = default;
};

// The single feature of a plain slider.
class WithNoFeature : public SliderFeature
{
public:
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap&) {}
};

// The mouse event kinds and the answer of a value hook under the names the features use.
using SliderMouseEventKind = ISlider::MouseKind;
using NewValue = std::pair<float, bool>;

// The one text of a tag's type: GetTypeName, the map's "type" and the registry all see this object,
// whatever the view.
template <class Tag> inline const std::string kSliderTypeText{Tag::kType};

// The composed operations whose chains features take part in.
enum class SliderOp
{
    kHitTest,
    kPaint,
    kUpdateFromParam,
    kGhostValue,
    kParameterInfos,
    kMouse,
    kWheel,
    kAdjustDrag,
    kComputeNewValue,
    kAttributes,
};

namespace SliderHooks {

using XmlNode = rapidxml::xml_node<>;

template <class F>
concept SetsAttributes = requires(F& f, const XmlNode* n, const std::string& s, SShared& sh,
                                  const SParameterAttribute& p) { f.F::SetAttributes(n, s, sh, p); };
// Map blocks are looked up on the feature itself: a feature declares its own adder, empty when it
// publishes nothing, so a derived fader never publishes its base's block by inheritance.
template <class F>
concept AddsToMap = requires(JuceVelmoraLib::AttributesMap& m) { F::AddAttributesToMap(m); };
template <class F>
concept Paints = requires(const F& f, juce::Graphics& g) { f.F::Paint(g); };
template <class F>
concept HitTests = requires(const F& f, int x) { { f.F::HitTest(x, x) } -> std::convertible_to<bool>; };
template <class F>
concept FollowsParams = requires(F& f, uint32_t id) { f.F::UpdateFromParam(id); };
template <class F>
concept TakesGhost = requires(F& f, float v) { f.F::SetGhostValue(v); };
template <class F>
concept AddsTooltipEntries = requires(const F& f, std::vector<ParameterInfo>& v) { f.F::GetTooltipEntries(v); };
template <class F>
concept HandlesMouse = requires(F& f, const juce::MouseEvent& e, uint32_t& id) {
    { f.F::HandleMouseEvent(0, e, id) } -> std::convertible_to<bool>;
};
template <class F>
concept HandlesWheel = requires(F& f, const juce::MouseEvent& e, const juce::MouseWheelDetails& w) {
    { f.F::HandleMouseWheel(e, w) } -> std::convertible_to<bool>;
};
template <class F>
concept AdjustsDrag = requires(const F& f, const juce::MouseEvent& e, uint32_t id, float v) {
    { f.F::AdjustDrag(e, id, v) } -> std::convertible_to<float>;
};
template <class F>
concept ComputesValue = requires(const F& f, uint32_t id, float v) {
    { f.F::ComputeNewValue(id, v, v) } -> std::convertible_to<NewValue>;
};
// A feature whose bounds hold whichever hook answered the value.
template <class F>
concept LimitsValue = requires(const F& f, uint32_t id, NewValue& v) { f.F::LimitNewValue(id, v); };

template <class F, SliderOp Op> constexpr bool Takes()
{
    switch (Op)
    {
        case SliderOp::kHitTest: return HitTests<F>;
        case SliderOp::kPaint: return Paints<F>;
        case SliderOp::kUpdateFromParam: return FollowsParams<F>;
        case SliderOp::kGhostValue: return TakesGhost<F>;
        case SliderOp::kParameterInfos: return AddsTooltipEntries<F>;
        case SliderOp::kMouse: return HandlesMouse<F>;
        case SliderOp::kWheel: return HandlesWheel<F>;
        case SliderOp::kAdjustDrag: return AdjustsDrag<F>;
        case SliderOp::kComputeNewValue: return ComputesValue<F>;
        case SliderOp::kAttributes: return AddsToMap<F>;
    }
    return false;
}

// The non-template halves of the chains: the tooltip highlight and the answers that mean no opinion.
void FlagEditedEntry(std::vector<ParameterInfo>& ioInfos, uint32_t inEditedParamId);
inline bool IsDragAnswer(float inAnswer) noexcept { return !std::isnan(inAnswer) && inAnswer != ISlider::kNoOverride; }
inline bool IsValueAnswer(float inAnswer) noexcept { return !std::isnan(inAnswer) && inAnswer != -1.0f; }

} // namespace SliderHooks

// The features of a list that take part in one operation, in list order.
template <SliderOp Op, class... Features> std::vector<std::string_view> SliderParticipants()
{
    std::vector<std::string_view> names;
    ((SliderHooks::Takes<Features, Op>() ? names.push_back(kSliderFeatureName<Features>) : void()), ...);
    return names;
}

// Per-class parts of a composition reached through the slider: its features' attribute reading
// (a construction step) and, for the tests, its feature list.
class ComposedSliderParts
{
public:
    virtual void SetFeatureAttributes(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                      SShared& ioShared, const SParameterAttribute& inParams) = 0;
    virtual std::vector<std::string_view> DebugFeatureNames() const = 0;
    virtual std::vector<std::string_view> ParticipantsOf(SliderOp inOp) const = 0;

protected:
    ~ComposedSliderParts() = default;
};

template <class View, class Tag, class... Features>
class SliderComposer final : public View, public Features..., public ComposedSliderParts
{
public:
    SliderComposer(const std::string& inName, const ISliderAttribute& inAttribute,
                   IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds)
        : View(inName, inAttribute, inGenerator, inParamIds)
    {
    }

    ISlider& GetSlider() override { return *this; }
    const ISlider& GetSlider() const override { return *this; }

    // Each feature's attributes, in the tag's order.
    void SetFeatureAttributes(const rapidxml::xml_node<>& inNode, const std::string& inName, SShared& ioShared,
                              const SParameterAttribute& inParams) override
    {
        (
            [&]
            {
                if constexpr (SliderHooks::SetsAttributes<Features>)
                    static_cast<Features&>(*this).Features::SetAttributes(&inNode, inName, ioShared, inParams);
            }(),
            ...);
    }

    // "alpha-hit-test" off hits the whole area, once JUCE's click interception lets the slider take
    // clicks at all: a display-only slider stays out of the way. Every hit hook is asked.
    bool hitTest(int inX, int inY) override
    {
        bool self = true;
        bool children = true;
        this->getInterceptsMouseClicks(self, children);
        if (self && !JuceVelmoraLib::IsAlphaHitTested(*this))
            return true;
        bool hit = View::hitTest(inX, inY);
        (
            [&]
            {
                if constexpr (SliderHooks::HitTests<Features>)
                {
                    const bool answer = static_cast<const Features&>(*this).Features::HitTest(inX, inY);
                    hit = hit && answer;
                }
            }(),
            ...);
        return hit;
    }

    void Paint(juce::Graphics& ioGraphics) override
    {
        if (this->mDisplayState != 1)
            View::Paint(ioGraphics);
        (
            [&]
            {
                if constexpr (SliderHooks::Paints<Features>)
                    static_cast<const Features&>(*this).Features::Paint(ioGraphics);
            }(),
            ...);
    }

    juce::Point<int> GetTooltipPosition() const override
    {
        auto position = SliderFeature::kNoTooltipAnchor;
        (
            [&]
            {
                const auto answer = static_cast<const Features&>(*this).Features::GetFeatureTooltipPosition();
                if (answer != SliderFeature::kNoTooltipAnchor)
                    position = answer;
            }(),
            ...);
        return position != SliderFeature::kNoTooltipAnchor ? position : View::GetTooltipPosition();
    }

    // Built once per class under the static's guard; a throwing adder leaves it unbuilt for the
    // next call.
    const JuceVelmoraLib::AttributesMap& GetAttributesMap() const override
    {
        static const JuceVelmoraLib::AttributesMap sMap = [this]
        {
            // The view's map is a static of its own: the instance only reaches it.
            JuceVelmoraLib::AttributesMap map(View::kViewName, this->View::GetAttributesMap());
            map.DefConstant("type", JuceVelmoraLib::AttributeValue::Ref(kSliderTypeText<Tag>));
            (
                [&]
                {
                    if constexpr (SliderHooks::AddsToMap<Features>)
                        Features::AddAttributesToMap(map);
                }(),
                ...);
            return map;
        }();
        return sMap;
    }

    void UpdateFromParam(uint32_t inParamId) override
    {
        View::UpdateFromParam(inParamId);
        (
            [&]
            {
                if constexpr (SliderHooks::FollowsParams<Features>)
                    static_cast<Features&>(*this).Features::UpdateFromParam(inParamId);
            }(),
            ...);
    }

    void SetGhostValue(float inValue) override
    {
        View::SetGhostValue(inValue);
        (
            [&]
            {
                if constexpr (SliderHooks::TakesGhost<Features>)
                    static_cast<Features&>(*this).Features::SetGhostValue(inValue);
            }(),
            ...);
    }

    void GetParameterInfos(std::vector<ParameterInfo>& outInfos) override
    {
        View::GetParameterInfos(outInfos);
        (
            [&]
            {
                if constexpr (SliderHooks::AddsTooltipEntries<Features>)
                    static_cast<const Features&>(*this).Features::GetTooltipEntries(outInfos);
            }(),
            ...);
        SliderHooks::FlagEditedEntry(outInfos, this->mMouseParamId);
    }

    // Behind the view's gate, the first feature that handles the event ends it; otherwise the view's
    // own step answers.
    bool HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId) override
    {
        if (this->View::CanFeaturesHandleMouse())
        {
            bool handled = false;
            (
                [&]
                {
                    if constexpr (SliderHooks::HandlesMouse<Features>)
                        if (!handled)
                            handled = static_cast<Features&>(*this).Features::HandleMouseEvent(inKind, inEvent,
                                                                                               ioParamId);
                }(),
                ...);
            if (handled)
                return true;
        }
        return View::HandleMouseEvent(inKind, inEvent, ioParamId);
    }

    bool HandleMouseWheel(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel,
                          uint32_t& ioParamId) override
    {
        bool handled = false;
        (
            [&]
            {
                if constexpr (SliderHooks::HandlesWheel<Features>)
                    if (!handled)
                        handled = static_cast<Features&>(*this).Features::HandleMouseWheel(inEvent, inWheel);
            }(),
            ...);
        return handled || View::HandleMouseWheel(inEvent, inWheel, ioParamId);
    }

    // The first answer that is not exactly 1000 (NaN counts as 1000); with none, exactly 1000 so a
    // NaN never reaches the drag.
    float AdjustDrag(const juce::MouseEvent& inEvent, uint32_t inParamId, float inValue) const override
    {
        float result = ISlider::kNoOverride;
        bool answered = false;
        (
            [&]
            {
                if constexpr (SliderHooks::AdjustsDrag<Features>)
                    if (!answered)
                    {
                        const float answer =
                            static_cast<const Features&>(*this).Features::AdjustDrag(inEvent, inParamId, inValue);
                        answered = SliderHooks::IsDragAnswer(answer);
                        if (answered)
                            result = answer;
                    }
            }(),
            ...);
        return result;
    }

    // The first value that is not -1 (nor NaN), with its flag; else start + delta, no re-anchor. A
    // feature that bounds the value then limits it, also when an earlier hook gave it.
    NewValue ComputeNewValue(uint32_t inParamId, float inStart, float inDelta) const override
    {
        NewValue result{inStart + inDelta, false};
        bool answered = false;
        (
            [&]
            {
                if constexpr (SliderHooks::ComputesValue<Features>)
                    if (!answered)
                    {
                        const NewValue answer =
                            static_cast<const Features&>(*this).Features::ComputeNewValue(inParamId, inStart, inDelta);
                        answered = SliderHooks::IsValueAnswer(answer.first);
                        if (answered)
                            result = answer;
                    }
            }(),
            ...);
        (
            [&]
            {
                if constexpr (SliderHooks::LimitsValue<Features>)
                    static_cast<const Features&>(*this).Features::LimitNewValue(inParamId, result);
            }(),
            ...);
        return result;
    }

    std::string_view GetViewName() const override { return View::kViewName; }
    std::string_view GetTypeName() const override { return kSliderTypeText<Tag>; }

    // For the tests: the features in base order, and those that take part in one operation.
    std::vector<std::string_view> DebugFeatureNames() const override { return {kSliderFeatureName<Features>...}; }
    template <SliderOp Op> static std::vector<std::string_view> Participants()
    {
        return SliderParticipants<Op, Features...>();
    }
    std::vector<std::string_view> ParticipantsOf(SliderOp inOp) const override
    {
        switch (inOp)
        {
            case SliderOp::kHitTest: return Participants<SliderOp::kHitTest>();
            case SliderOp::kPaint: return Participants<SliderOp::kPaint>();
            case SliderOp::kUpdateFromParam: return Participants<SliderOp::kUpdateFromParam>();
            case SliderOp::kGhostValue: return Participants<SliderOp::kGhostValue>();
            case SliderOp::kParameterInfos: return Participants<SliderOp::kParameterInfos>();
            case SliderOp::kMouse: return Participants<SliderOp::kMouse>();
            case SliderOp::kWheel: return Participants<SliderOp::kWheel>();
            case SliderOp::kAdjustDrag: return Participants<SliderOp::kAdjustDrag>();
            case SliderOp::kComputeNewValue: return Participants<SliderOp::kComputeNewValue>();
            case SliderOp::kAttributes: return Participants<SliderOp::kAttributes>();
        }
        return {};
    }
};

} // namespace Velmora::DeclarativeUI

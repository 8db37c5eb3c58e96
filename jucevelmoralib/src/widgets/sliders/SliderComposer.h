#pragma once

// One slider view glued to the features of one tag. Every composed operation calls the hooks that
// its features provide, in the tag's order, directly; a hook no feature has is not called.

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/sliders/ISlider.h"
#include "jucevelmoralib/src/widgets/sliders/SliderTables.h"

#include <climits>
#include <cmath>
#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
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
    // Where the parameter tooltip is anchored; kNoTooltipAnchor: this feature gives none. Not the
    // slider's own GetTooltipPosition, which the composition overrides: one name would make the
    // composition the final overrider of both, and asking a feature would recurse.
    virtual juce::Point<int> GetTooltipAnchor() const { return kNoTooltipAnchor; }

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
inline constexpr int kSliderOpCount = static_cast<int>(SliderOp::kAttributes) + 1;

namespace SliderHooks {

using XmlNode = rapidxml::xml_node<>;

template <class F>
concept SetsAttributes = requires(F& f, const XmlNode* n, const std::string& s, SShared& sh,
                                  const SParameterAttribute& p)
{
    f.F::SetAttributes(n, s, sh, p);
};
// Map blocks are looked up on the feature itself: a feature declares its own adder, empty when it
// publishes nothing, so a derived fader never publishes its base's block by inheritance.
template <class F>
concept AddsToMap = requires(JuceVelmoraLib::AttributesMap& m)
{
    F::AddAttributesToMap(m);
};
template <class F>
concept Paints = requires(const F& f, juce::Graphics& g)
{
    f.F::Paint(g);
};
template <class F>
concept HitTests = requires(const F& f, int x)
{
    {
        f.F::HitTest(x, x)
        } -> std::convertible_to<bool>;
};
template <class F>
concept FollowsParams = requires(F& f, uint32_t id)
{
    f.F::UpdateFromParam(id);
};
template <class F>
concept TakesGhost = requires(F& f, float v)
{
    f.F::SetGhostValue(v);
};
template <class F>
concept AddsTooltipEntries = requires(const F& f, std::vector<ParameterInfo>& v)
{
    f.F::GetTooltipEntries(v);
};
template <class F>
concept HandlesMouse = requires(F& f, const juce::MouseEvent& e, uint32_t& id)
{
    {
        f.F::HandleMouseEvent(0, e, id)
        } -> std::convertible_to<bool>;
};
template <class F>
concept HandlesWheel = requires(F& f, const juce::MouseEvent& e, const juce::MouseWheelDetails& w)
{
    {
        f.F::HandleMouseWheel(e, w)
        } -> std::convertible_to<bool>;
};
template <class F>
concept AdjustsDrag = requires(const F& f, const juce::MouseEvent& e, uint32_t id, float v)
{
    {
        f.F::AdjustDrag(e, id, v)
        } -> std::convertible_to<float>;
};
template <class F>
concept ComputesValue = requires(const F& f, uint32_t id, float v)
{
    {
        f.F::ComputeNewValue(id, v, v)
        } -> std::convertible_to<NewValue>;
};

template <class F, SliderOp Op> constexpr bool Takes()
{
    switch (Op)
    {
    case SliderOp::kHitTest:
        return HitTests<F>;
    case SliderOp::kPaint:
        return Paints<F>;
    case SliderOp::kUpdateFromParam:
        return FollowsParams<F>;
    case SliderOp::kGhostValue:
        return TakesGhost<F>;
    case SliderOp::kParameterInfos:
        return AddsTooltipEntries<F>;
    case SliderOp::kMouse:
        return HandlesMouse<F>;
    case SliderOp::kWheel:
        return HandlesWheel<F>;
    case SliderOp::kAdjustDrag:
        return AdjustsDrag<F>;
    case SliderOp::kComputeNewValue:
        return ComputesValue<F>;
    case SliderOp::kAttributes:
        return AddsToMap<F>;
    }
    return false;
}

// The operations a feature takes part in, one bit per SliderOp.
template <class F, int... Ops> constexpr unsigned OpsOf(std::integer_sequence<int, Ops...>)
{
    return ((Takes<F, static_cast<SliderOp>(Ops)>() ? 1u << Ops : 0u) | ...);
}
template <class F> inline constexpr unsigned kOpsOf = OpsOf<F>(std::make_integer_sequence<int, kSliderOpCount>{});

// The features of a list whose flag is set, in list order (Kept so far, the Rest and their flags).
template <class Kept, class Rest, bool... Has> struct PickFeatures
{
    using Type = Kept;
};
template <class... Kept, class F, class... Fs, bool H, bool... Hs>
struct PickFeatures<SliderTypeList<Kept...>, SliderTypeList<F, Fs...>, H, Hs...>
    : PickFeatures<std::conditional_t<H, SliderTypeList<Kept..., F>, SliderTypeList<Kept...>>, SliderTypeList<Fs...>,
                   Hs...>
{
};

// The non-template halves of the chains: the tooltip highlight and the answers that mean no opinion.
void FlagEditedEntry(std::vector<ParameterInfo>& ioInfos, uint32_t inEditedParamId);
inline juce::Point<int> AnchorOr(juce::Point<int> inAnswer, juce::Point<int> inCurrent)
{
    return inAnswer != SliderFeature::kNoTooltipAnchor ? inAnswer : inCurrent;
}
inline bool IsDragAnswer(float inAnswer) noexcept
{
    return !std::isnan(inAnswer) && inAnswer != ISlider::kNoOverride;
}
inline bool IsValueAnswer(float inAnswer) noexcept
{
    return !std::isnan(inAnswer) && inAnswer != -1.0f;
}

} // namespace SliderHooks

// A feature of a composition: its name and the operations it takes part in (SliderHooks::kOpsOf).
struct SliderFeatureRow
{
    std::string_view mName;
    unsigned mOps = 0;
};

// The features of a list that take part in one operation, in list order. One function for every
// composition: a template per operation and class made some 4,600 functions of the registry.
std::vector<std::string_view> SliderParticipants(std::span<const SliderFeatureRow> inFeatures, SliderOp inOp);

// Per-class parts of a composition reached through the slider: its features' attribute reading
// (a construction step) and, for the tests, its feature list.
class ComposedSliderParts
{
public:
    virtual void SetFeatureAttributes(const rapidxml::xml_node<>& inNode, const std::string& inName, SShared& ioShared,
                                      const SParameterAttribute& inParams) = 0;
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

    // The composition itself: every feature reaches its slider through these.
    SliderComposer& GetComposedSlider() { return *this; }
    const SliderComposer& GetComposedSlider() const { return *this; }
    ISlider& GetSlider() override { return GetComposedSlider(); }
    const ISlider& GetSlider() const override { return GetComposedSlider(); }

    // The features that have one hook, in the tag's order: each chain is one fold over them, and no
    // code at all where none has it (a lambda per feature and chain was a third of the registry's
    // functions, most of them empty).
    template <bool... Has>
    using Having = typename SliderHooks::PickFeatures<SliderTypeList<>, SliderTypeList<Features...>, Has...>::Type;

    // Each feature's attributes, in the tag's order.
    void SetFeatureAttributes(const rapidxml::xml_node<>& inNode, const std::string& inName, SShared& ioShared,
                              const SParameterAttribute& inParams) override
    {
        using Setters = Having<SliderHooks::SetsAttributes<Features>...>;
        if constexpr (Setters::kSize > 0)
            [&]<class... Fs>(SliderTypeList<Fs...>)
            { (static_cast<Fs&>(*this).Fs::SetAttributes(&inNode, inName, ioShared, inParams), ...); }(Setters{});
    }

    // "alpha-hit-test" off hits the whole area at once, whatever "intercept-mouse" says; otherwise
    // every hit hook is asked.
    bool hitTest(int inX, int inY) override
    {
        if (!JuceVelmoraLib::IsAlphaHitTested(*this))
            return true;
        bool hit = View::hitTest(inX, inY);
        using Hitters = Having<SliderHooks::HitTests<Features>...>;
        if constexpr (Hitters::kSize > 0)
            [&]<class... Fs>(SliderTypeList<Fs...>)
            { ((hit = static_cast<const Fs&>(*this).Fs::HitTest(inX, inY) && hit), ...); }(Hitters{});
        return hit;
    }

    void Paint(juce::Graphics& ioGraphics) override
    {
        if (this->mDisplayState != 1)
            View::Paint(ioGraphics);
        using Painters = Having<SliderHooks::Paints<Features>...>;
        if constexpr (Painters::kSize > 0)
            [&]<class... Fs>(SliderTypeList<Fs...>)
            { (static_cast<const Fs&>(*this).Fs::Paint(ioGraphics), ...); }(Painters{});
    }

    // The last feature that gives an anchor places the tooltip.
    juce::Point<int> GetTooltipPosition() const override
    {
        auto position = SliderFeature::kNoTooltipAnchor;
        ((position = SliderHooks::AnchorOr(static_cast<const Features&>(*this).Features::GetTooltipAnchor(), position)),
         ...);
        return position != SliderFeature::kNoTooltipAnchor ? position : View::GetTooltipPosition();
    }

    // Built once per class under the static's guard; a throwing adder leaves it unbuilt for the
    // next call.
    const JuceVelmoraLib::AttributesMap& GetAttributesMap() const override
    {
        static const JuceVelmoraLib::AttributesMap sMap = BuildAttributesMap();
        return sMap;
    }

    void UpdateFromParam(uint32_t inParamId) override
    {
        View::UpdateFromParam(inParamId);
        using Followers = Having<SliderHooks::FollowsParams<Features>...>;
        if constexpr (Followers::kSize > 0)
            [&]<class... Fs>(SliderTypeList<Fs...>)
            { (static_cast<Fs&>(*this).Fs::UpdateFromParam(inParamId), ...); }(Followers{});
    }

    void SetGhostValue(float inValue) override
    {
        View::SetGhostValue(inValue);
        using Ghosts = Having<SliderHooks::TakesGhost<Features>...>;
        if constexpr (Ghosts::kSize > 0)
            [&]<class... Fs>(SliderTypeList<Fs...>)
            { (static_cast<Fs&>(*this).Fs::SetGhostValue(inValue), ...); }(Ghosts{});
    }

    void GetParameterInfos(std::vector<ParameterInfo>& outInfos) override
    {
        View::GetParameterInfos(outInfos);
        using Describers = Having<SliderHooks::AddsTooltipEntries<Features>...>;
        if constexpr (Describers::kSize > 0)
            [&]<class... Fs>(SliderTypeList<Fs...>)
            { (static_cast<const Fs&>(*this).Fs::GetTooltipEntries(outInfos), ...); }(Describers{});
        SliderHooks::FlagEditedEntry(outInfos, this->mMouseParamId);
    }

    // Behind the view's gate, the first feature that handles the event ends it; otherwise the view's
    // own step answers.
    bool HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId) override
    {
        if (this->View::CanFeaturesHandleMouse())
        {
            using Handlers = Having<SliderHooks::HandlesMouse<Features>...>;
            if constexpr (Handlers::kSize > 0)
                if ([&]<class... Fs>(SliderTypeList<Fs...>)
                    { return (... || static_cast<Fs&>(*this).Fs::HandleMouseEvent(inKind, inEvent, ioParamId)); }(
                        Handlers{}))
                    return true;
        }
        return View::HandleMouseEvent(inKind, inEvent, ioParamId);
    }

    bool HandleMouseWheel(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel,
                          uint32_t& ioParamId) override
    {
        bool handled = false;
        using Handlers = Having<SliderHooks::HandlesWheel<Features>...>;
        if constexpr (Handlers::kSize > 0)
            handled = [&]<class... Fs>(SliderTypeList<Fs...>)
            { return (... || static_cast<Fs&>(*this).Fs::HandleMouseWheel(inEvent, inWheel)); }(Handlers{});
        return handled || View::HandleMouseWheel(inEvent, inWheel, ioParamId);
    }

    // The first answer that is not exactly 1000 (NaN counts as 1000); with none, exactly 1000 so a
    // NaN never reaches the drag.
    float AdjustDrag(const juce::MouseEvent& inEvent, uint32_t inParamId, float inValue) const override
    {
        using Adjusters = Having<SliderHooks::AdjustsDrag<Features>...>;
        if constexpr (Adjusters::kSize > 0)
            return [&]<class... Fs>(SliderTypeList<Fs...>)
            {
                float answer = ISlider::kNoOverride;
                const bool answered =
                    (... || SliderHooks::IsDragAnswer(
                                answer = static_cast<const Fs&>(*this).Fs::AdjustDrag(inEvent, inParamId, inValue)));
                return answered ? answer : ISlider::kNoOverride;
            }(Adjusters{});
        else
            return ISlider::kNoOverride;
    }

    // The first value that is not -1 (nor NaN), with its flag; else start + delta, no re-anchor. The
    // answer is taken as it is: a magnet's answer in a constrained fader is not limited again.
    NewValue ComputeNewValue(uint32_t inParamId, float inStart, float inDelta) const override
    {
        NewValue result{inStart + inDelta, false};
        using Computers = Having<SliderHooks::ComputesValue<Features>...>;
        if constexpr (Computers::kSize > 0)
            [&]<class... Fs>(SliderTypeList<Fs...>)
            {
                NewValue answer;
                if ((... || SliderHooks::IsValueAnswer((answer = static_cast<const Fs&>(*this).Fs::ComputeNewValue(
                                                            inParamId, inStart, inDelta))
                                                           .value)))
                    result = answer;
            }(Computers{});
        return result;
    }

    std::string_view GetViewName() const override { return View::kViewName; }
    std::string_view GetTypeName() const override { return kSliderTypeText<Tag>; }

    // For the tests: the features in base order, and those that take part in one operation.
    std::vector<std::string_view> DebugFeatureNames() const override { return {kSliderFeatureName<Features>...}; }
    std::vector<std::string_view> ParticipantsOf(SliderOp inOp) const override
    {
        return SliderParticipants(kFeatureRows, inOp);
    }

private:
    // The view's entries, the tag's constant "type", then each feature's block in the tag's order.
    JuceVelmoraLib::AttributesMap BuildAttributesMap() const
    {
        return [this]<class... Fs>(SliderTypeList<Fs...>)
        {
            // The view's map is a static of its own: the instance only reaches it.
            JuceVelmoraLib::AttributesMap map(View::kViewName, this->View::GetAttributesMap());
            map.DefConstant("type", JuceVelmoraLib::AttributeValue::Ref(kSliderTypeText<Tag>));
            (Fs::AddAttributesToMap(map), ...);
            return map;
        }(Having<SliderHooks::AddsToMap<Features>...>{});
    }

    static constexpr SliderFeatureRow kFeatureRows[] = {
        {kSliderFeatureName<Features>, SliderHooks::kOpsOf<Features>}...};
};

} // namespace Velmora::DeclarativeUI

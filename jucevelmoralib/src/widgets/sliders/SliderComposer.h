#pragma once

// One slider view glued to the features of one tag. Every composed operation calls the hooks that
// its features provide, in the tag's order, directly; a hook no feature has is not called.

#include "jucevelmoralib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelmoralib/src/DeclarativeUI/SShared.h"
#include "jucevelmoralib/src/widgets/sliders/ISlider.h"

#include <climits>
#include <concepts>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {

// The base of every feature: the way back to the slider it is part of.
class SliderFeature
{
public:
    static constexpr juce::Point<int> kNoTooltipAnchor{INT_MAX, INT_MAX};

    virtual ISlider& GetSlider() = 0;
    virtual const ISlider& GetSlider() const = 0;
    // Where the parameter tooltip is anchored; kNoTooltipAnchor: this feature gives none.
    virtual juce::Point<int> GetTooltipPosition() const { return kNoTooltipAnchor; }

protected:
    SliderFeature() = default;
    ~SliderFeature() = default;
    SliderFeature(const SliderFeature&) = default;
    SliderFeature& operator=(const SliderFeature&) = default;
};

// The single feature of a plain slider.
class WithNoFeature : public SliderFeature
{
};

namespace SliderHooks {

using XmlNode = rapidxml::xml_node<>;

template <class F>
concept SetsAttributes = requires(F& f, const XmlNode* n, const std::string& s, SShared& sh,
                                  const SParameterAttribute& p) { f.SetAttributes(n, s, sh, p); };
template <class F>
concept AddsToMap = requires(F& f, JuceVelmoraLib::AttributesMap& m) { F::AddAttributesToMap(m); };
template <class F>
concept Paints = requires(const F& f, juce::Graphics& g) { f.Paint(g); };
template <class F>
concept HitTests = requires(const F& f, int x) { { f.HitTest(x, x) } -> std::convertible_to<bool>; };
template <class F>
concept FollowsParams = requires(F& f, uint32_t id) { f.UpdateFromParam(id); };
template <class F>
concept TakesGhost = requires(F& f, float v) { f.SetGhostValue(v); };
template <class F>
concept AddsTooltipEntries = requires(const F& f, std::vector<ParameterInfo>& v) { f.GetTooltipEntries(v); };
template <class F>
concept HandlesMouse = requires(F& f, const juce::MouseEvent& e, uint32_t& id) {
    { f.HandleMouseEvent(0, e, id) } -> std::convertible_to<bool>;
};
template <class F>
concept HandlesWheel = requires(F& f, const juce::MouseEvent& e, const juce::MouseWheelDetails& w) {
    { f.HandleMouseWheel(e, w) } -> std::convertible_to<bool>;
};
template <class F>
concept AdjustsDrag = requires(const F& f, const juce::MouseEvent& e, uint32_t id, float v) {
    { f.AdjustDrag(e, id, v) } -> std::convertible_to<float>;
};
template <class F>
concept ComputesValue = requires(const F& f, uint32_t id, float v) {
    { f.ComputeNewValue(id, v, v) } -> std::convertible_to<std::pair<float, bool>>;
};

} // namespace SliderHooks

template <class View, class Tag, class... Features>
class SliderComposer final : public View, public Features...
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
                              const SParameterAttribute& inParams)
    {
        (
            [&]
            {
                if constexpr (SliderHooks::SetsAttributes<Features>)
                    static_cast<Features&>(*this).SetAttributes(&inNode, inName, ioShared, inParams);
            }(),
            ...);
    }

    bool hitTest(int inX, int inY) override
    {
        bool hit = View::hitTest(inX, inY);
        (
            [&]
            {
                if constexpr (SliderHooks::HitTests<Features>)
                    hit = hit && static_cast<const Features&>(*this).HitTest(inX, inY);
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
                    static_cast<const Features&>(*this).Paint(ioGraphics);
            }(),
            ...);
    }

    juce::Point<int> GetTooltipPosition() const override
    {
        auto position = SliderFeature::kNoTooltipAnchor;
        (
            [&]
            {
                const auto answer = static_cast<const Features&>(*this).Features::GetTooltipPosition();
                if (answer != SliderFeature::kNoTooltipAnchor)
                    position = answer;
            }(),
            ...);
        return position != SliderFeature::kNoTooltipAnchor ? position : View::GetTooltipPosition();
    }

    const JuceVelmoraLib::AttributesMap& GetAttributesMap() const override
    {
        static const JuceVelmoraLib::AttributesMap sMap = [this]
        {
            JuceVelmoraLib::AttributesMap map(View::kViewName, View::GetAttributesMap());
            map.DefConstant("type", JuceVelmoraLib::AttributeValue(std::string(Tag::kType)));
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
                    static_cast<Features&>(*this).UpdateFromParam(inParamId);
            }(),
            ...);
    }

    void SetGhostValue(float inValue) override
    {
        this->mGhostValue = inValue;
        (
            [&]
            {
                if constexpr (SliderHooks::TakesGhost<Features>)
                    static_cast<Features&>(*this).SetGhostValue(inValue);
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
                    static_cast<const Features&>(*this).GetTooltipEntries(outInfos);
            }(),
            ...);
        if (this->mMouseParamId == IViewControlled::kNoParamId)
            return;
        for (auto& info : outInfos)
            if (info.mParamId == this->mMouseParamId)
            {
                info.mFlag = true;
                break;
            }
    }

    bool HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId) override
    {
        bool handled = false;
        (
            [&]
            {
                if constexpr (SliderHooks::HandlesMouse<Features>)
                    if (!handled)
                        handled = static_cast<Features&>(*this).HandleMouseEvent(inKind, inEvent, ioParamId);
            }(),
            ...);
        return handled || View::HandleMouseEvent(inKind, inEvent, ioParamId);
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
                        handled = static_cast<Features&>(*this).HandleMouseWheel(inEvent, inWheel);
            }(),
            ...);
        return handled || View::HandleMouseWheel(inEvent, inWheel, ioParamId);
    }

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
                        result = static_cast<const Features&>(*this).AdjustDrag(inEvent, inParamId, inValue);
                        answered = result != ISlider::kNoOverride;
                    }
            }(),
            ...);
        return answered ? result : View::AdjustDrag(inEvent, inParamId, inValue);
    }

    std::pair<float, bool> ComputeNewValue(uint32_t inParamId, float inStart, float inDelta) const override
    {
        std::pair<float, bool> result{-1.0f, false};
        bool answered = false;
        (
            [&]
            {
                if constexpr (SliderHooks::ComputesValue<Features>)
                    if (!answered)
                    {
                        result = static_cast<const Features&>(*this).ComputeNewValue(inParamId, inStart, inDelta);
                        answered = result.first != -1.0f;
                    }
            }(),
            ...);
        return answered ? result : View::ComputeNewValue(inParamId, inStart, inDelta);
    }

    std::string_view GetViewName() const override { return View::kViewName; }
    std::string_view GetTypeName() const override { return Tag::kType; }
};

} // namespace Velmora::DeclarativeUI

#pragma once

// An IButton glued to one feature: the composition routes the button's painting, effect switching,
// layout, attributes and value mapping through the hooks its feature has, and gets an attribute map
// of its own ("ibutton" plus the constant "type" and the feature's entries).

#include "jucevelmoralib/src/widgets/buttons/IButton.h"

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

// The base of every feature: the way back to the button it is part of.
class ButtonFeature
{
public:
    // The six looks of a feature's drawables: off and on, each plain, hovered and disabled.
    enum Look : size_t
    {
        kOff,
        kHover,
        kDisable,
        kOn,
        kHoverOn,
        kDisableOn,
        kLookCount,
    };

    virtual ~ButtonFeature() = default;
    virtual IButton& GetButton() = 0;
    virtual const IButton& GetButton() const = 0;
};

namespace ButtonHooks {

using XmlNode = rapidxml::xml_node<>;

template <class F>
concept SetsAttributes = requires(F& f, const XmlNode* n, DeclarativeUI::SShared& s)
{
    f.SetAttributes(n, n, s);
};
template <class F>
concept Paints = requires(F& f, juce::Graphics& g)
{
    f.Paint(g);
};
template <class F>
concept PreparesPaint = requires(F& f)
{
    f.BeforePaint();
};
template <class F>
concept LaysOut = requires(F& f)
{
    f.Layout();
};
template <class F>
concept MapsValues = requires(F& f, bool b)
{
    {
        f.GetValueForState(b)
        } -> std::same_as<std::optional<float>>;
};
// A feature whose button keeps its own state whatever the parameter does.
template <class F>
concept KeepsState = F::kStateIgnoresParameter;
// A feature with looks of its own, painted over the button's look.
template <class F>
concept OwnsLooks = requires(const F& f, const IDrawable& d)
{
    {
        f.OwnsLook(d)
        } -> std::same_as<bool>;
};
template <class F>
concept AddsToMap = requires(AttributesMap& m)
{
    F::AddAttributesToMap(m);
};

} // namespace ButtonHooks

template <class TagType, class Feature> class ButtonComposer final : public IButton, public Feature
{
public:
    using Tag = TagType;

    ButtonComposer(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                   const std::vector<uint32_t>& inParamIds)
        : IButton(inName, inGenerator, inParamIds)
    {
    }

    IButton& GetButton() override { return *this; }
    const IButton& GetButton() const override { return *this; }

    void SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared) override
    {
        IButton::SetWidgetAttributes(inNode, inStyle, ioShared);
        if constexpr (ButtonHooks::SetsAttributes<Feature>)
            Feature::SetAttributes(inNode, inStyle, ioShared);
    }

    void PaintBackground(juce::Graphics& ioGraphics) override
    {
        IButton::PaintBackground(ioGraphics);
        if constexpr (ButtonHooks::Paints<Feature>)
            Feature::Paint(ioGraphics);
    }

    void ApplyEffectSwitches() override
    {
        IButton::ApplyEffectSwitches();
        if constexpr (ButtonHooks::PreparesPaint<Feature>)
            Feature::BeforePaint();
    }

    void LayoutChildren() override
    {
        IButton::LayoutChildren();
        if constexpr (ButtonHooks::LaysOut<Feature>)
            Feature::Layout();
    }

    // The button's own handler repaints only the looks of its current state; the feature's looks show
    // in every state, and a state's look inherits what its parent changes.
    void RepaintDrawable(const IDrawable& inDrawable) override
    {
        if constexpr (ButtonHooks::OwnsLooks<Feature>)
            if (Feature::OwnsLook(inDrawable))
            {
                RepaintPaintArea();
                return;
            }
        IButton::RepaintDrawable(inDrawable);
    }

    float GetValueForState(bool inState) override
    {
        if constexpr (ButtonHooks::MapsValues<Feature>)
            if (const std::optional<float> value = Feature::GetValueForState(inState))
                return *value;
        return IButton::GetValueForState(inState);
    }

    bool GetStateFromParameter(uint32_t inParamId) override
    {
        if constexpr (ButtonHooks::KeepsState<Feature>)
            return IsToggled();
        else
            return IButton::GetStateFromParameter(inParamId);
    }

    const AttributesMap& GetAttributesMap() const override
    {
        static const AttributesMap sMap = [this]
        {
            AttributesMap map("ibutton", IButton::GetAttributesMap());
            map.DefConstant("type", AttributeValue(std::string(TagType::kType)));
            if constexpr (ButtonHooks::AddsToMap<Feature>)
                Feature::AddAttributesToMap(map);
            return map;
        }();
        return sMap;
    }
};

} // namespace Velmora::JuceVelmoraLib

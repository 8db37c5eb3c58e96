#pragma once

#include "jucevelmoralib/src/declarative/graphics/DrawableXml.h"
#include "jucevelmoralib/src/declarative/graphics/Gradient.h"
#include "jucevelmoralib/src/declarative/graphics/IDrawable.h"

#include <optional>
#include <string>

namespace Velmora::JuceVelmoraLib {

// What the fill and the stroke part share: a colour, a gradient with its switch, and the shape they
// paint, all inherited along parts of the same class.
template <class Self> class ColouredPart : public InheritingDrawable<Self>
{
public:
    using InheritingDrawable<Self>::InheritingDrawable;

    juce::Colour GetColour() const { return this->Effective(&ColouredPart::mColour, juce::Colour()); }
    void SetColour(juce::Colour inColour) { this->Store(&ColouredPart::mColour, inColour); }
    // Drops the part's own colour, so that it is inherited again.
    void ClearColour() noexcept { mColour.reset(); }
    bool HasOwnColour() const noexcept { return mColour.has_value(); }
    bool GetUseGradient() const { return this->Effective(&ColouredPart::mUseGradient, false); }
    void SetUseGradient(bool inUse) { this->Store(&ColouredPart::mUseGradient, inUse); }

    // The gradient in effect (own, inherited, else the default one).
    const Gradient& GetEffectiveGradient() const
    {
        return this->Effective(&ColouredPart::mGradient, DefaultGradient());
    }
    // The part's own gradient, copied from the one in effect on first use: from then on the
    // ancestors' gradients no longer reach this part.
    Gradient& GetGradient()
    {
        if (!mGradient)
            mGradient = GetEffectiveGradient();
        return *mGradient;
    }

    bool HasOwnGradient() const noexcept { return mGradient.has_value(); }
    // Replaces the part's own gradient (setter rule: compared, repainted on a change).
    void SetGradient(Gradient inGradient) { this->Store(&ColouredPart::mGradient, std::move(inGradient)); }

    const DrawableShape& GetShape() const { return this->Effective(&ColouredPart::mShape, DefaultShape()); }
    void SetShape(DrawableShape inShape) { this->Store(&ColouredPart::mShape, std::move(inShape)); }

    static const Gradient& DefaultGradient()
    {
        static const Gradient sDefault;
        return sDefault;
    }

    static const DrawableShape& DefaultShape()
    {
        static const DrawableShape sDefault;
        return sDefault;
    }

protected:
    // The map entries of "color", "gradient" (the switch) and the gradient's own attributes.
    static void AddPaintAttributes(AttributesMap& ioMap)
    {
        constexpr member_function_pointer_tag kMember;
        ioMap
            .Def("color", AttributeType::Colour, juce::Colour(0x00FFFFFFu),
                 AttributesMap::WrapGetter(&ColouredPart::GetColour, kMember),
                 AttributesMap::WrapSetter(&ColouredPart::SetColour, kMember))
            .Def("gradient", AttributeType::Bool, false,
                 AttributesMap::WrapGetter(&ColouredPart::GetUseGradient, kMember),
                 AttributesMap::WrapSetter(&ColouredPart::SetUseGradient, kMember));
        Gradient::AddAttributesToMap<ColouredPart>(ioMap, &ColouredPart::GetGradient,
                                                   &ColouredPart::GetEffectiveGradient, {});
    }

    // "color", "gradient" (the switch) and the gradient's own attributes, all with the prefix.
    void ReadPaintFromXML(const IDrawable::XmlNode* inNode, const IDrawable::XmlNode* inStyle,
                          const DeclarativeUI::BasicShared& inShared, const std::string& inPrefix)
    {
        mColour = DrawableXml::ReadColour("color", inPrefix, inNode, inStyle, inShared);
        mUseGradient = DrawableXml::ReadBool("gradient", inPrefix, inNode, inStyle, inShared);
        if (Gradient::HasXmlAttributes(inNode, inStyle, inPrefix))
        {
            Gradient gradient;
            gradient.InitFromXML(inNode, inStyle, inShared, this->GetTitle(), inPrefix);
            mGradient = std::move(gradient);
        }
        else
        {
            mGradient.reset();
        }
    }

    // Makes the part's colour or gradient (over the area, sweeping over inCover) the graphics' fill;
    // false when there is nothing to paint (a transparent colour without gradient).
    bool SetPaint(juce::Graphics& ioGraphics, juce::Rectangle<float> inArea, juce::Rectangle<float> inCover) const
    {
        const juce::Colour colour = GetColour();
        if (GetUseGradient())
        {
            GetEffectiveGradient().SetFill(ioGraphics, inArea, colour, inCover);
            return true;
        }
        if (colour.getAlpha() == 0)
            return false;
        ioGraphics.setColour(colour);
        return true;
    }

    // The shape to paint: the effective one, or the part's pixel rectangle when that is the default.
    DrawableShape ShapeToPaint() const
    {
        const DrawableShape& shape = GetShape();
        if (!(shape == DefaultShape()))
            return shape;
        DrawableShape rectangle;
        rectangle.mArea = this->GetPixelBounds();
        return rectangle;
    }

private:
    std::optional<juce::Colour> mColour;
    std::optional<Gradient> mGradient;
    std::optional<bool> mUseGradient;
    std::optional<DrawableShape> mShape;
};

} // namespace Velmora::JuceVelmoraLib

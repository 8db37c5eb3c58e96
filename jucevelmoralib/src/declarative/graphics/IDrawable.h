#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/declarative/AttributesMap.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"

#include <juce_graphics/juce_graphics.h>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Velmora::JuceVelmoraLib {

// The outline that fill and stroke parts paint: a rectangle or an ellipse over an area, or a path
// (whose area, for every kind, must be positive to be painted; a gradient spans the area).
struct DrawableShape
{
    enum class Kind : int32_t
    {
        Rectangle = 0,
        Ellipse = 1,
        Path = 2,
    };

    Kind mKind = Kind::Rectangle;
    juce::Path mPath;
    juce::Rectangle<float> mArea;

    // Kinds equal and, for rectangles and ellipses, areas; for paths, winding flags and path data.
    bool operator==(const DrawableShape& inOther) const;
    // A path: a copy; an ellipse inscribed in the area; a rectangle (sizes normalised) from its
    // bottom-left corner up, along the top, down, closed.
    juce::Path ToPath() const;
};

// Everything that describes the look of a widget. Drawables form trees: every property a drawable
// leaves unset is taken from the nearest ancestor that sets it, else a fixed default, looked up
// again at every read. Lengths and font sizes are kept in logical units and multiplied at use by
// the UI scale of the nearest rendering context up the chain. Message thread only.
//
// Bounds: absolute (pixels) while no reference size is known, relative to the reference (fractions)
// as soon as one is, so that the drawable follows later resizes of its reference.
class IDrawable : public AttributesHolder
{
public:
    using XmlNode = rapidxml::xml_node<>;

    // The owner that repaints the area a changed drawable covers.
    class RepaintHandler
    {
    public:
        virtual ~RepaintHandler();
        virtual void RepaintDrawable(const IDrawable& inDrawable) = 0;
    };

    IDrawable();
    explicit IDrawable(std::string inTitle);
    IDrawable(const IDrawable&);
    IDrawable& operator=(const IDrawable&);
    ~IDrawable() override;

    virtual void Paint(juce::Graphics& ioGraphics) const = 0;
    // Reads the properties from the GUI description, each attribute as prefix + name on the node,
    // else on its style node. A property present sets it, absent clears it (it inherits again)
    // unless a reader says otherwise.
    virtual void InitFromXML(const XmlNode* inNode, const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared,
                             const std::string& inPrefix, bool inReadBounds) = 0;
    // prefix + "x", "y", "w", "h" when any is given: x and y default to 0, w and h to the rest of the
    // reference size.
    virtual void SetBoundsFromAttributes(const XmlNode* inNode, const XmlNode* inStyle,
                                         const DeclarativeUI::BasicShared& inShared, const std::string& inPrefix);
    virtual void SetReferenceBounds(juce::Rectangle<float> inBounds);
    virtual void SetBounds(juce::Rectangle<float> inBounds);
    // A part takes only a parent of its own kind (any other becomes none).
    virtual void SetParent(IDrawable* inParent);
    virtual const IDrawable* GetParent() const;
    virtual void SetContext(VelmoraContext* inContext);
    virtual void SetRepaintHandler(RepaintHandler* inHandler);
    // Whether this drawable or one of its parents has a repaint handler.
    bool HasRepaintHandler() const noexcept;

    const std::string& GetTitle() const noexcept { return mTitle; }
    void SetTitle(std::string inTitle) { mTitle = std::move(inTitle); }

    VelmoraContext* GetContext() const noexcept { return mContext; }
    // The context of this drawable or of the nearest of its parents that has one; null when none.
    VelmoraContext* FindContext() const;
    // The rectangle painted in, in the reference's coordinates: the absolute bounds, else the nearest
    // relative bounds up the chain (default the whole reference) times the nearest reference size.
    juce::Rectangle<float> GetPixelBounds() const;
    // The size of the nearest reference bounds up the chain (empty when none).
    juce::Rectangle<float> GetNearestReferenceBounds() const;

    // The UI scale of the nearest context from this drawable upwards (1 when none), and from the top
    // of its chain.
    float GetScale() const noexcept;
    float GetTopScale() const noexcept;

    // An integer state that owners set on a look (0 by default); a drawable with parts passes it on
    // to them. Painting does not read it.
    virtual void SetStateValue(int32_t inValue) { mStateValue = inValue; }
    int32_t GetStateValue() const noexcept { return mStateValue; }

protected:
    // Asks the nearest repaint handler from this drawable upwards to repaint it.
    void RequestRepaint() const;

    static const DoubleConstantTable& ConstantsOf(const DeclarativeUI::BasicShared& inShared)
    {
        return inShared.GetDoubleConstants();
    }

    IDrawable* mParent = nullptr;

private:
    RepaintHandler* mRepaintHandler = nullptr;
    VelmoraContext* mContext = nullptr;
    std::string mTitle;
    int32_t mStateValue = 0;
    std::optional<juce::Rectangle<float>> mReferenceBounds;
    std::optional<juce::Rectangle<float>> mRelativeBounds;
    std::optional<juce::Rectangle<float>> mAbsoluteBounds;
};

// The inheritance rules shared by every drawable class: properties are optionals of the class,
// looked up along parents of the same class.
template <class Self> class InheritingDrawable : public IDrawable
{
public:
    using IDrawable::IDrawable;

    void SetParent(IDrawable* inParent) override { IDrawable::SetParent(dynamic_cast<Self*>(inParent)); }
    const Self* GetTypedParent() const { return static_cast<const Self*>(GetParent()); }

protected:
    // The nearest drawable of the chain, this one first, that sets the property (a member of Self or
    // of one of its bases).
    template <class T, class Owner> const Self* FindSetter(std::optional<T> Owner::*inProperty) const
    {
        for (const Self* drawable = static_cast<const Self*>(this); drawable != nullptr;
             drawable = drawable->GetTypedParent())
        {
            if ((drawable->*inProperty).has_value())
                return drawable;
        }
        return nullptr;
    }

    template <class T, class Owner> const T& Effective(std::optional<T> Owner::*inProperty, const T& inDefault) const
    {
        const Self* setter = FindSetter(inProperty);
        return setter != nullptr ? *(setter->*inProperty) : inDefault;
    }

    // A length times the scale found from the drawable that sets it (the top of the chain's scale
    // when none does).
    template <class Owner> float EffectiveScaled(std::optional<float> Owner::*inProperty, float inDefault) const
    {
        const Self* setter = FindSetter(inProperty);
        return setter != nullptr ? *(setter->*inProperty) * setter->GetScale() : inDefault * GetTopScale();
    }

    // The setter rule: an equal value already set changes nothing; otherwise the value is stored and
    // a repaint of this drawable requested. True when it changed.
    template <class T, class Owner, class V> bool Store(std::optional<T> Owner::*inProperty, V&& inValue)
    {
        std::optional<T>& property = static_cast<Self*>(this)->*inProperty;
        if (property.has_value() && *property == inValue)
            return false;
        property = std::forward<V>(inValue);
        RequestRepaint();
        return true;
    }

    // A length given in pixels, stored in logical units.
    template <class Owner> bool StoreScaled(std::optional<float> Owner::*inProperty, float inPixels)
    {
        return Store(inProperty, inPixels / GetScale());
    }
};

} // namespace Velmora::JuceVelmoraLib

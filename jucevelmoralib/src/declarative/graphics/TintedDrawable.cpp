#include "jucevelmoralib/src/declarative/graphics/TintedDrawable.h"

#include <vector>

namespace Velmora::JuceVelmoraLib {

namespace {

// The fills the toolkit's own colour replacement would take for black, with what they held.
struct BlackFills
{
    struct Shape
    {
        juce::DrawableShape* mShape;
        bool mStroke;
        juce::FillType mOriginal;
    };
    std::vector<Shape> mShapes;
    std::vector<juce::DrawableText*> mTexts;
};

bool IsBlack(const juce::FillType& inFill)
{
    return inFill.isColour() && inFill.colour == juce::Colours::black;
}

// The same walk as juce::Drawable::replaceColour: a shape's two fills, a text's colour, else the
// children.
void CollectBlackFills(juce::Drawable& ioDrawable, BlackFills& ioFills)
{
    if (auto* shape = dynamic_cast<juce::DrawableShape*>(&ioDrawable))
    {
        if (IsBlack(shape->getFill()))
            ioFills.mShapes.push_back({shape, false, shape->getFill()});
        if (IsBlack(shape->getStrokeFill()))
            ioFills.mShapes.push_back({shape, true, shape->getStrokeFill()});
        return;
    }
    if (auto* text = dynamic_cast<juce::DrawableText*>(&ioDrawable))
    {
        if (text->getColour() == juce::Colours::black)
            ioFills.mTexts.push_back(text);
        return;
    }
    for (juce::Component* child : ioDrawable.getChildren())
        if (auto* drawable = dynamic_cast<juce::Drawable*>(child))
            CollectBlackFills(*drawable, ioFills);
}

void SetFill(const BlackFills::Shape& inEntry, const juce::FillType& inFill)
{
    if (inEntry.mStroke)
        inEntry.mShape->setStrokeFill(inFill);
    else
        inEntry.mShape->setFill(inFill);
}

} // namespace

void DrawTintedWithin(juce::Drawable& ioDrawable, juce::Graphics& ioGraphics, juce::Rectangle<float> inArea,
                      juce::Colour inTint)
{
    BlackFills fills;
    CollectBlackFills(ioDrawable, fills);
    for (const auto& entry : fills.mShapes)
        SetFill(entry, juce::FillType(inTint));
    for (juce::DrawableText* text : fills.mTexts)
        text->setColour(inTint);
    ioGraphics.setColour(inTint);
    ioDrawable.drawWithin(ioGraphics, inArea, juce::RectanglePlacement::centred, 1.0f);
    for (const auto& entry : fills.mShapes)
        SetFill(entry, entry.mOriginal);
    for (juce::DrawableText* text : fills.mTexts)
        text->setColour(juce::Colours::black);
}

} // namespace Velmora::JuceVelmoraLib

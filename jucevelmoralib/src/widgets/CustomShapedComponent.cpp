#include "jucevelmoralib/src/widgets/CustomShapedComponent.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"

#include <optional>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/CustomShapedComponent.cpp"

namespace Velmora::JuceVelmoraLib {

CustomShapedComponent::CustomShapedComponent(const std::string& inName, std::vector<juce::Point<float>> inPoints,
                                             bool inClosed)
    : SmartComponent(inName), mPoints(std::move(inPoints)), mClosed(inClosed)
{
    mUnitPath.setUsingNonZeroWinding(true);
    mScaledPath.setUsingNonZeroWinding(true);
}

std::unique_ptr<CustomShapedComponent> CustomShapedComponent::Create(const rapidxml::xml_node<>& inNode,
                                                                     const std::string& inName,
                                                                     DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    const bool closed = reader.Flag("closed-shape", true);
    std::vector<juce::Point<float>> points;
    const auto& constants = ioShared.GetDoubleConstants();
    UIBuilderUtils::ForEachNode(inNode, ioShared, "point",
                                [&](const rapidxml::xml_node<>& inPoint)
                                {
                                    const auto coordinate = [&](std::string_view inAxis) {
                                        return XMLUtils::GetRequiredFloatAttribute(inAxis, &inPoint, nullptr, constants,
                                                                                   XMLUtils::kNoFloatMaximum, "");
                                    };
                                    // x first: a call's arguments come in no fixed order.
                                    const float x = coordinate("x");
                                    points.emplace_back(x, coordinate("y"));
                                });
    if (points.size() < 2 || (closed && points.size() < 3))
        VELMORA_THROW_FILE("CustomShapedComponent " + inName +
                           " needs at least 2 points to be drawn, 3 points if closed");
    auto component = std::make_unique<CustomShapedComponent>(inName, std::move(points), closed);
    if (!closed)
    {
        const std::string cap = reader.Text("end-cap-style");
        if (cap.empty() || cap == "butt")
            component->SetEndCapStyle(juce::PathStrokeType::butt);
        else if (cap == "square")
            component->SetEndCapStyle(juce::PathStrokeType::square);
        else if (cap == "rounded")
            component->SetEndCapStyle(juce::PathStrokeType::rounded);
        else
            VELMORA_THROW_FILE("CustomShapedComponent " + inName + " has invalid end-cap-style : " + cap);
    }
    component->SetCubicRoundedCorners(reader.Flag("cubic-rounded-corners", false));
    return component;
}

juce::Path CustomShapedComponent::BuildCubicPath(const std::vector<juce::Point<float>>& inPoints, bool inClosed,
                                                 float inRadius)
{
    juce::Path path;
    const size_t count = inPoints.size();
    if (count == 0)
        return path;
    const float r = inRadius;
    const float k = 0.45f * r;
    for (size_t i = 0; i < count; ++i)
    {
        const juce::Point<float> p = inPoints[i];
        const bool endOfOpen = !inClosed && (i == 0 || i + 1 == count);
        if (endOfOpen)
        {
            if (i == 0)
                path.startNewSubPath(p);
            else
                path.lineTo(p);
            continue;
        }
        const juce::Point<float> a = inPoints[(i + count - 1) % count];
        const juce::Point<float> b = inPoints[(i + 1) % count];
        const float x = p.x;
        const float y = p.y;
        struct Corner
        {
            juce::Point<float> s, c1, c2, e;
        };
        std::optional<Corner> corner;
        if (y < a.y && x < b.x)
            corner = Corner{{x, y + r}, {x, y + k}, {x + k, y}, {x + r, y}};
        else if (y < b.y && x < a.x)
            corner = Corner{{x + r, y}, {x + k, y}, {x, y + k}, {x, y + r}};
        else if (a.x < x && y < b.y)
            corner = Corner{{x - r, y}, {x - k, y}, {x, y + k}, {x, y + r}};
        else if (b.x < x && y < a.y)
            corner = Corner{{x, y + r}, {x, y + k}, {x - k, y}, {x - r, y}};
        else if (b.x < x && a.y < y)
            corner = Corner{{x, y - r}, {x, y - k}, {x - k, y}, {x - r, y}};
        else if (b.y < y && a.x < x)
            corner = Corner{{x - r, y}, {x - k, y}, {x, y - k}, {x, y - r}};
        else if (x < a.x && b.y < y)
            corner = Corner{{x + r, y}, {x + k, y}, {x, y - k}, {x, y - r}};
        else if (a.y < y && x < b.x)
            corner = Corner{{x, y - r}, {x, y - k}, {x + k, y}, {x + r, y}};
        const bool first = path.isEmpty();
        if (!corner)
        {
            // A point that makes no turn of the table continues straight through it.
            if (first)
                path.startNewSubPath(p);
            else
                path.lineTo(p);
            continue;
        }
        if (first)
            path.startNewSubPath(corner->s);
        else
            path.lineTo(corner->s);
        path.cubicTo(corner->c1, corner->c2, corner->e);
    }
    return path;
}

void CustomShapedComponent::UpdateAfterChildrenLoading()
{
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    if (width <= 0.0f || height <= 0.0f)
        return;
    const float r = GetRoundedCornersSize();
    juce::Path path;
    if (r > 0.0f && mCubicRoundedCorners)
        path = BuildCubicPath(mPoints, mClosed, r);
    else
    {
        path.startNewSubPath(mPoints.front());
        for (size_t i = 1; i < mPoints.size(); ++i)
            path.lineTo(mPoints[i]);
    }
    if (mClosed)
        path.closeSubPath();
    path.applyTransform(juce::AffineTransform::scale(1.0f / width, 1.0f / height));
    mUnitPath = path;
    mUnitPath.setUsingNonZeroWinding(true);
    LayoutChildren();
}

void CustomShapedComponent::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    mScaledPath.clear();
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    if (width > 0.0f && height > 0.0f)
        mScaledPath.addPath(mUnitPath, juce::AffineTransform::scale(width, height));
    const float r = GetRoundedCornersSize();
    if (r > 0.0f && !mCubicRoundedCorners)
        mScaledPath = mScaledPath.createPathWithRoundedCorners(r);
    mScaledPath.setUsingNonZeroWinding(true);
    repaint();
}

float CustomShapedComponent::BorderStrokeThickness() const
{
    if (!HasBorder() || !GetBorderPart().HasThickness())
        return 0.0f;
    const float thickness = GetBorderPart().GetThickness();
    return thickness > 0.0f && thickness < 0.1f ? 0.1f : thickness;
}

void CustomShapedComponent::PaintBackground(juce::Graphics& ioGraphics)
{
    if (mClosed)
    {
        ioGraphics.reduceClipRegion(mScaledPath);
        const juce::Colour fill = GetBackground().GetColour();
        if (fill.getAlpha() != 0)
        {
            ioGraphics.setColour(fill);
            ioGraphics.fillRect(getLocalBounds());
        }
    }
    const juce::Colour border = GetBorderPart().GetColour();
    if (border.getAlpha() != 0)
    {
        const float t = BorderStrokeThickness();
        const float width = mClosed ? 2.0f * t : t;
        if (width > 0.0f)
        {
            ioGraphics.setColour(border);
            ioGraphics.strokePath(mScaledPath, juce::PathStrokeType(width, juce::PathStrokeType::mitered, mEndCap));
        }
    }
    PaintText(ioGraphics);
    if (mClosed)
    {
        const juce::Colour foreground = GetForeground().GetColour();
        if (foreground.getAlpha() != 0)
        {
            ioGraphics.setColour(foreground);
            ioGraphics.fillRect(getLocalBounds());
        }
    }
}

DrawableShape CustomShapedComponent::GetOutlineShape() const
{
    DrawableShape shape;
    shape.mKind = DrawableShape::Kind::Path;
    if (mClosed)
        shape.mPath = mScaledPath;
    else
    {
        const float thickness = HasBorder() ? GetBorderPart().GetThickness() : 0.0f;
        if (thickness > 0.0f)
            juce::PathStrokeType(std::max(thickness, 0.1f), juce::PathStrokeType::mitered, mEndCap)
                .createStrokedPath(shape.mPath, mScaledPath, {}, 1.0f);
    }
    shape.mArea = shape.mPath.getBounds();
    return shape;
}

DrawableShape CustomShapedComponent::GetInnerShape() const
{
    if (!mClosed)
    {
        DrawableShape none;
        none.mKind = DrawableShape::Kind::Path;
        return none;
    }
    // What the drawable answers for any outline path: the outline shrunk by the border.
    return ADrawable::GetContentShape();
}

} // namespace Velmora::JuceVelmoraLib

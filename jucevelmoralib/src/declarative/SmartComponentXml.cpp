// Reading a smart component from its GUI element.

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/SmartComponentAttributes.h"
#include "jucevelmoralib/src/declarative/graphics/DrawableImage.h"
#include "jucevelmoralib/src/declarative/graphics/DrawableLine.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/expression/ActionConstants.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#undef VELMORA_FILE
// Its errors are located at the component's own unit, which this reading belongs to.
#define VELMORA_FILE "jucevelmoralib/src/DeclarativeUI/SmartComponent.cpp"

namespace Velmora::DeclarativeUI {

using JuceVelmoraLib::AColour;
using JuceVelmoraLib::ADrawable;
using XmlAttribute = rapidxml::xml_attribute<>;

namespace {

constexpr std::string_view kScale = "scale";

std::string ValueOf(const XmlAttribute* inAttribute)
{
    return std::string(inAttribute->value(), inAttribute->value_size());
}

} // namespace

// The reading of one element, step by step; the component's private state is its own to set.
class SmartComponentXml
{
public:
    using XmlNode = rapidxml::xml_node<>;

    SmartComponentXml(const XmlNode* inNode, SmartComponent& ioComponent, SShared& ioShared)
        : mNode(inNode),
          mComponent(ioComponent),
          mShared(ioShared),
          mName(ioComponent.getName().toStdString()),
          mReader(inNode, ioShared)
    {
        mReader.WithLabel(mName);
        mStyle = mReader.GetStyle();
    }

    void Run();

private:
    const XmlAttribute* Attribute(std::string_view inName) const { return mReader.Find(inName); }
    bool Has(std::string_view inName) const { return Attribute(inName) != nullptr; }
    std::string Resolved(const XmlAttribute* inAttribute) const
    {
        return mShared.BasicShared::SubstituteConstants(ValueOf(inAttribute));
    }
    double Value(const XmlAttribute* inAttribute) const
    {
        return ArithmeticExpression::Evaluate(ValueOf(inAttribute), mShared.GetDoubleConstants());
    }
    double Value(std::string_view inName) const { return Value(Attribute(inName)); }
    int32_t Int(std::string_view inName, int32_t inDefault) const { return mReader.Integer(inName, inDefault); }
    float Float(std::string_view inName, float inDefault) const { return mReader.Number(inName, inDefault); }
    // ActionConstants::ParseBool when present, else the default.
    bool ParsedBool(std::string_view inName, bool inDefault) const
    {
        const XmlAttribute* attribute = Attribute(inName);
        return attribute != nullptr
                   ? ActionConstants::ParseBool(ValueOf(attribute), inName, mName, mShared.GetDoubleConstants())
                   : inDefault;
    }
    // xml_tools::AttributeValueToBool when present.
    std::optional<bool> StrictBool(std::string_view inName) const
    {
        const XmlAttribute* attribute = Attribute(inName);
        if (attribute == nullptr)
            return std::nullopt;
        return xml_tools::AttributeValueToBool(ValueOf(attribute), mName, inName);
    }
    // The element read as the tables read it; messages name the component.
    const JuceVelmoraLib::AttributeReader& Reader() const { return mReader; }
    void SetConstant(std::string_view inName, double inValue) { mShared.GetDoubleConstants()[inName] = inValue; }
    [[noreturn]] void Fail(std::string inText) const { VELMORA_THROW_FILE(std::move(inText)); }

    void ReadPlacement();
    void ReadFlexItem();
    void ReadLooksAndFlags();
    void ReadExtraDrawables();

    const XmlNode* mNode;
    const XmlNode* mStyle = nullptr;
    SmartComponent& mComponent;
    SShared& mShared;
    std::string mName;
    JuceVelmoraLib::AttributeReader mReader;
    double mWidth = 0.0;
    double mHeight = 0.0;
};

void SmartComponent::SetAttributes(const XmlNode* inNode, SmartComponent& ioComponent, SShared& ioShared)
{
    SmartComponentXml(inNode, ioComponent, ioShared).Run();
}

void SmartComponentXml::Run()
{
    ReadPlacement();
    ReadLooksAndFlags();
    mShared.GetDoubleConstants().erase("THIS_W");
    mShared.GetDoubleConstants().erase("THIS_H");
    ReadExtraDrawables();
}

void SmartComponentXml::ReadPlacement()
{
    SmartComponent& c = mComponent;
    juce::Component* parent = c.getParentComponent();
    auto* smartParent = dynamic_cast<SmartComponent*>(parent);
    if (parent != nullptr)
    {
        SetConstant("PW", parent->getWidth());
        SetConstant("PH", parent->getHeight());
        if (smartParent != nullptr && !smartParent->GetChildEntries().empty())
        {
            SmartComponent* previous = smartParent->GetChild(smartParent->GetLastAddedChildName(), false);
            if (previous == nullptr)
                Fail("Error when getting previous component of component " + mName);
            const juce::Rectangle<int> b = previous->getBounds();
            SetConstant("PXB", b.getX());
            SetConstant("PXE", b.getRight());
            SetConstant("PXC", b.getX() + b.getWidth() / 2);
            SetConstant("PYB", b.getY());
            SetConstant("PYE", b.getBottom());
            SetConstant("PYC", b.getY() + b.getHeight() / 2);
        }
        if (smartParent != nullptr && smartParent->IsFlexContainer())
            ReadFlexItem();
    }
    const auto constant = [&](std::string_view inName)
    {
        const auto& constants = mShared.GetDoubleConstants();
        auto found = constants.find(inName);
        return found != constants.end() ? found->second : 0.0;
    };

    // Background image and the size it brings.
    double naturalWidth = c.getWidth();
    double naturalHeight = c.getHeight();
    if (const XmlAttribute* image = Attribute("bg-image"))
    {
        const std::string path = Resolved(image);
        if (!c.SetImageAttribute("bg-image", path, true))
            Fail("Can't find background image " + ValueOf(image) + " for component " + mName);
        c.SetSizeFromImage("bg-image");
        c.SetImageAttribute("bg-image-hover", path, true);
        naturalWidth = naturalHeight = -1.0;
        const std::string key = c.GetImageAttribute("bg-image");
        if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".svg") == 0)
        {
            if (juce::Drawable* drawable =
                    CSingleton<JuceVelmoraLib::VelmoraImageManager>::GetInstance().GetDrawable(key))
            {
                naturalWidth = drawable->getDrawableBounds().getWidth();
                naturalHeight = drawable->getDrawableBounds().getHeight();
            }
        }
        else if (int w = 0, h = 0; c.GetImageSize("bg-image", w, h))
        {
            naturalWidth = w;
            naturalHeight = h;
        }
    }

    double x = -1.0;
    double y = -1.0;
    double defaultWidth = naturalWidth;
    double defaultHeight = naturalHeight;
    const XmlAttribute* offsetX = Attribute("offset-x");
    const XmlAttribute* offsetY = Attribute("offset-y");
    if (offsetX != nullptr || offsetY != nullptr)
    {
        x = offsetX != nullptr ? constant("PXE") + Value(offsetX) : constant("PXB");
        y = offsetY != nullptr ? constant("PYE") + Value(offsetY) : constant("PYB");
        defaultWidth = constant("PXE") - constant("PXB");
        defaultHeight = constant("PYE") - constant("PYB");
    }
    const bool centreX = Has("center-x") && offsetX == nullptr && !Has("x");
    const bool centreY = Has("center-y") && offsetY == nullptr && !Has("y");
    if (centreX)
        x = Value("center-x");
    if (centreY)
        y = Value("center-y");
    if (x == -1.0)
        xml_tools::CheckRequiredAttribute(Attribute("x"), VELMORA_FILE, __LINE__, "x", mName);
    if (const XmlAttribute* attribute = Attribute("x"))
        x = Value(attribute);
    if (y == -1.0)
        xml_tools::CheckRequiredAttribute(Attribute("y"), VELMORA_FILE, __LINE__, "y", mName);
    if (const XmlAttribute* attribute = Attribute("y"))
        y = Value(attribute);

    const std::string scaleError =
        mName + ": '" + std::string(kScale) + "' is available only when using an image to deduce the size.";
    SetConstant("FILL", centreX ? 2.0 * std::min(constant("PW") - x, x) : constant("PW") - x);
    if (defaultWidth == -1.0)
        xml_tools::CheckRequiredAttribute(Attribute("w"), VELMORA_FILE, __LINE__, "w", mName);
    const XmlAttribute* w = Attribute("w");
    const bool scaledWidth = w != nullptr && ValueOf(w) == kScale;
    double width = w == nullptr ? defaultWidth : scaledWidth ? 0.0 : Value(w);

    SetConstant("FILL", centreY ? 2.0 * std::min(constant("PH") - y, y) : constant("PH") - y);
    if (defaultHeight == -1.0)
        xml_tools::CheckRequiredAttribute(Attribute("h"), VELMORA_FILE, __LINE__, "h", mName);
    const XmlAttribute* h = Attribute("h");
    double height = defaultHeight;
    if (h != nullptr && ValueOf(h) == kScale)
    {
        if (naturalWidth <= 0.0 || naturalHeight <= 0.0)
            Fail(scaleError);
        if (scaledWidth)
            Fail(mName + ": can't use '" + std::string(kScale) + "' for both w and h.");
        height = naturalHeight * width / naturalWidth;
    }
    else if (h != nullptr)
        height = Value(h);
    if (!(height > 0.0))
        Fail("Height is negative or null for component " + mName + " (h=" + std::to_string(height) + ")");
    if (scaledWidth)
    {
        if (naturalWidth <= 0.0 || naturalHeight <= 0.0)
            Fail(scaleError);
        width = height * naturalWidth / naturalHeight;
    }
    if (!(width > 0.0))
        Fail("Width is negative or null for component " + mName + " (w=" + std::to_string(width) + ")");
    const double shiftX = centreX ? width / 2.0 : 0.0;
    const double shiftY = centreY ? height / 2.0 : 0.0;

    if (auto on = StrictBool("check-bounds"))
        c.mCheckBounds = *on;
    if (auto on = StrictBool("should-save-bounds"))
        c.SetShouldSaveBounds(*on);

    const bool usingScale = ParsedBool("using-scale", false);
    if (Has("is-resizing") || Has("using-desktop-scale") || usingScale)
    {
        const bool usingDesktopScale = StrictBool("using-desktop-scale").value_or(false);
        if (usingScale && usingDesktopScale)
            Fail(mName + ": Can't use both 'using-scale' and 'using-desktop-scale'");
        if (usingScale)
            c.mPlacementMode = kUIScaled;
        else if (usingDesktopScale)
            c.mPlacementMode = kDesktopScaled;
        else
            c.mPlacementMode = Has("is-resizing") && Value("is-resizing") > 0.0 ? kRelative : kNotPlaced;
    }
    if (auto on = StrictBool("save-buffer-to-image"))
        c.setBufferedToImage(*on);
    if (auto on = StrictBool("is-opaque"))
        c.setOpaque(*on);

    x -= shiftX;
    y -= shiftY;
    if (parent != nullptr && c.mCheckBounds && mShared.mCheckBounds)
    {
        if (x < 0.0)
            Fail("Position X is negative for component " + mName + " (x=" + std::to_string(x) + ")");
        if (y < 0.0)
            Fail("Position Y is negative for component " + mName + " (y=" + std::to_string(y) + ")");
        const std::string parentName = parent->getName().toStdString();
        if (x + width > parent->getWidth())
            Fail("Horizontal Bounds Failure: " + mName + " (x:" + std::to_string(x) + ",w:" + std::to_string(width) +
                 ",right:" + std::to_string(x + width) + ")" + " Parent : " + parentName +
                 " (w:" + std::to_string(parent->getWidth()) + ")\n");
        if (y + height > parent->getHeight())
            Fail("Vertical Bounds Failure: " + mName + " (y:" + std::to_string(y) + ",h:" + std::to_string(height) +
                 ",bot:" + std::to_string(y + height) + ")" + " Parent : " + parentName +
                 " (h:" + std::to_string(parent->getHeight()) + ")\n");
    }
    // A component without a parent has no bounds check: keep the conversion to pixels defined.
    for (const double value : {x, y, width, height})
        if (!(std::abs(value) < double{std::numeric_limits<int>::max()}))
            Fail("Bounds out of range for component " + mName + " (x=" + std::to_string(x) + ",y=" + std::to_string(y) +
                 ",w=" + std::to_string(width) + ",h=" + std::to_string(height) + ")");
    c.setBounds(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height));
    c.mXmlBounds = c.getBounds();
    mWidth = c.getWidth();
    mHeight = c.getHeight();
    SetConstant("THIS_W", mWidth);
    SetConstant("THIS_H", mHeight);
}

void SmartComponentXml::ReadFlexItem()
{
    SmartComponentAttributes::FlexItemTable().Read(Reader(), mComponent);
}

void SmartComponentXml::ReadLooksAndFlags()
{
    SmartComponent& c = mComponent;
    const juce::Rectangle<float> size(0.0f, 0.0f, static_cast<float>(mWidth), static_cast<float>(mHeight));
    c.ADrawable::SetReferenceBounds(size);
    c.ADrawable::InitFromXML(mNode, mStyle, mShared, "", false);
    if (XMLUtils::HasAttributeStartingWith("hover-", mNode, mStyle))
    {
        c.mHoverDrawable.InitFromXML(mNode, mStyle, mShared, "hover-", false);
        c.SetRepaintsOnMouseActivity(true);
    }
    if (XMLUtils::HasAttributeStartingWith("disable-", mNode, mStyle))
        c.mDisableDrawable.InitFromXML(mNode, mStyle, mShared, "disable-", false);

    const XmlAttribute* excluded = Attribute("excluded-region");
    if (excluded != nullptr)
    {
        const std::vector<std::string> items = SplitString(Resolved(excluded), ",", SplitMode::WholeSeparator);
        if (items.size() != 4)
            Fail("Excluded region must explicit x, y, w & h coordinates for component " + mName);
        const auto& constants = mShared.GetDoubleConstants();
        const double w = ArithmeticExpression::Evaluate(items[2], constants);
        const double h = ArithmeticExpression::Evaluate(items[3], constants);
        const double x = items[0] == "c" ? (mWidth - w) / 2.0 : ArithmeticExpression::Evaluate(items[0], constants);
        const double y = items[1] == "c" ? (mHeight - h) / 2.0 : ArithmeticExpression::Evaluate(items[1], constants);
        c.mExcludedRegion = juce::Rectangle<double>(x / mWidth, y / mHeight, w / mWidth, h / mHeight).toFloat();
    }
    const std::vector<std::string> extension =
        UIBuilderUtils::GetAttributeList(mShared, "extend-painting-bounds-by", mNode, mStyle, ",");
    if (!extension.empty())
    {
        if (extension.size() != 4)
            Fail("Extended painting bounds must explicit l, t, r & b offsets for component " + mName);
        double v[4];
        for (size_t i = 0; i < 4; ++i)
            v[i] = ArithmeticExpression::Evaluate(extension[i], mShared.GetDoubleConstants());
        c.SetPaintingExtension(
            {-v[0] / mWidth, -v[1] / mHeight, 1.0 + (v[0] + v[2]) / mWidth, 1.0 + (v[1] + v[3]) / mHeight});
    }
    if (auto on = StrictBool("alpha-hit-test"))
        c.mAlphaHitTestOff = !*on;
    if (Has("intercept-mouse") && !ParsedBool("intercept-mouse", true))
        c.setInterceptsMouseClicks(false, ParsedBool("allow-click-on-children", false));

    const XmlAttribute* hoverImage = Attribute("hover-bg-image");
    if (hoverImage == nullptr)
        hoverImage = Attribute("bg-image-hover");
    if (hoverImage != nullptr && !c.SetImageAttribute("bg-image-hover", Resolved(hoverImage), true))
        Fail("Can't find background image hover " + ValueOf(hoverImage) + " for component " + mName);
    SmartComponentAttributes::LooksTable().Read(Reader(), c);
    if (const float marginX = Float("bg-image-margin-x", 0.0f); marginX < mWidth)
        c.mBgImageMargins.x = marginX;
    if (const float marginY = Float("bg-image-margin-y", 0.0f); marginY < mHeight)
        c.mBgImageMargins.y = marginY;

    const auto colour = [&](std::string_view inName) -> std::optional<juce::Colour>
    {
        const XmlAttribute* attribute = Attribute(inName);
        if (attribute == nullptr)
            return std::nullopt;
        return AColour::GetColourFromAttribute(attribute, mShared);
    };
    if (auto value = colour("hover-color"))
        c.mHoverDrawable.GetBackground().SetColour(*value);
    if (auto value = colour("bg-disable-color"))
        c.mDisableDrawable.GetBackground().SetColour(*value);
    if (auto value = colour("border-disable-color"))
        c.mDisableDrawable.GetBorderPart().SetColour(*value);
    if (auto value = colour("text-disable-color"))
        c.mDisableDrawable.SetTextColour(*value);
    if (auto value = colour("disable-color"))
        c.SetDisableColour(*value);
    if (const XmlAttribute* disable = Attribute("disable"))
        c.setEnabled(!xml_tools::ConstantAttributeToBool(disable, xml_tools::NameOf(*mNode),
                                                         mShared.GetDoubleConstants(), mShared.GetStringConstants(),
                                                         mShared.UsesDollarBraceSyntax()));
    if (const XmlAttribute* url = Attribute("url"))
        c.SetUrl(Resolved(url));
    c.SetRotation(Float("rotate", 0.0f));

    if (const XmlAttribute* tooltip = Attribute("tooltip"))
        c.mTooltip = Resolved(tooltip);
    c.mTooltipOffsets = {Int("tooltip-offset-x-left", 1), Int("tooltip-offset-x", 1), Int("tooltip-offset-y", 1)};
    if (const XmlAttribute* container = Attribute("tooltip-container"))
    {
        const std::string name = Resolved(container);
        c.mTooltipContainer = nullptr;
        for (const auto& shared : mShared.GetSharedComponents())
            if (shared->GetSharedName() == name)
                c.mTooltipContainer = dynamic_cast<juce::Component*>(shared.get());
        if (c.mTooltipContainer == nullptr)
            Fail("The tooltip container " + name + " has not been found.");
    }
    if (Has("hide") && Value("hide") > 0.0)
        c.Hide();

    const bool clip = StrictBool("clip-children").value_or(false);
    if (clip && excluded != nullptr)
        Fail(mName + ": excluded-region and clip-children are incompatible");
    c.mClipChildren = clip;
    if (clip)
        c.mClipInsideBorders = StrictBool("clip-inside-borders").value_or(false);
    c.setBroughtToFrontOnMouseClick(StrictBool("bring-to-front-on-click").value_or(false));
    if (mShared.mHosted)
    {
        if (StrictBool("hide-if-hosted").value_or(false))
            c.Hide();
        if (StrictBool("disable-if-hosted").value_or(false))
            c.setEnabled(false);
    }
    if (ParsedBool("bg-noise", false))
    {
        c.mNoiseEnabled = true;
        const XmlAttribute* texture = Attribute("bg-noise-texture");
        xml_tools::CheckRequiredAttribute(texture, "jucevelmoralib/src/Utils/XMLUtils", 0, "bg-noise-texture", "");
        c.SetImageAttribute("bg-noise-texture", Resolved(texture), true);
        c.mNoiseAlpha = Float("bg-noise-alpha", 1.0f);
    }

    const bool fitHeight = ParsedBool("fit-height-to-text", false);
    const bool fitWidth = ParsedBool("fit-width-to-text", false);
    if (fitHeight && fitWidth)
        Fail(mName + ": fit-height-to-text and fit-width-to-text are incompatible");
    const bool multiline = c.GetTextPart().GetLayoutMode() == JuceVelmoraLib::TextDrawable::kMultiline;
    if (fitHeight)
    {
        if (c.GetTextPart().IsEllipsized())
            Fail(mName + ": fit-height-to-text=\"1\" is not compatible with ellipsize=\"1\"");
        c.SetFitHeightToText(true);
        if (multiline)
        {
            c.mPaddingForFitToText = Int("padding-for-fit-to-text", 0);
            c.FitHeightToText(c.ADrawable::GetText(), 0);
        }
    }
    else if (fitWidth)
    {
        if (multiline)
            Fail(mName + ": fit-width-to-text and text-multiline are incompatible");
        c.SetFitWidthToText(true);
        c.mPaddingForFitToText = Int("padding-for-fit-to-text", 0);
        c.FitWidthToText();
    }

    std::string popup;
    if (const XmlAttribute* attribute = Attribute("popup-position"))
        popup = Resolved(attribute);
    if (!popup.empty())
    {
        const std::vector<std::string> items = SplitString(popup, ",", SplitMode::WholeSeparator);
        if (items.size() != 2)
            Fail("Poupup position must be defined as a string \"x,y\" for component " + mName);
        int32_t position[2] = {0, 0};
        for (size_t i = 0; i < 2; ++i)
        {
            const std::optional<int32_t> read = WholeNumber<int32_t>::Exact(items[i]);
            if (!read)
                Fail("x and y position for popup must be integers for component " + mName);
            position[i] = *read;
        }
        c.mTooltipAnchor = {position[0], position[1]};
    }

    const XmlNode* lookAndFeel = mNode->first_node("lookandfeel");
    if (lookAndFeel == nullptr && mStyle != nullptr)
        lookAndFeel = mStyle->first_node("lookandfeel");
    if (lookAndFeel != nullptr)
    {
        auto own = std::make_unique<JuceVelmoraLib::BaseLookAndFeel>(mName, c.getLookAndFeel());
        own->InitFromXML(lookAndFeel, mShared);
        c.setLookAndFeel(own.get());
        c.mOwnLookAndFeel = std::move(own);
    }
    if (auto effects = JuceVelmoraLib::ComponentFXStack::CreateFromXML(c, mNode, mStyle, mShared))
        c.SetComponentFX(std::move(effects));
    c.SetWidgetAttributes(mNode, mStyle, mShared);
    SmartComponent::DecideMouseWarpThroughCorner(mShared.mHostKind);
}

void SmartComponentXml::ReadExtraDrawables()
{
    const XmlNode* graphics = mNode->first_node("graphics");
    if (graphics == nullptr)
        return;
    SmartComponent& c = mComponent;
    SetConstant("PW", mWidth);
    SetConstant("PH", mHeight);
    for (const char* name : {"PXB", "PXE", "PXC", "PYB", "PYE", "PYC", "FILL"})
        mShared.GetDoubleConstants().erase(name);
    for (const XmlNode* element = graphics->first_node(); element != nullptr; element = element->next_sibling())
    {
        const JuceVelmoraLib::AttributeReader read(element, mShared);
        const XmlNode* style = read.GetStyle();
        const XmlAttribute* title = read.Find("title");
        xml_tools::CheckRequiredAttribute(title, VELMORA_FILE, __LINE__, "title", "");
        const std::string name = Resolved(title);
        const std::string_view kind(element->name(), element->name_size());
        std::unique_ptr<JuceVelmoraLib::IDrawable> drawable;
        if (kind == "drawable")
            drawable = std::make_unique<ADrawable>(name);
        else if (kind == "line")
            drawable = std::make_unique<JuceVelmoraLib::DrawableLine>(name);
        else if (kind == "drawable-image")
            drawable = std::make_unique<JuceVelmoraLib::DrawableImage>(name);
        else
            throw CException("Unknown drawable type : " + std::string(kind) + " for drawable " + name,
                             "GetSmartComponentAttribute", __LINE__);
        drawable->SetReferenceBounds({0.0f, 0.0f, static_cast<float>(mWidth), static_cast<float>(mHeight)});
        drawable->InitFromXML(element, style, mShared, "", true);
        c.AddExtraDrawable(std::move(drawable));
    }
}

} // namespace Velmora::DeclarativeUI

#include "jucevelmoralib/src/widgets/sliders/views/ImageSlider.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/sliders/views/ImageSlider.cpp"

namespace Velmora::DeclarativeUI {

namespace {

// The lines its build errors have always been reported at.
constexpr int kImageCountLine = 158;
constexpr int kImageStripLine = 164;
constexpr int kHoverStripLine = 176;
constexpr int kMarkerCountLine = 197;
constexpr int kMarkerStripLine = 203;
constexpr int kTableBoundsLine = 226;

[[noreturn]] void ThrowImageSliderError(std::string inText, int inLine)
{
    throw CException(std::move(inText), VELMORA_LOCATION, inLine);
}

} // namespace

std::optional<int32_t> ImageSlider::FrameCountFromName(std::string_view inPath)
{
    std::string_view name = RemoveExtension(inPath);
    if (const auto underscore = name.rfind('_'); underscore != std::string_view::npos)
        name.remove_prefix(underscore + 1);
    return WholeNumber<int32_t>::Exact(name);
}

MappingTools::TablePotardMapping ImageSlider::ParseMappingTable(std::string_view inText, const SShared& inShared,
                                                                std::string_view inSliderName)
{
    std::vector<float> values;
    for (const auto& piece : SplitString(inText, ",", SplitMode::WholeSeparator))
    {
        // An empty piece ("0,,1" or a trailing comma) is a fault of the list, not a zero.
        if (piece.find_first_not_of(" \t") == std::string::npos)
            VELMORA_THROW_FILE("Can't read attribute image-mapping-table (empty value) for slider " +
                               std::string(inSliderName));
        values.push_back(static_cast<float>(ArithmeticExpression::Evaluate(piece, inShared.GetDoubleConstants())));
    }
    std::optional<MappingTools::TablePotardMapping> table;
    try
    {
        table.emplace(values);
    }
    catch (const std::invalid_argument&)
    {
        VELMORA_THROW_FILE("Can't read attribute image-mapping-table (values must increase) for slider " +
                           std::string(inSliderName));
    }
    if (values.front() < 0.0f || !(values.back() <= 1.0f))
        ThrowImageSliderError("Can't read attribute image-mapping-table (must be bounded between 0 and 1) for slider " +
                                  std::string(inSliderName),
                              kTableBoundsLine);
    return *table;
}

int32_t ImageSlider::FrameOf(float inValue, int32_t inCount) noexcept
{
    if (inCount <= 0)
        return 1;
    const float scaled = static_cast<float>(inCount) * inValue;
    // A NaN value stays on the first frame.
    const auto index = scaled >= 0.0f ? static_cast<int64_t>(std::min(scaled, static_cast<float>(inCount))) : 0;
    return static_cast<int32_t>(std::clamp<int64_t>(index, 0, inCount - 1)) + 1;
}

void ImageSlider::SetSpecificAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared)
{
    const JuceVelmoraLib::WidgetAttributeReader read(inNode, ioShared);
    const std::string name = getName().toStdString();
    const auto count = [&](std::string_view inAttribute, const std::string& inPath, int inLine)
    {
        if (read.Has(inAttribute))
            return read.Integer(inAttribute, 0);
        const auto derived = FrameCountFromName(inPath);
        if (!derived)
            xml_tools::CheckRequiredAttribute(nullptr, VELMORA_FILE, inLine, inAttribute, name);
        return *derived;
    };

    read.Required("image", name, VELMORA_FILE, __LINE__);
    const std::string image = read.Text("image");
    mImageCount = count("image-nb", image, kImageCountLine);
    if (!SetImageStripAttribute("image", image))
        ThrowImageSliderError("Can't find image strip " + image + " for slider " + name, kImageStripLine);
    SizeToImage("image");

    const std::string hover = read.Text("hover-image");
    mHasHoverImage = !hover.empty();
    if (mHasHoverImage && !SetImageStripAttribute("hover-image", hover))
        ThrowImageSliderError("Can't find (hover) image strip " + hover + " for slider " + name, kHoverStripLine);

    const std::string marker = read.Text("marker-image");
    if (!marker.empty())
    {
        mMarkerImageCount = count("marker-image-nb", marker, kMarkerCountLine);
        if (!SetImageStripAttribute("marker-image", marker))
            ThrowImageSliderError("Can't find marker image strip " + marker + " for slider " + name, kMarkerStripLine);
        mMarkerX = read.Integer("marker-x", 0);
        mMarkerY = read.Integer("marker-y", 0);
        int width = 0;
        int height = 0;
        if (!GetImageStripFrameSize("marker-image", 1, width, height))
            width = height = 0;
        mMarkerW = read.Integer("marker-w", width);
        mMarkerH = read.Integer("marker-h", height);
    }

    if (const std::string table = read.Text("image-mapping-table"); !table.empty())
        mMappingTable.emplace(ParseMappingTable(table, ioShared, name));
}

void ImageSlider::SizeToImage(std::string_view inName)
{
    int width = 0;
    int height = 0;
    const bool known =
        mImageCount >= 2 ? GetImageStripFrameSize("image", 1, width, height) : GetImageSize(inName, width, height);
    if (!known)
        return;
    setBounds(getX(), getY(), getWidth() > 0 ? getWidth() : width, getHeight() > 0 ? getHeight() : height);
}

const ImageSlider::AttributesMap& ImageSlider::GetAttributesMap() const
{
    static const AttributesMap sMap = [this]
    {
        using I = ImageSlider;
        AttributesMap map("imageslider", this->ISlider::GetAttributesMap());
        map.DefReadWrite<I, int32_t>("image-nb", &I::mImageCount, 1)
            .DefReadWrite<I, int32_t>("marker-image-nb", &I::mMarkerImageCount, 0)
            .DefReadWrite<I, int32_t>("marker-x", &I::mMarkerX, 0)
            .DefReadWrite<I, int32_t>("marker-y", &I::mMarkerY, 0)
            .DefReadWrite<I, int32_t>("marker-w", &I::mMarkerW, 0)
            .DefReadWrite<I, int32_t>("marker-h", &I::mMarkerH, 0);
        return map;
    }();
    return sMap;
}

bool ImageSlider::UpdateFrame()
{
    const float v = ToSliderValue(GetParamController(PaintedParamId()).GetValue());
    const float x = mMappingTable ? mMappingTable->Map(v) : v;
    const int32_t frame = FrameOf(x, mImageCount);
    if (frame == mFrame)
        return false;
    mFrame = frame;
    repaint();
    return true;
}

void ImageSlider::UpdateFromParam(uint32_t inParamId)
{
    ISlider::UpdateFromParam(inParamId);
    if (inParamId != PaintedParamId())
        return;
    if (mImageCount == 0)
    {
        mFrame = 1;
        repaint();
        return;
    }
    UpdateFrame();
}

void ImageSlider::SetParamIdxToPaint(size_t inIndex)
{
    mParamIdxToPaint = inIndex;
    UpdateFromParam(PaintedParamId());
    UpdateFrame();
}

void ImageSlider::mouseEnter(const juce::MouseEvent& inEvent)
{
    mHovered = true;
    ISlider::mouseEnter(inEvent);
}

void ImageSlider::mouseExit(const juce::MouseEvent& inEvent)
{
    mHovered = false;
    ISlider::mouseExit(inEvent);
}

bool ImageSlider::hitTest(int inX, int inY)
{
    bool self = true;
    bool children = true;
    getInterceptsMouseClicks(self, children);
    // A child that takes the click still has to lie on an opaque pixel of the frame.
    if (!self && !JuceVelmoraLib::AChildTakesTheClick(*this, inX, inY))
        return false;
    if (!JuceVelmoraLib::IsAlphaHitTested(*this))
        return true;
    // Frames are numbered from 1: frame 0 is no image (every point hits), which the strip is not
    // asked for, as it would log the missing frame on every mouse move.
    if (mFrame < 1)
        return true;
    const juce::Image image = GetImageFromStrip("image", mFrame);
    if (!image.isValid())
        return true;
    // A component of no size has no pixel to sample.
    if (getWidth() <= 0 || getHeight() <= 0)
        return false;
    const auto px = static_cast<int>(static_cast<double>(inX) * image.getWidth() / getWidth());
    const auto py = static_cast<int>(static_cast<double>(inY) * image.getHeight() / getHeight());
    return image.getPixelAt(px, py).getAlpha() >= kHitAlpha;
}

void ImageSlider::PaintImageWithTints(juce::Graphics& ioGraphics, const juce::Image& inImage,
                                      juce::Rectangle<int> inArea, juce::Colour inOverlay)
{
    const auto draw = [&](bool inFillAlpha)
    {
        ioGraphics.drawImage(inImage, inArea.getX(), inArea.getY(), inArea.getWidth(), inArea.getHeight(), 0, 0,
                             inImage.getWidth(), inImage.getHeight(), inFillAlpha);
    };
    draw(false);
    const auto tint = [&](juce::Colour inColour)
    {
        ioGraphics.setColour(inColour);
        draw(true);
    };
    if (inOverlay.getAlpha() > 0)
        tint(inOverlay);
    if (const juce::Colour hover = GetHoverColour(); isEnabled() && isMouseOver(false) && hover.getAlpha() > 0)
        tint(hover);
    if (const juce::Colour fg = GetNormalDrawable().GetForeground().GetColour(); fg.getAlpha() > 0)
        tint(fg);
    if (!isEnabled() && GetDisableColour() != juce::Colour(0x00FFFFFFu))
        tint(GetDisableColour());
}

void ImageSlider::Paint(juce::Graphics& ioGraphics)
{
    if (mImageCount <= 0)
        return;
    ioGraphics.setColour(juce::Colour(0xFFFFFFFFu));
    const juce::Image image = GetImageFromStrip(mHasHoverImage && mHovered ? "hover-image" : "image", mFrame);
    if (!image.isValid())
        return;
    const juce::Colour overlay = IsBlocked() ? juce::Colour(0x00FFFFFFu) : LearnOverlayColour();
    PaintImageWithTints(ioGraphics, image, getLocalBounds(), overlay);
}

juce::Rectangle<int> ImageSlider::MarkerArea() const
{
    const int32_t built = EffectiveBuildHeight();
    const double k = built > 0 ? static_cast<double>(getHeight()) / built : 1.0;
    const auto scaled = [&](int32_t inValue) { return static_cast<int>(std::trunc(inValue * k)); };
    return {scaled(mMarkerX), scaled(mMarkerY), scaled(mMarkerW), scaled(mMarkerH)};
}

void ImageSlider::PaintValueMarker(juce::Graphics& ioGraphics, juce::Colour inA, juce::Colour inB,
                                   uint32_t /*inParamId*/, float inValue)
{
    if (mMarkerImageCount <= 0)
        return;
    ioGraphics.setColour(inA);
    const juce::Image frame = GetImageFromStrip("marker-image", FrameOf(inValue, mMarkerImageCount));
    if (frame.isValid())
        PaintImageWithTints(ioGraphics, frame, MarkerArea(), inB);
}

void ImageSlider::RepaintValueChange(float /*inOld*/, float /*inNew*/)
{
    const juce::Rectangle<int> area = MarkerArea().getIntersection(getLocalBounds());
    if (!area.isEmpty())
        repaint(area);
}

} // namespace Velmora::DeclarativeUI

#include "jucevelmoralib/src/widgets/sliders/views/ImageTextSlider.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/xml_tools.h"

#include <charconv>
#include <cmath>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/sliders/views/ImageTextSlider.cpp"

namespace Velmora::DeclarativeUI {

void ImageTextSlider::SetSpecificAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared)
{
    const JuceVelmoraLib::WidgetAttributeReader read(inNode, ioShared);
    const std::string name = getName().toStdString();
    read.Required("image", name, VELMORA_FILE, __LINE__);
    const std::string image = read.Text("image");
    // Where this error has always been reported.
    constexpr int kImageStripLine = 183;
    if (!SetImageStripAttribute("image", image))
        throw CException("Can't find image strip " + image + " for slider " + name, VELMORA_LOCATION, kImageStripLine);
    mHorizontalSpacing = read.Number("image-horizontal-spacing", mHorizontalSpacing);
    if (read.Has("nb-digits"))
    {
        // The reader wraps a negative count past 2^63 (it refuses larger ones), to one that no paint
        // could hold.
        const uint64_t digits = read.Unsigned64("nb-digits", 0);
        if (digits > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            VELMORA_THROW_FILE(name + ": nb-digits must be 0 or more");
        mDigitCount = digits;
    }
    mSignedDigits = read.Flag("signed-digits", mSignedDigits);
    mDisplayZeroWithMinusSign = read.Flag("display-zero-with-minus-sign", mDisplayZeroWithMinusSign);
    mFloatPrecision = read.Integer("float-precision", mFloatPrecision);
}

void ImageTextSlider::enablementChanged()
{
    setMouseCursor(isEnabled() || IsReactingToMouseWhenDisabled() ? juce::MouseCursor::UpDownResizeCursor
                                                                  : juce::MouseCursor::NormalCursor);
    ImageSlider::enablementChanged();
}

void ImageTextSlider::UpdateAfterChildrenLoading()
{
    setMouseCursor(isEnabled() || IsReactingToMouseWhenDisabled() ? juce::MouseCursor::UpDownResizeCursor
                                                                  : juce::MouseCursor::NormalCursor);
    int width = 0;
    int height = 0;
    if (getHeight() > 0 && GetImageStripFrameSize("image", static_cast<int>(kMinusFrame), width, height))
        mDigitScale = static_cast<float>(height) / static_cast<float>(getHeight());
    mBuildHeight = getHeight();
}

void ImageTextSlider::UpdateFromParam(uint32_t inParamId)
{
    ISlider::UpdateFromParam(inParamId);
    if (inParamId != PaintedParamId())
        return;
    // The digits are the painted parameter's: without its controller the first update (the build's)
    // fails, as the image and text views' do, instead of every paint.
    (void)GetParamController(inParamId);
    repaint();
}

ImageTextSlider::Cells ImageTextSlider::CellsOfText(const std::string& inText, bool inZero, int64_t inPointCell) const
{
    Cells cells;
    const uint64_t n = mDigitCount;
    // No text, no read-out: a zero that leaves no digit to show (one signed cell) stays blank too.
    if (n == 0 || inText.empty())
        return cells;
    if (inZero && mDisplayZeroWithMinusSign)
    {
        cells.mFrames.assign(n, kBlankFrame);
        cells.mFrames[n / 2] = kMinusFrame;
        return cells;
    }
    const uint64_t numerals = mSignedDigits ? n - 1 : n;
    const bool negative = mSignedDigits && inText.front() == '-';
    const std::string digits = inText.substr(negative ? 1 : 0, numerals);
    std::vector<uint64_t> used;
    if (negative)
        used.push_back(kMinusFrame);
    for (const char c : digits)
        used.push_back(static_cast<uint64_t>(static_cast<unsigned char>(c)) - 47u);
    cells.mFrames.assign(n > used.size() ? n - used.size() : 0, kBlankFrame);
    cells.mFrames.insert(cells.mFrames.end(), used.begin(), used.end());
    cells.mPointCell = inPointCell;
    return cells;
}

ImageTextSlider::Cells ImageTextSlider::CellsForName(const std::string& inName) const
{
    return CellsOfText(inName, inName == "0", -1);
}

ImageTextSlider::Cells ImageTextSlider::CellsForValue(float inValue) const
{
    const auto n = static_cast<int64_t>(mDigitCount);
    const int64_t numerals = mSignedDigits ? n - 1 : n;
    const double x = mSignedDigits ? inValue : std::fabs(inValue);
    if (!std::isfinite(x))
        return {};
    const bool zero = x == 0.0;
    // Six decimals with a point, as std::to_string writes them in the C locale, whatever locale
    // the host has set.
    const auto fixedSix = [](float inNumber)
    {
        char buffer[64]; // a float has at most 39 integer digits
        const auto written = std::to_chars(buffer, buffer + sizeof(buffer), inNumber, std::chars_format::fixed, 6);
        return std::string(buffer, written.ptr);
    };
    const std::string s = fixedSix(static_cast<float>(x));
    auto point = s.find('.');
    int64_t k = point == std::string::npos ? 1 : static_cast<int64_t>(point) - (x < 0.0 ? 1 : 0);
    int64_t q = mFloatPrecision > 0 ? mFloatPrecision : numerals - k;
    const auto roundAt = [x](int64_t inDecimals)
    {
        const double scale = std::pow(10.0, static_cast<double>(inDecimals));
        return std::round(x * scale) / scale;
    };
    double rounded = roundAt(q);
    if (!std::isfinite(rounded))
        return {};
    std::string t = fixedSix(static_cast<float>(rounded));
    // Rounding up to a power of ten (9.96 to 10.0) adds an integer digit: the digits and the point
    // are counted on the rounded text, with a decimal less when the cells decide the decimals.
    if (const auto roundedPoint = t.find('.');
        point != std::string::npos && roundedPoint != std::string::npos && roundedPoint > point)
    {
        k += static_cast<int64_t>(roundedPoint - point);
        point = roundedPoint;
        if (mFloatPrecision <= 0)
        {
            q = numerals - k;
            rounded = roundAt(q);
            t = fixedSix(static_cast<float>(rounded));
        }
    }
    const bool showPoint = point != std::string::npos && static_cast<int64_t>(point) < n;
    if (showPoint && point < t.size())
        t.erase(point, 1);
    const int64_t keep = rounded < 0.0 ? k + q + 1 : k + q;
    if (rounded == 0.0)
        t.assign(static_cast<size_t>(std::max<int64_t>(k + q, 0)), '0');
    else
        t.resize(static_cast<size_t>(std::clamp<int64_t>(keep, 0, static_cast<int64_t>(t.size()))));
    return CellsOfText(t, zero, numerals > k ? n - q : -1);
}

ImageTextSlider::Cells ImageTextSlider::CellsOfPaintedParameter()
{
    auto& controller = GetParamController(PaintedParamId());
    if (controller.IsDiscrete())
    {
        const auto names = controller.GetItems();
        const int32_t index = controller.GetIndex();
        return CellsForName(index >= 0 && static_cast<size_t>(index) < names.size() ? names[static_cast<size_t>(index)]
                                                                                    : std::string());
    }
    return CellsForValue(MappingTools::ToMapped(controller.GetPotardMapping(), controller.GetValue()));
}

void ImageTextSlider::Paint(juce::Graphics& ioGraphics)
{
    const Cells cells = CellsOfPaintedParameter();
    const auto n = static_cast<int64_t>(cells.mFrames.size());
    if (n == 0)
        return;
    const int w = getWidth();
    const int h = getHeight();
    // The spacing is the skin's number: positions are worked out in 64 bits, and a picture that falls
    // wholly outside the component is not drawn, so every drawn one lies within the int.
    const int64_t left = XMLUtils::TruncateToInt32(static_cast<float>(w) * 0.5f * (1.0f - mHorizontalSpacing));
    const int64_t row = XMLUtils::TruncateToInt32(mHorizontalSpacing * static_cast<float>(w));
    const int dh = static_cast<int>(mDigitScale * static_cast<float>(h));
    const int y = (h - dh) / 2;
    const auto widthFor = [&](const juce::Image& inImage)
    {
        return inImage.getHeight() > 0
                   ? static_cast<int>(static_cast<int64_t>(dh) * inImage.getWidth() / inImage.getHeight())
                   : 0;
    };
    const auto draw = [&](const juce::Image& inImage, int64_t inX, int inWidth)
    {
        if (inX < w && inX + inWidth > 0)
            ioGraphics.drawImage(inImage, static_cast<int>(inX), y, inWidth, dh, 0, 0, inImage.getWidth(),
                                 inImage.getHeight());
    };
    ioGraphics.setOpacity(1.0f);
    for (int64_t i = 0; i < n; ++i)
    {
        const juce::Image image = GetImageFromStrip("image", static_cast<int>(cells.mFrames[static_cast<size_t>(i)]));
        if (!image.isValid())
            continue;
        const int dw = widthFor(image);
        draw(image, n == 1 ? left : left + i * (row - dw) / (n - 1), dw);
    }
    if (cells.mPointCell >= 0 && cells.mPointCell < n)
    {
        const juce::Image point = GetImageFromStrip("image", static_cast<int>(kPointFrame));
        if (!point.isValid())
            return;
        const int pw = widthFor(point);
        draw(point, left + row * cells.mPointCell / n - pw / 2, pw);
    }
}

} // namespace Velmora::DeclarativeUI

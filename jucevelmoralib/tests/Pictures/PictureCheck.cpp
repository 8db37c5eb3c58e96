#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "basictools/testing/TestData.h"
#include "jucevelmoralib/src/declarative/Skin/PictureFiles.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace Velmora::Testing {

namespace fs = std::filesystem;

namespace {

// fonts-dejavu-core, installed with the build dependencies.
const fs::path kPinnedFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

fs::path OutputFolder()
{
    const char* configured = std::getenv("VELMORA_PICTURE_OUTPUT");
    return configured != nullptr ? fs::path(configured) : fs::current_path() / "picture-failures";
}

bool UpdatingReferences()
{
    const char* update = std::getenv("VELMORA_UPDATE_PICTURES");
    return update != nullptr && std::string(update) == "1";
}

bool WritePng(const juce::Image& inImage, const fs::path& inPath)
{
    std::error_code ignored;
    fs::create_directories(inPath.parent_path(), ignored);
    juce::File file(inPath.string());
    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (!stream.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream(inImage, stream);
}

juce::Image ReadPng(const fs::path& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    if (!file)
        return {};
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    juce::MemoryInputStream stream(bytes.data(), bytes.size(), false);
    return JuceVelmoraLib::DecodePicture(stream, inPath.string());
}

int ChannelDifference(juce::PixelARGB inA, juce::PixelARGB inB)
{
    return std::max(
        {std::abs(int(inA.getAlpha()) - int(inB.getAlpha())), std::abs(int(inA.getRed()) - int(inB.getRed())),
         std::abs(int(inA.getGreen()) - int(inB.getGreen())), std::abs(int(inA.getBlue()) - int(inB.getBlue()))});
}

juce::PixelARGB PremultipliedAt(const juce::Image& inImage, int inX, int inY)
{
    return inImage.getPixelAt(inX, inY).getPixelARGB();
}

} // namespace

void PinTestFonts()
{
    static const bool pinned = []
    {
        juce::MemoryBlock data;
        if (!juce::File(kPinnedFont.string()).loadFileAsData(data))
            return false;
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface(
            juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize()));
        return true;
    }();
    if (!pinned)
        ADD_FAILURE() << "fonts-dejavu-core is missing: " << kPinnedFont;
}

fs::path ReferencePictureFolder()
{
    return Velmora::Testing::TestDataFolder() / "pictures";
}

juce::Image RenderComponent(juce::Component& ioComponent, float inScale)
{
    PinTestFonts();
    return ioComponent.createComponentSnapshot(ioComponent.getLocalBounds(), true, inScale)
        .convertedToFormat(juce::Image::ARGB);
}

juce::Image RenderPainting(int inWidth, int inHeight, const std::function<void(juce::Graphics&)>& inPaint)
{
    PaintedComponent component(inWidth, inHeight, inPaint);
    return RenderComponent(component);
}

bool SamePicture(const juce::Image& inA, const juce::Image& inB)
{
    if (inA.getBounds() != inB.getBounds())
        return false;
    for (int y = 0; y < inA.getHeight(); ++y)
        for (int x = 0; x < inA.getWidth(); ++x)
            if (inA.getPixelAt(x, y) != inB.getPixelAt(x, y))
                return false;
    return true;
}

::testing::AssertionResult MatchesReferencePicture(const juce::Image& inActual, const std::string& inName,
                                                   PictureTolerance inTolerance)
{
    const fs::path reference = ReferencePictureFolder() / (inName + ".png");
    if (UpdatingReferences())
    {
        if (!WritePng(inActual, reference))
            return ::testing::AssertionFailure() << "cannot write the reference " << reference;
        return ::testing::AssertionSuccess() << "reference written: " << reference;
    }

    const fs::path actualPath = OutputFolder() / (inName + ".actual.png");
    const fs::path diffPath = OutputFolder() / (inName + ".diff.png");
    const juce::Image expected = ReadPng(reference);
    if (!expected.isValid())
    {
        WritePng(inActual, actualPath);
        return ::testing::AssertionFailure() << "no reference picture " << reference << "; rendered: " << actualPath
                                             << " (VELMORA_UPDATE_PICTURES=1 writes it as the reference)";
    }
    if (expected.getBounds() != inActual.getBounds())
    {
        WritePng(inActual, actualPath);
        return ::testing::AssertionFailure()
               << inName << ": rendered " << inActual.getWidth() << "x" << inActual.getHeight() << ", reference "
               << expected.getWidth() << "x" << expected.getHeight() << "; rendered: " << actualPath;
    }

    juce::Image diff(juce::Image::ARGB, inActual.getWidth(), inActual.getHeight(), true);
    int differing = 0;
    int largest = 0;
    juce::Point<int> first{-1, -1};
    for (int y = 0; y < inActual.getHeight(); ++y)
    {
        for (int x = 0; x < inActual.getWidth(); ++x)
        {
            const juce::PixelARGB want = PremultipliedAt(expected, x, y);
            const int difference = ChannelDifference(PremultipliedAt(inActual, x, y), want);
            largest = std::max(largest, difference);
            if (difference > inTolerance.mPerChannel)
            {
                if (differing++ == 0)
                    first = {x, y};
                diff.setPixelAt(x, y, juce::Colours::red);
            }
            else
            {
                const auto grey =
                    static_cast<juce::uint8>((int(want.getRed()) + int(want.getGreen()) + int(want.getBlue())) / 3);
                diff.setPixelAt(x, y, juce::Colour::greyLevel(grey / 255.0f).withAlpha(0.25f));
            }
        }
    }
    if (differing <= inTolerance.mDifferingPixels)
        return ::testing::AssertionSuccess();

    WritePng(inActual, actualPath);
    WritePng(diff, diffPath);
    return ::testing::AssertionFailure() << inName << ": " << differing << " pixels differ by more than "
                                         << inTolerance.mPerChannel << " (largest " << largest << ", first at ("
                                         << first.x << ", " << first.y << ")); rendered: " << actualPath
                                         << ", differences: " << diffPath;
}

::testing::AssertionResult ComponentMatchesReferencePicture(juce::Component& ioComponent, const std::string& inName,
                                                            PictureTolerance inTolerance)
{
    return MatchesReferencePicture(RenderComponent(ioComponent), inName, inTolerance);
}

} // namespace Velmora::Testing

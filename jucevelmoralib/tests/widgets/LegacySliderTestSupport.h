#pragma once

// Legacy sliders and joysticks built from small GUI elements as the builder builds them (creator,
// common attributes, after-build step) over fake parameters, with pictures written into a resource
// folder of their own.

#include "jucevelmoralib/src/widgets/legacy/Joystick.h"
#include "jucevelmoralib/src/widgets/legacy/LegacySliders.h"
#include "jucevelmoralib/src/widgets/legacy/SliderVariants.h"

#include "jucevelmoralib/tests/declarative/SkinTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/CException.h"
#include "basictools/Resources.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Velmora::Testing {

class LegacySliderFixture : public SliderFixture
{
protected:
    LegacySliderFixture()
    {
        Resources::GetInstance().AddNewResourcesPath(std::filesystem::canonical(mFolder.Path()).string());
    }

    // The widget of one element at the size given, its attributes applied and built.
    template <class Widget = JuceVelmoraLib::Slider>
    std::unique_ptr<Widget> Make(const std::string& inXml, int inWidth = 100, int inHeight = 200)
    {
        return BuildLikeTheBuilder<Widget>(
            inXml, inWidth, inHeight, shared, documents,
            [this](const auto& inNode, std::string_view inTag)
            { return JuceVelmoraLib::CreateLegacySliderWidget(inNode, inTag, "s", nullptr, shared); });
    }

    // The build's error text.
    std::string BuildError(const std::string& inXml)
    {
        try
        {
            Make<DeclarativeUI::SmartComponent>(inXml);
        }
        catch (const CException& inError)
        {
            return inError.GetText();
        }
        return "no exception";
    }

    // A picture of that size painted by the function, saved as a PNG under the name.
    void WritePicture(const std::string& inName, int inWidth, int inHeight,
                      const std::function<void(juce::Graphics&)>& inPaint)
    {
        juce::Image image(juce::Image::ARGB, inWidth, inHeight, true);
        {
            juce::Graphics graphics(image);
            inPaint(graphics);
        }
        juce::MemoryOutputStream png;
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, png));
        const auto* bytes = static_cast<const uint8_t*>(png.getData());
        WriteFile(mFolder.Path() / inName, Bytes(bytes, bytes + png.getDataSize()));
    }
    void WriteFlat(const std::string& inName, int inWidth, int inHeight, juce::Colour inColour)
    {
        WritePicture(inName, inWidth, inHeight,
                     [inColour](juce::Graphics& ioGraphics) { ioGraphics.fillAll(inColour); });
    }

    // A drag from (50, 100) by that many pixels, as events of one gesture.
    template <class Widget>
    void Drag(Widget& ioWidget, juce::Point<float> inBy,
              juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        const juce::Point<float> press{50.0f, 100.0f};
        ioWidget.mouseDown(MakeMouseEvent(ioWidget, press, inMods, press));
        ioWidget.mouseDrag(MakeMouseEvent(ioWidget, press + inBy, inMods, press));
        ioWidget.mouseUp(MakeMouseEvent(ioWidget, press + inBy, inMods, press));
    }

    TempFolder mFolder{"legacy-sliders"};
};

} // namespace Velmora::Testing

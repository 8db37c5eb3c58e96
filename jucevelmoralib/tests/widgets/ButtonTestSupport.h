#pragma once

// Buttons built from small GUI elements as the builder builds them (creator, common attributes,
// after-build step), over a fake parameter table, with a recorder of their signals.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/buttons/Buttons.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/declarative/SkinTestSupport.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/CException.h"
#include "basictools/Resources.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::Testing {

// Fake parameters whose controllers may take a press (as MIDI learn does).
class PressTakingGenerator : public FakeParameterGenerator
{
public:
    class Controller : public FakeParameterController
    {
    public:
        Controller(uint32_t inId, PressTakingGenerator& ioOwner)
            : FakeParameterController(inId, ioOwner), mOwner(ioOwner)
        {
        }
        bool SelectForMidiLearn(bool inUnselect, bool inNotify) override
        {
            FakeParameterController::SelectForMidiLearn(inUnselect, inNotify);
            return mOwner.mTakesPress;
        }

    private:
        PressTakingGenerator& mOwner;
    };

    std::unique_ptr<DeclarativeUI::IParameterController> CreateParameterController(
        uint32_t inParamId, uint32_t, DeclarativeUI::ISmartComponentListener*) override
    {
        ++mCreated;
        return std::make_unique<Controller>(inParamId, *this);
    }

    bool mTakesPress = false;
};

// Writes "disc.png" (an amber disc of diameter 32 centred on 40 x 40 transparent pixels) into the
// folder and makes the folder a resource folder.
inline void AddDiscImage(const std::filesystem::path& inFolder)
{
    juce::Image disc(juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics graphics(disc);
        graphics.setColour(juce::Colour(0xFFE0A030u));
        graphics.fillEllipse(4.0f, 4.0f, 32.0f, 32.0f);
    }
    juce::MemoryOutputStream png;
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(disc, png));
    const auto* bytes = static_cast<const uint8_t*>(png.getData());
    WriteFile(inFolder / "disc.png", Bytes(bytes, bytes + png.getDataSize()));
    Resources::GetInstance().AddNewResourcesPath(std::filesystem::canonical(inFolder).string());
}

class ButtonFixture : public ::testing::Test
{
protected:
    // The widget of one element at the size given, its attributes applied and built.
    template <class Widget = DeclarativeUI::SmartComponent>
    std::unique_ptr<Widget> Make(const std::string& inXml, int inWidth = 100, int inHeight = 40)
    {
        return BuildLikeTheBuilder<Widget>(inXml, inWidth, inHeight, shared, documents,
                                           [this](const auto& inNode, std::string_view)
                                           { return CreateWidget(inNode); });
    }

    // The factory entry under test.
    virtual std::unique_ptr<DeclarativeUI::SmartComponent> CreateWidget(const rapidxml::xml_node<>& inNode)
    {
        return DeclarativeUI::CreateButtonWidget(inNode, xml_tools::NameOf(inNode), "b", nullptr, shared);
    }

    // The build's error text.
    std::string BuildError(const std::string& inXml)
    {
        try
        {
            Make(inXml);
        }
        catch (const CException& inError)
        {
            return inError.GetText();
        }
        // A standard conversion's own exception, which the builder reports by its text.
        catch (const std::exception& inError)
        {
            return inError.what();
        }
        return "no exception";
    }

    void Press(juce::Component& ioButton, juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        ioButton.mouseDown(MakeMouseEvent(ioButton, {5.0f, 5.0f}, inMods, {5.0f, 5.0f}));
    }
    void Release(juce::Component& ioButton, juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        ioButton.mouseUp(MakeMouseEvent(ioButton, {5.0f, 5.0f}, inMods, {5.0f, 5.0f}));
    }

    std::vector<float> WritesTo(uint32_t inId) const
    {
        std::vector<float> values;
        const std::string prefix = "value " + std::to_string(inId) + " ";
        for (const auto& write : generator.mWrites)
            if (write.rfind(prefix, 0) == 0)
                values.push_back(std::stof(write.substr(prefix.size())));
        return values;
    }

    PressTakingGenerator generator;
    DeclarativeUI::SShared shared{nullptr, 0, &generator, NoParamNames()};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
};

} // namespace Velmora::Testing

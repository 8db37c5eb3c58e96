#pragma once

// Sliders built from small GUI elements over a fake parameter table, synthetic mouse events, and
// the pointer warps the sliders ask for, recorded instead of moving the desktop's pointer.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/sliders/ISlider.h"
#include "jucevelmoralib/src/widgets/sliders/Sliders.h"

#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::Testing {

struct RecordedWarp
{
    juce::Point<int> mPosition;
    bool mUsePosition = false;
};

inline juce::MouseEvent MakeMouseEvent(juce::Component& ioComponent, juce::Point<float> inPosition,
                                       juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier,
                                       juce::Point<float> inDownPosition = {}, int64_t inTimeMs = 0, int inClicks = 1)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), inPosition, inMods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &ioComponent, &ioComponent,
                            juce::Time(inTimeMs), inDownPosition, juce::Time(inTimeMs), inClicks,
                            inPosition != inDownPosition);
}

// The values the generator's controllers wrote to one parameter, in order.
inline std::vector<float> ValuesWrittenTo(const FakeParameterGenerator& inGenerator, uint32_t inId)
{
    std::vector<float> values;
    const std::string prefix = "value " + std::to_string(inId) + " ";
    for (const auto& write : inGenerator.mWrites)
        if (write.rfind(prefix, 0) == 0)
            values.push_back(std::stof(write.substr(prefix.size())));
    return values;
}

// Calls a slot the slider registered, with the signature it was registered with.
template <class Signature, class... Args>
void CallSlot(DeclarativeUI::SmartComponent& ioComponent, const std::string& inSlot, Args&&... inArgs)
{
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(ioComponent.GetSlot(inSlot, info)) << inSlot;
    boost::any_cast<std::function<Signature>>(info.value)(std::forward<Args>(inArgs)...);
}

// The widget a factory makes of one element, as the builder makes it: placed at the origin at the size
// given, its common attributes applied, then built. The factory takes the element and its tag.
template <class Widget, class Factory>
std::unique_ptr<Widget> BuildLikeTheBuilder(const std::string& inXml, int inWidth, int inHeight,
                                            DeclarativeUI::SShared& ioShared,
                                            std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>>& ioDocuments,
                                            Factory&& inFactory)
{
    std::string xml = inXml;
    const size_t afterTag = xml.find_first_of(" />", 1);
    xml.insert(afterTag,
               " x=\"0\" y=\"0\" w=\"" + std::to_string(inWidth) + "\" h=\"" + std::to_string(inHeight) + "\"");
    ioDocuments.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(xml)));
    const auto& node = *ioDocuments.back()->GetFirstElement();
    std::unique_ptr<DeclarativeUI::SmartComponent> widget = inFactory(node, xml_tools::NameOf(node));
    EXPECT_NE(widget, nullptr) << inXml;
    widget->setBounds(0, 0, inWidth, inHeight);
    DeclarativeUI::SmartComponent::SetAttributes(&node, *widget, ioShared);
    widget->setBounds(0, 0, inWidth, inHeight);
    widget->InitAfterBuild();
    auto* typed = dynamic_cast<Widget*>(widget.get());
    EXPECT_NE(typed, nullptr) << inXml;
    widget.release();
    return std::unique_ptr<Widget>(typed);
}

class SliderFixture : public ::testing::Test
{
protected:
    SliderFixture()
    {
        generator.mStoreWrites = true;
        mPreviousWarp = DeclarativeUI::SmartComponent::SetMouseWarp(
            [this](const juce::MouseEvent&, juce::Point<int> inPosition, bool inUse) {
                warps.push_back({inPosition, inUse});
            });
    }
    ~SliderFixture() override { DeclarativeUI::SmartComponent::SetMouseWarp(std::move(mPreviousWarp)); }

    // The slider of one element, 100 wide and 200 high unless sized otherwise.
    std::unique_ptr<DeclarativeUI::ISlider> Build(const std::string& inXml, int inWidth = 100, int inHeight = 200)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
        auto slider = DeclarativeUI::CreateSlider(*documents.back()->GetFirstElement(), "s", nullptr, shared);
        slider->setBounds(0, 0, inWidth, inHeight);
        return slider;
    }

    float Value(uint32_t inId) { return generator.mParams.at(inId).mValue; }
    // The values written to one parameter, in order.
    std::vector<float> WritesTo(uint32_t inId) const { return ValuesWrittenTo(generator, inId); }

    // Press at (50, 100), then one drag step per offset upwards (negative: downwards).
    void Press(DeclarativeUI::ISlider& ioSlider, juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        ioSlider.mouseDown(MakeMouseEvent(ioSlider, kPress, inMods, kPress));
    }
    void DragUp(DeclarativeUI::ISlider& ioSlider, float inPixels,
                juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        ioSlider.mouseDrag(MakeMouseEvent(ioSlider, kPress.translated(0.0f, -inPixels), inMods, kPress));
    }
    void Release(DeclarativeUI::ISlider& ioSlider, float inPixelsUp = 0.0f)
    {
        ioSlider.mouseUp(MakeMouseEvent(ioSlider, kPress.translated(0.0f, -inPixelsUp),
                                        juce::ModifierKeys::leftButtonModifier, kPress));
    }

    static constexpr juce::Point<float> kPress{50.0f, 100.0f};

    FakeParameterGenerator generator;
    DeclarativeUI::SShared shared{nullptr, 0, &generator, NoParamNames()};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
    std::vector<RecordedWarp> warps;

private:
    DeclarativeUI::SmartComponent::MouseWarp mPreviousWarp;
};

// One MIDI assignment manager for the overlay tests (an overlay needs one).
inline FakeMidiAssignmentManager& TestMidiManager()
{
    static FakeMidiAssignmentManager sManager;
    return sManager;
}

// A view's MIDI-learn record bound to the view, as the widget factory binds it with a MIDI
// assignment manager.
template <class View> DeclarativeUI::MidiAssignable& Learnable(View& ioView, uint32_t inParamId = 1)
{
    DeclarativeUI::MidiAssignable& record = ioView.GetMidiAssignable(inParamId);
    record.Init(&TestMidiManager(), &ioView, &ioView.GetParamController(inParamId));
    return record;
}

// The assignment modes a view hands its presses and drags to: a kind the test parameters accept
// (MIDI learn, a macro's mapping) takes them, one they do not accept (parameter transfer) leaves the
// view to the user.
struct AssignmentModeCase
{
    const char* mName;
    void (DeclarativeUI::MidiAssignable::*mSwitch)(bool);
    bool mTaken;
};
inline constexpr AssignmentModeCase kAssignmentModes[] = {
    {"learn", &DeclarativeUI::MidiAssignable::SetLearnModeOn, true},
    {"map", &DeclarativeUI::MidiAssignable::SetMapModeOn, true},
    {"transfer", &DeclarativeUI::MidiAssignable::SetTransferModeOn, false},
};

// Writes an image strip into a folder: frame i (from 1) is the file with i after the base name
// ("knob_64.png": "knob_641.png" to "knob_6464.png"), each pixel given by (frame, x, y).
inline void WriteImageStrip(const std::filesystem::path& inFolder, const std::string& inName, int inFrames, int inWidth,
                            int inHeight, const std::function<juce::Colour(int, int, int)>& inPixel)
{
    const std::filesystem::path path(inName);
    for (int frame = 1; frame <= inFrames; ++frame)
    {
        juce::Image image(juce::Image::ARGB, inWidth, inHeight, true);
        for (int y = 0; y < inHeight; ++y)
            for (int x = 0; x < inWidth; ++x)
                image.setPixelAt(x, y, inPixel(frame, x, y));
        juce::File target(
            (inFolder / (path.stem().string() + std::to_string(frame) + path.extension().string())).string());
        target.deleteFile();
        juce::FileOutputStream stream(target);
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
    }
}

} // namespace Velmora::Testing

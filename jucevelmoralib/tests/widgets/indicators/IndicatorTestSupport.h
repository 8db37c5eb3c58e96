#pragma once

// What the parameter-display and pointer-editor tests share: a builder over fake parameters that
// resolves parameter names, widgets built from small GUI elements, synthetic mouse events and a
// recorder of the pointer warps.

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/presets/PresetBrowser/BuiltGuiFixture.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmora::Testing {

class IndicatorFixture : public BuiltGui<>
{
protected:
    IndicatorFixture()
    {
        PinTestFonts();
        root.setSize(800, 600);
        builder.GetShared().SetParamResolver(
            [this](std::string_view, std::string_view inName, bool&) -> uint32_t
            {
                for (const auto& [id, param] : Params().mParams)
                    if (param.mName == inName)
                        return id;
                const std::string text(inName);
                return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))
                           ? static_cast<uint32_t>(std::stoul(text))
                           : DeclarativeUI::SShared::kUnknownParamId;
            });
        mPreviousWarp = DeclarativeUI::SmartComponent::SetMouseWarp(
            [this](const juce::MouseEvent&, juce::Point<int> inPosition, bool inUse)
            { warps.push_back(inUse ? inPosition : juce::Point<int>(-1, -1)); });
    }
    ~IndicatorFixture() override { DeclarativeUI::SmartComponent::SetMouseWarp(std::move(mPreviousWarp)); }

    FakeParameterGenerator& Params() { return builder.generator; }

    std::string BuildError(const std::string& inXml)
    {
        return ThrownText([&] { Build(inXml); });
    }
    // A mouse event on a component at a local point, with modifiers.
    static juce::MouseEvent EventAt(juce::Component& inComponent, juce::Point<float> inPosition,
                                    juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier,
                                    int inClicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), inPosition, inMods, 0.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, &inComponent, &inComponent, now, inPosition, now, inClicks, false);
    }

    std::vector<juce::Point<int>> warps;
    DeclarativeUI::SmartComponent::MouseWarp mPreviousWarp;
};

} // namespace Velmora::Testing

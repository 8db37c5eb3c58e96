#pragma once

// What the fuzz targets of widget elements share: the input after its first byte is parsed as one
// element and built as the tag the first byte picks, over a table of fake parameters. A refusal
// must be an exception of the standard family; a widget that is accepted is sized, built, laid out,
// notified of every parameter of the table, exercised and painted, which must neither crash nor hang.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/xml_tools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

namespace Velmora::Fuzz {

// inCreate(node, tag, name, shared) answers the widget or null; inExercise(widget) runs after the
// notifications.
template <size_t N, class Create, class Exercise>
int BuildWidgetElement(const uint8_t* inData, size_t inSize, const std::array<const char*, N>& inTags,
                       Testing::FakeParameterGenerator& ioGenerator, uint32_t inParamCount, Create&& inCreate,
                       Exercise&& inExercise)
{
    if (inSize < 1)
        return 0;
    const char* tag = inTags[inData[0] % N];
    const std::string_view text(reinterpret_cast<const char*>(inData + 1), inSize - 1);
    try
    {
        const auto document = xml_tools::ParseString(text);
        const auto* node = document.GetFirstElement();
        if (node == nullptr)
            return 0;
        DeclarativeUI::SShared shared(nullptr, 0, &ioGenerator, Velmora::Testing::NoParamNames());
        std::unique_ptr<DeclarativeUI::SmartComponent> widget = inCreate(*node, tag, "fuzzed", shared);
        if (widget == nullptr)
            return 0;
        widget->setSize(120, 80);
        widget->InitAfterBuild();
        widget->LayoutChildren();
        if (auto* view = dynamic_cast<DeclarativeUI::IViewControlled*>(widget.get()))
            for (uint32_t id = 0; id < inParamCount; ++id)
                view->OnParamChanged(id);
        inExercise(*widget);
        juce::Image picture(juce::Image::ARGB, 120, 80, true, juce::SoftwareImageType());
        juce::Graphics graphics(picture);
        widget->paintEntireComponent(graphics, false);
    }
    catch (const std::exception&)
    {
        // Refused input: the expected outcome for most of it.
    }
    return 0;
}

} // namespace Velmora::Fuzz

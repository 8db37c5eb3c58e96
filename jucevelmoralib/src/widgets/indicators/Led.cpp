#include "jucevelmoralib/src/widgets/indicators/Led.h"

#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/indicators/IndicatorPaint.h"

#include "basictools/CException.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

Led::Led(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this)
{
}

std::unique_ptr<Led> Led::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                 DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    auto led = std::make_unique<Led>(inName, ioShared.GetParameterControllerGenerator(), params.mParamId);
    // The node's own image; a style does not supply it.
    if (const AttributeReader own(&inNode, ioShared, false); own.Has("image"))
    {
        const std::string path = own.Text("image");
        if (!path.empty() && !led->SetImageAttribute("image", path, true))
            throw CException("Can't find image " + path + " for Led " + inName, "Create", 79);
    }
    return led;
}

void Led::OnParamChanged(uint32_t /*inParamId*/)
{
    mLit = true;
    repaint();
    if (auto* signal = GetValueSignal(); signal != nullptr && HasControllers())
        (*signal)(static_cast<double>(GetParamController().GetValue()));
}

void Led::PaintBackground(juce::Graphics& ioGraphics)
{
    if (!mLit || !HasControllers())
        return;
    const float v = GetParamController().GetValue();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    if (const juce::Image image = GetImage("image"); image.isValid())
    {
        SmartComponent::PaintBackground(ioGraphics);
        ioGraphics.setOpacity(std::clamp(v, 0.0f, 1.0f));
        ioGraphics.drawImage(image, juce::Rectangle<float>(0.0f, 0.0f, w, h));
        return;
    }
    ioGraphics.setColour(GetBackground().GetColour());
    ioGraphics.fillEllipse(0.0f, 0.0f, w, h);
    ioGraphics.setColour(GetForeground().GetColour().withAlpha(Indicators::AlphaOf(v)));
    ioGraphics.fillEllipse(0.15f * w, 0.15f * w, 0.7f * w, h - 0.3f * w);
}

} // namespace Velmora::JuceVelmoraLib

#include "jucevelmoralib/src/widgets/ColorSelector.h"

namespace Velmora::JuceVelmoraLib {

namespace {
// The alpha channel, the current colour at the top and the sliders.
constexpr int kSelectorOptions = juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop |
                                 juce::ColourSelector::showSliders;
static_assert(kSelectorOptions == 11);
} // namespace

ColorSelector::ColorSelector(bool inOnDesktop)
    : juce::DocumentWindow("Color Selector", juce::Colours::lightgrey, juce::DocumentWindow::allButtons, inOnDesktop),
      mSelector(kSelectorOptions, 4, 7)
{
    RegisterSignal(kColorChanged, DeclarativeUI::e_void_void, &mColorChanged);
    mColours.emplace_back(juce::Colours::white, "MyColor");
    mSelector.setCurrentColour(mColours.front().first, juce::dontSendNotification);
    setContentNonOwned(&mSelector, false);
    setVisible(true);
    setResizable(true, true);
    setBounds(getX(), getY(), 400, 200);
    mSelector.setSize(getWidth(), getHeight() * 2);
    UpdateTitle();
}

ColorSelector::~ColorSelector()
{
    clearContentComponent();
}

void ColorSelector::UpdateTitle()
{
    setName("Color Selector : " + juce::String(mColours[static_cast<size_t>(mCurrent)].second));
}

} // namespace Velmora::JuceVelmoraLib

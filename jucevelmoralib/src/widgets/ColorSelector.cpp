#include "jucevelmoralib/src/widgets/ColorSelector.h"

#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/platform/HostInfo.h"
#include "basictools/xml_tools.h"

namespace Velmora::JuceVelmoraLib {

namespace {
// The alpha channel, the current colour at the top and the sliders.
constexpr int kSelectorOptions = juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop |
                                 juce::ColourSelector::showSliders;
static_assert(kSelectorOptions == 11);
} // namespace

ColorSelector::ColorSelector(bool inOnDesktop)
    : juce::DocumentWindow("Color Selector", juce::Colours::white, juce::DocumentWindow::allButtons, inOnDesktop),
      mSelector(kSelectorOptions, 4, 7)
{
    mSelector.addChangeListener(this);
    RegisterSignal(kColorChanged, DeclarativeUI::e_void_void, &mColorChanged);
    mColours.emplace_back(juce::Colour(0xFFFF0000u), "MyColor");
    setVisible(true);
    setContentNonOwned(&mSelector, false);
    setResizable(true, true);
    setBounds(getX(), getY(), 400, 200);
    mSelector.setSize(getWidth(), getHeight() * 2);
    SelectCurrent();
}

ColorSelector::~ColorSelector()
{
    mSelector.removeChangeListener(this);
    clearContentComponent();
}

void ColorSelector::SelectCurrent()
{
    if (mCurrent < 0 || static_cast<size_t>(mCurrent) >= mColours.size())
        return;
    UpdateTitle();
    mSelector.setCurrentColour(mColours[static_cast<size_t>(mCurrent)].first, juce::sendNotification);
}

bool ColorSelector::keyStateChanged(bool /*inIsKeyDown*/)
{
    HandleHeldKeys(juce::KeyPress::isKeyCurrentlyDown(127) || juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::deleteKey),
                   juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::spaceKey));
    return true;
}

void ColorSelector::HandleHeldKeys(bool inDeleteDown, bool inSpaceDown)
{
    if ((!inDeleteDown && !inSpaceDown) || mColours.empty())
        return;
    const int count = static_cast<int>(mColours.size());
    mCurrent = (mCurrent + (inDeleteDown ? count - 1 : 1)) % count;
    SelectCurrent();
}

void ColorSelector::SetNamedColours(std::vector<std::pair<juce::Colour, std::string>> inColours)
{
    mColours = std::move(inColours);
    mCurrent = mColours.empty() ? -1 : 0;
    SelectCurrent();
}

void ColorSelector::ColourChanged()
{
    if (mCurrent >= 0 && static_cast<size_t>(mCurrent) < mColours.size())
        mColours[static_cast<size_t>(mCurrent)].first = mSelector.getCurrentColour();
    // Rewritten beside and renamed, so a reader never sees half a file; a failure is skipped.
    WriteFileThroughTemporary(ColourFilePath(), ColourFileText(mColours), {}, nullptr);
    mColorChanged();
}

std::string ColorSelector::ColourFilePath()
{
    return ExpandHomeFolder("~/Desktop/") + "color.txt";
}

std::string ColorSelector::ColourFileText(const std::vector<std::pair<juce::Colour, std::string>>& inColours)
{
    std::string text;
    for (const auto& [colour, name] : inColours)
        text += name + " : " + juce::String::toHexString(static_cast<int>(colour.getARGB())).toStdString() + "\n";
    return text;
}

void ColorSelector::UpdateTitle()
{
    if (mCurrent >= 0 && static_cast<size_t>(mCurrent) < mColours.size())
        setName("Color Selector : " + ToJuceText(mColours[static_cast<size_t>(mCurrent)].second));
}

} // namespace Velmora::JuceVelmoraLib

#include "jucevelmoralib/src/tools/SoundDesign/SDLookAndFeel.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/declarative/Skin/ToolButtonLook.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerModeController.h"

#include "basictools/CLog.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

SDLookAndFeel::SDLookAndFeel() : BaseLookAndFeel("SDLookAndFeel") {}

SDLookAndFeel::~SDLookAndFeel() = default;

void SDLookAndFeel::drawScrollbar(juce::Graphics& ioGraphics, juce::ScrollBar& /*ioBar*/, int inX, int inY,
                                  int inWidth, int inHeight, bool inVertical, int inThumbStart, int inThumbSize,
                                  bool /*inMouseOver*/, bool /*inMouseDown*/)
{
    ioGraphics.fillAll(juce::Colours::white);
    const float i = static_cast<float>(SlotIndent(inWidth, inHeight));
    const float j = i + 1.0f;
    const float x = static_cast<float>(inX);
    const float y = static_cast<float>(inY);
    const float w = static_cast<float>(inWidth);
    const float h = static_cast<float>(inHeight);
    juce::Path slot;
    juce::Path thumb;
    if (inVertical)
        slot.addRoundedRectangle(x + i, y + i, w - 2 * i, h - 2 * i, (w - 2 * i) * 0.5f);
    else
        slot.addRoundedRectangle(x + i, y + i, w - 2 * i, h - 2 * i, (h - 2 * i) * 0.5f);
    if (inThumbSize > 0)
    {
        const float start = static_cast<float>(inThumbStart);
        const float size = static_cast<float>(inThumbSize);
        if (inVertical)
            thumb.addRoundedRectangle(x + j, start + j, w - 2 * j, size - 2 * j, (w - 2 * j) * 0.5f);
        else
            thumb.addRoundedRectangle(start + j, y + j, size - 2 * j, h - 2 * j, (h - 2 * j) * 0.5f);
    }
    const juce::Colour track = juce::Colours::white.overlaidWith(juce::Colours::black);
    if (inVertical)
        ioGraphics.setGradientFill(juce::ColourGradient(track, x, 0, track, x + w * 0.7f, 0, false));
    else
        ioGraphics.setGradientFill(juce::ColourGradient(track, 0, y, track, 0, y + h * 0.7f, false));
    ioGraphics.fillPath(slot);
    const auto shade = [&](juce::Colour inFrom, juce::Colour inTo) {
        if (inVertical)
            return juce::ColourGradient(inFrom, x + w * 0.6f, 0, inTo, x + w, 0, false);
        return juce::ColourGradient(inFrom, 0, y + h * 0.6f, inTo, 0, y + h, false);
    };
    ioGraphics.setGradientFill(shade(juce::Colours::transparentBlack, juce::Colour(0x19000000)));
    ioGraphics.fillPath(slot);
    if (inThumbSize <= 0)
        return;
    ioGraphics.setColour(juce::Colours::white);
    ioGraphics.fillPath(thumb);
    ioGraphics.setGradientFill(shade(juce::Colour(0x10000000), juce::Colours::transparentBlack));
    {
        juce::Graphics::ScopedSaveState state(ioGraphics);
        if (inVertical)
            ioGraphics.reduceClipRegion(inX + inWidth / 2, inY, inWidth, inHeight);
        else
            ioGraphics.reduceClipRegion(inX, inY + inHeight / 2, inWidth, inHeight);
        ioGraphics.fillPath(thumb);
    }
    ioGraphics.setColour(juce::Colour(0x4C000000));
    ioGraphics.strokePath(thumb, juce::PathStrokeType(0.4f));
}

void SDLookAndFeel::drawButtonBackground(juce::Graphics& ioGraphics, juce::Button& ioButton,
                                         const juce::Colour& inBackground, bool inHighlighted, bool inDown)
{
    DrawToolButtonBackground(ioGraphics, ioButton, inBackground, inHighlighted, inDown);
}

juce::Path SDLookAndFeel::ToggleTriangle(float inSize)
{
    juce::Path triangle;
    triangle.addTriangle(0.0f, 0.0f, inSize, 0.0f, inSize * 0.5f, inSize * 0.8660254f);
    return triangle;
}

void SDLookAndFeel::drawToggleButton(juce::Graphics& ioGraphics, juce::ToggleButton& ioButton, bool /*inHighlighted*/,
                                     bool /*inDown*/)
{
    const juce::Path triangle = ToggleTriangle(static_cast<float>(ioButton.getWidth()));
    ioGraphics.setColour(juce::Colours::white);
    ioGraphics.fillPath(triangle, juce::AffineTransform::rotation(ioButton.getToggleState() ? 0.5f : 0.0f));
}

ComboBoxSoundDesigner::ComboBoxSoundDesigner(SoundDesignerModeController* inController)
    : juce::ComboBox(juce::String()), mController(inController)
{
    setTextWhenNothingSelected("Select Bank");
    setJustificationType(juce::Justification::centred);
    mShowPopup = [this] { showPopup(); };
}

ComboBoxSoundDesigner::~ComboBoxSoundDesigner() = default;

bool ComboBoxSoundDesigner::FillItems()
{
    clear(juce::dontSendNotification);
    if (mController == nullptr)
        return false;
    IPresetManager& manager = mController->GetPresetManager();
    if (!manager.HasPresetBrowserController())
    {
        VLOG("common", CLog::kError, kNoBrowserText);
        mController->SetStatus(kNoBrowserText, kStatusError);
        mController->RefreshInfoBar();
        return false;
    }
    std::vector<std::string> names = manager.GetPresetBrowserController()->GetVisibleBankNames(2, 2, 13);
    std::sort(names.begin(), names.end());
    int id = 1;
    for (const std::string& name : names)
        addItem(ToJuceText(name), id++);
    addSeparator();
    addItem("Full Result List", id++);
    addItem("From Selection", id);
    return true;
}

void ComboBoxSoundDesigner::mouseDown(const juce::MouseEvent& /*inEvent*/)
{
    try
    {
        if (FillItems() && mShowPopup)
            mShowPopup();
    }
    catch (const std::exception& inError)
    {
        VLOG("common", CLog::kError, "The bank list could not be shown: ", inError.what());
    }
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager

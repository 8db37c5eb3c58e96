#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/PresetBrowser/BrowserToolbarPreset.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialAction.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include "basictools/CLog.h"

#include <cmath>
#include <stdexcept>

namespace Velmora::Tutorials {

namespace {

constexpr const char* kWelcomePopupName = "First Start MessagePopup";

float NamedValue(const JuceVelmoraLib::IPresetManager& inPresets, const char* inKey)
{
    float value = 0.0f;
    return inPresets.GetFloatValue(inKey, value, 0) ? value : 0.0f;
}

// Only the preset toolbar's own signal: whatever the GUI XML connects to it runs.
void EmitTutoClicked(const DeclarativeUI::SShared& inShared)
{
    const auto found = inShared.GetComponents().find("ToolbarPreset");
    if (found == inShared.GetComponents().end())
        return;
    auto* toolbar = dynamic_cast<JuceVelmoraLib::BrowserToolbarPreset*>(found->second);
    DeclarativeUI::SignalInfo info;
    if (toolbar == nullptr || !toolbar->GetSignal("TutoClicked", info) || info.type != DeclarativeUI::e_void_void)
        return;
    if (auto* const* signal = boost::any_cast<boost::signals2::signal<void()>*>(&info.value))
        (**signal)();
}

} // namespace

void TutorialAction::ShowWelcomePopupIfNeeded()
{
    if (mSettings.mPresetManager == nullptr)
        return;
    auto& presets = *mSettings.mPresetManager;
    const bool firstStart = NamedValue(presets, "StartTutoOnLaunch") > 0.0f;
    const bool news = !mNewsTutoName.empty() && std::trunc(NamedValue(presets, "StartNewsTuto")) != 2.0f;
    if (!firstStart && !news)
        return;

    const auto found = mShared.GetComponents().find(kWelcomePopupName);
    auto* popup =
        found != mShared.GetComponents().end() ? dynamic_cast<JuceVelmoraLib::MessagePopup*>(found->second) : nullptr;
    if (popup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + kWelcomePopupName + " not found");
    popup->SetPopupType(JuceVelmoraLib::IMessagePopup::kInfoKind);
    if (popup->mTitle != nullptr)
        popup->mTitle->SetText(firstStart ? "Welcome" : "Thank You For Updating!");
    if (popup->mTitleIcon != nullptr)
        popup->mTitleIcon->SetText("\xEE\xA4\x80");
    const std::string message =
        firstStart ? std::string("Hello! Thank you for installing this Velmora plugin. \n Would you like to take a "
                                 "quick tour of some of its features?")
                   : std::string("Hello! This update brings exciting new features and improvements to enhance your "
                                 "musical adventures. \n Would you like a quick tour of the latest features? ");
    if (popup->mMessage != nullptr)
    {
        popup->mMessage->setVisible(true);
        popup->mMessage->SetText(message);
    }
    popup->SetMessage(message);
    popup->SetButton(
        0, "Yes",
        [this, firstStart, news]
        {
            try
            {
                EmitTutoClicked(mShared);
                if (!firstStart && news)
                {
                    const int32_t row = GetTutoIdFromName(mNewsTutoName);
                    if (row != -1 && row != mCurrentTutorialIndex)
                    {
                        CloseTuto();
                        LoadTuto(row);
                    }
                }
            }
            catch (const std::exception& exception)
            {
                VLOG_IN("ShowWelcomePopupIfNeeded", "gui", CLog::kError, "Tutorials - [ShowWelcomePopupIfNeeded] ",
                        exception.what());
            }
            return true;
        },
        true, true);
    popup->SetButton(
        1, "No", [] { return true; }, true, true);

    DeclarativeUI::SmartComponent* parent = nullptr;
    for (auto* up = popup->getParentComponent(); up != nullptr && parent == nullptr; up = up->getParentComponent())
        parent = dynamic_cast<DeclarativeUI::SmartComponent*>(up);
    if (parent == nullptr)
        return;
    presets.SetFloatValue("StartTutoOnLaunch", 0.0f, true, 0);
    presets.SetFloatValue("StartNewsTuto", 2.0f, true, 0);
    popup->Show();
    const juce::Rectangle<int> bounds((parent->getWidth() - popup->getWidth()) / 2,
                                      (parent->getHeight() - popup->getHeight()) / 2, popup->getWidth(),
                                      popup->getHeight());
    popup->setBounds(bounds);
    // The stored placement follows, so later layouts keep it centred.
    popup->UpdateRelativePosition();
}

} // namespace Velmora::Tutorials

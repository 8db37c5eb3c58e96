#pragma once

// The "Utilities" tab: a form whose buttons start the batch edits over the presets to process, with
// the instrument "Check" and the "Reset RL" refresh of the result list.

#include "jucevelmoralib/src/tools/SoundDesign/SDLookAndFeel.h"
#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerModeController.h"
#include "jucevelmoralib/src/tools/SoundDesign/TypeaheadEditor.h"
#include "jucevelmoralib/src/tools/SoundDesign/UtilityOperations.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

class TabUtils : public juce::Component,
                 public juce::Button::Listener,
                 public juce::ComboBox::Listener,
                 public ObserverSoundDesigner
{
public:
    static constexpr int kValueLength = 10;
    static constexpr const char* kValueCharacters = "0123456789.";

    explicit TabUtils(SoundDesignerModeController& inController);
    ~TabUtils() override;

    void paint(juce::Graphics& ioGraphics) override;
    void resized() override;
    void buttonClicked(juce::Button* inButton) override;
    void comboBoxChanged(juce::ComboBox* inBox) override;
    void OnPresetSourceChanged() override {}
    void OnTaskEnded(int& /*ioCurrentTab*/) override {}

    // The operation with every text of the form, copied now.
    UtilityOperation MakeOperation(UtilityOperationKind inKind) const;
    // Hands the operation to the controller: to its worker, or at once on the message thread while idle.
    // Replaceable so that tests can record what a click starts.
    std::function<void(const UtilityOperation&, bool inOnWorker)> mStartOperation;
    // Whether every preset to process has the same instrument; sets the controller's two flags.
    void CheckInstruments();
    // Whether the variation row is shown (an effect whose variations the browser does not list).
    bool HasVariationRow() const { return mVariationButton.isVisible(); }

    SDLookAndFeel mLookAndFeel;
    juce::Label mAffixLabel;
    juce::TextEditor mAffixField;
    juce::ComboBox mAffixPosition;
    juce::ComboBox mAffixAction;
    juce::TextButton mAffixButton{"OK"};
    juce::Label mFormatLabel;
    juce::TextButton mFormatButton{"AAA -> Aaa"};
    juce::TextButton mCheckButton{"Check"};
    juce::Label mParameterLabel;
    TypeaheadEditor mParameterName;
    juce::ComboBox mOperator;
    juce::TextEditor mValueField;
    juce::TextButton mGetSetButton{"GET"};
    juce::TextButton mRefreshButton{"Reset RL"};
    juce::Label mInstrumentLabel;
    juce::ComboBox mInstrument;
    juce::TextButton mInstrumentButton{"SET"};
    juce::Label mResetMacrosLabel;
    std::array<juce::TextButton, 5> mResetMacrosButtons;
    juce::Label mRenameMacrosLabel;
    std::array<juce::TextButton, 5> mRenameMacrosButtons;
    juce::TextButton mReformatButton{"Reformat All"};
    juce::Label mVariationLabel;
    juce::ComboBox mVariation;
    juce::TextButton mVariationButton;
    juce::Label mDesignersLabel;
    juce::ComboBox mDesigners;
    const juce::Colour mBackground = juce::Colour::fromString("FF27272d");
    const int mSeparatorThickness = 2;

private:
    void StartOnController(const UtilityOperation& inOperation, bool inOnWorker);
    void ClickParameterButton();
    void Click(juce::Button* inButton);

    SoundDesignerModeController& mController;
};

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager

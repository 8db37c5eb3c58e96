#pragma once

// A compact picker of the local presets a LocalPresetManager action keeps for one of its targets: shows
// the current preset's name; a press opens the list (factory presets, then user presets with a delete
// glyph, grouped under their sub-folders), then "Save", "Save As" and a custom entry. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/widgets/actions/LocalPresetManager.h"
#include "jucevelmoralib/src/widgets/combobox/ComboboxView.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

class MessagePopup;
class TextInputPopup;

// What one press's menu shares with its entries.
struct LocalPresetMenu
{
    juce::PopupMenu mMenu;
    bool mDeleteRequested = false;
    juce::Font mFont;
    juce::Colour mHoverColour;
    juce::Colour mTextColour;
    juce::Colour mHighlightTextColour;
    int mItemHeight = 20;
    // The combobox's scale: the entries' margin grows with it.
    float mScale = 1.0f;
    // The skin's glyph font "Velmora.ttf", for the delete glyph.
    juce::Font mDeleteFont;
};

// One preset entry of the menu; a press in the right 15 % of a deletable entry asks for deletion.
class LocalPresetPopupItem : public juce::PopupMenu::CustomComponent
{
public:
    static constexpr float kDeleteZone = 0.85f;

    LocalPresetPopupItem(std::shared_ptr<LocalPresetMenu> inMenu, const std::string& inText, bool inDeletable,
                         bool inIsCurrent);

    void getIdealSize(int& outWidth, int& outHeight) override;
    void paint(juce::Graphics& ioGraphics) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;

    const juce::Font& GetDeleteFont() const noexcept { return mDeleteFont; }

    const std::string mText;
    const bool mDeletable;
    const bool mIsCurrent;

private:
    // Weak: the record owns the menu, which owns this entry.
    std::weak_ptr<LocalPresetMenu> mMenu;
    juce::Font mFont;
    juce::Font mDeleteFont;
    juce::Colour mHoverColour;
    juce::Colour mTextColour;
    juce::Colour mHighlightTextColour;
    int mItemHeight = 20;
    float mScale = 1.0f;
};

class LocalPresetComboboxBrowser : public ComboboxView, public LocalPresetManager::GuiHandler
{
public:
    static constexpr const char* kNoManager = "Local Preset Combo Browser : no manager linked.";
    static constexpr const char* kDeleteQuestion = "Are you sure you want to remove this preset ?";

    explicit LocalPresetComboboxBrowser(const std::string& inName);
    ~LocalPresetComboboxBrowser() override;

    // The creator of "localpresetcombobrowser".
    static std::unique_ptr<LocalPresetComboboxBrowser> Create(const XmlNode& inNode, const std::string& inName,
                                                              DeclarativeUI::SShared& ioShared);
    // The node's combobox attributes.
    void ReadAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintOverlay(juce::Graphics& /*ioGraphics*/) override {}
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void PresetNameChanged(size_t inBlock, const std::string& inName) override;

    // The menu of a press, with its entries; ids from 1 over the presets, then "Save", "Save As", custom.
    std::shared_ptr<LocalPresetMenu> BuildMenu();
    // False when the chosen preset did not load.
    bool HandleMenuResult(int inResult, bool inDeleteRequested);
    void UpdateDisplayedName(bool inTargetChanged);
    void SaveNamed(const std::string& inName, bool inAsNew);
    // Deletes the preset the question named, found again by name; false when it is gone.
    bool DeletePendingPreset();
    void ShowManagerError();
    void StepPreset(int inStep);

    LocalPresetManager* GetManager() const { return mLocalPresetManager; }
    const std::string& GetCurrentName() const { return mCurrentName; }
    int GetCurrentIndex() const { return mCurrentIndex; }
    const std::string& GetPendingDeleteName() const { return mPendingDeleteName; }

    std::string mCurrentName;
    int mCurrentIndex = -1;
    juce::Colour mTextColour{0};
    juce::Colour mHoverColour{0};
    std::string mHeader;
    bool mShowPresetName = false;
    bool mShowSave = false;
    std::string mNoneText = "None";
    std::string mCustomItem;
    bool mUseGlobal = false;
    size_t mTargetId = 0;
    TextInputPopup* mTextInputPopup = nullptr;
    MessagePopup* mMessagePopup = nullptr;

private:
    void DisplayName(const std::string& inText);
    int FactoryCount() const;

    // The question keeps the name, not the index: the lists are re-read at every press.
    std::string mPendingDeleteName;
    boost::signals2::signal<void()> mCustomItemClicked;
    boost::signals2::signal<void(int)> mGlobalPresetClicked;
};

// The same picker whose target is the item index of a discrete parameter, less an offset.
class LocalPresetComboboxBrowserControlled : public LocalPresetComboboxBrowser, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kNotDiscrete = "Local Preset Combo Browser Controlled: parameter must be discrete.";

    LocalPresetComboboxBrowserControlled(const std::string& inName,
                                         DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId);

    // The creator of "localpresetcombobrowser_controlled".
    static std::unique_ptr<LocalPresetComboboxBrowserControlled> Create(const XmlNode& inNode,
                                                                        const std::string& inName,
                                                                        DeclarativeUI::SShared& ioShared);

    void OnParamChanged(uint32_t /*inParamId*/) override { UpdateTargetFromParam(); }
    virtual void UpdateTargetFromParam();

    int mTargetIdOffset = 0;
};

} // namespace Velmora::JuceVelmoraLib

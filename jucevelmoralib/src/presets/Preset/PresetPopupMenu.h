#pragma once

// The drop-down list of presets under a preset-name button. Its owner (the toolbars, the compact
// loaders) holds one, opens it, and loads what the user picked: the menu itself loads nothing.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetDataId.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

struct PresetPopupRow
{
    PresetDataId id;
    // 0 the whole preset, n part n (from 0) of a multi-part preset, -1 a row of the "Filter" section.
    int part = 0;
};

struct ShownCharacsEntry
{
    // Characteristic names joined by "+".
    std::string name;
    std::vector<std::string> subEntries;
};

class PresetPopupMenu : public IPresetManager::IListener
{
public:
    // Modes: 0 single presets (multi-part ones as parts, or left out), 1 multi, 2 all.
    PresetPopupMenu(IPresetManager& inPresetManager, int inMode, bool inListParts);
    ~PresetPopupMenu() override;
    PresetPopupMenu(const PresetPopupMenu&) = delete;
    PresetPopupMenu& operator=(const PresetPopupMenu&) = delete;

    // The shown characteristics: "A+B;C[D[E|F;G": entries A+B and C; C's sub-entries D and E, those of an
    // entry without any the ones after "|".
    void SetPopupOptions(bool inShowSubtype, const std::string& inShownCharacs, bool inPreserveTypeOrder);

    // Layout 0: packs above the presets; 1: one flat menu. Without showing, rebuilds the rows and answers
    // -1. Shown, the menu opens without blocking and answers 0; the pick (0 when dismissed or when it
    // names no row) reaches inDone once mSelectedPresetId and mSelectedPart describe it.
    using Done = std::function<void(int)>;
    int ShowPopupMenu(int inLayout, bool inShow, Done inDone = {});
    // The end of a showing: checks the pick against the rows and keeps the chosen one.
    int HandleMenuResult(int inResult);

    // The presets of one pack ("" all packs); factory filter 0 factory, 1 user, 2 both.
    void BuildMenu(const std::string& inPack, int inFactoryFilter, juce::PopupMenu& outMenu);
    void AddPresetItems(const std::string& inPack, int inFactoryFilter, const std::string& inType,
                        const std::string& inSubtype, const std::vector<std::string>& inCharacteristics,
                        juce::PopupMenu& outMenu);

    void OnPresetManagerChanged() override { mRows.clear(); }
    void OnCurrentPresetChanged() override {}

    // The menu last built.
    const juce::PopupMenu& GetMenu() const { return mMenu; }

    IPresetManager& mPresetManager;
    int mMode = 0;
    bool mListParts = false;
    int mInstrumentKey = 60;
    int mQueryMode = 2;
    bool mShowFilterSection = true;
    bool mShowSubtype = false;
    std::vector<ShownCharacsEntry> mShownCharacs;
    std::vector<std::string> mShowSubtypeForTypes;
    bool mPreserveTypeOrder = false;
    PresetDataId mSelectedPresetId;
    int mSelectedPart = 0;
    std::vector<PresetPopupRow> mRows;
    int mFilterRowCount = 0;
    int mAllPresetsRowCount = 0;
    juce::Component* mAttachTo = nullptr;

private:
    void ComputeInstrument();
    void BuildPackMenu();

    juce::PopupMenu mMenu;
    // Lets a menu still open when the owner goes find nothing to call back into.
    std::shared_ptr<PresetPopupMenu*> mAlive = std::make_shared<PresetPopupMenu*>(this);
};

} // namespace Velmora::JuceVelmoraLib

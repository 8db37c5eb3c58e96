#pragma once

// The information panel beside the browser: shows the current preset's identity, or what the
// presets selected in the result list share, and writes edits through the browser controller.
// Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetInfoRecord.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class BrowserCombobox;
class MessagePopup;
class PresetBrowserController;
class SmartFilledComponent;
class TextBox;

class PresetInfoViewer : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::ISmartComponentListener,
                         public IPresetManager::IListener
{
public:
    // Throws std::runtime_error without a browser controller in the preset manager.
    PresetInfoViewer(const std::string& inName, IPresetManager& ioManager);
    ~PresetInfoViewer() override;

    static std::unique_ptr<PresetInfoViewer> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                    IPresetManager& ioManager, DeclarativeUI::SShared& ioShared);

    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    void UpdateAfterChildrenLoading();
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    // Once every component has seen the whole GUI: the panel shows the current preset or the
    // browser's selection.
    void InitAsynchronouslyAtTheEnd() override;

    void RefreshFromCurrentPreset();
    void DisplayInfo(const PresetInfoRecord& inRecord);
    bool CanEdit() const;
    void EnableEditors(bool inEditable);
    void SetEditMode(int inOn);
    // Returns whether something was written.
    bool CommitEdits();
    void SavePreset(int inValue);
    // Asks before deleting the displayed presets; refuses what may not be edited.
    void DeletePreset();
    MessagePopup* GetMessagePopup() const noexcept { return mMessagePopup; }

    // The characteristics view lists every characteristic of the displayed presets, all selected;
    // each set lists its category's known names and selects the displayed ones.
    void ShowCharacteristics(const CharacteristicLists& inByCategory);
    void ShowCharacteristicSets(const CharacteristicLists& inByCategory);
    void AddOrRemoveInView(const std::string& inName, int inState);
    void AddOrRemoveInSet(const std::string& inName, int inState);
    const CharacteristicLists& GetKnownCharacteristics() const noexcept { return mKnownCharacteristics; }

    // The sound designers' keys: "d" loads the next result, "z" saves and leaves edit mode, "q"
    // enters it.
    bool keyPressed(const juce::KeyPress& inKey) override;
    void onSmartComponentEditEnded(DeclarativeUI::SmartComponent* inComponent, bool inApplied) override;
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override {}
    void OnPresetPartChanged(const PresetDataId& inId, int inSlot, int inPart) override;

    const PresetInfoRecord& GetRecord() const noexcept { return mRecord; }
    bool IsInEditMode() const noexcept { return mEditMode; }
    TextBox* GetNameEditor() const noexcept { return mNameEditor; }
    bool mEditableCharacteristics = true;

private:
    // Slots.
    void AddOrRemoveCharacteristicsView(const std::string& inName, int inState);
    void AddOrRemoveCharacteristicsSet(const std::string& inName, int inState);
    void OnComponentEvent(const std::string& inName, int inValue);
    void SaveChanges();
    void SaveAndLoadNextPreset();
    void ToggleEdit(int inOn);

    static const DeclarativeUI::SlotRow<PresetInfoViewer> kSlots[];

    // Editing rights of the selection itself, before the preset's own lock.
    bool IsSelectionEditable() const;
    bool IsPlaylistPresetCurrent() const;
    void RecomputeEditState();
    // The refresh itself; false when the browser is not there or holds refreshes back.
    bool RefreshInfo();
    void Emit(std::string_view inName);
    TextBox* FindEditor(const std::string& inName, bool inRequired, bool inEnabled, int inLength,
                        const juce::String& inCharacters);
    BrowserCombobox* FindSelector(const std::string& inName, int inLength, const juce::String& inCharacters);
    void LoadNextResult();
    void ShowRefusal(const std::string& inError);
    // "Song: Preset" when the playlist's current entry is the preset shown, else empty.
    std::string PlaylistTitle(const std::string& inPresetName) const;
    // What the displayed presets carry: the record's own for one preset, the union for several.
    CharacteristicLists DisplayedCharacteristics();
    void ReloadKnownCharacteristics();
    // Writes the sets' selection; returns whether it was written.
    bool CommitCharacteristics();

    IPresetManager& mPresetManager;
    PresetBrowserController* mController;
    SmartFilledComponent* mCharacteristicsView = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    PresetInfoRecord mRecord;
    bool mEditMode = false;
    bool mArtistCleared = false;
    SmartComponent* mPlaylistTitle = nullptr;
    TextBox* mNameEditor = nullptr;
    TextBox* mSoundDesignerEditor = nullptr;
    TextBox* mArtistEditor = nullptr;
    TextBox* mCommentsEditor = nullptr;
    BrowserCombobox* mTypeSelector = nullptr;
    BrowserCombobox* mPackSelector = nullptr;
    std::map<std::string, boost::signals2::signal<void()>, std::less<>> mSignals;
    std::vector<std::pair<std::string, SmartFilledComponent*>> mCharacteristicSets;
    CharacteristicLists mKnownCharacteristics;
};

} // namespace Velmora::JuceVelmoraLib

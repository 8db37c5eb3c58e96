#pragma once

// The voices of a multi-part instrument grouped for editing: each voice's combobox holds its group,
// its edit button lights while its group is the edited one, and the combobox's menu moves the voice
// into a group in use or into a new one copied from the edited group. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class Button;
class Combobox;
class IPresetManager;

// The tag "groupvoicemanager".
class GroupVoiceManager : public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::Signals,
                          public DeclarativeUI::Slots,
                          public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::IGuiLoadedListener
{
public:
    struct Voice
    {
        int32_t mIndex = 0;
        Button* mEditButton = nullptr;
        Combobox* mGroup = nullptr;
    };
    // The wrapper's change mode while a group is copied into a new one.
    static constexpr int32_t kPartCopyChangeMode = 1;

    static std::unique_ptr<GroupVoiceManager> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     IPresetManager& ioPresetManager, DeclarativeUI::SShared& ioShared);
    GroupVoiceManager(const std::string& inName, int32_t inVoiceCount, IPresetManager& ioPresetManager,
                      DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId);

    void AddVoice(Combobox& ioGroup, Button& ioEditButton);
    void SetGroupPrefix(std::string inPrefix) { mGroupPrefix = std::move(inPrefix); }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void onAllGUILoaded() override;
    void OnParamChanged(uint32_t inParamId) override;

    // The group a voice's combobox shows; 0, logged, for an invalid voice or value.
    int32_t GetVoiceGroupIdx(int32_t inVoice);
    void EditGroup(int32_t inGroup);
    // What the assignment menu's choice does (the menu's item id minus 1; -1 when dismissed).
    void AssignVoice(int32_t inVoice, int32_t inChoice);
    // The assignment menu of a voice, as it is shown.
    juce::PopupMenu BuildAssignMenu();

    int32_t GetEditedGroup() const noexcept { return mEditedGroup; }
    const std::vector<Voice>& GetVoices() const noexcept { return mVoices; }

private:
    void OpenAssignMenu(int32_t inVoice);
    // Copies the edited group into the new one; false when it could not.
    bool CopyEditedGroupInto(int32_t inGroup);

    IPresetManager& mPresetManager;
    int32_t mVoiceCount;
    std::vector<Voice> mVoices;
    int32_t mEditedGroup = -1;
    std::string mGroupPrefix = "G";
    boost::signals2::signal<void(int)> mCurrentEditedGroupChanged;
    // The menu answers later: its callback finds this gone once the action is destroyed.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Velmora::JuceVelmoraLib

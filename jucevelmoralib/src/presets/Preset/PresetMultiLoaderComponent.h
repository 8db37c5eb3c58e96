#pragma once

// The panel through which the user edits the parts of a multi-part preset: one row ("single") per
// part with a compact loader, optional stepping, save, reset and on/off buttons and a group label.
// Singles holding the same preset form a group; a load into one single loads its whole group as one
// undo step. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetSavePopup.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class ButtonBase;
class SShared;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {

class MessagePopup;
class PresetLoaderComponent;

struct PresetMultiLoaderAttributes
{
    int mNbChild = 0;
    std::string mSingleType = "single";
    std::string mResetPresetName;
};

class PresetMultiLoaderComponent : public DeclarativeUI::SmartComponent,
                                   public DeclarativeUI::ISmartComponentListener,
                                   public IPresetManager::IListener,
                                   public SavePopupListener,
                                   public PresetMultiLoaderAttributes
{
public:
    using XmlNode = rapidxml::xml_node<>;

    struct SingleEntry
    {
        int mIndex = -1;
        DeclarativeUI::ButtonBase* mNextButton = nullptr;
        DeclarativeUI::ButtonBase* mPreviousButton = nullptr;
        DeclarativeUI::ButtonBase* mSaveButton = nullptr;
        DeclarativeUI::ButtonBase* mResetButton = nullptr;
        DeclarativeUI::ButtonBase* mSingleButton = nullptr;
        PresetLoaderComponent* mLoader = nullptr;
        PresetDataId mPresetId;
        DeclarativeUI::SmartComponent* mGroupLabel = nullptr;
        int mGroupId = -1;
        bool mRenamed = false;
        // The suffix the last group move added to the name; only that is taken off again.
        std::string mAddedSuffix;
    };

    PresetMultiLoaderComponent(const std::string& inName, IPresetManager& ioManager,
                               const PresetMultiLoaderAttributes& inAttributes, unsigned inSlot);
    ~PresetMultiLoaderComponent() override;

    // The creator of "presetmultiloader".
    static std::unique_ptr<PresetMultiLoaderComponent> Create(const XmlNode& inNode, const std::string& inName,
                                                              IPresetManager& ioManager,
                                                              DeclarativeUI::SShared& ioShared);

    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    virtual void UpdateAfterChildrenLoading() { BuildSingleEntries(); }
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& inEvent) override;
    void OnPresetManagerChanged() override;
    void OnCurrentPresetChanged() override;
    void OnPresetPartChanged(const PresetDataId& inId, int inSlot, int inPart) override;
    void OnSavePreset(PresetDataId& ioId, bool inOverwrite) override;

    void BuildSingleEntries();
    void LoadPresetIntoGroup(const std::string& inLoaderName);
    void WriteSinglesToPresetManager();
    void SendSingleStateChanged();
    std::vector<SingleEntry> BuildGroupTable() const;
    // 0 after a toggle, +1 the next group, -1 the previous one.
    void ChangeCurrentGroup(int inDirection);
    PresetDataId GetSinglePresetId(int inIndex) const;
    // The identity the save button offers and the save moves parts by: the single's, with the
    // instrument of its preset when its loader holds none.
    PresetDataId SaveIdentity(int inIndex) const;
    void RefreshSingleName(int inIndex);
    // A previous or next button: the loader's neighbouring row, loaded into the single's group.
    void StepSingle(int inSingle, bool inNext);

    // What a single holds before it joins a group, for the undo of the join.
    struct SingleState
    {
        int mGroupId = -1;
        PresetDataId mPresetId;
        bool mRenamed = false;
        std::string mAddedSuffix;
        PresetData mValues; // its part's parameters
        bool mHasValues = false;
    };

    // The editing actions. A group id past the groups (or -1) changes nothing.
    void AssignGroupId(int inSingle, int inGroup);
    // "Create New group": the first free group; with every group id in use the single is alone in
    // its group, which becomes its new one, apart from any group that holds its preset name.
    void CreateGroupFor(int inSingle);
    void SetSingleName(const std::string& inName, int inSingle);
    bool ResetSingle(int inSingle);
    // The group menu of a single: "G<n>: <name>" per group, then "Create New group"; the pick goes to
    // AssignGroupId.
    juce::PopupMenu BuildGroupMenu() const;
    void ShowGroupMenu(int inSingle);
    void ShowResetConfirmation(int inSingle);

    const std::vector<SingleEntry>& GetSingles() const { return mSingles; }
    int GetCurrentGroup() const { return mCurrentGroup; }

    IPresetManager& mPresetManager;
    // The shared popup may go first when the GUI is torn down.
    juce::Component::SafePointer<PresetSavePopup> mSavePopup;
    MessagePopup* mMessagePopup = nullptr;
    int mSavingSingle = -1;
    const unsigned mSlot;

protected:
    const PresetDataId& MainIdentity() const;
    // The current slot's parameters of the single's part.
    std::vector<uint32_t> PartParamIds(const IPresetParamWrapper& inWrapper, int inSingle) const;
    SingleState CaptureSingle(int inSingle) const;
    void RestoreSingle(int inSingle, const SingleState& inState);
    const std::vector<PresetDataId>& PartList() const;
    // A checked move: records it, then joins the group of single inSource or, with -1, opens a group.
    void MoveSingle(int inSingle, int inGroup, int inSource);
    // Another single holds the single's preset name in another group than inGroup.
    bool SharesNameOutside(const SingleEntry& inSingle, int inGroup) const;

    std::vector<SingleEntry> mSingles;
    int mCurrentGroup = -1;

private:
    // Slots.
    void OnPresetChanged(const std::string& inName);
    void OnPresetModified(int inIndex);
    void EditPreviousGroup(const std::string&);
    void EditNextGroup(const std::string&);
    void SetSingleNameSlot(const std::string& inName, int inSingle);

    static const DeclarativeUI::SlotRow<PresetMultiLoaderComponent> kSlots[];

    boost::signals2::signal<void(int, int)> mChildrenStateChanged;
    boost::signals2::signal<void(const std::string&)> mCurrentGroupNameChanged;
    boost::signals2::signal<void(const std::string&)> mCurrentGroupIdChanged;
    boost::signals2::signal<void(int)> mSingleWasReset;
    std::vector<boost::signals2::scoped_connection> mLoaderConnections;
};

} // namespace Velmora::JuceVelmoraLib

#pragma once

// Panels sorted into up to four colour-coded groups, parameters linked by those groups, and the
// polyphony kept within what unison leaves. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/signal.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class IPresetManager;

// The tag "group_dispatcher": each node (a discrete parameter holding its group 0..4, and the
// components that show it) is put into the current group by a click in edit mode.
class GroupDispatcher : public DeclarativeUI::ISmartComponentListener,
                        public DeclarativeUI::IViewControlled,
                        public DeclarativeUI::Signals,
                        public DeclarativeUI::Slots
{
public:
    using Node = std::pair<uint32_t, std::vector<DeclarativeUI::SmartComponent*>>;
    static constexpr uint32_t kUngroupedColour = 0xff5e5e62u;
    static constexpr uint32_t kUngroupedEditColour = 0xffffffffu;
    static constexpr std::array<uint32_t, 4> kGroupColours{0xff28c897u, 0xffec9cf9u, 0xff46c6f5u, 0xffff9187u};

    static std::unique_ptr<GroupDispatcher> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared);
    GroupDispatcher(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                    std::vector<uint32_t> inParamIds, std::vector<Node> inNodes);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void OnParamChanged(uint32_t inParamId) override;
    // The guard's log lines name the action.
    std::string GuardOwnerName() const override;

    void SetCurrentGroup(int inGroup);
    void ClearGroup(int inGroup);
    void SetEditMode(int inOn);
    void RefreshGroup(int inNode);
    void RefreshEmptyness();
    void RefreshComponents();

    // The node's group: its parameter's discrete index.
    int32_t GroupOf(size_t inNode);
    int32_t GetCurrentGroup() const noexcept { return mCurrentGroup; }
    bool IsEditMode() const noexcept { return mEditMode; }
    const std::array<int32_t, 5>& GetGroupCounts() const noexcept { return mGroupCounts; }

private:
    void UpdateFromParam(uint32_t inParamId);
    void SetLook(DeclarativeUI::SmartComponent& ioComponent, uint32_t inColour, float inDashLength);

    std::vector<Node> mNodes;
    std::array<int32_t, 5> mGroupCounts{};
    int32_t mCurrentGroup = 0;
    bool mEditMode = false;
    boost::signals2::signal<void(int, int)> mGroupChanged;
    boost::signals2::signal<void(int)> mSelectGroup;
    boost::signals2::signal<void(int)> mGroupIsEmpty;
    boost::signals2::signal<void(int)> mGroupIsNonEmpty;
    float mGroupedDashLength = -1.0f;
    float mUngroupedDashLength = 2.0f;
};

// The tag "view_linked_group": parameters of one group (set through "ChangeGroupValue") follow each
// other, by copy or keeping their distances (offset).
class ViewLinkedGroup : public DeclarativeUI::ISmartComponentListener,
                        public DeclarativeUI::IViewControlled,
                        public DeclarativeUI::Slots
{
public:
    enum Mode : int32_t
    {
        kCopy = 0,
        kOffset = 1,
    };
    enum SuspendKey : int32_t
    {
        kNoKey = 0,
        kAlt = 1,
        kCommand = 2,
        kShift = 3,
    };

    static std::unique_ptr<ViewLinkedGroup> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared);
    ViewLinkedGroup(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                    std::vector<uint32_t> inParamIds);

    void OnParamChanged(uint32_t inParamId) override;
    void SetGroup(int inIndex, int inGroup);

    int32_t GetMode() const noexcept { return mMode; }
    int32_t GetSuspendKey() const noexcept { return mSuspendKey; }
    bool IsSuspended() const noexcept { return mSuspended; }
    const std::vector<std::pair<uint32_t, uint32_t>>& GetGroups() const noexcept { return mGroups; }

private:
    bool IsSuspendKeyHeld() const;

    int32_t mMode = kCopy;
    std::vector<std::pair<uint32_t, uint32_t>> mGroups;
    std::vector<std::pair<uint32_t, float>> mLastValues;
    bool mBusy = false;
    int32_t mSuspendKey = kNoKey;
    bool mSuspended = false;
};

// The tag "unisonpolyconstrainer": while unison stacks V voices, the polyphony stays at or below
// the largest polyphony value divided by V; the value it had comes back when unison ends.
class UnisonPolyConstrainer : public DeclarativeUI::ISmartComponentListener,
                              public DeclarativeUI::IViewControlled,
                              public DeclarativeUI::Signals
{
public:
    static std::unique_ptr<UnisonPolyConstrainer> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         IPresetManager* inPresetManager,
                                                         DeclarativeUI::SShared& ioShared);
    UnisonPolyConstrainer(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                          const std::vector<uint32_t>& inParamIds, IPresetManager* inPresetManager);

    void OnParamChanged(uint32_t inParamId) override;
    void ApplyLimit();

    // Positions of the four parameters.
    enum Role : size_t
    {
        kPolyMode = 0,
        kUnisonVoices = 1,
        kPolyphony = 2,
        kUnisonSwitch = 3,
    };

    const std::vector<int32_t>& GetPolyValues() const noexcept { return mPolyValues; }
    const std::vector<int32_t>& GetUnisonVoiceCounts() const noexcept { return mUnisonVoiceCounts; }
    int32_t GetCurrentPoly() const noexcept { return mCurrentPoly; }
    int32_t GetSavedPoly() const noexcept { return mSavedPoly; }
    bool IsUnisonActive() const noexcept { return mUnisonActive; }
    // The unison-voices parameter's value texts as counts; throws for texts that are no count.
    void ReadUnisonVoiceCounts();

private:
    void WritePolyphonyIndex(size_t inIndex);
    bool IsLoading() const;

    bool mPolyModeOn = false;
    bool mInvertPolyMode = false;
    bool mUnisonActive = true;
    int32_t mUnisonVoices = 1;
    int32_t mCurrentPoly = 1;
    int32_t mSavedPoly = 1;
    bool mRestoreBlocked = true;
    std::array<uint32_t, 4> mIds{};
    std::vector<int32_t> mPolyValues{1, 2, 3, 4, 5, 6, 7, 8, 16, 32};
    std::vector<int32_t> mUnisonVoiceCounts;
    IPresetManager* mPresetManager;
    boost::signals2::signal<void(int, int)> mDisableItem;
};

} // namespace Velmora::JuceVelmoraLib

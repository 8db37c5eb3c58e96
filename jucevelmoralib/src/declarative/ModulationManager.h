#pragma once

// The action that ties the modulation widgets to the matrix parameters: N sources x M destinations,
// one amount (and optional activation, sidechain source, sidechain amount) per pair at
// B + s + N * d. It re-points destination views at the focused source's amounts and source views at
// the focused destination, colours and enables the source controls, debounces hovering with
// one-shot 50 ms timers, offers a removal menu on destinations and forwards slots and signals to
// groups of its components through internal dispatchers. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SignalDispatcher.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/signal.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velmora::DeclarativeUI {

class IParamButton;
class ModulationManagerDest;
class SShared;

// What the XML declares.
struct ModulationManagerAttributes
{
    struct DestEntry
    {
        size_t mIndex = 0;
        SmartComponent* mComponent = nullptr;
        IViewControlled* mView = nullptr;
        ModulationManagerDest* mDest = nullptr;
        bool mOnlyOneSrc = false;
        std::array<int32_t, 3> mGroups{};
    };
    struct DestSelectEntry
    {
        size_t mIndex = 0;
        SmartComponent* mComponent = nullptr;
    };
    struct SrcSelectEntry
    {
        size_t mSource = 0;
        // The button as a component, kept apart: it is compared while the button is being deleted.
        SmartComponent* mComponent = nullptr;
        IParamButton* mButton = nullptr;
        int32_t mGroup = 0;
    };
    struct SrcAmountEntry
    {
        size_t mSource = 0;
        SmartComponent* mComponent = nullptr;
        IViewControlled* mView = nullptr;
    };
    struct SrcViewEntry
    {
        size_t mSource = 0;
        IViewControlled* mView = nullptr;
    };
    struct SrcScAmountEntry
    {
        size_t mSource = 0;
        IViewControlled* mView = nullptr;
        int32_t mParamSlot = 0;
    };
    struct SrcGroupsEntry
    {
        size_t mSource = 0;
        std::vector<int32_t> mGroups;
    };
    struct MiscEntry
    {
        int32_t mGroup = 0;
        SmartComponent* mComponent = nullptr;
    };

    bool mHoverOnSrc = false;
    bool mSignalAssignedToDst = false;
    // In declaration order, so that walks are reproducible.
    std::vector<DestEntry> mDests;
    std::vector<DestSelectEntry> mDestSelects;
    // Per destination index, the component of one of its entries (the last declared).
    std::vector<SmartComponent*> mDestsByIndex;
    std::vector<SrcSelectEntry> mSrcSelects;
    std::vector<SrcAmountEntry> mSrcAmounts;
    std::vector<SrcViewEntry> mSrcSidechains;
    std::vector<SrcScAmountEntry> mSrcScAmounts;
    std::vector<SrcViewEntry> mSrcActivated;
    std::vector<SrcGroupsEntry> mSrcGroups;
    std::vector<MiscEntry> mMiscs;
    size_t mNbDest = 0;
    size_t mNbSrc = 0;
    uint32_t mColourAssigned = 0x00FFFFFFu;
    uint32_t mColourDefault = 0x00FFFFFFu;
    bool mUseColours = false;
    bool mAllowRmPopup = false;
};

class ModulationManager : public ModulationManagerAttributes,
                          public ISmartComponentListener,
                          public IViewControlledWithParamList,
                          public Signals,
                          public Slots,
                          private juce::MultiTimer
{
public:
    enum Position : int32_t
    {
        kFirstAmount = 0,
        kCurrentSrc = 1,
        kCurrentDest = 2,
        kFirstActivated = 3,
        kFirstDestAssigned = 4,
        kFirstSidechain = 5,
        kFirstScAmount = 6,
        kFirstScActivated = 7,
    };
    enum class SlotType
    {
        kVoid = 0,
        kInt = 1,
        kString = 2,
    };
    enum TimerId
    {
        kSrcFocusTimer = 0,
        kDestFocusTimer = 1,
        kAmountHoverTimer = 2,
    };
    static constexpr int kHoverDelayMs = 50;

    static const std::vector<std::string>& ExpectedParamNames();

    // The tag "modulationmanager". Errors throw CException.
    static std::unique_ptr<ModulationManager> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     SShared& ioShared);
    static void AddAllSrcAndDst(const rapidxml::xml_node<>& inNode, ModulationManagerAttributes& ioAttributes,
                                const std::string& inName, SShared& ioShared);

    ModulationManager(const std::string& inName, IParameterControllerGenerator* inGenerator,
                      ParamAttributesWithExpectedNames inParams, ModulationManagerAttributes inAttributes);
    ~ModulationManager() override;

    void AddSlotToTransfer(const std::string& inTitle, const std::vector<int32_t>& inGroups, const std::string& inSlot,
                           SlotType inType);
    void AddSignalToTransfer(const std::string& inTitle, const std::vector<int32_t>& inGroups,
                             const std::string& inSignal, const std::string& inCombine);

    // The id of pair (s, d) in the block starting at inFirst; none for an unset block or a pair
    // outside the matrix (logged).
    uint32_t PairId(uint32_t inFirst, size_t inSource, size_t inDest) const;
    float GetAmount(size_t inSource, size_t inDest);
    float GetNeutralAmount(int64_t inDest) const;

    void UpdateFromParam(uint32_t inParamId) override;
    void UpdateAmountComponents(int64_t inSource, int64_t inDest);
    void UpdateHoveredDest(int64_t inDest);
    bool IsAssignable(size_t inSource, const DestEntry& inEntry);
    void NotifyAssignments(size_t inDest, float inNeutral);

    void onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseExit(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentDeleted(SmartComponent* inComponent) override;
    void timerCallback(int inTimerId) override;

    // The removal menu of a destination, and what a pick does.
    juce::PopupMenu BuildRemovalMenu(size_t inDest, std::vector<size_t>& outAssigned);
    void HandleRemovalPick(size_t inDest, const std::vector<size_t>& inAssigned, int inPick);

    int64_t GetCurrentSrc() const noexcept { return mCurrentSrc; }
    int64_t GetCurrentDest() const noexcept { return mCurrentDest; }
    bool IsTimerRunning(TimerId inTimer) const { return juce::MultiTimer::isTimerRunning(inTimer); }
    size_t GetDispatcherCount() const noexcept { return mDispatchers.size(); }
    const SignalDispatcher& GetDispatcher(size_t inIndex) const { return mDispatchers[inIndex]; }

private:
    // Slots.
    void NotifyFocusedSrc();
    void UnselectModSrc();
    void SrcAmountChanged(int inId, float inValue);
    void SrcSCAmountChanged(int inId, float inValue);
    void SrcSCChanged(int inId, float inValue);
    void LockSrc(int inSource, int inLocked);
    void SetCurrentSrcHovered(int inSource);
    // Calls inAct with the pair (source, destination) of a parameter id of the block at inFirst; nothing
    // for an id outside the block.
    void ForPairOfId(uint32_t inFirst, int inId, const std::function<void(size_t, size_t)>& inAct);
    void SidechainChanged(uint32_t inFirst, int inId);

    static const SlotRow<ModulationManager> kSlots[];

    // Steps of the construction; each throws CException on a faulty declaration.
    void CheckSelectionParams(const std::string& inName);
    void AttachSources(const std::string& inName);
    void AttachDests(const std::string& inName);
    static void SetSelectionOnValue(IParamButton& ioButton, size_t inIndex);

    uint32_t ParamAt(Position inPosition) const;
    DestEntry* DestEntryAt(int64_t inDest);
    // Writes a selection parameter; when the write did not come back as a change, applies it here.
    void WriteSelection(Position inPosition, float inValue);
    int64_t SelectedIndex(uint32_t inParamId);
    void SetButtonColour(IParamButton& ioButton, uint32_t inColour);
    void SetMatrixValue(Position inPosition, uint32_t inParamId, float inValue);
    void RemoveSource(size_t inSource, size_t inDest, float inNeutral);
    std::vector<std::pair<Slots*, std::string>> GroupMembers(const std::vector<int32_t>& inGroups) const;
    void Connect(Signals& ioSource, const std::string& inSignal, const std::string& inSlot);

    std::array<uint32_t, 8> mFirstIds{};
    uint32_t mParamFirstAmount = kNoParamId;
    uint32_t mParamFirstActivated = kNoParamId;
    uint32_t mParamFirstSidechain = kNoParamId;
    uint32_t mParamFirstScAmount = kNoParamId;
    int64_t mHoveredSrc = -1;
    int64_t mExternalHoveredSrc = -1;
    int64_t mHoveredDest = -1;
    int64_t mCurrentSrc = -1;
    int64_t mCurrentDest = -1;
    boost::signals2::signal<void(int)> mFocusedSrc;
    boost::signals2::signal<void(int)> mHoveredDestSignal;
    boost::signals2::signal<void(int, int)> mSrcAssigned;
    boost::signals2::signal<void(int)> mAtLeastOneAssigned;
    std::deque<SignalDispatcher> mDispatchers;
    std::unordered_map<std::string, std::unique_ptr<boost::signals2::signal<void(int)>>> mTransferredSignals;
    std::vector<uint8_t> mLockedSrcs;
    bool mRestrictAssign = false;
    // Cleared when the manager goes, so that a menu still open picks nothing.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);

    // Told only of deletions: the select buttons and destinations that the manager itself listens to
    // only when it follows their hovering.
    class DeletionWatch : public ISmartComponentListener
    {
    public:
        DeletionWatch(const std::string& inName, ModulationManager& inOwner)
            : ISmartComponentListener(inName + "_DeletionWatch"), mOwner(inOwner)
        {
        }
        void onSmartComponentDeleted(SmartComponent* inComponent) override
        {
            mOwner.onSmartComponentDeleted(inComponent);
        }

    private:
        ModulationManager& mOwner;
    };
    DeletionWatch mDeletionWatch;
};

} // namespace Velmora::DeclarativeUI

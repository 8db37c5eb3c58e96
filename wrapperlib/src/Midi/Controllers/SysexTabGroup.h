#pragma once

#include "Midi/Controllers/SysexComponent.h"
#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"

#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

namespace Velmora::WrapperLib {

class SysexButton;

// Radio buttons of a screen description ("tab_group"): each hardware button is one state, at most
// one state is active, and each state shows its components while active. Owns neither buttons nor
// components; the build context owns the group. Message thread.
class SysexTabGroup : public ISysexAction
{
public:
    static constexpr uint64_t kNoState = std::numeric_limits<uint64_t>::max();

    explicit SysexTabGroup(std::string_view inTitle);
    ~SysexTabGroup() override;

    // Activates the default state, exclusively and silently.
    void PostBuild(SysexShared& ioShared) override;

    // Reads the element's "all-off-idx" and its "default" and "controller" children.
    void ParseControllerChild(const rapidxml::xml_node<>& inElement, SysexShared& ioShared);

    // Exclusive turns every other state off in full; notify goes to the new state's button.
    void SetState(uint64_t inIndex, bool inExclusive, bool inNotify);

    uint64_t GetCurrentState() const noexcept { return mCurrentState; }
    size_t GetStatesCount() const noexcept { return mButtons.size(); }

private:
    // Slots.
    void Prev();
    void Next();
    void SetActive(int inState);
    void Reset();

    static const DeclarativeUI::SlotRow<SysexTabGroup> kSlots[];

    struct StateEntry
    {
        std::set<SysexComponent*> components;
        std::unique_ptr<boost::signals2::signal<void(int)>> activated;
    };

    void ReadController(const rapidxml::xml_node<>& inElement, SysexShared& ioShared);
    static void Hide(SysexComponent& ioComponent);

    std::vector<SysexButton*> mButtons;
    std::map<SysexButton*, StateEntry> mEntries;
    uint64_t mCurrentState = kNoState;
    uint64_t mDefaultState = 0;
    uint64_t mAllOffState = kNoState;
    boost::signals2::signal<void(int)> mStateChanged;
    // The buttons outlive the group only in part of the tear-downs: these end with it.
    std::vector<boost::signals2::scoped_connection> mButtonConnections;
};

} // namespace Velmora::WrapperLib

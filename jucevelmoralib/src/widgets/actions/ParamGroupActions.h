#pragma once

// Actions that keep a group of parameters consistent in the editor: a leader moving its followers,
// and comboboxes of one item list that never offer an item another parameter of the group holds.
// Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velmora::JuceVelmoraLib {
class Combobox;
}

namespace Velmora::DeclarativeUI {

class SShared;

// The parameters prefix + 1..count + suffix: the one given status 3 leads, those given status 1
// follow its moves (by the same amount, to its value, or keeping their own distance to it).
class LinkedComponentParamDispatcher : public ISmartComponentListener, public IViewControlled, public Signals, public Slots
{
public:
    enum class UpdateMode
    {
        kDirect,
        // Followers are announced through "lcpd_updateparam" for another component to write.
        kSignal,
    };

    // The tag "linkedcompparamdispatcher".
    static std::unique_ptr<LinkedComponentParamDispatcher> Create(const rapidxml::xml_node<>& inNode,
                                                                  const std::string& inName, SShared& ioShared);

    LinkedComponentParamDispatcher(const std::string& inName, IParameterControllerGenerator* inGenerator,
                                   const std::vector<uint32_t>& inParamIds, UpdateMode inMode, bool inAbsoluteLink,
                                   bool inKeepDifference);

    void SetStatus(int inIndex, int inStatus);
    void OnLeaderChanged(uint32_t inParamId, float inValue);
    void OnParamChanged(uint32_t inParamId) override;

    uint32_t GetLeader() const noexcept { return mLeader; }
    const std::unordered_map<uint32_t, float>& GetFollowers() const noexcept { return mFollowers; }

private:
    uint32_t mLeader = kNoParamId;
    std::unordered_map<uint32_t, float> mFollowers;
    bool mKeepDifference;
    float mReference = -1.0f;
    UpdateMode mMode;
    bool mAbsoluteLink;
    boost::signals2::signal<void(int, float)> mUpdateParam;
};

// Disables, in every watched combobox, the items the group's parameters hold (except the
// non-exclusive ones). It changes what the comboboxes offer, never a parameter.
class ExclusiveComboboxValue : public IViewControlled, public ISmartComponentListener
{
public:
    // The tag "exclusive_combobox".
    static std::unique_ptr<ExclusiveComboboxValue> Create(const rapidxml::xml_node<>& inNode,
                                                          const std::string& inName, SShared& ioShared);

    ExclusiveComboboxValue(const std::string& inName, IParameterControllerGenerator* inGenerator,
                           const std::vector<uint32_t>& inParamIds);

    void AddCombobox(JuceVelmoraLib::Combobox& ioCombobox);
    // The "non-excl-values" list: whole numbers between commas (a trailing comma adds nothing).
    void AddNonExclusiveItems(const rapidxml::xml_attribute<>& inList);

    void OnParamChanged(uint32_t inParamId) override;
    void onSmartComponentDeleted(SmartComponent* inComponent) override;

    const std::set<int32_t>& GetNonExclusiveItems() const noexcept { return mNonExclusive; }

private:
    std::map<uint32_t, int32_t> mLastItem;
    std::vector<JuceVelmoraLib::Combobox*> mComboboxes;
    std::set<int32_t> mNonExclusive;
};

} // namespace Velmora::DeclarativeUI

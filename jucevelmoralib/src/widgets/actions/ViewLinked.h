#pragma once

// Parameters that follow each other: one change of a linked parameter is written to the others (the
// same value, or kept in increasing order), while the link is on. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class AttributeReader;
class IPresetManager;

// The tag "view_linked".
class ViewLinked : public DeclarativeUI::ISmartComponentListener,
                   public DeclarativeUI::IViewControlled,
                   public DeclarativeUI::Slots,
                   public DeclarativeUI::Signals
{
public:
    enum SynchronousMode : int32_t
    {
        kNotified = 0,
        kIncreasing = 1,
        kDiscreteIncreasing = 2,
    };
    enum Affinity : int32_t
    {
        kMin = 0,
        kMax = 1,
        kReset = 2,
        kNone = 3,
    };

    static std::unique_ptr<ViewLinked> Create(const rapidxml::xml_node<>* inNode, const std::string& inName,
                                              IPresetManager& ioPresetManager, DeclarativeUI::SShared& ioShared);

    ViewLinked(const std::string& inName, IPresetManager& ioPresetManager,
               DeclarativeUI::IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds,
               SynchronousMode inMode);

    void SetLinked(int inValue);
    void OnParamChanged(uint32_t inParamId) override;

    bool IsLinked() const noexcept { return mLinked; }
    bool IsIgnoringUpdates() const noexcept { return mIgnoringUpdates; }
    int32_t GetAffinity() const noexcept { return mAffinity; }
    SynchronousMode GetMode() const noexcept { return mMode; }
    const std::vector<uint32_t>& GetLinkedIds() const noexcept { return mParamIds; }
    const std::vector<uint8_t>& GetResettable() const noexcept { return mResettable; }

protected:
    // The creators' shared steps after construction (mode, affinity, resets, condition).
    static void CreateVL(ViewLinked& ioLinked, const AttributeReader& inReader, bool inStartUnlinked);
    static SynchronousMode GetSynchronousModeFromXml(const AttributeReader& inReader);

    bool mBusy = false;
    std::vector<uint32_t> mParamIds;
    int32_t mAffinity = kNone;
    std::vector<uint8_t> mResettable;
    IPresetManager& mPresetManager;
    SynchronousMode mMode;
    bool mLinked = true;
    bool mIgnoreUpdatesCondition = false;
    bool mIgnoringUpdates = false;
    int32_t mConditionIdx = 0;
    boost::signals2::signal<void(int)> mIsLinkedAlready;

private:
    // Slots.
    void CheckLink(int inIndex, int inState);
    void NotifyParamIdx(int inIndex, int inActive);
    void ToggleLinkedViewActive(int inValue);

    static const DeclarativeUI::SlotRow<ViewLinked> kSlots[];
};

// The tag "view_linked_controlled": the link follows a control parameter ("param").
class ViewLinkedControlled : public ViewLinked
{
public:
    static std::unique_ptr<ViewLinkedControlled> Create(const rapidxml::xml_node<>* inNode, const std::string& inName,
                                                        IPresetManager& ioPresetManager,
                                                        DeclarativeUI::SShared& ioShared);
    using ViewLinked::ViewLinked;

    void OnParamChanged(uint32_t inParamId) override;
    uint32_t GetControlParamId() const noexcept { return mControlParamId; }

private:
    uint32_t mControlParamId = 0;
};

} // namespace Velmora::JuceVelmoraLib

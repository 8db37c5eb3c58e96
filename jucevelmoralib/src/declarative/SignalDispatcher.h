#pragma once

// The action that fans one family of named slots out to an ordered list of targets. The family (the
// "kind") is a row of one table: route by index, add an index, broadcast and re-emit, AND/OR, remap
// an index through numbers, drop the arguments. Each target is reached through a signal of the
// dispatcher's own ("__1", "__2", ...) joined by name to the target's slot text, so the connector
// adapts signatures as for any other connection. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/any.hpp>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class SShared;

class SignalDispatcher : public ISmartComponentListener, public Slots, public Signals
{
public:
    // A target of a kind: its slot registry (null for a placeholder), name, slot text and the child
    // signal that reaches it (empty for a placeholder and before CheckAndRecordSlots).
    struct Target
    {
        Slots* mSlots = nullptr;
        std::string mName;
        std::string mSlotText;
        boost::any mSignal;
    };

    // The tag "signal_dispatcher". Errors throw CException.
    static std::unique_ptr<SignalDispatcher> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                    SShared& ioShared);

    SignalDispatcher(std::string inName, std::string inKind, uint32_t inGeneratedSlots,
                     std::vector<std::string> inArguments);
    ~SignalDispatcher() override;

    void AddTarget(Slots* inSlots, std::string inTargetName, std::string inSlotText);
    // Validates the kind against the targets, count and arguments, creates and connects the child
    // signals and registers the kind's slots. Once, after the last AddTarget.
    void CheckAndRecordSlots();

    void EmitStringToChildren(const std::string& inText);
    void EmitStringIntToChildren(const std::string& inText, int inValue);

    void SetAlwaysEvaluate(bool inAlways) noexcept { mAlwaysEvaluate = inAlways; }
    const std::string& GetKind() const noexcept { return mKind; }
    bool IsEnabled() const noexcept { return mEnabled; }
    const std::vector<Target>& GetTargets() const noexcept { return mTargets; }

    // The kinds a dispatcher can take, in table order.
    static std::vector<std::string> KindNames();

    struct Row;

private:
    friend struct DispatcherRows;

    template <class Signature, class... Args>
    void EmitOn(Target& ioTarget, Args&&... inArgs);
    template <class Signature, class... Args>
    void EmitOnAll(Args&&... inArgs);
    template <class Signature, class... Args>
    void EmitOnIndex(int inIndex, Args&&... inArgs);
    template <class Signature, class... Args>
    void EmitOnFirst(Args&&... inArgs);

    void RegisterRoutingSlots(const Row& inRow);
    void RegisterAddingSlots(const Row& inRow);
    void RegisterLogicSlots(const Row& inRow);
    void RegisterRemapSlots(const Row& inRow);
    void Evaluate(const Row& inRow);
    // The number at the index, or nothing for "_"; logs and answers false outside the list.
    bool RemapAt(int inIndex, std::optional<int32_t>& outNumber) const;
    void CreateChildSignals(const Row& inRow);

    std::string mKind;
    uint32_t mGeneratedSlots;
    bool mEnabled = true;
    std::vector<std::string> mArguments;
    // The arguments as numbers (none for "_"), converted once by CheckAndRecordSlots.
    std::vector<std::optional<int32_t>> mNumbers;
    std::vector<Target> mTargets;
    std::vector<int32_t> mLogicInputs;
    bool mAlwaysEvaluate = false;
    // The last call of a broadcasting slot, replayed by "Reemit"; empty until the first call.
    std::function<void()> mReemit;
};

} // namespace Velmora::DeclarativeUI

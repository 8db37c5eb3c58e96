#include "jucevelmoralib/src/declarative/SignalDispatcher.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/InputLimits.h"
#include "basictools/stlutils/Numbers.h"

#include <array>
#include <limits>
#include <string_view>
#include <tuple>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/SignalDispatcher.cpp"

namespace Velmora::DeclarativeUI {

namespace {

using XmlNode = rapidxml::xml_node<>;
using xml_tools::NameOf;
using xml_tools::ValueOf;

constexpr int32_t kNoResultYet = std::numeric_limits<int32_t>::min();

template <class Signature> using ChildSignal = std::shared_ptr<boost::signals2::signal<Signature>>;

std::string Quoted(std::string_view inText)
{
    return "\"" + std::string(inText) + "\"";
}

} // namespace

enum class DispatchGroup
{
    kRoute,
    kAdd,
    kBroadcast,
    kLogic,
    kRemap,
    kDrop,
};

struct SignalDispatcher::Row
{
    std::string_view mKind;
    DispatchGroup mGroup;
    SignalType mChild;
    // Logic kinds: the prefix of the generated slots, and whether the child signal carries the result.
    std::string_view mBase = {};
    bool mEmitsResult = true;
};

// The slots of each row, by group; the row's own signatures are spelled out here and nowhere else.
struct DispatcherRows
{
    using D = SignalDispatcher;

    template <class... Args> static void Broadcast(D& ioDispatcher, std::string_view inName)
    {
        ioDispatcher.RegisterSlot<void(Args...)>(
            inName, SignalTypeOf<void(Args...)>,
            [&ioDispatcher](Args... inArgs)
            {
                // Stored whether or not the dispatcher is enabled, so "Reemit" replays it later.
                ioDispatcher.mReemit = [&ioDispatcher, stored = std::make_tuple(std::decay_t<Args>(inArgs)...)] {
                    std::apply([&](const auto&... inValues) { ioDispatcher.EmitOnAll<void(Args...)>(inValues...); },
                               stored);
                };
                ioDispatcher.EmitOnAll<void(Args...)>(inArgs...);
            });
        if constexpr (sizeof...(Args) != 0)
            ioDispatcher.RegisterSlot<void()>("Reemit", e_void_void,
                                              [&ioDispatcher]
                                              {
                                                  // A copy: a target that calls the slot back replaces the stored call.
                                                  if (const auto replay = ioDispatcher.mReemit)
                                                      replay();
                                              });
    }

    template <class... Args> static void Drop(D& ioDispatcher, std::string_view inName)
    {
        ioDispatcher.RegisterSlot<void(Args...)>(inName, SignalTypeOf<void(Args...)>,
                                                 [&ioDispatcher](Args...) { ioDispatcher.EmitOnFirst<void()>(); });
    }

    static void Register(D& ioDispatcher, const D::Row& inRow);
};

namespace {

using Row = SignalDispatcher::Row;
using G = DispatchGroup;

constexpr std::array<Row, 24> kRows = {{
    {"TransfertVoidToChildren", G::kRoute, e_void_void},
    {"TransfertIntToChildren", G::kRoute, e_void_int},
    {"TransfertStringToChildren", G::kRoute, e_void_string},
    {"Void_AddIdx", G::kAdd, e_void_int},
    {"String_AddIdx", G::kAdd, e_void_string_int},
    {"Double_AddIdx", G::kAdd, e_void_double_int},
    {"SignalAllVoid", G::kBroadcast, e_void_void},
    {"SignalAllInt", G::kBroadcast, e_void_int},
    {"SignalAllString", G::kBroadcast, e_void_string},
    {"SignalAllStringInt", G::kBroadcast, e_void_string_int},
    {"SignalAllDoubleDouble", G::kBroadcast, e_void_double_double},
    {"SignalAllDouble", G::kBroadcast, e_void_double},
    {"And", G::kLogic, e_void_int, "And", true},
    {"AndVoid", G::kLogic, e_void_void, "And", false},
    {"Or", G::kLogic, e_void_int, "Or", true},
    {"OrVoid", G::kLogic, e_void_void, "Or", false},
    {"ReindexVoid", G::kRemap, e_void_int},
    {"ReindexInt1", G::kRemap, e_void_int_int},
    {"ReindexInt2", G::kRemap, e_void_int_int},
    {"ReindexString", G::kRemap, e_void_string_int},
    {"DropInt", G::kDrop, e_void_void},
    {"DropIntInt", G::kDrop, e_void_void},
    {"DropString", G::kDrop, e_void_void},
    {"DropStringInt", G::kDrop, e_void_void},
}};

bool UsesArguments(const Row& inRow) noexcept
{
    return inRow.mGroup == G::kRemap;
}

bool AtMostOneTarget(const Row& inRow) noexcept
{
    return inRow.mGroup == G::kAdd || inRow.mGroup == G::kRemap;
}

} // namespace

void DispatcherRows::Register(D& ioDispatcher, const D::Row& inRow)
{
    const std::string kind(inRow.mKind);
    switch (inRow.mGroup)
    {
    case G::kRoute:
        ioDispatcher.RegisterRoutingSlots(inRow);
        break;
    case G::kAdd:
        ioDispatcher.RegisterAddingSlots(inRow);
        break;
    case G::kBroadcast:
        if (kind == "SignalAllVoid")
            Broadcast<>(ioDispatcher, kind);
        else if (kind == "SignalAllInt")
            Broadcast<int>(ioDispatcher, kind);
        else if (kind == "SignalAllString")
            Broadcast<const std::string&>(ioDispatcher, kind);
        else if (kind == "SignalAllStringInt")
            Broadcast<const std::string&, int>(ioDispatcher, kind);
        else if (kind == "SignalAllDoubleDouble")
            Broadcast<double, double>(ioDispatcher, kind);
        else
            Broadcast<double>(ioDispatcher, kind);
        break;
    case G::kLogic:
        ioDispatcher.RegisterLogicSlots(inRow);
        break;
    case G::kRemap:
        ioDispatcher.RegisterRemapSlots(inRow);
        break;
    case G::kDrop:
        if (kind == "DropInt")
            Drop<int>(ioDispatcher, kind);
        else if (kind == "DropIntInt")
            Drop<int, int>(ioDispatcher, kind);
        else if (kind == "DropString")
            Drop<const std::string&>(ioDispatcher, kind);
        else
            Drop<const std::string&, int>(ioDispatcher, kind);
        break;
    }
}

std::vector<std::string> SignalDispatcher::KindNames()
{
    std::vector<std::string> names;
    for (const Row& row : kRows)
        names.emplace_back(row.mKind);
    return names;
}

// ---- Creation ----

std::unique_ptr<SignalDispatcher> SignalDispatcher::Create(const XmlNode& inNode, const std::string& inName,
                                                           SShared& ioShared)
{
    const std::string full = ioShared.BasicShared::SubstituteConstants(
        ValueOf(XMLUtils::RequireAttribute("slot_transfered", &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__)));
    std::string kind = full;
    if (!full.empty() && full.back() == ')')
        kind = full.substr(0, full.find('('));

    const auto* countAttribute = inNode.first_attribute("nb-generated-slots");
    uint64_t count = 0;
    if (countAttribute != nullptr)
    {
        // Read to 64 bits, where a negative count sets the top bit, so that it is refused rather than
        // taken as a large one.
        count = XMLUtils::GetAttribute<uint64_t>("nb-generated-slots", &inNode, nullptr, ioShared.GetDoubleConstants(),
                                                 0, std::numeric_limits<uint64_t>::max());
        if (count > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            VELMORA_THROW_FILE("SignalDispatcher " + inName + ": 'nb-generated-slots' must not be negative (" +
                               std::to_string(static_cast<int64_t>(count)) + ")");
        // A generated slot passes its index as an int.
        if (count > InputLimits::kInt32Indexed)
            VELMORA_THROW_FILE(InputLimits::LimitRefusal("SignalDispatcher " + inName + ": 'nb-generated-slots'", count,
                                                         InputLimits::kInt32Indexed));
    }
    std::vector<std::string> arguments;
    // Present but empty is one empty piece, which the checks refuse; only an absent list is none.
    if (const auto* attribute = inNode.first_attribute("arguments"); attribute != nullptr)
    {
        const std::string_view text = ValueOf(*attribute);
        size_t begin = 0;
        while (true)
        {
            const size_t comma = text.find(',', begin);
            arguments.emplace_back(
                text.substr(begin, comma == std::string_view::npos ? std::string_view::npos : comma - begin));
            if (comma == std::string_view::npos)
                break;
            begin = comma + 1;
        }
    }
    auto dispatcher =
        std::make_unique<SignalDispatcher>(inName, kind, static_cast<uint32_t>(count), std::move(arguments));
    dispatcher->SetAlwaysEvaluate(XMLUtils::GetAttribute<bool>("always-evaluate-and-signal", &inNode, nullptr, false,
                                                               ioShared.GetDoubleConstants()));

    UIBuilderUtils::ForEachNode(
        inNode, ioShared, {},
        [&](const XmlNode& inChild)
        {
            const std::string_view tag = NameOf(inChild);
            if (tag != "target")
                VELMORA_THROW_FILE("[SIGNAL DISPATCHER] Unknown node " + std::string(tag));
            const auto* title = inChild.first_attribute("title");
            if (title == nullptr)
            {
                if (inChild.first_attribute() != nullptr)
                    VELMORA_THROW_FILE("SignalDispatcher : a child with no title can't have any attributes");
                dispatcher->AddTarget(nullptr, {}, {});
                return;
            }
            const std::string name = ioShared.BasicShared::SubstituteConstants(ValueOf(*title));
            Slots* slots = nullptr;
            if (const auto found = ioShared.GetComponents().find(name);
                found != ioShared.GetComponents().end() && found->second != nullptr)
                slots = found->second;
            else if (const auto action = ioShared.GetActions().find(name); action != ioShared.GetActions().end())
            {
                slots = dynamic_cast<Slots*>(action->second);
                if (slots == nullptr)
                    VELMORA_THROW_FILE("The SignalDispatcher target component " + Quoted(name) + " has no slots.");
            }
            else
                VELMORA_THROW_FILE("The SignalDispatcher target component " + Quoted(name) + " has not been found.");
            const std::string slot = ioShared.BasicShared::SubstituteConstants(
                ValueOf(XMLUtils::RequireAttribute("slot", &inChild, nullptr, {}, VELMORA_LOCATION, __LINE__)));
            dispatcher->AddTarget(slots, name, slot);
        });
    dispatcher->CheckAndRecordSlots();

    std::string signal;
    std::string source;
    if (Signals* sources = XMLUtils::GetConnectorSource(ioShared, &inNode, signal, source))
        SignalConnector(*sources, *dispatcher).CheckConnection(signal, full);
    return dispatcher;
}

SignalDispatcher::SignalDispatcher(std::string inName, std::string inKind, uint32_t inGeneratedSlots,
                                   std::vector<std::string> inArguments)
    : ISmartComponentListener(std::move(inName)),
      mKind(std::move(inKind)),
      mGeneratedSlots(inGeneratedSlots),
      mArguments(std::move(inArguments))
{
    RegisterSlot<void(int)>("Enable", e_void_int, [this](int inValue) { mEnabled = inValue > 0; });
}

SignalDispatcher::~SignalDispatcher() = default;

void SignalDispatcher::AddTarget(Slots* inSlots, std::string inTargetName, std::string inSlotText)
{
    mTargets.push_back({inSlots, std::move(inTargetName), std::move(inSlotText), {}});
}

void SignalDispatcher::CheckAndRecordSlots()
{
    const std::string& name = GetListenerName();
    const Row* row = nullptr;
    for (const Row& candidate : kRows)
        if (candidate.mKind == mKind)
        {
            row = &candidate;
            break;
        }
    if (row == nullptr)
        VELMORA_THROW_FILE("The SignalDispatcher " + name + " cannot handle slot " + mKind);

    if (!UsesArguments(*row) && !mArguments.empty())
        VELMORA_THROW_FILE("SignalDispatcher " + name + ": " + Quoted("arguments") + " are useless for slot " + mKind);
    if (AtMostOneTarget(*row) && mTargets.size() > 1)
        VELMORA_THROW_FILE("The SignalDispatcher " + name + " cannot have more than one child for slot " + mKind);
    if (row->mGroup == G::kDrop && mTargets.size() != 1)
        VELMORA_THROW_FILE("The SignalDispatcher " + name + " must have exactly one child for slot " + mKind);
    if (UsesArguments(*row))
    {
        if (mArguments.empty())
            VELMORA_THROW_FILE("SignalDispatcher " + name + ": must have an " + Quoted("arguments") +
                               " attribute for slot " + mKind);
        mNumbers.clear();
        for (const std::string& argument : mArguments)
        {
            if (argument == "_")
            {
                mNumbers.emplace_back();
                continue;
            }
            // Digits only; a number beyond 32 bits is refused here rather than overflowing in a slot.
            const bool digits = !argument.empty() && argument.find_first_not_of("0123456789") == std::string::npos;
            if (!digits)
                VELMORA_THROW_FILE("SignalDispatcher " + name + ": bad argument " + Quoted(argument) + "  for " +
                                   mKind + ". Expected integer or " + Quoted("_") + ".");
            const std::optional<int32_t> number = WholeNumber<int32_t>::Value(argument);
            if (!number)
                VELMORA_THROW_FILE(InputLimits::LimitRefusal("SignalDispatcher " + name + ": argument " +
                                                                 Quoted(argument) + " for " + mKind,
                                                             argument, std::numeric_limits<int32_t>::max()));
            mNumbers.emplace_back(*number);
        }
    }
    CreateChildSignals(*row);
    if (row->mGroup == G::kLogic && mGeneratedSlots == 0)
        VELMORA_THROW_FILE("SignalDispatcher " + name + ": slot " + mKind +
                           " requires a 'nb-generated-slots' attribute");
    if (row->mGroup == G::kDrop && mGeneratedSlots != 0)
        VELMORA_THROW_FILE("SignalDispatcher " + name + ": slot " + mKind +
                           " doesn't use 'nb-generated-slots' attribute.");
    if (row->mGroup == G::kLogic && mTargets.empty())
        VELMORA_THROW_FILE("The SignalDispatcher " + name + " must have at least one child for slot " + mKind);
    DispatcherRows::Register(*this, *row);
}

void SignalDispatcher::CreateChildSignals(const Row& inRow)
{
    const std::string& name = GetListenerName();
    bool failed = false;
    int counter = 1;
    for (Target& target : mTargets)
    {
        if (target.mSlots == nullptr)
            continue;
        const std::string signalName = "__" + std::to_string(counter++);
        SignalConnector::CallWithSignature(inRow.mChild,
                                           [&](auto inTag)
                                           {
                                               using Signature = typename decltype(inTag)::Type;
                                               auto signal = std::make_shared<boost::signals2::signal<Signature>>();
                                               RegisterSignal<Signature>(signalName, inRow.mChild, signal.get());
                                               target.mSignal = ChildSignal<Signature>(std::move(signal));
                                               return true;
                                           });
        if (!SignalConnector(*this, *target.mSlots).CheckConnection(signalName, target.mSlotText))
        {
            VLOG("gui", CLog::kError, "SignalDispatcher ", name, ": Can't connect ", mKind, " to slot ",
                 target.mSlotText, " of component ", target.mName);
            // The registry entry points at the signal: keep it alive, but the target receives nothing.
            failed = true;
        }
    }
    if (failed)
        VELMORA_THROW_FILE("SignalDispatcher " + name + ": failed to connect to children slots.");
}

// ---- Emission ----

template <class Signature, class... Args> void SignalDispatcher::EmitOn(Target& ioTarget, Args&&... inArgs)
{
    if (!mEnabled)
        return;
    if (auto* signal = boost::any_cast<ChildSignal<Signature>>(&ioTarget.mSignal))
        (**signal)(std::forward<Args>(inArgs)...);
}

template <class Signature, class... Args> void SignalDispatcher::EmitOnAll(Args&&... inArgs)
{
    for (Target& target : mTargets)
        EmitOn<Signature>(target, inArgs...);
}

template <class Signature, class... Args> void SignalDispatcher::EmitOnIndex(int inIndex, Args&&... inArgs)
{
    if (inIndex < 0 || static_cast<size_t>(inIndex) >= mTargets.size())
    {
        VLOG("gui", CLog::kError, "The SignalDispatcher ", GetListenerName(), " doesnt have children index ", inIndex);
        return;
    }
    EmitOn<Signature>(mTargets[static_cast<size_t>(inIndex)], std::forward<Args>(inArgs)...);
}

template <class Signature, class... Args> void SignalDispatcher::EmitOnFirst(Args&&... inArgs)
{
    if (!mTargets.empty())
        EmitOn<Signature>(mTargets.front(), std::forward<Args>(inArgs)...);
}

void SignalDispatcher::EmitStringToChildren(const std::string& inText)
{
    EmitOnAll<void(const std::string&)>(inText);
}

void SignalDispatcher::EmitStringIntToChildren(const std::string& inText, int inValue)
{
    EmitOnAll<void(const std::string&, int)>(inText, inValue);
}

// ---- The slots of the groups ----

void SignalDispatcher::RegisterRoutingSlots(const Row& inRow)
{
    if (inRow.mChild == e_void_void)
        RegisterSlot<void(int)>(inRow.mKind, e_void_int, [this](int inIndex) { EmitOnIndex<void()>(inIndex); });
    else if (inRow.mChild == e_void_int)
        RegisterSlot<void(int, int)>(inRow.mKind, e_void_int_int,
                                     [this](int inValue, int inIndex) { EmitOnIndex<void(int)>(inIndex, inValue); });
    else
        RegisterSlot<void(const std::string&, int)>(inRow.mKind, e_void_string_int,
                                                    [this](const std::string& inText, int inIndex)
                                                    { EmitOnIndex<void(const std::string&)>(inIndex, inText); });
}

void SignalDispatcher::RegisterAddingSlots(const Row& inRow)
{
    for (uint32_t i = 0; i < mGeneratedSlots; ++i)
    {
        const std::string slot = std::string(inRow.mKind) + "_" + std::to_string(i);
        const int index = static_cast<int>(i);
        if (inRow.mChild == e_void_int)
            RegisterSlot<void()>(slot, e_void_void, [this, index] { EmitOnFirst<void(int)>(index); });
        else if (inRow.mChild == e_void_string_int)
            RegisterSlot<void(const std::string&)>(slot, e_void_string,
                                                   [this, index](const std::string& inText)
                                                   { EmitOnFirst<void(const std::string&, int)>(inText, index); });
        else
            RegisterSlot<void(double)>(
                slot, e_void_double, [this, index](double inValue) { EmitOnFirst<void(double, int)>(inValue, index); });
    }
}

void SignalDispatcher::RegisterLogicSlots(const Row& inRow)
{
    mLogicInputs.assign(mGeneratedSlots + 1, 0);
    mLogicInputs.back() = kNoResultYet;
    for (uint32_t i = 0; i < mGeneratedSlots; ++i)
    {
        const std::string base(inRow.mBase);
        RegisterSlot<void(int)>(base + "_" + std::to_string(i), e_void_int,
                                [this, i, &inRow](int inValue)
                                {
                                    mLogicInputs[i] = inValue;
                                    Evaluate(inRow);
                                });
        RegisterSlot<void(int)>(base + "Not_" + std::to_string(i), e_void_int,
                                [this, i, &inRow](int inValue)
                                {
                                    mLogicInputs[i] = inValue == 0 ? 1 : 0;
                                    Evaluate(inRow);
                                });
    }
}

void SignalDispatcher::Evaluate(const Row& inRow)
{
    const bool isAnd = inRow.mBase == "And";
    bool result = isAnd;
    for (size_t i = 0; i + 1 < mLogicInputs.size(); ++i)
        result = isAnd ? (result && mLogicInputs[i] > 0) : (result || mLogicInputs[i] > 0);
    const int32_t last = mLogicInputs.back();
    const bool unchanged = result ? last > 0 : (last > kNoResultYet && last <= 0);
    if (unchanged && !mAlwaysEvaluate)
        return;
    mLogicInputs.back() = result ? 1 : 0;
    if (inRow.mEmitsResult)
        EmitOnAll<void(int)>(result ? 1 : 0);
    else if (result)
        EmitOnAll<void()>();
}

bool SignalDispatcher::RemapAt(int inIndex, std::optional<int32_t>& outNumber) const
{
    if (inIndex < 0 || static_cast<size_t>(inIndex) >= mNumbers.size() || mTargets.empty())
    {
        VLOG("gui", CLog::kError, "Index ", inIndex, " out of range for SignalDispatcher ", GetListenerName(),
             mKind == "ReindexInt1" ? " in Reindex_IdxFirst mode." : " in Reindex mode.");
        return false;
    }
    outNumber = mNumbers[static_cast<size_t>(inIndex)];
    return outNumber.has_value();
}

void SignalDispatcher::RegisterRemapSlots(const Row& inRow)
{
    const std::string kind(inRow.mKind);
    std::optional<int32_t> number;
    if (kind == "ReindexVoid")
        RegisterSlot<void(int)>(kind, e_void_int,
                                [this, number](int inIndex) mutable
                                {
                                    if (RemapAt(inIndex, number))
                                        EmitOnFirst<void(int)>(*number);
                                });
    else if (kind == "ReindexInt1")
        RegisterSlot<void(int, int)>(kind, e_void_int_int,
                                     [this, number](int inIndex, int inValue) mutable
                                     {
                                         if (RemapAt(inIndex, number))
                                             EmitOnFirst<void(int, int)>(*number, inValue);
                                     });
    else if (kind == "ReindexInt2")
        RegisterSlot<void(int, int)>(kind, e_void_int_int,
                                     [this, number](int inValue, int inIndex) mutable
                                     {
                                         if (RemapAt(inIndex, number))
                                             EmitOnFirst<void(int, int)>(inValue, *number);
                                     });
    else
        RegisterSlot<void(const std::string&, int)>(kind, e_void_string_int,
                                                    [this, number](const std::string& inText, int inIndex) mutable
                                                    {
                                                        if (RemapAt(inIndex, number))
                                                            EmitOnFirst<void(const std::string&, int)>(inText, *number);
                                                    });
}

} // namespace Velmora::DeclarativeUI

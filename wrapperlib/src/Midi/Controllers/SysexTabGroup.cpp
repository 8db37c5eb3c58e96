#include "Midi/Controllers/SysexTabGroup.h"

#include "Midi/Controllers/SysexButton.h"
#include "Midi/Controllers/SysexShared.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <algorithm>
#include <iterator>

namespace Velmora::WrapperLib {

using DeclarativeUI::e_void_int;
using DeclarativeUI::e_void_void;

namespace {

// The lines a tab group's build errors have always named, one per error.
constexpr int kNoControlLine = 195;
constexpr int kNotAButtonLine = 217;
constexpr int kNoComponentLine = 228;

[[noreturn]] void ThrowAt(const std::string& inText, int inLine)
{
    throw CException(inText, SourceLocationWithoutExtension(__FILE__), inLine);
}

// The located log lines keep their historical source, line and function too.
constexpr std::string_view kTabGroupLogSource = "SysexTabGroup";
constexpr int kTabGroupStateLine = 52;
constexpr int kDeactivatingLine = 87;
constexpr int kActivatingLine = 98;
constexpr int kUnknownTagLine = 162;
constexpr int kButtonPressedLine = 202;

template <class... Pieces> void LogAt(int inLevel, int inLine, std::string_view inFunction, const Pieces&... inPieces)
{
    CLog::GetInstance().LogWithLocation("controllers", inLevel, kTabGroupLogSource, inLine, inFunction, inPieces...);
}

std::string_view NameOf(const rapidxml::xml_node<>& inNode)
{
    return {inNode.name(), inNode.name_size()};
}

std::string Underscored(std::string inText)
{
    std::replace(inText.begin(), inText.end(), ' ', '_');
    return inText;
}

} // namespace

const DeclarativeUI::SlotRow<SysexTabGroup> SysexTabGroup::kSlots[] = {
    {"Prev", &SysexTabGroup::Prev},
    {"Next", &SysexTabGroup::Next},
    {"SetActive", &SysexTabGroup::SetActive},
    {"Reset", &SysexTabGroup::Reset},
};

SysexTabGroup::SysexTabGroup(std::string_view inTitle) : ISysexAction(inTitle)
{
    RegisterSignal("StateChanged", e_void_int, &mStateChanged);
    DeclarativeUI::RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void SysexTabGroup::Prev()
{
    if (mCurrentState != 0)
        SetState(mCurrentState - 1, false, true);
}

void SysexTabGroup::Next()
{
    if (mCurrentState + 1 < mButtons.size())
        SetState(mCurrentState + 1, false, true);
}

void SysexTabGroup::SetActive(int inState)
{
    SetState(static_cast<uint64_t>(static_cast<int64_t>(inState)), false, true);
}

void SysexTabGroup::Reset()
{
    SetState(mDefaultState, false, true);
}

SysexTabGroup::~SysexTabGroup() = default;

void SysexTabGroup::PostBuild(SysexShared& /*ioShared*/)
{
    SetState(mDefaultState, true, false);
}

void SysexTabGroup::ParseControllerChild(const rapidxml::xml_node<>& inElement, SysexShared& ioShared)
{
    if (XMLUtils::GetAttribute("all-off-idx", &inElement) != nullptr)
        mAllOffState = SysexAttributes::ReadUnsigned(inElement, "all-off-idx", ioShared);
    for (const rapidxml::xml_node<>* child = inElement.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view tag = NameOf(*child);
        if (tag == "default")
            mDefaultState = static_cast<uint64_t>(XMLUtils::GetRequiredAttribute<int32_t>(
                "index", child, nullptr, ioShared.GetDoubleConstants(), XMLUtils::kNoIntMaximum, "",
                XMLUtils::ContextPrefix::kWhenNotEmpty));
        else if (tag == "controller")
            ReadController(*child, ioShared);
        else
            LogAt(CLog::kError, kUnknownTagLine, "SetAttributes", ": Unknown tag ", tag, " in tab_group ", GetTitle());
    }
}

void SysexTabGroup::ReadController(const rapidxml::xml_node<>& inElement, SysexShared& ioShared)
{
    const uint64_t index = mButtons.size();
    const std::string control = XMLUtils::GetRequiredStringAttribute(ioShared, "control", inElement);
    const auto setActive = [this, index] { SetState(index, false, true); };
    RegisterSlot<void()>("SetActive_" + Underscored(control), e_void_void, setActive);
    if (XMLUtils::GetAttribute("title", &inElement) != nullptr)
        RegisterSlot<void()>("SetActive_" + XMLUtils::GetStringAttribute(ioShared, "title", &inElement, nullptr, ""),
                             e_void_void, setActive);

    const auto found = ioShared.mComponents.find(control);
    if (found == ioShared.mComponents.end() || found->second == nullptr)
        ThrowAt("[SYXML] Cannot find reference to component named " + control + " in XML", kNoControlLine);
    auto* button = dynamic_cast<SysexButton*>(found->second);
    if (button == nullptr)
        ThrowAt("[SYXML] Cannot point non-button component '" + control + "' to tab group '" + GetTitle() + "'",
                kNotAButtonLine);
    button->SetToggled(false, true);
    mButtonConnections.emplace_back(button->mToggleOn.connect(
        [this, index]
        {
            LogAt(CLog::kNotice, kButtonPressedLine, "operator()", ": controller button pressed => index=", index);
            SetState(index, false, true);
        }));
    mButtonConnections.emplace_back(button->mToggleOff.connect(
        [this, index, button]
        {
            if (index != mCurrentState)
                return;
            if (mAllOffState != kNoState)
                SetState(mAllOffState, false, true);
            else
                button->SetToggled(true, false);
        }));
    mButtons.push_back(button);

    StateEntry entry;
    for (const rapidxml::xml_node<>* child = inElement.first_node("component"); child != nullptr;
         child = child->next_sibling("component"))
    {
        const std::string name = XMLUtils::GetRequiredStringAttribute(ioShared, "name", *child);
        const auto component = ioShared.mComponents.find(name);
        if (component == ioShared.mComponents.end() || component->second == nullptr)
            ThrowAt("[SYXML] Cannot find component named " + name + " in tab_group " + GetTitle(), kNoComponentLine);
        entry.components.insert(component->second);
    }
    entry.activated = std::make_unique<boost::signals2::signal<void(int)>>();
    auto& kept = mEntries.try_emplace(button, std::move(entry)).first->second;
    RegisterSignal("Activated_" + std::to_string(index), e_void_int, kept.activated.get());
}

void SysexTabGroup::Hide(SysexComponent& ioComponent)
{
    if (!ioComponent.IsVisible())
        return;
    ioComponent.SetVisible(false);
    ioComponent.UpdateVisibility();
}

void SysexTabGroup::SetState(uint64_t inIndex, bool inExclusive, bool inNotify)
{
    if (inIndex == mCurrentState)
        return;
    if (inIndex >= mButtons.size())
    {
        VLOG("controllers", CLog::kError, GetTitle(), " - Trying to set a state that doesn't exists : ", inIndex);
        return;
    }
    const uint64_t old = mCurrentState;
    mCurrentState = inIndex;
    LogAt(CLog::kDebug, kTabGroupStateLine, "SetState", ": Set state [", old, " => ", inIndex, "]");
    SysexButton* button = mButtons[inIndex];
    StateEntry& entry = mEntries.at(button);
    std::vector<SysexComponent*> toShow;
    if (inExclusive)
    {
        for (uint64_t i = 0; i < mButtons.size(); ++i)
        {
            if (i == inIndex)
                continue;
            StateEntry& other = mEntries.at(mButtons[i]);
            mButtons[i]->SetToggled(false, true);
            // What the new state shows too stays as it is.
            for (SysexComponent* component : other.components)
                if (!entry.components.contains(component))
                    Hide(*component);
            (*other.activated)(0);
        }
    }
    else if (old != kNoState)
    {
        StateEntry& oldEntry = mEntries.at(mButtons[old]);
        std::vector<SysexComponent*> toHide;
        std::set_difference(oldEntry.components.begin(), oldEntry.components.end(), entry.components.begin(),
                            entry.components.end(), std::back_inserter(toHide));
        std::set_difference(entry.components.begin(), entry.components.end(), oldEntry.components.begin(),
                            oldEntry.components.end(), std::back_inserter(toShow));
        mButtons[old]->SetToggled(false, true);
        for (SysexComponent* component : toHide)
        {
            LogAt(CLog::kNotice, kDeactivatingLine, "SetState", ": Deactivating ", component->GetTitle());
            Hide(*component);
        }
        (*oldEntry.activated)(0);
    }
    button->SetToggled(true, inNotify);
    for (SysexComponent* component : toShow)
    {
        LogAt(CLog::kNotice, kActivatingLine, "SetState", ": Activating ", component->GetTitle());
        if (!component->IsVisible())
        {
            component->SetVisible(true);
            component->UpdateVisibility();
        }
    }
    (*entry.activated)(1);
    mStateChanged(static_cast<int>(inIndex));
}

} // namespace Velmora::WrapperLib

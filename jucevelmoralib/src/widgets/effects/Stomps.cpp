#include "jucevelmoralib/src/widgets/effects/Stomps.h"

#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/effects/EffectScreenWidgets.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/Stomps.cpp"

namespace Velmora::DeclarativeUI {

namespace {

// The location the widget's creation errors name.
constexpr std::string_view kStompsSource = VELMORA_LOCATION;

// Walks every parameter-bound component of a subtree.
void ForEachControlled(juce::Component& ioComponent, const std::function<void(IViewControlled&)>& inDo)
{
    if (auto* controlled = dynamic_cast<IViewControlled*>(&ioComponent))
        inDo(*controlled);
    for (int i = 0; i < ioComponent.getNumChildComponents(); ++i)
        ForEachControlled(*ioComponent.getChildComponent(i), inDo);
}

} // namespace

std::unique_ptr<Stomps> Stomps::Create(const rapidxml::xml_node<>& inNode, const std::string& inName, SShared& ioShared)
{
    const SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    const std::vector<uint32_t> ids = DeclaredParamIds(params);
    // Lenient decimal integers, as atoi reads them.
    const JuceVelmoraLib::AttributeReader own(&inNode, ioShared, false);
    const int nbEffects = own.RequiredAtoNumber<int>("nb-effects", {}, kStompsSource);
    const int emptyIndex = own.AtoNumber<int>("empty-index", -1);
    if (nbEffects < 0 || static_cast<size_t>(nbEffects) > ids.size())
        throw CException("[Stomps] " + inName + ": the param list must hold nb-effects parameters", kStompsSource,
                         __LINE__);
    return std::make_unique<Stomps>(inName, ioShared.GetParameterControllerGenerator(), ids, nbEffects, emptyIndex);
}

Stomps::Stomps(const std::string& inName, IParameterControllerGenerator* inGenerator,
               const std::vector<uint32_t>& inParamIds, int inNbEffects, int inEmptyIndex)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inParamIds, this),
      mSlotPanels(static_cast<size_t>(inNbEffects)),
      mNbEffects(inNbEffects),
      mSlotParamIds(inParamIds.begin(), inParamIds.begin() + inNbEffects),
      mEmptyIndex(inEmptyIndex)
{
    for (size_t i = 0; i < GetParamSlots().size(); ++i)
        SetParamActive(static_cast<int32_t>(i), true);
    for (size_t i = static_cast<size_t>(inNbEffects); i < inParamIds.size(); ++i)
    {
        const std::string name = GetParamName(inParamIds[i]);
        if (name == "Start Loading Stomps")
            mStartLoadingParamId = inParamIds[i];
        else if (name == "Stop Loading Stomps")
            mStopLoadingParamId = inParamIds[i];
    }
}

IParameterController* Stomps::ControllerOf(uint32_t inParamId)
{
    return DeclarativeUI::ControllerOf(*this, inParamId);
}

int Stomps::IndexOf(uint32_t inParamId)
{
    const auto* controller = ControllerOf(inParamId);
    return controller == nullptr ? -1 : controller->GetIndex();
}

bool Stomps::IsIndexUsed(int inIndex)
{
    return std::any_of(mLastValues.begin(), mLastValues.end(),
                       [&](const auto& inEntry) { return IndexOf(inEntry.first) == inIndex; });
}

void Stomps::SetSlotValue(uint32_t inParamId, float inValue)
{
    mLastValues[inParamId] = inValue;
    // The widget's own repair of the slots, not a gesture of the user's.
    if (auto* controller = ControllerOf(inParamId))
        controller->SetValue(false, inValue);
}

void Stomps::InitAfterBuild()
{
    SmartComponent::InitAfterBuild();
    for (auto* child : SmartChildrenOf(*this))
    {
        const std::string name = child->getName().toStdString();
        if (name.rfind("Effect", 0) != 0)
            continue;
        const char last = name.back();
        if (last < '0' || last > '9')
            throw CException("[Stomps] " + getName().toStdString() + ": panel " + name +
                                 " does not end with a slot digit",
                             kStompsSource, __LINE__);
        const int slot = last - '0';
        if (slot < 1 || slot > mNbEffects)
            continue;
        mSlotPanels[static_cast<size_t>(slot - 1)].push_back(child);
        child->setVisible(false);
        child->setAlwaysOnTop(true);
    }
    for (const uint32_t id : mSlotParamIds)
        if (const auto* controller = ControllerOf(id))
            mLastValues[id] = controller->GetValue();
    mInitialised = true;
}

void Stomps::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    // A resize only refreshes what is shown: it must not touch loading or any slot's choice.
    if (!mSlotPanels.empty() && mInitialised)
        RefreshPanels();
}

void Stomps::OnParamChanged(uint32_t inParamId)
{
    if (!mInitialised || inParamId == kNoParamId)
        return;
    if (inParamId == mStartLoadingParamId)
    {
        mLoading = true;
        return;
    }
    if (inParamId == mStopLoadingParamId)
    {
        mLoading = false;
        EndOfLoad();
        RefreshPanels();
        return;
    }
    const auto slotIt = std::find(mSlotParamIds.begin(), mSlotParamIds.end(), inParamId);
    if (slotIt == mSlotParamIds.end())
        return;
    const auto slot = static_cast<size_t>(slotIt - mSlotParamIds.begin());
    auto* controller = ControllerOf(inParamId);
    if (controller == nullptr)
        return;
    const int k = controller->GetIndex();
    const auto& panels = mSlotPanels[slot];
    if (!controller->IsControllerBusy() && !mLoading && k >= 0 && static_cast<size_t>(k) < panels.size())
    {
        SmartComponent& panel = *panels[static_cast<size_t>(k)];
        const std::string& reference = panel.GetLastAddedChildName();
        if (!reference.empty())
            // Only the plain toggle: a parameter-bound on/off button would write its parameter.
            if (auto* button = dynamic_cast<JuceVelmoraLib::Button*>(panel.GetChild(reference, false)))
                button->SetToggled(true);
    }
    if (k != mEmptyIndex)
    {
        const float previous = mLastValues.count(inParamId) != 0 ? mLastValues[inParamId] : controller->GetValue();
        for (const auto& [id, value] : std::map<uint32_t, float>(mLastValues))
            if (id != inParamId && IndexOf(id) == k)
                SetSlotValue(id, previous);
    }
    mLastValues[inParamId] = controller->GetValue();
    RefreshPanels();
}

void Stomps::ResetControlsOf(int inType)
{
    if (mSlotPanels.empty() || inType < 0 || static_cast<size_t>(inType) >= mSlotPanels.front().size())
        return;
    ForEachControlled(*mSlotPanels.front()[static_cast<size_t>(inType)],
                      [](IViewControlled& ioControlled)
                      {
                          for (size_t i = 0; i < ioControlled.GetParamSlots().size(); ++i)
                          {
                              auto& controller = ioControlled.GetParamControllerAt(i);
                              controller.BeginEdit();
                              controller.SetValue(true, controller.GetDefaultValue());
                              controller.EndEdit();
                          }
                      });
}

void Stomps::EndOfLoad()
{
    for (const uint32_t id : mSlotParamIds)
    {
        auto* controller = ControllerOf(id);
        if (controller == nullptr || controller->GetIndex() != mEmptyIndex)
            continue;
        const int n = controller->GetItemCount();
        for (int j = 0; j < n; ++j)
        {
            if (j == mEmptyIndex || IsIndexUsed(j))
                continue;
            SetSlotValue(id, n > 1 ? static_cast<float>(j) / static_cast<float>(n - 1) : 0.0f);
            ResetControlsOf(j);
            break;
        }
    }
    if (mSlotParamIds.empty())
        return;
    const auto* first = ControllerOf(mSlotParamIds.front());
    const int n = first != nullptr ? first->GetItemCount() : 0;
    for (int j = 0; j < n; ++j)
        if (j != mEmptyIndex && !IsIndexUsed(j))
            ResetControlsOf(j);
}

void Stomps::RefreshPanels()
{
    for (auto& panels : mSlotPanels)
        for (auto* panel : panels)
            panel->setVisible(false);
    for (size_t s = 0; s < mSlotPanels.size(); ++s)
    {
        const int k = IndexOf(mSlotParamIds[s]);
        if (k >= 0 && static_cast<size_t>(k) < mSlotPanels[s].size())
            mSlotPanels[s][static_cast<size_t>(k)]->setVisible(true);
    }
}

StompCable::StompCable(const std::string& inName, int inFromSlot, int inToSlot)
    : SmartComponent(inName), mFromSlot(inFromSlot), mToSlot(inToSlot)
{
}

std::unique_ptr<StompCable> StompCable::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                               SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader own(&inNode, ioShared, false);
    const int from = own.RequiredAtoNumber<int>("from-slot", {}, kStompsSource);
    const int to = own.RequiredAtoNumber<int>("to-slot", {}, kStompsSource);
    return std::make_unique<StompCable>(inName, from, to);
}

} // namespace Velmora::DeclarativeUI

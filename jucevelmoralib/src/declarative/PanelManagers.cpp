#include "jucevelmoralib/src/declarative/PanelManagers.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cstdlib>

namespace Velmora::DeclarativeUI {

namespace {

using xml_tools::NameOf;
using xml_tools::ValueOf;
using XmlNode = rapidxml::xml_node<>;

std::vector<uint32_t> ParamList(const XmlNode& inNode, const std::string& inTitle, SShared& ioShared)
{
    const SParameterAttribute attributes = ReadParametersAttributes(inNode, inTitle, ioShared, "param");
    if (!attributes.mParamIds.empty() || attributes.mParamId == IViewControlled::kNoParamId)
        return attributes.mParamIds;
    return {attributes.mParamId};
}

void CheckParameterCount(const std::vector<uint32_t>& inIds, int32_t inEnvelopes, std::string_view inSource)
{
    if (static_cast<int64_t>(inIds.size()) != static_cast<int64_t>(inEnvelopes) + 1)
        throw CException("[Envelope Panel Manager] Wrong number of parameters, expected : " +
                             std::to_string(static_cast<int64_t>(inEnvelopes) + 1) +
                             ", actual : " + std::to_string(inIds.size()),
                         inSource, __LINE__);
}

// The components named, as written, by the "name" (or other) attribute of each child of that name, in
// order.
std::vector<SmartComponent*> NamedChildren(const XmlNode& inNode, const char* inChild, const char* inAttribute,
                                           SmartComponent& ioRoot, size_t inMaximum, const std::string& inTooMany,
                                           const std::string& inMissingPrefix, std::string_view inSource)
{
    std::vector<SmartComponent*> found;
    for (const XmlNode* child = inNode.first_node(inChild); child != nullptr; child = child->next_sibling(inChild))
    {
        const std::string name(ValueOf(XMLUtils::RequireAttribute(inAttribute, child, nullptr, inChild)));
        if (found.size() == inMaximum)
            throw CException(inTooMany, inSource, __LINE__);
        SmartComponent* component = ioRoot.GetChild(name, true);
        if (component == nullptr)
            throw CException(inMissingPrefix + name + " does not exist.", inSource, __LINE__);
        found.push_back(component);
    }
    return found;
}

int32_t DiscreteIndex(IParameterController& inController)
{
    return DiscreteIndexOf(inController.GetValue(), inController.GetItemCount());
}

void SetShown(SmartComponent* inComponent, bool inShown)
{
    // Through the component's own show and hide, which some panels extend.
    if (inComponent != nullptr)
        inComponent->ShowIfPositive(inShown ? 1 : 0);
}

} // namespace

// ---- Selector rule ----

SelectorPanelManager::SelectorPanelManager(IParameterControllerGenerator* inGenerator,
                                           const std::vector<uint32_t>& inParamIds, const std::string& inTitle,
                                           int32_t inEnvelopeCount)
    : IViewControlled(inGenerator, inParamIds, nullptr),
      ISmartComponentListener(inTitle),
      mEnvelopeCount(inEnvelopeCount)
{
}

int32_t SelectorPanelManager::IndexOf(uint32_t inParamId)
{
    return DiscreteIndex(GetParamController(inParamId));
}

void SelectorPanelManager::OnParamChanged(uint32_t inParamId)
{
    const int32_t position = GetParamIdxFromId(inParamId);
    const auto& slots = GetParamSlots();
    if (position < 0 || position >= static_cast<int32_t>(slots.size()))
        return;
    if (position == 0)
    {
        const int32_t selector = IndexOf(inParamId);
        // A selector with more values than envelopes selects nothing it cannot apply.
        if (selector < 0 || selector >= static_cast<int32_t>(slots.size()))
            return;
        mSelected = selector - 1;
        Apply(slots[static_cast<size_t>(selector)].mParamId);
        return;
    }
    if (position <= mEnvelopeCount && position - 1 == mSelected)
        Apply(inParamId);
}

void SelectorPanelManager::onAllGUILoaded()
{
    if (!GetParamSlots().empty())
        OnParamChanged(GetParamSlots().front().mParamId);
}

// ---- Envelope panel manager ----

std::unique_ptr<EnvelopePanelManager> EnvelopePanelManager::Create(const XmlNode& inNode, const std::string& inTitle,
                                                                   SShared& ioShared, SmartComponent& ioRoot)
{
    // A plain decimal, as atoi reads it.
    const auto* count = inNode.first_attribute("nb-env");
    const int32_t envelopes = count != nullptr ? xml_tools::AttributeAto<int32_t>(*count) : 0;
    const auto ids = ParamList(inNode, inTitle, ioShared);
    constexpr std::string_view kSource = "jucevelmoralib/src/actions/EnvelopePanelManager";
    CheckParameterCount(ids, envelopes, kSource);
    auto panels =
        NamedChildren(inNode, "panel", "name", ioRoot, 3, "[Envelope Panel Manager] Trying to have more than 3 panels.",
                      "[Env Panel Manager] Component ", kSource);
    std::unique_ptr<EnvelopePanelManager> manager(
        new EnvelopePanelManager(ioShared.GetParameterControllerGenerator(), ids, inTitle, envelopes));
    manager->mPanels.assign(panels.begin(), panels.end());
    return manager;
}

void EnvelopePanelManager::Apply(uint32_t inParamId)
{
    const int32_t mode = IndexOf(inParamId);
    if (mPanels.size() != 3)
        return;
    for (size_t k = 0; k < 3; ++k)
        SetShown(mPanels[k], static_cast<int32_t>(k) == mode);
    mMode = mode;
}

// ---- MSEG panel manager ----

std::unique_ptr<MsegPanelManager> MsegPanelManager::Create(const XmlNode& inNode, const std::string& inTitle,
                                                           SShared& ioShared, SmartComponent& ioRoot)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(ioShared, inNode.first_attribute("predefined-style"));
    // An integer as atoi reads it, from the node or its style.
    const auto* count = XMLUtils::GetAttribute("nb-envs", &inNode, style);
    const int32_t envelopes = count != nullptr ? xml_tools::AttributeAto<int32_t>(*count) : 0;
    const auto ids = ParamList(inNode, inTitle, ioShared);
    constexpr std::string_view kSource = "jucevelmoralib/src/actions/MsegPanelManager";
    CheckParameterCount(ids, envelopes, kSource);
    const std::string prefix = "[Mseg Panel Manager] Component ";
    auto panels = NamedChildren(inNode, "panel", "name", ioRoot, 2,
                                "[Envelope Panel Manager] Trying to have more than 2 panels.", prefix, kSource);
    auto presets = NamedChildren(inNode, "presets", "name", ioRoot, 2,
                                 "[Envelope Panel Manager] Trying to have more than 2 presets.", prefix, kSource);
    std::unique_ptr<MsegPanelManager> manager(
        new MsegPanelManager(ioShared.GetParameterControllerGenerator(), ids, inTitle, envelopes));
    manager->mPanels.assign(panels.begin(), panels.end());
    manager->mPresets.assign(presets.begin(), presets.end());
    return manager;
}

void MsegPanelManager::Apply(uint32_t inParamId)
{
    const bool on = GetParamController(inParamId).GetValue() > 0.0f;
    if (mPanels.size() != 2)
        return;
    SetShown(mPanels[0], !on);
    if (!mPresets.empty())
        SetShown(mPresets[0], !on);
    SetShown(mPanels[1], on);
    if (mPresets.size() == 2)
        SetShown(mPresets[1], on);
    mOn = on;
}

// ---- Envelope tab group ----

std::unique_ptr<EnvelopeTabbedGroup> EnvelopeTabbedGroup::Create(const XmlNode& inNode, const std::string& inTitle,
                                                                 SShared& ioShared, SmartComponent& ioRoot)
{
    constexpr std::string_view kSource = "jucevelmoralib/src/actions/EnvelopeTabbedGroup";
    const XmlNode* style = UIBuilderUtils::GetStyleNode(ioShared, inNode.first_attribute("predefined-style"));
    const auto* synced = XMLUtils::GetAttribute("synced-param", &inNode, style);
    const bool hasSync = synced == nullptr || xml_tools::AttributeToBool(synced, NameOf(inNode));
    const auto ids = ParamList(inNode, inTitle, ioShared);
    const size_t expected = hasSync ? 2 : 1;
    if (ids.size() != expected)
        throw CException("[Envelope tabbed group] Wrong number of parameters, expected : " + std::to_string(expected) +
                             ", actual : " + std::to_string(ids.size()),
                         kSource, __LINE__);
    auto panels =
        NamedChildren(inNode, "envelope", "component", ioRoot, SIZE_MAX, {}, "[EnvTabbedGroup] Component ", kSource);
    return std::make_unique<EnvelopeTabbedGroup>(ioShared.GetParameterControllerGenerator(), ids, inTitle, hasSync,
                                                 panels);
}

EnvelopeTabbedGroup::EnvelopeTabbedGroup(IParameterControllerGenerator* inGenerator,
                                         const std::vector<uint32_t>& inParamIds, const std::string& inTitle,
                                         bool inHasSync, const std::vector<SmartComponent*>& inPanels)
    : IViewControlled(inGenerator, inParamIds, nullptr),
      ISmartComponentListener(inTitle),
      mHasSync(inHasSync),
      mPanels(inPanels.begin(), inPanels.end())
{
}

void EnvelopeTabbedGroup::ShowPanel(size_t inIndex, bool inShown)
{
    // Fewer panels than tabs: the missing ones are skipped.
    if (inIndex < mPanels.size())
        SetShown(mPanels[inIndex], inShown);
}

void EnvelopeTabbedGroup::OnParamChanged(uint32_t inParamId)
{
    const auto& slots = GetParamSlots();
    if (!slots.empty() && inParamId == slots[0].mParamId)
    {
        const int32_t mode = DiscreteIndex(GetParamController(inParamId));
        if (mHasSync && mode == 2)
        {
            ShowPanel(0, false);
            ShowPanel(1, false);
            ShowPanel(2, !mSynced);
            ShowPanel(3, mSynced);
            mTab = mSynced ? 3 : 2;
            return;
        }
        if (mHasSync && (mode < 0 || mode > 2))
            return;
        const size_t count = mHasSync ? 4 : 3;
        for (size_t i = 0; i < count; ++i)
            ShowPanel(i, static_cast<int32_t>(i) == mode);
        mTab = mode;
        return;
    }
    if (mHasSync && slots.size() > 1 && inParamId == slots[1].mParamId)
    {
        mSynced = GetParamController(inParamId).GetValue() >= 0.5f;
        if (mTab >= 2)
        {
            ShowPanel(2, !mSynced);
            ShowPanel(3, mSynced);
        }
    }
}

void EnvelopeTabbedGroup::onAllGUILoaded()
{
    const auto& slots = GetParamSlots();
    if (mHasSync && slots.size() > 1)
        OnParamChanged(slots[1].mParamId);
    if (!slots.empty())
        OnParamChanged(slots[0].mParamId);
}

} // namespace Velmora::DeclarativeUI

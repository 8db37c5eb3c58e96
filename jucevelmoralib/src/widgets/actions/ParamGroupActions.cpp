#include "jucevelmoralib/src/widgets/actions/ParamGroupActions.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/combobox/Combobox.h"

#include "basictools/CException.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cstdlib>

namespace Velmora::DeclarativeUI {

namespace {
// Errors name the action's own source path, as every action's do.
constexpr std::string_view kLinkedSource = "jucevelmoralib/src/actions/LinkedComponentParamDispatcher";
constexpr std::string_view kExclusiveSource = "jucevelmoralib/src/actions/ExclusiveComboboxValue";
} // namespace

#define LINKED_THROW(text) throw ::Velmora::CException((text), kLinkedSource, __LINE__)
#define EXCLUSIVE_THROW(text) throw ::Velmora::CException((text), kExclusiveSource, __LINE__)

namespace {

using XmlNode = rapidxml::xml_node<>;
using xml_tools::NameOf;
using xml_tools::ValueOf;

} // namespace

// ---- Linked parameters ----

std::unique_ptr<LinkedComponentParamDispatcher> LinkedComponentParamDispatcher::Create(const XmlNode& inNode,
                                                                                       const std::string& inName,
                                                                                       SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader reader(&inNode, ioShared, false);
    const bool signalMode = reader.Raw("update-mode") == "signal";
    const auto required = [&](const char* inAttribute)
    {
        if (!reader.Has(inAttribute))
            LINKED_THROW(std::string("[LINKED COMPONENT PARAM DISPATCHER] Missing attribute ") + inAttribute);
        return reader.Raw(inAttribute);
    };
    const std::string prefix = required("param_prefix");
    const std::string suffix = reader.Raw("param_suffix");
    required("params_count");
    // Decimal integers as written, as atoi reads them ("3 params" is 3, "true" is 0); 0 when absent.
    const int32_t count = reader.AtoNumber<int32_t>("params_count", 0);
    const bool absolute = reader.AtoNumber<int32_t>("absolute_link", 0) == 1;
    const bool keep = reader.AtoNumber<int32_t>("keep_diff", 0) == 1;
    std::vector<uint32_t> ids;
    for (int32_t i = 1; i <= count; ++i)
    {
        bool internal = false;
        ids.push_back(ResolveParamId(inName, ioShared, prefix + std::to_string(i) + suffix, internal));
    }
    return std::make_unique<LinkedComponentParamDispatcher>(inName, ioShared.GetParameterControllerGenerator(), ids,
                                                            signalMode ? UpdateMode::kSignal : UpdateMode::kDirect,
                                                            absolute, keep);
}

LinkedComponentParamDispatcher::LinkedComponentParamDispatcher(const std::string& inName,
                                                               IParameterControllerGenerator* inGenerator,
                                                               const std::vector<uint32_t>& inParamIds,
                                                               UpdateMode inMode, bool inAbsoluteLink,
                                                               bool inKeepDifference)
    : ISmartComponentListener(inName),
      IViewControlled(inGenerator, inParamIds, nullptr),
      mKeepDifference(inKeepDifference),
      mMode(inMode),
      mAbsoluteLink(inAbsoluteLink)
{
    RegisterSignal<void(int, float)>("lcpd_updateparam", e_void_int_float, &mUpdateParam);
    RegisterSlot<void(int, int)>("LinkedComponentParamDispatcherStatus", e_void_int_int,
                                 [this](int inIndex, int inStatus) { SetStatus(inIndex, inStatus); });
    RegisterSlot<void(int, float)>("lcpdParamChanged", e_void_int_float,
                                   [this](int inParamId, float inValue)
                                   { OnLeaderChanged(static_cast<uint32_t>(inParamId), inValue); });
}

void LinkedComponentParamDispatcher::SetStatus(int inIndex, int inStatus)
{
    // Outside the family the look-up logs the layout's error; never the none identifier as a member.
    const uint32_t id = GetParamIdFromIdx(inIndex);
    if (id == kNoParamId)
        return;
    switch (inStatus)
    {
    case 0:
        mFollowers.erase(id);
        break;
    case 1:
        mFollowers.try_emplace(id, mReference - GetParamController(id).GetValue());
        break;
    case 3:
        mLeader = id;
        mReference = GetParamController(id).GetValue();
        mFollowers.erase(id);
        break;
    default:
        break;
    }
}

void LinkedComponentParamDispatcher::OnLeaderChanged(uint32_t inParamId, float inValue)
{
    if (inParamId != mLeader)
        return;
    const float previous = mReference;
    mReference = inValue;
    const float delta = previous == -1.0f ? 0.0f : inValue - previous;
    // Copied: a direct write may come back through OnParamChanged and touch the offsets.
    const auto followers = mFollowers;
    for (const auto& [id, offset] : followers)
    {
        const float current = GetParamController(id).GetValue();
        float target = mAbsoluteLink ? inValue : mKeepDifference ? mReference - offset : current + delta;
        target = std::clamp(target, 0.0f, 1.0f);
        if (target == current)
            continue;
        if (mMode == UpdateMode::kSignal)
            mUpdateParam(static_cast<int>(id), target);
        else
            SetValueOf(id, target, false);
    }
}

void LinkedComponentParamDispatcher::OnParamChanged(uint32_t inParamId)
{
    if (const auto follower = mFollowers.find(inParamId); follower != mFollowers.end())
        follower->second = mReference - GetParamController(inParamId).GetValue();
}

// ---- Exclusive comboboxes ----

std::unique_ptr<ExclusiveComboboxValue> ExclusiveComboboxValue::Create(const XmlNode& inNode, const std::string& inName,
                                                                       SShared& ioShared)
{
    const SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    std::vector<uint32_t> ids = params.mParamIds;
    if (ids.empty() && params.mParamId != kNoParamId)
        ids.push_back(params.mParamId);
    auto action = std::make_unique<ExclusiveComboboxValue>(inName, ioShared.GetParameterControllerGenerator(), ids);
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string_view tag = NameOf(*child);
        if (tag == "multiple_params")
            continue;
        if (tag != "combobox")
            EXCLUSIVE_THROW("[ExclusiveComboboxValue] Unknown node " + std::string(tag));
        const std::string title(ValueOf(XMLUtils::RequireAttribute("title", child, nullptr)));
        const auto found = ioShared.GetComponents().find(title);
        if (found == ioShared.GetComponents().end() || found->second == nullptr)
            EXCLUSIVE_THROW("The ExclusiveComboboxValue target component " + title + " has not been found.");
        if (auto* combobox = dynamic_cast<JuceVelmoraLib::Combobox*>(found->second))
            action->AddCombobox(*combobox);
    }
    if (const auto* list = JuceVelmoraLib::AttributeReader(&inNode, ioShared, false).Find("non-excl-values"))
        action->AddNonExclusiveItems(*list);
    return action;
}

ExclusiveComboboxValue::ExclusiveComboboxValue(const std::string& inName, IParameterControllerGenerator* inGenerator,
                                               const std::vector<uint32_t>& inParamIds)
    : IViewControlled(inGenerator, inParamIds, nullptr), ISmartComponentListener(inName)
{
    if (inParamIds.empty())
        return;
    const int32_t count = GetParamNbValues(inParamIds.front());
    for (const uint32_t id : inParamIds)
    {
        mLastItem[id] = -1;
        if (GetParamNbValues(id) != count)
            EXCLUSIVE_THROW("[ExclusiveComboboxValue] Not all the parameters have the same number of items");
    }
}

void ExclusiveComboboxValue::AddCombobox(JuceVelmoraLib::Combobox& ioCombobox)
{
    ioCombobox.AddListener(this);
    mComboboxes.push_back(&ioCombobox);
}

void ExclusiveComboboxValue::AddNonExclusiveItems(const rapidxml::xml_attribute<>& inList)
{
    const std::string_view list = ValueOf(inList);
    size_t begin = 0;
    while (begin < list.size())
    {
        const size_t comma = std::min(list.find(',', begin), list.size());
        // The C library's integer conversion: leading blanks skipped, no digits giving 0.
        mNonExclusive.insert(CNumber<int32_t>::Ato(list.substr(begin, comma - begin)));
        begin = comma + 1;
    }
}

void ExclusiveComboboxValue::OnParamChanged(uint32_t inParamId)
{
    const auto last = mLastItem.find(inParamId);
    if (last == mLastItem.end())
        return;
    const int32_t item = DiscreteIndexOf(GetParamController(inParamId).GetValue(), GetParamNbValues());
    for (JuceVelmoraLib::Combobox* combobox : mComboboxes)
    {
        if (combobox == nullptr)
            continue;
        const auto bits = static_cast<int32_t>(combobox->GetDisabledItems().size());
        if (last->second >= 0 && last->second < bits)
            combobox->SetItemDisabled(last->second, false);
        if (item < bits)
            combobox->SetItemDisabled(item, !mNonExclusive.contains(item));
    }
    last->second = item;
}

void ExclusiveComboboxValue::onSmartComponentDeleted(SmartComponent* inComponent)
{
    const auto found = std::find(mComboboxes.begin(), mComboboxes.end(), inComponent);
    if (found != mComboboxes.end())
        *found = nullptr;
}

} // namespace Velmora::DeclarativeUI

#undef LINKED_THROW
#undef EXCLUSIVE_THROW

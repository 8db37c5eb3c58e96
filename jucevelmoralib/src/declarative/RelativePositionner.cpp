#include "jucevelmoralib/src/declarative/RelativePositionner.h"

#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <cmath>
#include <cstdlib>
#include <unordered_set>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/RelativePositionner.cpp"

namespace Velmora::DeclarativeUI {

namespace {

using xml_tools::NameOf;
using xml_tools::ValueOf;
using XmlNode = rapidxml::xml_node<>;

SmartComponent* Lookup(const std::string& inName, const std::string& inAction, const SShared& inShared,
                       std::string_view inOrigin)
{
    const auto found = inShared.GetComponents().find(inName);
    if (found == inShared.GetComponents().end() || found->second == nullptr)
        throw CException("Component " + inName + " not found for Positionner " + inAction, inOrigin, __LINE__);
    return found->second;
}

RelativePositionner::SRelativePositionnerInfo GetInfo(const XmlNode& inNode, const std::string& inAction,
                                                      const SShared& inShared)
{
    RelativePositionner::SRelativePositionnerInfo info;
    const auto* reference = inNode.first_attribute("reference_comp");
    if (reference != nullptr)
        info.mReference =
            Lookup(inShared.BasicShared::SubstituteConstants(ValueOf(*reference)), inAction, inShared, "GetInfo");
    if (const auto* condition = inNode.first_attribute("if_comp"))
        info.mIfComponent =
            Lookup(inShared.BasicShared::SubstituteConstants(ValueOf(*condition)), inAction, inShared, "GetInfo");
    const auto* direction = inNode.first_attribute("direction");
    if (direction != nullptr)
    {
        const std::string text = inShared.BasicShared::SubstituteConstants(ValueOf(*direction));
        if (text == "top")
            info.mDirection = RelativePositionner::kTop;
        else if (text == "bottom")
            info.mDirection = RelativePositionner::kBottom;
        else if (text == "left")
            info.mDirection = RelativePositionner::kLeft;
        else if (text == "right")
            info.mDirection = RelativePositionner::kRight;
        else
            throw CException("Direction " + text + " unknown for Positionner " + inAction, "GetInfo", __LINE__);
    }
    const auto* offset = inNode.first_attribute("offset");
    if (offset != nullptr)
        // Its leading number, as atof reads it: a text that does not begin with one gives 0.
        info.mOffset = xml_tools::AttributeAto<float>(*offset);
    const auto* adaptSize = inNode.first_attribute("adapt_size");
    if (adaptSize != nullptr)
        info.mAdaptSize = xml_tools::AttributeValueToBool(ValueOf(*adaptSize), inAction, "adapt_size");
    const auto* adaptVisibility = inNode.first_attribute("adapt_visibility");
    if (adaptVisibility != nullptr)
        info.mAdaptVisibility =
            xml_tools::AttributeValueToBool(ValueOf(*adaptVisibility), inAction, "adapt_visibility");
    if (reference == nullptr &&
        (direction != nullptr || offset != nullptr || adaptSize != nullptr || adaptVisibility != nullptr))
        throw CException("reference_comp is mandatory for repositionner " + inAction, "GetInfo", __LINE__);
    return info;
}

} // namespace

std::unique_ptr<RelativePositionner> RelativePositionner::Create(const XmlNode& inNode, const std::string& inName,
                                                                 SShared& ioShared)
{
    const auto* comp = inNode.first_attribute("comp");
    xml_tools::CheckRequiredAttribute(comp, VELMORA_LOCATION, __LINE__, "comp", {});
    SmartComponent* target =
        Lookup(ioShared.BasicShared::SubstituteConstants(ValueOf(*comp)), inName, ioShared, "Create");
    std::vector<SRelativePositionnerInfo> conditions;
    for (const XmlNode* child = inNode.first_node("condition"); child != nullptr;
         child = child->next_sibling("condition"))
        conditions.push_back(GetInfo(*child, inName, ioShared));
    if (conditions.empty())
        conditions.push_back(GetInfo(inNode, inName, ioShared));
    return std::make_unique<RelativePositionner>(inName, target, std::move(conditions));
}

RelativePositionner::RelativePositionner(const std::string& inName, SmartComponent* inTarget,
                                         std::vector<SRelativePositionnerInfo> inConditions)
    : ISmartComponentListener(inName), mTarget(inTarget), mConditions(std::move(inConditions))
{
    RegisterSlot<void()>("reposition", e_void_void, [this] { Reposition(); });
    for (const SRelativePositionnerInfo& condition : mConditions)
    {
        if (condition.mReference != nullptr)
            condition.mReference->AddListener(this);
        if (condition.mIfComponent != nullptr)
            condition.mIfComponent->AddListener(this);
    }
}

RelativePositionner::~RelativePositionner()
{
    for (SmartComponent* component : std::unordered_set<SmartComponent*>(GetListenedComponents()))
        component->RemoveListener(this);
}

void RelativePositionner::onSmartComponentDeleted(SmartComponent* /*inComponent*/)
{
    mStopped = true;
    mConditions.clear();
}

void RelativePositionner::Reposition()
{
    // Moving or showing the target tells its listeners, this one among them when the target is its own
    // reference or two positionners follow each other: one pass at a time, or the calls never end.
    if (mRepositioning)
        return;
    const juce::ScopedValueSetter<bool> done(mRepositioning, true, false);
    for (const SRelativePositionnerInfo& condition : mConditions)
        if (Apply(condition))
            return;
}

bool RelativePositionner::Apply(const SRelativePositionnerInfo& inCondition)
{
    SmartComponent* target = mTarget.getComponent();
    if (mStopped || target == nullptr)
        return false;
    if (inCondition.mIfComponent != nullptr && !inCondition.mIfComponent->GetWantedVisible())
        return false;
    const SmartComponent* reference = inCondition.mReference;
    // Without a reference there is nothing to follow: the condition applies and does nothing.
    if (reference == nullptr)
        return true;
    if (inCondition.mAdaptVisibility)
        target->setVisible(reference->GetWantedVisible());
    if (!target->GetWantedVisible())
        return true;
    const int w = target->getWidth();
    const int h = target->getHeight();
    const juce::Rectangle<int> r = reference->getBounds();
    const bool vertical = inCondition.mDirection == kTop || inCondition.mDirection == kBottom;
    const float size = static_cast<float>(vertical ? h : w);
    const auto shift = static_cast<int>(std::floor(size * inCondition.mOffset + 0.5f));
    const bool adapt = inCondition.mAdaptSize;
    // The parent places its children again at every size of the editor, so the new place is kept
    // as the target's own; not while the parent is placing them, when the place kept before, scaled,
    // is already the right one.
    const bool keep = !target->IsBeingLaidOut();
    switch (inCondition.mDirection)
    {
    case kTop:
        target->setBounds(adapt ? r.getX() : target->getX(), r.getY() - h + shift, adapt ? r.getWidth() : w, h);
        break;
    case kBottom:
        target->setBounds(adapt ? r.getX() : target->getX(), r.getBottom() + shift, adapt ? r.getWidth() : w, h);
        break;
    case kLeft:
        target->setBounds(r.getX() - w + shift, adapt ? r.getY() : target->getY(), w, adapt ? r.getHeight() : h);
        break;
    default:
        target->setBounds(r.getRight() + shift, adapt ? r.getY() : target->getY(), w, adapt ? r.getHeight() : h);
        break;
    }
    if (keep)
        target->UpdateRelativePosition();
    return true;
}

} // namespace Velmora::DeclarativeUI

#include "jucevelmoralib/src/declarative/Positionner.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ActionConstants.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/xml_tools.h"

#include <algorithm>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/Positionner.cpp"

namespace Velmora::DeclarativeUI {

namespace {

using xml_tools::NameOf;
using xml_tools::ValueOf;
using XmlNode = rapidxml::xml_node<>;

std::string RequiredName(const XmlNode& inNode, const char* inAttribute, const SShared& inShared)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(inShared, inNode.first_attribute("predefined-style"));
    return inShared.BasicShared::SubstituteConstants(
        ValueOf(XMLUtils::RequireUtilitiesAttribute(inAttribute, &inNode, style)));
}

// "x" itself, else "center-x" less half the size, else where the component is now; as a fraction
// of the parent's length (0 for a parent without size, which has no fractions to give).
float Fraction(const XmlNode& inNode, const char* inPlain, const char* inCentre, int inCurrent, int inSize,
               int inParentSize, const SShared& inShared)
{
    float position = static_cast<float>(inCurrent);
    if (const auto* plain = inNode.first_attribute(inPlain))
        position = static_cast<float>(ArithmeticExpression::Evaluate(ValueOf(*plain), inShared.GetDoubleConstants()));
    else if (const auto* centre = inNode.first_attribute(inCentre))
        position = static_cast<float>(ArithmeticExpression::Evaluate(ValueOf(*centre), inShared.GetDoubleConstants())) -
                   static_cast<float>(inSize) / 2.0f;
    return inParentSize == 0 ? 0.0f : position / static_cast<float>(inParentSize);
}

} // namespace

std::unique_ptr<Positionner> Positionner::Create(const XmlNode& inNode, const std::string& inName, SShared& ioShared)
{
    const std::string parentName = RequiredName(inNode, "parent", ioShared);
    const auto& components = ioShared.GetComponents();
    const auto parentFound = components.find(parentName);
    if (parentFound == components.end() || parentFound->second == nullptr)
        throw CException(inName + ": Component " + parentName + " not found.", VELMORA_LOCATION, __LINE__);
    SmartComponent* parent = parentFound->second;
    ioShared.GetDoubleConstants()["PW"] = parent->getWidth();
    ioShared.GetDoubleConstants()["PH"] = parent->getHeight();
    if (parent->getWidth() == 0 || parent->getHeight() == 0)
        VLOG("gui", CLog::kWarning, "[Positionner] ", inName, " : parent ", parentName,
             " has no size; its positions are taken as 0");

    std::vector<SLayout> layouts;
    for (const XmlNode* layoutNode = inNode.first_node("layout"); layoutNode != nullptr;
         layoutNode = layoutNode->next_sibling("layout"))
    {
        SLayout layout;
        layout.mName = RequiredName(*layoutNode, "name", ioShared);
        if (std::any_of(layouts.begin(), layouts.end(),
                        [&](const SLayout& inOther) { return inOther.mName == layout.mName; }))
            throw CException("[Positionner] " + inName + " - layout " + layout.mName + " already found", "Create",
                             __LINE__);
        for (const XmlNode* node = layoutNode->first_node("component"); node != nullptr;
             node = node->next_sibling("component"))
        {
            SLayoutComponent entry;
            entry.mName = RequiredName(*node, "name", ioShared);
            if (std::any_of(layout.mComponents.begin(), layout.mComponents.end(),
                            [&](const SLayoutComponent& inOther) { return inOther.mName == entry.mName; }))
                throw CException("[Positionner] " + inName + " - layout " + layout.mName + " - component " +
                                     entry.mName + " already found",
                                 "Create", __LINE__);
            const auto found = components.find(entry.mName);
            if (found == components.end() || found->second == nullptr)
                throw CException("Component " + entry.mName + " not found for Positionner " + inName, "Create",
                                 __LINE__);
            SmartComponent& component = *found->second;
            entry.mComponent = &component;
            entry.mX =
                Fraction(*node, "x", "center-x", component.getX(), component.getWidth(), parent->getWidth(), ioShared);
            entry.mY = Fraction(*node, "y", "center-y", component.getY(), component.getHeight(), parent->getHeight(),
                                ioShared);
            const XmlNode* style = UIBuilderUtils::GetStyleNode(ioShared, node->first_attribute("predefined-style"));
            if (const auto* hide = XMLUtils::GetAttribute("hide", node, style))
                entry.mVisible =
                    !ActionConstants::ParseBool(ValueOf(*hide), "hide", NameOf(*node), ioShared.GetDoubleConstants());
            layout.mComponents.push_back(std::move(entry));
        }
        layouts.push_back(std::move(layout));
    }

    const XmlNode* list =
        xml_tools::CheckRequiredNode(inNode.first_node("layouts"), VELMORA_LOCATION, __LINE__, "layouts");
    std::vector<std::string> order;
    for (const XmlNode* item = list->first_node("item"); item != nullptr; item = item->next_sibling("item"))
        order.push_back(RequiredName(*item, "name", ioShared));

    if (inNode.first_attribute("param") == nullptr)
        return std::make_unique<Positionner>(inName, std::move(layouts), std::move(order), parent);
    const SParameterAttribute attributes = ReadParametersAttributes(inNode, inName, ioShared, "param");
    return std::make_unique<PositionnerControlled>(inName, ioShared.GetParameterControllerGenerator(),
                                                   attributes.mParamId, std::move(layouts), std::move(order), parent);
}

Positionner::Positionner(const std::string& inName, std::vector<SLayout> inLayouts, std::vector<std::string> inOrder,
                         SmartComponent* inParent, bool inOffersSlot)
    : ISmartComponentListener(inName), mLayouts(std::move(inLayouts)), mOrder(std::move(inOrder)), mParent(inParent)
{
    for (const std::string& item : mOrder)
        if (std::none_of(mLayouts.begin(), mLayouts.end(),
                         [&](const SLayout& inLayout) { return inLayout.mName == item; }))
            throw CException("[Positionner] " + inName + " - layout " + item + " not found", "Positionner", __LINE__);
    if (mParent != nullptr)
        mParent->AddListener(this);
    if (inOffersSlot)
        RegisterSlot<void(int)>("UseLayout", e_void_int, [this](int inIndex) { ApplyLayout(inIndex); });
}

Positionner::~Positionner()
{
    if (mParent != nullptr)
        mParent->RemoveListener(this);
}

void Positionner::onSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent == mParent)
        mParent = nullptr;
}

void Positionner::ApplyLayout(int32_t inIndex)
{
    if (static_cast<uint32_t>(inIndex) >= mOrder.size())
        return;
    const std::string& name = mOrder[static_cast<size_t>(inIndex)];
    const auto layout =
        std::find_if(mLayouts.begin(), mLayouts.end(), [&](const SLayout& inLayout) { return inLayout.mName == name; });
    if (layout == mLayouts.end())
        return;
    for (SLayoutComponent& entry : layout->mComponents)
    {
        // A component deleted since the build is skipped.
        SmartComponent* component = entry.mComponent.getComponent();
        if (component == nullptr)
            continue;
        component->setVisible(entry.mVisible);
        const juce::Component* parent = component->getParentComponent();
        const float width = parent == nullptr ? 0.0f : static_cast<float>(parent->getWidth());
        const float height = parent == nullptr ? 0.0f : static_cast<float>(parent->getHeight());
        component->setBounds(static_cast<int>(width * entry.mX), static_cast<int>(height * entry.mY),
                             component->getWidth(), component->getHeight());
        // The parent's own placement of its children runs again at every resize of the editor.
        component->UpdateRelativePosition();
    }
}

PositionnerControlled::PositionnerControlled(const std::string& inName, IParameterControllerGenerator* inGenerator,
                                             uint32_t inParamId, std::vector<SLayout> inLayouts,
                                             std::vector<std::string> inOrder, SmartComponent* inParent)
    : Positionner(inName, std::move(inLayouts), std::move(inOrder), inParent, false),
      IViewControlled(inGenerator, {inParamId}, nullptr)
{
    if (!GetParamController().IsDiscrete())
        throw CException("[Positionner] " + inName + " : associated parameter should be discrete",
                         "PositionnerControlled", __LINE__);
    const int32_t count = GetParamNbValues();
    if (count < 0 || static_cast<size_t>(count) != GetOrderSize())
        throw CException("[Positionner] " + inName + " : expected " + std::to_string(count) + " layouts children",
                         "PositionnerControlled", __LINE__);
}

void PositionnerControlled::onSmartComponentResized(SmartComponent* inComponent)
{
    if (inComponent == GetParent())
        ApplyParameterLayout();
}

void PositionnerControlled::ApplyParameterLayout()
{
    ApplyLayout(DiscreteIndexOf(GetParamController().GetValue(), GetParamNbValues()));
}

} // namespace Velmora::DeclarativeUI

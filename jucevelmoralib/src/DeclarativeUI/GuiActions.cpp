#include "jucevelmoralib/src/DeclarativeUI/GuiActions.h"

#include "jucevelmoralib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelmoralib/src/DeclarativeUI/SShared.h"
#include "jucevelmoralib/src/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/expression/ArithmeticExpression.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmora::DeclarativeUI {

namespace {

using xml_tools::NameOf;
using xml_tools::ValueOf;
using XmlNode = rapidxml::xml_node<>;

bool ReadBool(const XmlNode& inNode, std::string_view inName, bool inDefault, const SShared& inShared)
{
    return XMLUtils::GetAttribute<bool>(inName, &inNode, nullptr, inDefault, inShared.GetDoubleConstants());
}

// The parameter list of an action node: the listed parameters, else the single one.
std::vector<uint32_t> ParamList(const SParameterAttribute& inAttributes)
{
    if (!inAttributes.mParamIds.empty() || inAttributes.mParamId == IViewControlled::kNoParamId)
        return inAttributes.mParamIds;
    return {inAttributes.mParamId};
}

} // namespace

// ---- Tab groups ----

std::unique_ptr<TabbedGroup> TabbedGroup::Create(const XmlNode& inNode, const std::string& inTitle, SShared& ioShared)
{
    auto group = std::make_unique<TabbedGroup>(inTitle);
    group->mSetActiveOnShow = ReadBool(inNode, "set-active-on-show", true, ioShared);
    group->mCloseInsteadOfOpen = ReadBool(inNode, "close-instead-of-open", false, ioShared);
    if (ReadBool(inNode, "bring-to-front", false, ioShared) && group->mCloseInsteadOfOpen)
        VELMORA_THROW("Attributes bring-to-front and close-instead-of-open are exclusives");
    return group;
}

TabbedGroup::TabbedGroup(const std::string& inTitle) : ISmartComponentListener(inTitle)
{
    RegisterSignal<void(int)>("TabSelected", e_void_int, &mTabSelected);
}

TabbedGroup::~TabbedGroup()
{
    for (SmartComponent* component : std::unordered_set<SmartComponent*>(GetListenedComponents()))
        component->RemoveListener(this);
}

void TabbedGroup::Listen(SmartComponent* inComponent)
{
    if (inComponent != nullptr)
        inComponent->AddListener(this);
}

void TabbedGroup::AddConnection(ButtonBase* inButton, std::vector<SmartComponent*> inComponents, SmartComponent* inOff)
{
    if (mOff != nullptr)
        VELMORA_THROW("Cannot add another connection when using a tabbed group controlled by one toggle for component " +
                      GetListenerName());
    const size_t index = mTabs.size();
    Listen(inButton);
    for (SmartComponent* component : inComponents)
        Listen(component);
    Listen(inOff);
    mTabs.push_back({inButton, std::move(inComponents)});
    mOff = inOff;
    RegisterSlot<void()>("HidePage_" + std::to_string(index), e_void_void, [this, index] { HidePage(index); });
    RegisterSlot<void()>("SetActivePage_" + std::to_string(index), e_void_void,
                         [this, index] { SelectTab(static_cast<int32_t>(index), true); });
    const bool first = index == 0;
    if (inButton != nullptr)
        inButton->SetToggled(first);
    for (SmartComponent* component : mTabs.back().mComponents)
        if (component != nullptr)
            component->setVisible(first);
    if (first)
        mSelected = 0;
    // A single toggle starts off, showing its off component.
    if (mOff != nullptr)
        SetSingleTabOn(false);
}

void TabbedGroup::HidePage(size_t inIndex)
{
    Tab& tab = mTabs[inIndex];
    if (tab.mButton != nullptr)
        tab.mButton->SetToggled(false);
    for (SmartComponent* component : tab.mComponents)
        if (component != nullptr)
            component->setVisible(false);
    if (mSelected == static_cast<int32_t>(inIndex))
        mSelected = -1;
}

void TabbedGroup::SelectTab(int32_t inIndex, bool inNotify)
{
    if (mTabs.empty())
        return;
    if (mTabs.size() == 1)
    {
        SetSingleTabOn(inIndex > 0);
        return;
    }
    if (inIndex < 0 || inIndex >= static_cast<int32_t>(mTabs.size()))
        VELMORA_THROW("Idx " + std::to_string(inIndex) + " not valid for tabbed button group " + GetListenerName());
    // Hide first, so that a component two tabs share stays shown.
    for (size_t i = 0; i < mTabs.size(); ++i)
        if (static_cast<int32_t>(i) != inIndex)
            HidePage(i);
    Tab& tab = mTabs[static_cast<size_t>(inIndex)];
    if (tab.mButton != nullptr)
        tab.mButton->SetToggled(true);
    for (SmartComponent* component : tab.mComponents)
        if (component != nullptr)
            component->setVisible(true);
    mSelected = inIndex;
    if (inNotify)
        mTabSelected(inIndex);
}

void TabbedGroup::SetSingleTabOn(bool inOn)
{
    if (mTabs.size() != 1)
        return;
    Tab& tab = mTabs.front();
    if (tab.mButton != nullptr)
        tab.mButton->SetToggled(inOn);
    const bool shown = inOn != mCloseInsteadOfOpen;
    for (SmartComponent* component : tab.mComponents)
        if (component != nullptr)
            component->setVisible(shown);
    if (mOff != nullptr)
        mOff->setVisible(!shown);
    mSelected = inOn ? 0 : -1;
}

void TabbedGroup::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    for (size_t i = 0; i < mTabs.size(); ++i)
        if (mTabs[i].mButton == inComponent)
        {
            if (mTabs.size() == 1)
                SetSingleTabOn(!mTabs[i].mButton->IsToggled());
            else
                SelectTab(static_cast<int32_t>(i), true);
            return;
        }
}

void TabbedGroup::onSmartComponentDeleted(SmartComponent* inComponent)
{
    for (Tab& tab : mTabs)
    {
        if (tab.mButton == inComponent)
            tab.mButton = nullptr;
        std::replace(tab.mComponents.begin(), tab.mComponents.end(), inComponent, static_cast<SmartComponent*>(nullptr));
    }
    if (mOff == inComponent)
        mOff = nullptr;
}

// ---- Discrete converters ----

std::unique_ptr<DiscreteSignalConverter> DiscreteSignalConverter::Create(const XmlNode& inNode,
                                                                         const std::string& inTitle, SShared& ioShared)
{
    return std::unique_ptr<DiscreteSignalConverter>(new DiscreteSignalConverter(inNode, inTitle, ioShared));
}

DiscreteSignalConverter::DiscreteSignalConverter(const XmlNode& inNode, const std::string& inTitle, SShared& ioShared)
    : ISmartComponentListener(inTitle)
{
    const std::string type = XMLUtils::GetStringAttribute(ioShared, "type", &inNode, nullptr, "int");
    if (type == "int")
        mType = e_void_int;
    else if (type == "double")
        mType = e_void_double;
    else if (type == "string")
        mType = e_void_string;
    else
        VELMORA_THROW("Discrete converter " + inTitle + ": unsupported type " + type);
    for (const XmlNode* child = inNode.first_node("child"); child != nullptr; child = child->next_sibling("child"))
    {
        const std::string value =
            ioShared.SubstituteConstants(ValueOf(XMLUtils::RequireAttribute("value", child, nullptr, inTitle)));
        if (mType == e_void_string)
            mTexts.push_back(value);
        else
            mNumbers.push_back(ArithmeticExpression::Evaluate(value, ioShared.GetDoubleConstants()));
    }
    RegisterSlot<void(int)>("SetIndex", e_void_int, [this](int inIndex) { Emit(inIndex); });
    if (mType == e_void_int)
        RegisterSignal<void(int)>("Output", e_void_int, &mIntOutput);
    else if (mType == e_void_double)
        RegisterSignal<void(double)>("Output", e_void_double, &mDoubleOutput);
    else
        RegisterSignal<void(const std::string&)>("Output", e_void_string, &mStringOutput);
}

DiscreteSignalConverter::~DiscreteSignalConverter() = default;

bool DiscreteSignalConverter::ConnectInput(Signals& ioSource, const std::string& inSignal)
{
    return SignalConnector(ioSource, *this).CheckConnection(inSignal, "SetIndex");
}

bool DiscreteSignalConverter::ConnectOutput(Slots& ioDestination, const std::string& inSlot)
{
    return SignalConnector(*this, ioDestination).CheckConnection("Output", inSlot);
}

void DiscreteSignalConverter::Emit(int32_t inIndex)
{
    if (inIndex < 0)
        return;
    const auto index = static_cast<size_t>(inIndex);
    if (mType == e_void_string)
    {
        if (index < mTexts.size())
            mStringOutput(mTexts[index]);
    }
    else if (index < mNumbers.size())
    {
        if (mType == e_void_int)
            mIntOutput(XMLUtils::TruncateToInt32(mNumbers[index]));
        else
            mDoubleOutput(mNumbers[index]);
    }
}

std::unique_ptr<DiscreteParamConverter> DiscreteParamConverter::Create(const XmlNode& inNode,
                                                                       const std::string& inTitle, SShared& ioShared)
{
    const auto ids = ParamList(ReadParametersAttributes(inNode, inTitle, ioShared, "param"));
    if (ids.empty())
        return nullptr;
    return std::make_unique<DiscreteParamConverter>(inNode, inTitle, ioShared, ids);
}

DiscreteParamConverter::DiscreteParamConverter(const XmlNode& inNode, const std::string& inTitle, SShared& ioShared,
                                               const std::vector<uint32_t>& inParamIds)
    : DiscreteSignalConverter(inNode, inTitle, ioShared),
      IViewControlled(ioShared.GetParameterControllerGenerator(), inParamIds, nullptr)
{
}

void DiscreteParamConverter::OnParamChanged(uint32_t inParamId)
{
    Emit(GetParamController(inParamId).GetIndex());
}

std::unique_ptr<DiscreteConstantConverter> DiscreteConstantConverter::Create(const XmlNode& inNode,
                                                                             const std::string& inTitle,
                                                                             SShared& ioShared)
{
    const std::string name =
        ioShared.SubstituteConstants(ValueOf(XMLUtils::RequireAttribute("constant", &inNode, nullptr, inTitle)));
    const auto& constants = ioShared.GetDoubleConstants();
    const auto found = constants.find(name);
    if (found == constants.end())
        return nullptr;
    return std::make_unique<DiscreteConstantConverter>(inNode, inTitle, ioShared, XMLUtils::TruncateToInt32(found->second));
}

DiscreteConstantConverter::DiscreteConstantConverter(const XmlNode& inNode, const std::string& inTitle,
                                                     SShared& ioShared, int32_t inIndex)
    : DiscreteSignalConverter(inNode, inTitle, ioShared), mIndex(inIndex)
{
}

bool DiscreteConstantConverter::ConnectOutput(Slots& ioDestination, const std::string& inSlot)
{
    if (!DiscreteSignalConverter::ConnectOutput(ioDestination, inSlot))
        return false;
    Emit(mIndex);
    return true;
}

// ---- Parameter-change notifier ----

std::unique_ptr<ParamChangedNotifier> ParamChangedNotifier::Create(const XmlNode& inNode, const std::string& inTitle,
                                                                   SShared& ioShared)
{
    const auto ids = ParamList(ReadParametersAttributes(inNode, inTitle, ioShared, "param"));
    const double interval = XMLUtils::GetAttribute<double>("timer-interval", &inNode, nullptr,
                                                           ioShared.GetDoubleConstants(), 1500.0,
                                                           std::numeric_limits<double>::max());
    return std::make_unique<ParamChangedNotifier>(ioShared.GetParameterControllerGenerator(), ids, inTitle,
                                                  XMLUtils::TruncateToInt32(interval));
}

ParamChangedNotifier::ParamChangedNotifier(IParameterControllerGenerator* inGenerator,
                                           const std::vector<uint32_t>& inParamIds, const std::string& inTitle,
                                           int32_t inIntervalMs)
    : IViewControlled(inGenerator, inParamIds, nullptr), ISmartComponentListener(inTitle), mInterval(inIntervalMs)
{
    RegisterSignal<void()>("oneParamChanged", e_void_void, &mOneParamChanged);
}

ParamChangedNotifier::~ParamChangedNotifier()
{
    stopTimer();
}

void ParamChangedNotifier::OnParamChanged(uint32_t /*inParamId*/)
{
    if (!mPending)
        mOneParamChanged();
    mPending = true;
    startTimer(std::max(mInterval, 1));
}

} // namespace Velmora::DeclarativeUI

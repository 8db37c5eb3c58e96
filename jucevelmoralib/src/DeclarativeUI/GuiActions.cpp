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

// The parameter list of an action node: the listed parameters, else the single one.
std::vector<uint32_t> ParamList(const SParameterAttribute& inAttributes)
{
    if (!inAttributes.mParamIds.empty() || inAttributes.mParamId == IViewControlled::kNoParamId)
        return inAttributes.mParamIds;
    return {inAttributes.mParamId};
}

} // namespace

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

#include "jucevelmoralib/src/widgets/actions/Expression.h"

#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"
#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/actions/ActionSupport.h"
#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"
#include "jucevelmoralib/src/widgets/status/ParamTextDisplay.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <optional>
#include <set>
#include <string_view>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/Expression.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

using XmlNode = rapidxml::xml_node<>;
using xml_tools::NameOf;
using xml_tools::ValueOf;

constexpr std::string_view kNormValCall = "normVal(";
constexpr std::string_view kMappedValCall = "mappedVal(";
constexpr std::string_view kDataValCall = "dataVal(";
constexpr std::string_view kExprValCall = "exprVal(";

// The text between the opening and the first ")" after it; none without either.
std::optional<std::string> CallArgument(std::string_view inValue, std::string_view inOpening)
{
    const size_t open = inValue.find(inOpening);
    if (open == std::string_view::npos)
        return std::nullopt;
    const size_t begin = open + inOpening.size();
    const size_t close = inValue.find(')', begin);
    if (close == std::string_view::npos)
        return std::nullopt;
    return std::string(inValue.substr(begin, close - begin));
}

} // namespace

// ---- Variables ----

bool ExpressionVariables::SetString(const std::string& inName, const std::string& inText)
{
    auto& stored = mStrings[inName];
    if (stored == inText)
        return false;
    stored = inText;
    return true;
}

bool ExpressionVariables::SetNumber(const std::string& inName, double inValue)
{
    // Six decimals with a point, whatever C locale the host has set (std::to_string follows it).
    if (mStringsOnly)
    {
        char buffer[400]; // 309 integer digits at most, a sign, a point and the decimals
        const auto written = std::to_chars(buffer, buffer + sizeof(buffer), inValue, std::chars_format::fixed, 6);
        return SetString(inName, std::string(buffer, written.ptr));
    }
    double& stored = mNumbers[inName];
    // Neither less nor greater: equal, or one of them not a number.
    if (!(inValue < stored) && !(inValue > stored))
        return false;
    stored = inValue;
    return true;
}

// ---- Expression ----

Expression::ResultType Expression::ParseResultType(std::string_view inText)
{
    if (inText == "bool")
        return kBool;
    if (inText == "int")
        return kInt;
    if (inText == "double")
        return kDouble;
    if (inText == "string")
        return kString;
    VELMORA_THROW_FILE("[Expression] Invalid type " + std::string(inText));
}

std::unique_ptr<Expression> Expression::Create(const XmlNode& inNode, const std::string& inName,
                                               DeclarativeUI::SShared& ioShared)
{
    // The formula's own variables are "${name}" references too: only the constants are replaced now.
    const std::string_view written =
        ValueOf(XMLUtils::RequireAttribute("evaluate", &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__));
    const std::string formula = ioShared.UsesDollarBraceSyntax()
                                    ? SubstituteVariables(written, ioShared.GetStringConstants())
                                    : ResolveConstant(written, ioShared.GetStringConstants());
    const ResultType type =
        ParseResultType(ValueOf(XMLUtils::RequireAttribute("type", &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__)));
    const bool text = type == kString;

    std::vector<BoundVariable> bound;
    std::unordered_map<std::string, ValueSignaled> values;
    std::vector<std::pair<std::string, std::string>> references;
    static const std::set<std::string_view> kOwnAttributes{"type", "evaluate-on-change", "evaluate", "title", "dest",
                                                           "slot"};
    for (const auto* attribute = inNode.first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const std::string name(NameOf(*attribute));
        if (kOwnAttributes.contains(name))
            continue;
        const std::string value = ioShared.BasicShared::SubstituteConstants(ValueOf(*attribute));
        std::optional<std::string> param;
        ParamType paramType = kNormVal;
        if ((param = CallArgument(value, kNormValCall)))
            paramType = kNormVal;
        else if ((param = CallArgument(value, kMappedValCall)))
            paramType = kMappedVal;
        else if (text && (param = CallArgument(value, kDataValCall)))
            paramType = kDataVal;
        if (param)
        {
            bool internal = false;
            const uint32_t id = ioShared.ResolveParamId(inName, *param, internal);
            if (id == kNoParamId)
                VELMORA_THROW_FILE("[Expression] Unknown parameter in attribute" + value);
            BoundVariable record{name, static_cast<int64_t>(id), paramType};
            if (auto same = std::find_if(bound.begin(), bound.end(),
                                         [&](const auto& inOther) { return inOther.mName == name; });
                same != bound.end())
                *same = record;
            else
                bound.push_back(record);
            continue;
        }
        if (auto expression = CallArgument(value, kExprValCall))
        {
            references.emplace_back(*expression, name);
            continue;
        }
        ValueSignaled constant;
        constant.mType = text ? kString : kInt;
        if (text)
            constant.mText = value;
        else
            constant.mNumber = ArithmeticExpression::Evaluate(ValueOf(*attribute), ioShared.GetDoubleConstants());
        if (!values.emplace(name, std::move(constant)).second)
            VELMORA_THROW_FILE("attribute " + name + " is defined several times");
    }
    UIBuilderUtils::ForEachNode(
        inNode, ioShared, "",
        [&](const XmlNode& inChild)
        {
            const std::string name(NameOf(inChild));
            if (values.contains(name))
                VELMORA_THROW_FILE("Argument " + name +
                                   " is already defined. Remove it from the standard value attributes");
            const AttributeReader child(&inChild, ioShared, false);
            ValueSignaled signalled;
            const auto* valueType = child.Find("type");
            signalled.mType = valueType != nullptr ? ParseResultType(ValueOf(*valueType)) : text ? kString : kInt;
            if (signalled.mType == kString)
                signalled.mText = child.Text("default");
            else if (const auto* fallback = child.Find("default"))
                signalled.mNumber = ArithmeticExpression::Evaluate(ValueOf(*fallback), ioShared.GetDoubleConstants());
            signalled.mSource = child.Text("src");
            signalled.mSignal = child.Text("signal");
            values.emplace(name, std::move(signalled));
        });

    std::vector<uint32_t> ids;
    for (const auto& variable : bound)
        ids.push_back(static_cast<uint32_t>(variable.mParam));
    auto expression = std::make_unique<Expression>(inName, ioShared, formula, type, ids);
    for (auto& variable : bound)
    {
        const auto id = static_cast<uint32_t>(variable.mParam);
        const bool data = expression->GetParamController(id).IsDataParam();
        if (variable.mType == kDataVal && !data)
            VELMORA_THROW_FILE("[Expression] Parameter " + variable.mName +
                               " has been defined as a data but is not actually a data.");
        if (variable.mType != kDataVal && data)
            VELMORA_THROW_FILE("[Expression] Parameter " + variable.mName +
                               " has been not defined as a data but is actually a data.");
        variable.mParam = expression->GetParamIdxFromId(id);
    }
    expression->mBound = std::move(bound);
    expression->mExpressionReferences = std::move(references);
    if (text)
        for (const auto& [name, constant] : ioShared.GetStringConstants())
            expression->mVariables.Strings()[name] = constant;
    else
        expression->mVariables.Numbers() = ioShared.GetDoubleConstants();
    for (const auto& [name, value] : values)
    {
        if (value.mType == kString)
            expression->StoreText(name, value.mText);
        else
            expression->StoreNumber(name, value.mNumber, value.mType != kDouble);
        expression->RegisterValueSlots(name);
    }
    expression->mValues = std::move(values);
    expression->RegisterSlot<void()>("Evaluate", DeclarativeUI::e_void_void,
                                     [raw = expression.get()] { raw->Evaluate(); });
    for (const auto& variable : expression->mBound)
        expression->mVariables.SetNumber(variable.mName, 0.0);
    expression->CreateSignalConnection(false);
    // Exactly "0", "1", "true" or "false": no constant stands for it.
    expression->mEvaluateOnChange = AttributeReader(&inNode, ioShared, false).StrictFlag("evaluate-on-change", true);
    std::string slot;
    std::string destination;
    if (DeclarativeUI::Slots* slots = XMLUtils::GetConnectorDestination(ioShared, &inNode, slot, destination))
        if (!DeclarativeUI::SignalConnector(*expression, *slots).CheckConnection("Result", slot))
            VELMORA_THROW_FILE("Cannot connect expression (" + inName + ") to slot " + slot + " for component (" +
                               destination + ")");
    return expression;
}

Expression::Expression(const std::string& inName, DeclarativeUI::SShared& ioShared, std::string inFormula,
                       ResultType inType, const std::vector<uint32_t>& inParamIds)
    : ISmartComponentListener(inName),
      IViewControlled(ioShared.GetParameterControllerGenerator(), inParamIds, nullptr),
      mFormula(std::move(inFormula)),
      mType(inType),
      mVariables(inType == kString),
      mShared(ioShared)
{
    using namespace DeclarativeUI;
    if (mType == kDouble)
        RegisterSignal<void(double)>("Result", e_void_double, &mDoubleResult);
    else if (mType == kString)
        RegisterSignal<void(const std::string&)>("Result", e_void_string, &mStringResult);
    else
        RegisterSignal<void(int)>("Result", e_void_int, &mIntResult);
    // Every bound variable follows its parameter.
    for (size_t i = 0; i < GetParamSlots().size(); ++i)
        SetParamActive(static_cast<int32_t>(i), true);
}

void Expression::RegisterValueSlots(const std::string& inName)
{
    using namespace DeclarativeUI;
    RegisterSlot<void(int)>("SetInt_" + inName, e_void_int,
                            [this, inName](int inValue) { EvaluateIfChanged(StoreNumber(inName, inValue, true)); });
    RegisterSlot<void(double)>("SetDouble_" + inName, e_void_double,
                               [this, inName](double inValue)
                               { EvaluateIfChanged(StoreNumber(inName, inValue, false)); });
    if (mType == kString)
        RegisterSlot<void(const std::string&)>("SetString_" + inName, e_void_string,
                                               [this, inName](const std::string& inText)
                                               { EvaluateIfChanged(StoreText(inName, inText)); });
}

bool Expression::StoreNumber(const std::string& inName, double inValue, bool inWhole)
{
    if (mVariables.IsStringsOnly() && inWhole)
        return mVariables.SetString(inName, std::to_string(static_cast<int64_t>(std::trunc(inValue))));
    return mVariables.SetNumber(inName, inValue);
}

bool Expression::StoreText(const std::string& inName, const std::string& inText)
{
    return mVariables.SetString(inName, inText);
}

void Expression::EvaluateIfChanged(bool inChanged)
{
    if (inChanged && mEvaluateOnChange)
        Evaluate();
}

void Expression::RefreshBoundVariables(uint32_t inParamId)
{
    const auto& slots = GetParamSlots();
    for (const auto& variable : mBound)
    {
        if (variable.mParam < 0 || static_cast<size_t>(variable.mParam) >= slots.size())
            continue;
        const auto& slot = slots[static_cast<size_t>(variable.mParam)];
        if (slot.mParamId != inParamId || slot.mController == nullptr)
            continue;
        const DeclarativeUI::IParameterController& controller = *slot.mController;
        switch (variable.mType)
        {
        case kNormVal:
            mVariables.SetNumber(variable.mName, controller.GetValue());
            break;
        case kMappedVal:
            if (mType == kString)
                mVariables.SetString(variable.mName, controller.GetValueText());
            else if (controller.IsDiscrete())
                mVariables.SetNumber(variable.mName, DiscreteIndexOf(controller.GetValue(), controller.GetItemCount()));
            else
                mVariables.SetNumber(variable.mName,
                                     MappingTools::ToMapped(controller.GetPotardMapping(), controller.GetValue()));
            break;
        case kDataVal:
            mVariables.SetString(variable.mName, DataParamText(controller));
            break;
        }
    }
}

void Expression::OnParamChanged(uint32_t inParamId)
{
    RefreshBoundVariables(inParamId);
    if (mEvaluateOnChange)
        Evaluate();
}

bool Expression::ReachesThis(const std::string& inStart) const
{
    std::vector<std::string> pending{inStart};
    std::set<std::string> seen;
    while (!pending.empty())
    {
        const std::string name = pending.back();
        pending.pop_back();
        if (name == GetListenerName())
            return true;
        if (!seen.insert(name).second)
            continue;
        const auto found = mShared.GetActions().find(name);
        if (found == mShared.GetActions().end())
            continue;
        if (const auto* other = dynamic_cast<const Expression*>(found->second))
            for (const auto& reference : other->mExpressionReferences)
                pending.push_back(reference.first);
    }
    return false;
}

void Expression::onAllGUILoaded()
{
    for (const auto& slot : GetParamSlots())
        RefreshBoundVariables(slot.mParamId);
    for (const auto& [name, variable] : mExpressionReferences)
    {
        const auto found = mShared.GetActions().find(name);
        if (found == mShared.GetActions().end())
            VELMORA_THROW_FILE("[Expression] Expression " + name + " not found");
        auto* source = dynamic_cast<Expression*>(found->second);
        if (source == nullptr)
            VELMORA_THROW_FILE("[Expression] ISmartComponentListener " + name + " is not an expression");
        // Each would evaluate the other for ever.
        if (ReachesThis(name))
            VELMORA_THROW_FILE("[Expression] " + GetListenerName() + " : the expressions referring to " + name +
                               " form a cycle.");
        source->mDependents.emplace_back(this, variable);
        if (source->mEvaluateOnChange)
            source->Evaluate();
    }
    CreateSignalConnection(true);
    if (mEvaluateOnChange)
        Evaluate();
}

void Expression::CreateSignalConnection(bool inFinalPass)
{
    auto& values = inFinalPass ? mPending : mValues;
    for (auto entry = values.begin(); entry != values.end();)
    {
        const auto& [name, value] = *entry;
        if (value.mSource.empty() || value.mSignal.empty())
        {
            ++entry;
            continue;
        }
        DeclarativeUI::Signals* source = nullptr;
        if (const auto component = mShared.GetComponents().find(value.mSource);
            component != mShared.GetComponents().end() && component->second != nullptr)
        {
            source = component->second;
        }
        else if (const auto action = mShared.GetActions().find(value.mSource); action != mShared.GetActions().end())
        {
            source = dynamic_cast<DeclarativeUI::Signals*>(action->second);
            if (source == nullptr)
                VELMORA_THROW_FILE("[Expression] Action  " + value.mSource + " does not send signals");
        }
        else if (!inFinalPass)
        {
            mPending.insert(*entry);
            entry = values.erase(entry);
            continue;
        }
        else
        {
            VELMORA_THROW_FILE("[Expression] no component nor action found under the name " + value.mSource);
        }
        // A "bool" value is an integer to its source.
        const std::string prefix = value.mType == kDouble   ? "SetDouble_"
                                   : value.mType == kString ? "SetString_"
                                                            : "SetInt_";
        if (!DeclarativeUI::SignalConnector(*source, *this).CheckConnection(value.mSignal, prefix + name))
            VELMORA_THROW_FILE("[Expression] Cannot connect signal " + value.mSignal + " from source " + value.mSource);
        ++entry;
    }
}

void Expression::Evaluate()
{
    try
    {
        if (mType == kString)
        {
            const std::string result = ExpandVariables(mFormula, mVariables.Strings());
            mStringResult(result);
            for (const auto& [dependent, variable] : mDependents)
                dependent->EvaluateIfChanged(dependent->StoreText(variable, result));
            return;
        }
        const double value = ArithmeticExpression::Evaluate(mFormula, mVariables.Numbers());
        const int32_t whole = XMLUtils::TruncateToInt32(value);
        if (mType == kDouble)
            mDoubleResult(value);
        else
            mIntResult(mType == kBool ? (value > 0.0 ? 1 : 0) : whole);
        for (const auto& [dependent, variable] : mDependents)
        {
            const bool changed = mType == kDouble ? dependent->StoreNumber(variable, value, false)
                                                  : dependent->StoreNumber(variable, whole, true);
            dependent->EvaluateIfChanged(changed);
        }
    }
    catch (const std::exception& inError)
    {
        // The whole message: a CException's carries where the evaluator refused the formula.
        VLOG("gui", CLog::kError, "[Expression]", GetListenerName(), "Failed to evaluate expression ", mFormula,
             ". Error returned: ", inError.what());
    }
}

} // namespace Velmora::JuceVelmoraLib

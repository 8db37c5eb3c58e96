#include "jucevelmoralib/src/declarative/GuiActions.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/graphics/Gradient.h"

#include "basictools/CException.h"
#include "basictools/expression/ArithmeticExpression.h"

#include <algorithm>
#include <cmath>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/DiscreteParamConverter.cpp"

namespace Velmora::DeclarativeUI {

namespace {
// Errors name the action's own source path, as every action's do.
constexpr std::string_view kConverterSource = VELMORA_LOCATION;
} // namespace

#define CONVERTER_THROW(text) throw ::Velmora::CException((text), kConverterSource, __LINE__)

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

namespace {

struct ConverterRow
{
    std::string_view mText;
    std::string_view mSignal;
    SignalType mSignature;
};

// By EType.
constexpr std::array<ConverterRow, 9> kConverterRows = {{
    {"string", "StringChanged", e_void_string},
    {"color", "ColorChanged", e_void_string},
    {"int", "IntChanged", e_void_int},
    {"double", "DoubleChanged", e_void_double},
    {"string_int", "StringIntChanged", e_void_string_int},
    {"int_int", "IntIntChanged", e_void_int_int},
    {"int_int_int", "IntIntIntChanged", e_void_int_int_int},
    {"double_double", "DoubleDoubleChanged", e_void_double_double},
    {"gradient", "GradientChanged", e_void_string},
}};

template <class Signature> using ConverterSignal = std::shared_ptr<boost::signals2::signal<Signature>>;

} // namespace

std::string_view DiscreteSignalConverter::GetSignalName(EType inType) noexcept
{
    const auto index = static_cast<size_t>(inType);
    return index < kConverterRows.size() ? kConverterRows[index].mSignal : std::string_view();
}

void DiscreteSignalConverter::GetTypeAndChildrenInfo(const XmlNode& inNode, const std::string& inName,
                                                     SShared& ioShared, EType& outType,
                                                     std::vector<SChildInfo>& outChildren)
{
    outChildren.clear();
    // One reader for the three converters, so one prefix for all of them.
    const std::string tag = "[discrete_<signal/param>_converter] ";
    const std::string_view type =
        ValueOf(XMLUtils::RequireAttribute("type", &inNode, nullptr, inName, VELMORA_LOCATION, __LINE__));
    const auto row = std::find_if(kConverterRows.begin(), kConverterRows.end(),
                                  [&](const ConverterRow& inRow) { return inRow.mText == type; });
    if (row == kConverterRows.end())
        CONVERTER_THROW(tag + "Unknown type " + std::string(type));
    outType = static_cast<EType>(row - kConverterRows.begin());

    const auto& constants = ioShared.GetDoubleConstants();
    UIBuilderUtils::ForEachNode(
        inNode, ioShared, "child",
        [&](const XmlNode& inChild)
        {
            SChildInfo child;
            if (inChild.first_attribute("ignore") != nullptr &&
                XMLUtils::GetAttribute<bool>("ignore", &inChild, nullptr, false, constants))
            {
                for (const char* value : {"string", "int", "color"})
                    if (inChild.first_attribute(value) != nullptr)
                        CONVERTER_THROW(tag + "ignored child can't have a value." + inName);
                child.mIgnore = true;
                outChildren.push_back(std::move(child));
                return;
            }
            const auto text = [&](const char* inAttribute)
            {
                return ioShared.BasicShared::SubstituteConstants(ValueOf(
                    XMLUtils::RequireAttribute(inAttribute, &inChild, nullptr, inName, VELMORA_LOCATION, __LINE__)));
            };
            const auto integer = [&](const char* inAttribute)
            {
                return XMLUtils::GetRequiredAttribute<int32_t>(inAttribute, &inChild, nullptr, constants,
                                                               XMLUtils::kNoIntMaximum, inName);
            };
            const auto real = [&](const char* inAttribute)
            {
                return XMLUtils::GetRequiredAttribute<double>(inAttribute, &inChild, nullptr, constants,
                                                              std::numeric_limits<double>::max(), inName);
            };
            switch (outType)
            {
            case kString:
                child.mText = text("string");
                break;
            case kColor:
                child.mColourText =
                    JuceVelmoraLib::AColour::GetColourFromAttribute(
                        &XMLUtils::RequireAttribute("color", &inChild, nullptr, inName, VELMORA_LOCATION, __LINE__),
                        ioShared)
                        .toDisplayString(true)
                        .toStdString();
                break;
            case kInt:
                child.mInt1 = integer("int");
                break;
            case kDouble:
                child.mReal1 = real("double");
                break;
            case kStringInt:
                child.mText = text("string");
                child.mInt1 = integer("int");
                break;
            case kIntInt:
                child.mInt1 = integer("int1");
                child.mInt2 = integer("int2");
                break;
            case kIntIntInt:
                child.mInt1 = integer("int1");
                child.mInt2 = integer("int2");
                child.mInt3 = integer("int3");
                break;
            case kDoubleDouble:
                child.mReal1 = real("double1");
                child.mReal2 = real("double2");
                break;
            case kGradient:
                child.mColourText = JuceVelmoraLib::Gradient::FormatColours(
                    JuceVelmoraLib::Gradient::ParseColours(text("gradient"), &ioShared));
                break;
            }
            outChildren.push_back(std::move(child));
        });
}

std::unique_ptr<DiscreteSignalConverter> DiscreteSignalConverter::Create(const XmlNode& inNode,
                                                                         const std::string& inName, SShared& ioShared)
{
    EType type = kInt;
    std::vector<SChildInfo> children;
    GetTypeAndChildrenInfo(inNode, inName, ioShared, type, children);
    return std::make_unique<DiscreteSignalConverter>(inName, type, std::move(children));
}

const SlotRow<DiscreteSignalConverter> DiscreteSignalConverter::kSlots[] = {
    {"Convert", &DiscreteSignalConverter::ConvertIndex},
    {"ConvertVoid", &DiscreteSignalConverter::ConvertAll},
    {"SetDisabled", &DiscreteSignalConverter::SetDisabled},
};
const SlotRow<DiscreteSignalConverter> DiscreteSignalConverter::kTextChildSlots[] = {
    {"ChangeChildValue", &DiscreteSignalConverter::ChangeChildText},
};
const SlotRow<DiscreteSignalConverter> DiscreteSignalConverter::kIntChildSlots[] = {
    {"ChangeChildValue", &DiscreteSignalConverter::ChangeChildInt},
};

DiscreteSignalConverter::DiscreteSignalConverter(const std::string& inName, EType inType,
                                                 std::vector<SChildInfo> inChildren)
    : ISmartComponentListener(inName), mType(inType), mChildren(std::move(inChildren))
{
    RegisterSlots(*this, kSlots);
    if (mType == kString || mType == kColor)
        RegisterSlots(*this, kTextChildSlots);
    else if (mType == kInt)
        RegisterSlots(*this, kIntChildSlots);
}

DiscreteSignalConverter::~DiscreteSignalConverter() = default;

// ---- Slots ----

void DiscreteSignalConverter::ConvertAll()
{
    for (size_t i = 0; i < mChildren.size(); ++i)
        ConvertIndex(static_cast<int32_t>(i));
}

// An index outside the children changes nothing.
DiscreteSignalConverter::SChildInfo* DiscreteSignalConverter::ChildAt(int inIndex)
{
    return inIndex >= 0 && static_cast<size_t>(inIndex) < mChildren.size() ? &mChildren[static_cast<size_t>(inIndex)]
                                                                           : nullptr;
}

void DiscreteSignalConverter::ChangeChildText(const std::string& inText, int inIndex)
{
    if (SChildInfo* entry = ChildAt(inIndex))
        (mType == kString ? entry->mText : entry->mColourText) = inText;
}

void DiscreteSignalConverter::ChangeChildInt(int inValue, int inIndex)
{
    if (SChildInfo* entry = ChildAt(inIndex))
        entry->mInt1 = inValue;
}

void DiscreteSignalConverter::SetDisabled(int inValue)
{
    mEnabled = inValue <= 0;
}

bool DiscreteSignalConverter::CreateSignalOnDemand(const std::string& inName)
{
    for (size_t i = 0; i < kConverterRows.size(); ++i)
    {
        const ConverterRow& row = kConverterRows[i];
        if (row.mSignal != inName)
            continue;
        return SignalConnector::CallWithSignature(row.mSignature,
                                                  [&](auto inTag)
                                                  {
                                                      using Signature = typename decltype(inTag)::Type;
                                                      auto signal =
                                                          std::make_shared<boost::signals2::signal<Signature>>();
                                                      RegisterSignal<Signature>(inName, row.mSignature, signal.get());
                                                      mSignals[i] = ConverterSignal<Signature>(std::move(signal));
                                                      return true;
                                                  });
    }
    return false;
}

bool DiscreteSignalConverter::ConnectInput(Signals& ioSource, const std::string& inSignal)
{
    const SignalType type = ioSource.GetSignalType(inSignal);
    return SignalConnector(ioSource, *this).CheckConnection(inSignal, type == e_void_void ? "ConvertVoid" : "Convert");
}

bool DiscreteSignalConverter::ConnectOutput(Slots& ioDestination, const std::string& inSlot)
{
    return SignalConnector(*this, ioDestination).CheckConnection(std::string(GetSignalName(mType)), inSlot);
}

template <class Signature, class... Args> void DiscreteSignalConverter::EmitAs(Args&&... inArgs)
{
    if (auto* signal = boost::any_cast<ConverterSignal<Signature>>(&mSignals[static_cast<size_t>(mType)]))
        (**signal)(std::forward<Args>(inArgs)...);
}

void DiscreteSignalConverter::ConvertIndex(int32_t inIndex)
{
    using Text = const std::string&;
    if (mChildren.empty() && mType == kString)
    {
        EmitAs<void(Text)>(std::to_string(inIndex));
        return;
    }
    if (inIndex < 0 || static_cast<size_t>(inIndex) >= mChildren.size() || !mEnabled)
        return;
    const SChildInfo& child = mChildren[static_cast<size_t>(inIndex)];
    if (child.mIgnore)
        return;
    switch (mType)
    {
    case kString:
        EmitAs<void(Text)>(child.mText);
        break;
    case kColor:
    case kGradient:
        EmitAs<void(Text)>(child.mColourText);
        break;
    case kInt:
        EmitAs<void(int)>(child.mInt1);
        break;
    case kDouble:
        EmitAs<void(double)>(child.mReal1);
        break;
    case kStringInt:
        EmitAs<void(Text, int)>(child.mText, child.mInt1);
        break;
    case kIntInt:
        EmitAs<void(int, int)>(child.mInt1, child.mInt2);
        break;
    case kIntIntInt:
        EmitAs<void(int, int, int)>(child.mInt1, child.mInt2, child.mInt3);
        break;
    case kDoubleDouble:
        EmitAs<void(double, double)>(child.mReal1, child.mReal2);
        break;
    }
}

std::unique_ptr<DiscreteParamConverter> DiscreteParamConverter::Create(const XmlNode& inNode, const std::string& inName,
                                                                       SShared& ioShared)
{
    const auto ids = ParamList(ReadParametersAttributes(inNode, inName, ioShared, "param"));
    if (ids.empty())
        return nullptr;
    EType type = kInt;
    std::vector<SChildInfo> children;
    GetTypeAndChildrenInfo(inNode, inName, ioShared, type, children);
    auto converter = std::make_unique<DiscreteParamConverter>(ioShared.GetParameterControllerGenerator(), ids.front(),
                                                              inName, type, std::move(children));
    converter->FillChildrenAndRegister();
    if (inNode.first_attribute("signal_on_param_changed") != nullptr)
        converter->SetSignalOnParamChanged(XMLUtils::GetAttribute<bool>("signal_on_param_changed", &inNode, nullptr,
                                                                        true, ioShared.GetDoubleConstants()));
    return converter;
}

const SlotRow<DiscreteParamConverter> DiscreteParamConverter::kSlots[] = {
    {"SetParamValue", &DiscreteParamConverter::SetParamFromIndex},
    {"ConvertAndSignalParam", &DiscreteParamConverter::ConvertAndSignalParam},
};

DiscreteParamConverter::DiscreteParamConverter(IParameterControllerGenerator* inGenerator, uint32_t inParamId,
                                               const std::string& inName, EType inType,
                                               std::vector<SChildInfo> inChildren)
    : IViewControlled(inGenerator, {inParamId}, nullptr), DiscreteSignalConverter(inName, inType, std::move(inChildren))
{
}

void DiscreteParamConverter::FillChildrenAndRegister()
{
    const uint32_t id = GetMainParamId();
    CheckParamIsDiscrete(id);
    const int32_t count = GetParamNbValues(id);
    auto& children = Children();
    if (children.empty() && GetType() == kInt)
        for (int32_t i = 0; i < count; ++i)
        {
            SChildInfo child;
            child.mInt1 = i;
            children.push_back(child);
        }
    else if (children.empty() && GetType() == kString)
        for (const std::string& item : GetParamItems(id))
        {
            SChildInfo child;
            child.mText = item;
            children.push_back(child);
        }
    CheckParamDiscreteValueCount(id, static_cast<int32_t>(children.size()));

    RegisterSlots(*this, kSlots);
    for (int32_t i = 0; i < GetParamNbValues(id); ++i)
        RegisterSlot<void()>("SetParamValue_" + std::to_string(i), e_void_void, [this, i] { SetParamFromIndex(i); });
}

void DiscreteParamConverter::ConvertAndSignalParam()
{
    ConvertIndex(GetCurrentItem());
}

int32_t DiscreteParamConverter::GetCurrentItem()
{
    return DiscreteIndexOf(GetParamController().GetValue(), GetParamNbValues());
}

void DiscreteParamConverter::SetParamFromIndex(int32_t inIndex)
{
    const int32_t count = GetParamNbValues();
    if (inIndex < 0 || inIndex >= count)
        return;
    SetValueOf(GetMainParamId(), count == 1 ? 0.0f : static_cast<float>(inIndex) / static_cast<float>(count - 1), true);
}

void DiscreteParamConverter::OnParamChanged(uint32_t /*inParamId*/)
{
    if (mSignalOnParamChanged)
        ConvertIndex(GetCurrentItem());
}

void DiscreteParamConverter::onAllGUILoaded()
{
    OnParamChanged(GetMainParamId());
}

std::unique_ptr<DiscreteConstantConverter> DiscreteConstantConverter::Create(const XmlNode& inNode,
                                                                             const std::string& inName,
                                                                             SShared& ioShared)
{
    EType type = kInt;
    std::vector<SChildInfo> children;
    GetTypeAndChildrenInfo(inNode, inName, ioShared, type, children);
    const int32_t index = XMLUtils::GetRequiredAttribute<int32_t>(
        "constant", &inNode, nullptr, ioShared.GetDoubleConstants(), static_cast<int32_t>(children.size()), inName);
    if (index < 0)
        CONVERTER_THROW(inName + ": attribute constant must be positive.");
    return std::make_unique<DiscreteConstantConverter>(inName, type, std::move(children), index);
}

DiscreteConstantConverter::DiscreteConstantConverter(const std::string& inName, EType inType,
                                                     std::vector<SChildInfo> inChildren, int32_t inIndex)
    : DiscreteSignalConverter(inName, inType, std::move(inChildren)), mIndex(inIndex)
{
}

bool DiscreteConstantConverter::ConnectOutput(Slots& ioDestination, const std::string& inSlot)
{
    const bool connected = DiscreteSignalConverter::ConnectOutput(ioDestination, inSlot);
    ConvertIndex(mIndex);
    return connected;
}

// ---- Parameter-change notifier ----

std::unique_ptr<ParamChangedNotifier> ParamChangedNotifier::Create(const XmlNode& inNode, const std::string& inTitle,
                                                                   SShared& ioShared)
{
    const auto ids = ParamList(ReadParametersAttributes(inNode, inTitle, ioShared, "param"));
    const double interval = XMLUtils::GetAttribute<double>(
        "timer-interval", &inNode, nullptr, ioShared.GetDoubleConstants(), 1500.0, std::numeric_limits<double>::max());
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

#undef CONVERTER_THROW

// The function generator: its XML checks, its period and the shapes it writes.

#include "jucevelmoralib/src/declarative/FunctionGenerator.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/FunctionGenerator.cpp"

namespace Velmora::DeclarativeUI {

namespace {
// Errors name the action's own source path, as every action's do.
constexpr std::string_view kFunctionGeneratorSource = VELMORA_LOCATION;
} // namespace

#define FUNCTION_GENERATOR_THROW(text) throw ::Velmora::CException((text), kFunctionGeneratorSource, __LINE__)

namespace {

using XmlNode = rapidxml::xml_node<>;

constexpr std::array<std::pair<std::string_view, FunctionGenerator::Shape>, 8> kShapes{{
    {"square", FunctionGenerator::Shape::Square},
    {"linear", FunctionGenerator::Shape::Linear},
    {"exponential", FunctionGenerator::Shape::Exponential},
    {"sine", FunctionGenerator::Shape::Sine},
    {"cosine", FunctionGenerator::Shape::Cosine},
    {"pure-sine", FunctionGenerator::Shape::PureSine},
    {"pure-cosine", FunctionGenerator::Shape::PureCosine},
    {"random", FunctionGenerator::Shape::Random},
}};

// The text as written, without constants.
std::string RequiredText(const XmlNode& inNode, const char* inName)
{
    return std::string(
        xml_tools::ValueOf(XMLUtils::RequireAttribute(inName, &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__)));
}

// Integers as atoi and floats as atof read the text as written.
int RequiredInteger(const XmlNode& inNode, const char* inName)
{
    return xml_tools::AttributeAto<int>(
        XMLUtils::RequireAttribute(inName, &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__));
}

juce::Random& ProcessRandom()
{
    static juce::Random sRandom;
    return sRandom;
}

} // namespace

std::unique_ptr<FunctionGenerator> FunctionGenerator::Create(const XmlNode& inNode, const std::string& inName,
                                                             SShared& ioShared)
{
    const SParameterAttribute parameters = ReadParametersAttributes(inNode, inName, ioShared, "param");
    std::vector<uint32_t> ids = parameters.mParamIds;
    if (ids.empty() && parameters.mParamId != IViewControlled::kNoParamId)
        ids.push_back(parameters.mParamId);
    Settings settings;
    settings.mIncrementTime = RequiredInteger(inNode, "increment-time");
    settings.mFunctionTime = RequiredInteger(inNode, "function-time");
    // A period below 1 ms would stop nothing and divide by zero.
    if (settings.mIncrementTime < 1 || settings.mIncrementTime >= settings.mFunctionTime / 2)
        FUNCTION_GENERATOR_THROW("Invalid increment time for this action");
    const std::string type = RequiredText(inNode, "function-type");
    const auto shape =
        std::find_if(kShapes.begin(), kShapes.end(), [&](const auto& inEntry) { return inEntry.first == type; });
    if (shape == kShapes.end())
        FUNCTION_GENERATOR_THROW("Invalid function type : " + type);
    settings.mType = shape->second;
    if (const auto* reverse = inNode.first_attribute("reverse"))
        settings.mReverse =
            xml_tools::AttributeValueToBool(xml_tools::ValueOf(*reverse), "function-generator", "reverse");
    if (const auto* maxTime = inNode.first_attribute("max-time"))
        settings.mMaxTime = xml_tools::AttributeAto<int>(*maxTime);
    if (const auto* minVal = inNode.first_attribute("min-val"))
    {
        const float low = xml_tools::AttributeAto<float>(*minVal);
        const float high = xml_tools::AttributeAto<float>(
            XMLUtils::RequireAttribute("max-val", &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__));
        if (high < low)
            FUNCTION_GENERATOR_THROW("Invalid range : min is higher than max");
        settings.mMinVal = std::max(low, 0.0f);
        settings.mMaxVal = std::min(high, 1.0f);
    }
    if (ids.size() > 2)
        FUNCTION_GENERATOR_THROW("Too many parameters attached to this function, only 2 parameters can be used");
    if (ids.empty())
        XMLUtils::RequireAttribute("param", &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__);
    return std::make_unique<FunctionGenerator>(inName, ioShared.GetParameterControllerGenerator(), ids, settings);
}

FunctionGenerator::FunctionGenerator(const std::string& inName, IParameterControllerGenerator* inGenerator,
                                     const std::vector<uint32_t>& inParamIds, const Settings& inSettings)
    : IViewControlled(inGenerator, inParamIds, nullptr),
      ISmartComponentListener(inName),
      mParamIds(inParamIds),
      mIncrementTime(std::max(1, inSettings.mIncrementTime)),
      mFunctionTime(inSettings.mFunctionTime),
      mMaxTime(inSettings.mMaxTime),
      mReverse(inSettings.mReverse),
      mMinVal(inSettings.mMinVal),
      mMaxVal(inSettings.mMaxVal),
      mConfiguredType(inSettings.mType),
      mFunctionType(inSettings.mType),
      mCurrentValue(inSettings.mReverse ? inSettings.mMaxVal : inSettings.mMinVal)
{
    if (mParamIds.size() > 1)
        UpdatePeriod();
    mNbSteps = mFunctionTime / mIncrementTime;
    startTimer(mIncrementTime);
}

FunctionGenerator::~FunctionGenerator()
{
    stopTimer();
}

void FunctionGenerator::UpdatePeriod()
{
    const float rate = std::clamp(GetParamController(mParamIds[1]).GetValue(), 0.0f, 1.0f);
    mFunctionTime =
        static_cast<int>(static_cast<float>(mIncrementTime) +
                         (1.0f - rate) * static_cast<float>(std::max(mMaxTime, mIncrementTime) - mIncrementTime));
    mNbSteps = mFunctionTime / mIncrementTime;
    mFunctionType = mNbSteps < 2 ? Shape::Square : mConfiguredType;
}

float FunctionGenerator::StartValue()
{
    switch (mFunctionType)
    {
    case Shape::Square:
        return mCurrentValue == mMinVal ? mMaxVal : mMinVal;
    case Shape::Sine:
        return (mMaxVal - mMinVal) * 0.5f + mMinVal;
    case Shape::Cosine:
        return mMaxVal;
    default:
        return mReverse ? mMaxVal : mMinVal;
    }
}

float FunctionGenerator::ValueAt(int inStep)
{
    const float t = static_cast<float>(inStep) / static_cast<float>(mNbSteps);
    const float angle = static_cast<float>(inStep) * 6.2831855f / static_cast<float>(mNbSteps);
    const float span = mMaxVal - mMinVal;
    switch (mFunctionType)
    {
    case Shape::Square:
        return StartValue();
    case Shape::Linear:
        return mReverse ? mMaxVal + (mMinVal - mMaxVal) * t : mMinVal + span * t;
    case Shape::Exponential:
    {
        const float g = std::exp(-5.0f * t);
        return std::clamp(mReverse ? g * span + mMinVal : (1.0f - g) * span + mMinVal, mMinVal, mMaxVal);
    }
    case Shape::Sine:
        return (mMinVal + mMaxVal + span * std::sin(angle)) * 0.5f;
    case Shape::Cosine:
        return (mMinVal + mMaxVal + span * std::cos(angle)) * 0.5f;
    case Shape::PureSine:
        return span * std::sin(angle);
    case Shape::PureCosine:
        return span * std::cos(angle);
    case Shape::Random:
        return mMinVal + span * (mRandom != nullptr ? *mRandom : ProcessRandom()).nextFloat();
    }
    return mMinVal;
}

void FunctionGenerator::timerCallback()
{
    if (mParamIds.size() > 1)
        UpdatePeriod();
    float value = 0.0f;
    if (mStep > mNbSteps || mNbSteps < 1)
    {
        value = StartValue();
        mStep = 1;
    }
    else
        value = ValueAt(mStep++);
    // The pure shapes swing below 0: a normalised value stays inside 0..1.
    mCurrentValue = std::clamp(value, 0.0f, 1.0f);
    SetValueOf(mParamIds.front(), mCurrentValue, true);
}

} // namespace Velmora::DeclarativeUI

#undef FUNCTION_GENERATOR_THROW

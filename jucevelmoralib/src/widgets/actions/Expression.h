#pragma once

// A formula over named variables fed by constants, parameters, signals and other expressions; its
// result goes out as the signal "Result" (and straight into one slot when "dest" names one).
// Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "basictools/expression/ConstantTable.h"
#include "basictools/stlutils/utils.h"

#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

// The variables an expression is evaluated over; each setter answers whether the stored value
// changed. A name set for the first time compares against 0 (or the empty text).
class ExpressionVariables
{
public:
    explicit ExpressionVariables(bool inStringsOnly = false) : mStringsOnly(inStringsOnly) {}

    bool SetString(const std::string& inName, const std::string& inText);
    // With the strings-only flag the value is kept as its six-decimal text.
    bool SetNumber(const std::string& inName, double inValue);

    bool IsStringsOnly() const noexcept { return mStringsOnly; }
    DoubleConstantTable& Numbers() noexcept { return mNumbers; }
    const DoubleConstantTable& Numbers() const noexcept { return mNumbers; }
    ConstantTable& Strings() noexcept { return mStrings; }
    const ConstantTable& Strings() const noexcept { return mStrings; }

private:
    bool mStringsOnly;
    DoubleConstantTable mNumbers;
    ConstantTable mStrings;
};

// The tag "expression".
class Expression : public DeclarativeUI::Signals,
                   public DeclarativeUI::Slots,
                   public DeclarativeUI::ISmartComponentListener,
                   public DeclarativeUI::IViewControlled,
                   public DeclarativeUI::IGuiLoadedListener
{
public:
    enum ResultType : int32_t
    {
        kBool = 0,
        kInt = 1,
        kDouble = 2,
        kString = 3,
    };
    enum ParamType : int32_t
    {
        kNormVal = 0,
        kMappedVal = 1,
        kDataVal = 2,
    };
    struct ValueSignaled
    {
        double mNumber = 0.0;
        std::string mText;
        std::string mSource;
        std::string mSignal;
        ResultType mType = kInt;
    };
    struct BoundVariable
    {
        std::string mName;
        // The parameter id while the action is created, then the position in the parameter list.
        int64_t mParam = -1;
        ParamType mType = kNormVal;
    };

    // "bool", "int", "double" or "string"; anything else throws "[Expression] Invalid type <text>".
    static ResultType ParseResultType(std::string_view inText);

    static std::unique_ptr<Expression> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                              DeclarativeUI::SShared& ioShared);

    Expression(const std::string& inName, DeclarativeUI::SShared& ioShared, std::string inFormula, ResultType inType,
               const std::vector<uint32_t>& inParamIds);

    void onAllGUILoaded() override;
    void OnParamChanged(uint32_t inParamId) override;
    // Connects the signalled values to their sources; the final pass takes the pending ones and
    // refuses a source that still does not exist.
    void CreateSignalConnection(bool inFinalPass);
    // Evaluates, sends "Result" and feeds the dependents; a failure is logged and sends nothing.
    void Evaluate();

    const std::string& GetFormula() const noexcept { return mFormula; }
    ResultType GetResultType() const noexcept { return mType; }
    bool EvaluatesOnChange() const noexcept { return mEvaluateOnChange; }
    ExpressionVariables& GetVariables() noexcept { return mVariables; }
    const std::vector<std::pair<std::string, std::string>>& GetExpressionReferences() const noexcept
    {
        return mExpressionReferences;
    }

private:
    void RegisterValueSlots(const std::string& inName);
    void RefreshBoundVariables(uint32_t inParamId);
    // Stores a number as this expression keeps it: text in a string expression (plain digits for a
    // whole number), else the number.
    bool StoreNumber(const std::string& inName, double inValue, bool inWhole);
    bool StoreText(const std::string& inName, const std::string& inText);
    void EvaluateIfChanged(bool inChanged);
    // Whether following the expression references from inStart leads back to this one.
    bool ReachesThis(const std::string& inStart) const;

    std::string mFormula;
    ResultType mType;
    bool mEvaluateOnChange = true;
    std::vector<BoundVariable> mBound;
    std::unordered_map<std::string, ValueSignaled> mValues;
    std::unordered_map<std::string, ValueSignaled> mPending;
    ExpressionVariables mVariables;
    boost::signals2::signal<void(int)> mIntResult;
    boost::signals2::signal<void(double)> mDoubleResult;
    boost::signals2::signal<void(const std::string&)> mStringResult;
    std::vector<std::pair<std::string, std::string>> mExpressionReferences;
    DeclarativeUI::SShared& mShared;
    std::vector<std::pair<Expression*, std::string>> mDependents;

};

} // namespace Velmora::JuceVelmoraLib

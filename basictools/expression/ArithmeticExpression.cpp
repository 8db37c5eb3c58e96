#include "basictools/expression/ArithmeticExpression.h"

#include "basictools/CException.h"
#include "basictools/stlutils/Numbers.h"

#include "basictools/stlutils/SmallVector.h"

#include <cmath>
#include <string>

namespace Velmora {

namespace {

enum class Op
{
    Open, // "(" waiting for its ")"
    Plus,
    Minus,
    Not,
    Multiply,
    Divide,
    Modulo,
    Add,
    Subtract,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Equal,
    NotEqual,
    And,
    Or,
};

constexpr int kUnaryPrecedence = 7;

struct BinaryOperator
{
    std::string_view mText;
    Op mOp;
    int mPrecedence;
};

// Longer spellings first, so that "<=" is not read as "<".
constexpr BinaryOperator kSymbolOperators[] = {
    {"==", Op::Equal, 3}, {"!=", Op::NotEqual, 3}, {"<=", Op::LessEqual, 4}, {">=", Op::GreaterEqual, 4},
    {"&&", Op::And, 2},   {"||", Op::Or, 1},       {"<", Op::Less, 4},       {">", Op::Greater, 4},
    {"+", Op::Add, 5},    {"-", Op::Subtract, 5},  {"*", Op::Multiply, 6},   {"/", Op::Divide, 6},
    {"%", Op::Modulo, 6},
};

constexpr BinaryOperator kWordOperators[] = {
    {"eq", Op::Equal, 3},   {"ne", Op::NotEqual, 3},     {"lt", Op::Less, 4}, {"le", Op::LessEqual, 4},
    {"gt", Op::Greater, 4}, {"ge", Op::GreaterEqual, 4}, {"and", Op::And, 2}, {"or", Op::Or, 1},
};

struct Misspelling
{
    std::string_view mText;
    std::string_view mSuggestion;
};

// Two-character forms are tried before the known one-character operators ("<>" is not "<").
constexpr Misspelling kLongMisspellings[] = {{"=<", "<="}, {"=>", ">="}, {"<>", "!="}, {"=!", "!="}};
constexpr Misspelling kShortMisspellings[] = {{"=", "=="}, {"&", "&&"}, {"|", "||"}};

bool IsBlank(char inChar)
{
    return inChar == ' ' || inChar == '\t' || inChar == '\n' || inChar == '\r';
}

// A name runs up to a blank or one of these.
bool EndsName(char inChar)
{
    constexpr std::string_view kDelimiters = "!$%&()*+-/<=>\\{|";
    return IsBlank(inChar) || kDelimiters.find(inChar) != std::string_view::npos;
}

bool StartsName(char inChar)
{
    const auto c = static_cast<unsigned char>(inChar);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool StartsNumber(char inChar)
{
    return (inChar >= '0' && inChar <= '9') || inChar == '.';
}

double Truth(bool inValue)
{
    return inValue ? 1.0 : 0.0;
}

class Evaluator
{
public:
    Evaluator(std::string_view inText, const DoubleConstantTable& inConstants) : mText(inText), mConstants(inConstants)
    {
    }

    double Run()
    {
        bool expectOperand = true;
        while (true)
        {
            SkipBlanks();
            if (expectOperand)
            {
                expectOperand = ReadOperand();
                continue;
            }
            if (AtEnd())
                break;
            if (mText[mPos] == ')')
            {
                CloseParenthesis();
                continue;
            }
            ReadBinaryOperator();
            expectOperand = true;
        }
        while (!mOperators.empty())
        {
            if (mOperators.back().mOp == Op::Open)
                Fail("Mismatched parentheses", mOperators.back().mPos);
            Reduce();
        }
        return mValues.back();
    }

private:
    struct PendingOperator
    {
        Op mOp;
        int mPrecedence;
        size_t mPos;
    };

    [[noreturn]] void Fail(std::string_view inReason, size_t inPos) const
    {
        std::string message;
        message.reserve(inReason.size() + mText.size() * 2 + 20);
        message.append(inReason).append(" in expression:\n").append(mText).append("\n");
        message.append(inPos, ' ').append("^\n");
        VELMORA_THROW(std::move(message));
    }

    bool AtEnd() const { return mPos >= mText.size(); }

    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(mText[mPos]))
            ++mPos;
    }

    // Returns whether an operand is still expected (after a prefix operator or "(").
    bool ReadOperand()
    {
        if (AtEnd())
            Fail("Unexpected end", mPos);
        const char c = mText[mPos];
        switch (c)
        {
        case '+':
            mOperators.push_back({Op::Plus, kUnaryPrecedence, mPos++});
            return true;
        case '-':
            mOperators.push_back({Op::Minus, kUnaryPrecedence, mPos++});
            return true;
        case '!':
            mOperators.push_back({Op::Not, kUnaryPrecedence, mPos++});
            return true;
        case '(':
            mOperators.push_back({Op::Open, 0, mPos++});
            return true;
        case ')':
        case '*':
        case '/':
        case '%':
        case '<':
        case '>':
        case '=':
        case '&':
        case '|':
            Fail("Missing operand", mPos);
        default:
            break;
        }
        if (StartsNumber(c))
            mValues.push_back(ReadNumber());
        else if (c == '$' || StartsName(c))
            mValues.push_back(ReadConstant());
        else
            Fail("Unknown character or missing operator", mPos);
        return false;
    }

    double ReadNumber()
    {
        size_t length = 0;
        const NumberText<double> read = WholeNumber<double>::Leading(mText.substr(mPos), length);
        if (read.mError == NumberTextError::kOutOfRange)
            Fail("Number out of range", mPos);
        if (!read)
            Fail("Unknown character or missing operator", mPos);
        mPos += length;
        return read.mValue;
    }

    double ReadConstant()
    {
        const size_t start = mPos;
        std::string_view name;
        if (mText[mPos] == '$')
        {
            const size_t close = mText.find('}', mPos);
            if (mPos + 1 >= mText.size() || mText[mPos + 1] != '{' || close == std::string_view::npos)
                Fail("Unknown character or missing operator", start);
            name = mText.substr(mPos + 2, close - mPos - 2);
            mPos = close + 1;
        }
        else
        {
            name = ReadWord();
        }
        const auto found = mConstants.find(name);
        if (found == mConstants.end())
            Fail("Unknown constant: " + std::string(name), start);
        return found->second;
    }

    std::string_view ReadWord()
    {
        const size_t start = mPos;
        while (!AtEnd() && !EndsName(mText[mPos]))
            ++mPos;
        return mText.substr(start, mPos - start);
    }

    void CloseParenthesis()
    {
        while (!mOperators.empty() && mOperators.back().mOp != Op::Open)
            Reduce();
        if (mOperators.empty())
            Fail("Mismatched parentheses", mPos);
        mOperators.pop_back();
        ++mPos;
    }

    void ReadBinaryOperator()
    {
        const std::string_view rest = mText.substr(mPos);
        const size_t start = mPos;
        const BinaryOperator* found = nullptr;
        for (const auto& misspelling : kLongMisspellings)
            if (rest.starts_with(misspelling.mText))
                FailMisspelled(misspelling, start);
        for (const auto& candidate : kSymbolOperators)
        {
            if (rest.starts_with(candidate.mText))
            {
                found = &candidate;
                break;
            }
        }
        if (found == nullptr)
        {
            for (const auto& misspelling : kShortMisspellings)
                if (rest.starts_with(misspelling.mText))
                    FailMisspelled(misspelling, start);
            if (!StartsName(rest.front()))
                Fail("Unknown character or missing operator", start);
            const std::string_view word = ReadWord();
            for (const auto& candidate : kWordOperators)
                if (word == candidate.mText)
                    found = &candidate;
            if (found == nullptr)
                Fail("Unknown character or missing operator", start);
        }
        else
        {
            mPos += found->mText.size();
        }
        while (!mOperators.empty() && mOperators.back().mPrecedence >= found->mPrecedence)
            Reduce();
        mOperators.push_back({found->mOp, found->mPrecedence, start});
    }

    [[noreturn]] void FailMisspelled(const Misspelling& inMisspelling, size_t inPos) const
    {
        Fail("Unknown operator '" + std::string(inMisspelling.mText) + "', did you mean " +
                 std::string(inMisspelling.mSuggestion) + " ?",
             inPos);
    }

    void Reduce()
    {
        const PendingOperator pending = mOperators.back();
        mOperators.pop_back();
        const double right = mValues.back();
        if (pending.mPrecedence == kUnaryPrecedence)
        {
            mValues.back() = pending.mOp == Op::Minus ? -right : pending.mOp == Op::Not ? Truth(right == 0.0) : right;
            return;
        }
        mValues.pop_back();
        double& left = mValues.back();
        switch (pending.mOp)
        {
        case Op::Multiply:
            left *= right;
            break;
        case Op::Divide:
        case Op::Modulo:
            // A zero divisor would hand inf or NaN to callers that truncate to int.
            if (right == 0.0)
                Fail("Division by zero", pending.mPos);
            left = pending.mOp == Op::Divide ? left / right : std::fmod(left, right);
            break;
        case Op::Add:
            left += right;
            break;
        case Op::Subtract:
            left -= right;
            break;
        case Op::Less:
            left = Truth(left < right);
            break;
        case Op::LessEqual:
            left = Truth(left <= right);
            break;
        case Op::Greater:
            left = Truth(left > right);
            break;
        case Op::GreaterEqual:
            left = Truth(left >= right);
            break;
        case Op::Equal:
            left = Truth(left == right);
            break;
        case Op::NotEqual:
            left = Truth(left != right);
            break;
        case Op::And:
            left = Truth(left != 0.0 && right != 0.0);
            break;
        case Op::Or:
            left = Truth(left != 0.0 || right != 0.0);
            break;
        default:
            break;
        }
    }

    std::string_view mText;
    const DoubleConstantTable& mConstants;
    size_t mPos = 0;
    // Most expressions are a number or a short sum: their stacks stay off the heap.
    SmallVector<double, 8> mValues;
    SmallVector<PendingOperator, 8> mOperators;
};

} // namespace

double ArithmeticExpression::Evaluate(std::string_view inText, const DoubleConstantTable& inConstants)
{
    // Most expressions in our files are one number, perhaps negated: read at once, to the value the
    // evaluator gives it (a negation of a number is exact). Anything else is evaluated.
    const size_t numberAt = inText.starts_with('-') ? 1 : 0;
    if (numberAt < inText.size() && StartsNumber(inText[numberAt]))
    {
        double value = 0.0;
        if (ParseShortDecimal(inText, value))
            return value;
        if (const NumberText<double> read = WholeNumber<double>::Read(inText))
            return read.mValue;
    }
    return Evaluator(inText, inConstants).Run();
}

} // namespace Velmora

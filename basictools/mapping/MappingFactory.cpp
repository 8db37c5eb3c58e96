#include "basictools/mapping/MappingFactory.h"

#include "basictools/CException.h"
#include "basictools/stlutils/Numbers.h"

#include <string>
#include <utility>

namespace Velmora::MappingTools {

namespace {

constexpr int kHighestType = 16;

PotardMappingVariant CurveOfType(int inType, float inOrder, float inCenter)
{
    switch (inType)
    {
    case 2:
        return PotardMappingVariant(PolynomialPotardMapping(inOrder));
    case 3:
        return PotardMappingVariant(InversePolynomialPotardMapping(inOrder));
    case 4:
    case 8:
        return PotardMappingVariant(ExponentialPotardMapping(inOrder));
    case 5:
        return PotardMappingVariant(BipolarExponentialPotardMapping(inOrder));
    case 6:
        return PotardMappingVariant(BipolarPolynomialPotardMapping(inOrder));
    case 7:
        return PotardMappingVariant(BipolarVariableCenterInversePowerPotardMapping(inOrder, inCenter));
    case 9:
        return PotardMappingVariant(EnvelopeTimePotardMapping());
    case 10:
        return PotardMappingVariant(MixerTimePotardMapping());
    case 11:
        return PotardMappingVariant(MeterPotardMapping());
    case 12:
        return PotardMappingVariant(HarmonicPotardMapping(inOrder));
    case 13:
        return PotardMappingVariant(ReversePotardMapping());
    case 14:
        return PotardMappingVariant(PiecewiseLinearPotardMapping(inCenter));
    case 15:
        return PotardMappingVariant(InversePotardMapping(inOrder));
    case 16:
        return PotardMappingVariant(SemitoneToFrequencyPotardMapping());
    default:
        if (inType > kHighestType)
            VELMORA_THROW("Potard Mapping not found.");
        return PotardMappingVariant();
    }
}

struct TagWord
{
    std::string_view mWord;
    int mType;
};

constexpr TagWord kTagWords[] = {
    {"linear", 1},      {"poly", 2},          {"invpoly", 3},    {"exp", 4},        {"bipolarexp", 5},
    {"bipolarpoly", 6}, {"bipolarinvpow", 7}, {"envtime", 9},    {"mixertime", 10}, {"meter", 11},
    {"harmonic", 12},   {"reverse", 13},      {"piecewise", 14}, {"inverse", 15},   {"semitone2freq", 16},
};

struct ParsedTag
{
    int mType = 1;
    float mOrder = 1.0f;
    float mCenter = 0.5f;
};

class TagReader
{
public:
    explicit TagReader(std::string_view inTag) : mTag(inTag) {}

    ParsedTag Read()
    {
        ParsedTag parsed;
        SkipBlanks();
        const size_t start = mPos;
        while (mPos < mTag.size() && IsWordCharacter(mTag[mPos]))
            ++mPos;
        parsed.mType = TypeOfWord(mTag.substr(start, mPos - start));
        SkipBlanks();
        if (Accept('('))
        {
            parsed.mOrder = ReadNumber();
            if (Accept(','))
                parsed.mCenter = ReadNumber();
            if (!Accept(')'))
                Fail();
            SkipBlanks();
        }
        if (mPos != mTag.size())
            Fail();
        return parsed;
    }

private:
    [[noreturn]] void Fail() const { VELMORA_THROW("Not well formed mapping tag " + std::string(mTag)); }

    static bool IsWordCharacter(char inChar)
    {
        return (inChar >= 'a' && inChar <= 'z') || (inChar >= 'A' && inChar <= 'Z') || (inChar >= '0' && inChar <= '9');
    }

    int TypeOfWord(std::string_view inWord) const
    {
        for (const auto& word : kTagWords)
            if (word.mWord == inWord)
                return word.mType;
        Fail();
    }

    void SkipBlanks()
    {
        while (mPos < mTag.size() && (mTag[mPos] == ' ' || mTag[mPos] == '\t'))
            ++mPos;
    }

    bool Accept(char inChar)
    {
        SkipBlanks();
        if (mPos >= mTag.size() || mTag[mPos] != inChar)
            return false;
        ++mPos;
        return true;
    }

    float ReadNumber()
    {
        SkipBlanks();
        size_t length = 0;
        const NumberText<float> read = WholeNumber<float>::Leading(mTag.substr(mPos), length);
        if (!read)
            Fail();
        mPos += length;
        return read.mValue;
    }

    std::string_view mTag;
    size_t mPos = 0;
};

} // namespace

PotardMappingVariant CreatePotardMapping(int inType, int inPrecision, float inMin, float inMax, float inOrder,
                                         float inCenter)
{
    PotardMappingVariant mapping = CurveOfType(inType, inOrder, inCenter);
    if (inType == 0)
        mapping.SetRange(0.0f, 1.0f);
    else
        mapping.SetRange(inMin, inMax);
    mapping.SetPrecision(inPrecision, inPrecision);
    return mapping;
}

void CreatePotardMapping(PotardMappingVariant& outMapping, int inType, int inPrecision, float inMin, float inMax,
                         float inOrder, float inCenter)
{
    outMapping = CreatePotardMapping(inType, inPrecision, inMin, inMax, inOrder, inCenter);
}

PotardMappingVariant CreatePotardMappingFromTag(std::string_view inTag, int inPrecision, float inMin, float inMax)
{
    // The tag of most parameters, read thousands of times per contents file.
    if (inTag == kTagWords[0].mWord)
        return CreatePotardMapping(kTagWords[0].mType, inPrecision, inMin, inMax, ParsedTag().mOrder,
                                   ParsedTag().mCenter);
    const ParsedTag parsed = TagReader(inTag).Read();
    return CreatePotardMapping(parsed.mType, inPrecision, inMin, inMax, parsed.mOrder, parsed.mCenter);
}

void CreatePotardMappingFromTag(float inMin, float inMax, PotardMappingVariant& outMapping, std::string_view inTag,
                                int inPrecision)
{
    outMapping = CreatePotardMappingFromTag(inTag, inPrecision, inMin, inMax);
}

} // namespace Velmora::MappingTools

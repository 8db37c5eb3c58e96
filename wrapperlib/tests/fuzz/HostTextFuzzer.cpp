// Feeds arbitrary texts to the reader of a host's value texts (ParseHostValue), as a host passes what
// a user typed. The first byte picks the parameter (its mapping, unit and items); with its high bit
// set, the text up to the first newline is the unit instead. Reading must never crash; a value it
// gives is a normalised value, and with the parameter's own unit the text shown for it reads back as
// a value that shows the same text.

#include "Params/HostValueText.h"

#include "basictools/CLog.h"
#include "basictools/mapping/MappingFactory.h"

#include "FuzzCheck.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Velmora;
using namespace Velmora::WrapperLib;

struct Param
{
    MappingTools::PotardMappingVariant mMapping;
    std::string mUnit;
    const ItemList* mItems = nullptr;
};

const std::vector<Param>& Params()
{
    static const ItemList sItems{{"Sine", "Saw", "S\xC3\xA4gezahn", "", "1", "Noise"}, {0, 1, 2, 3, 4, 5}, true};
    static const std::vector<Param> sParams = []
    {
        using MappingTools::CreatePotardMappingFromTag;
        std::vector<Param> params;
        params.push_back({CreatePotardMappingFromTag("exp(6.9)", -1, 20.0f, 20000.0f), "Hz"});
        params.push_back({CreatePotardMappingFromTag("envtime", -1, 0.0f, 10.0f), "s"});
        params.push_back({CreatePotardMappingFromTag("envtime", -1, 0.0f, 10000.0f), "ms"});
        params.push_back({CreatePotardMappingFromTag("envtime", -1, 0.0f, 10.0f), "s-ms-prec-1-2"});
        params.push_back({CreatePotardMappingFromTag("exp", -1, 20.0f, 20000.0f), "Hz-kHz"});
        params.push_back({CreatePotardMappingFromTag("poly(2)", -1, 0.0f, 2.0f), "gain-dB"});
        params.push_back({CreatePotardMappingFromTag("linear", 1, -60.0f, 6.0f), "dB"});
        params.push_back({CreatePotardMappingFromTag("linear", -1, 20.0f, 20000.0f), ""});
        params.push_back({CreatePotardMappingFromTag("bipolarexp(3)", 2, -100.0f, 100.0f), "%"});
        params.push_back({CreatePotardMappingFromTag("semitone2freq", -1, 0.0f, 1.0f), "Hz"});
        params.push_back({CreatePotardMappingFromTag("harmonic(8)", -1, 0.0f, 1.0f), "x"});
        params.push_back({MappingTools::PotardMappingVariant(), "", &sItems});
        params.back().mMapping.SetFlipped(true);
        return params;
    }();
    return sParams;
}

std::string Shown(const Param& inParam, std::string_view inUnit, float inValue)
{
    return FormatHostValue(inParam.mItems, inParam.mMapping, inUnit, inValue).Joined();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    Params();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize == 0)
        return 0;
    const Param& param = Params()[inData[0] % Params().size()];
    std::string_view text(reinterpret_cast<const char*>(inData + 1), inSize - 1);
    std::string_view unit = param.mUnit;
    const bool ownUnit = (inData[0] & 0x80) == 0;
    if (!ownUnit)
    {
        const size_t newline = text.find('\n');
        unit = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    }
    const std::optional<float> value = ParseHostValue(param.mItems, param.mMapping, unit, text);
    if (!value)
        return 0;
    Fuzz::Check(*value >= 0.0f && *value <= 1.0f);
    const std::string shown = Shown(param, unit, *value);
    if (!ownUnit)
        return 0;
    const std::optional<float> again = ParseHostValue(param.mItems, param.mMapping, unit, shown);
    Fuzz::Check(again.has_value());
    Fuzz::Check(Shown(param, unit, *again) == shown);
    return 0;
}

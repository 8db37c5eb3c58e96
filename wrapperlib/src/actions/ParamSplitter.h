#pragma once

#include "actions/ActionFileParsingHelper.h"
#include "actions/IParamAction.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::DeclarativeUI {
class BasicShared;
}

namespace Velmora::WrapperLib {

class IActionController;

// Splits the item index of a discrete source parameter into bit fields that drive other parameters;
// a case declared with "merge" also writes its target's item index back into the source's bits.
class ParamSplitter : public IParamAction
{
public:
    struct BitRange
    {
        uint32_t mLow = 0;  // inclusive
        uint32_t mHigh = 0; // exclusive
        bool operator==(const BitRange&) const = default;
    };

    struct Case
    {
        ParamId mTarget = kNoParamId;
        std::string mValue;
        uint64_t mFixedValues = 0;
        uint64_t mFixedMask = 0;
        std::map<char, BitRange> mVariables;
        bool mMerge = false;
    };

    // The fixed bits and variables of a pattern of at most 32 characters, its first character standing
    // for the highest bit.
    static Case ParseBitPattern(std::string_view inPattern);

    static std::unique_ptr<ParamSplitter> Create(const rapidxml::xml_node<>& inElement,
                                                 const ParamNameResolver& inResolveName,
                                                 IActionController* inController, DeclarativeUI::BasicShared& ioShared);

    ParamSplitter(ParamId inSource, std::vector<Case> inCases, IActionController* inController);

    void ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource) override;

    ParamId GetSourceId() const noexcept { return mSource; }
    const std::vector<Case>& GetCases() const noexcept { return mCases; }
    ParamChangeSource GetOwnSource() const noexcept { return mOwnSource; }

private:
    void SplitSource(const ParamValue& inValue);
    void MergeTarget(ParamId inTarget, const ParamValue& inValue);

    ParamId mSource;
    std::vector<Case> mCases;
    IActionController* mController;
    bool mBusy = false;
    ParamChangeSource mOwnSource = 11;
};

} // namespace Velmora::WrapperLib

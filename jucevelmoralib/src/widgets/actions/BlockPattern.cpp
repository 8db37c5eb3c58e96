#include "jucevelmoralib/src/widgets/actions/BlockPattern.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/BlockPattern.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

size_t CountOf(std::string_view inText, std::string_view inWhat)
{
    size_t count = 0;
    for (size_t at = inText.find(inWhat); at != std::string_view::npos; at = inText.find(inWhat, at + inWhat.size()))
        ++count;
    return count;
}

// Removes the macro however the expansion leaves.
struct MacroScope
{
    DeclarativeUI::SShared& mShared;
    ~MacroScope() { mShared.GetStringConstants().erase(std::string(kBlockMacro)); }
};

} // namespace

std::string ExpandWithBlockIndex(DeclarativeUI::SShared& ioShared, std::string_view inText, char inIndex)
{
    MacroScope scope{ioShared};
    ioShared.GetStringConstants()[std::string(kBlockMacro)] = std::string(1, inIndex);
    return ioShared.BasicShared::SubstituteConstants(inText);
}

std::string ParamNameOf(DeclarativeUI::SShared& ioShared, uint32_t inParamId)
{
    auto* generator = ioShared.GetParameterControllerGenerator();
    if (generator == nullptr)
        return {};
    const auto controller = generator->CreateParameterController(inParamId, 0, nullptr);
    return controller != nullptr ? controller->GetName() : std::string();
}

BlockPattern ReadBlockPattern(DeclarativeUI::SShared& ioShared, const std::string& inTitle, std::string_view inPattern,
                              char inFirst, char inNext, bool inCheckFirst, std::string_view inOwner)
{
    const size_t count = CountOf(inPattern, kBlockMacro);
    if (count == 0)
        VELMORA_THROW_FILE(
            inTitle + ": block-start-param attribute MUST contain the BLOCK_IDX macro. It's required to compute the "
                      "block size.");
    if (count > 1)
        VELMORA_THROW_FILE(inTitle + ": block-start-param attribute must contain the BLOCK_IDX macro ONLY ONCE.");
    if (ioShared.GetStringConstants().contains(kBlockMacro))
        VELMORA_THROW_FILE(inTitle + ": macro BLOCK_IDX is already defined. Can't use " + std::string(inOwner) + " :(");
    const std::string name0 = ExpandWithBlockIndex(ioShared, inPattern, inFirst);
    const std::string name1 = ExpandWithBlockIndex(ioShared, inPattern, inNext);
    const std::string raw = ioShared.UsesDollarBraceSyntax()
                                ? SubstituteVariables(inPattern, ioShared.GetStringConstants())
                                : ResolveConstant(inPattern, ioShared.GetStringConstants());
    bool internal = false;
    const uint32_t first = DeclarativeUI::ResolveParamId(inTitle, ioShared, name0, internal);
    const uint32_t next = DeclarativeUI::ResolveParamId(inTitle, ioShared, name1, internal);
    if (next <= first || next == DeclarativeUI::SShared::kUnknownParamId)
        VELMORA_THROW_FILE(inTitle + ": bad parameter. '" + name0 + "' is greater than '" + name1 + "'");
    if (inCheckFirst)
    {
        const size_t at =
            raw.find(ioShared.UsesDollarBraceSyntax() ? std::string("${BLOCK_IDX}") : std::string(kBlockMacro));
        const std::string last = ParamNameOf(ioShared, next - 1);
        if (at == std::string::npos || at >= last.size() || last[at] != inFirst)
            VELMORA_THROW_FILE(inTitle + ": block-start-param '" + std::string(inPattern) +
                               "' is not the first param of the block. There's at least one parameter before: '" +
                               ParamNameOf(ioShared, first - 1) + "'");
    }
    return {first, next - first};
}

} // namespace Velmora::JuceVelmoraLib

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"

#include "basictools/CException.h"

#include <string>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/DeclarativeUI/BasicShared.cpp"

namespace Velmora::DeclarativeUI {

BasicShared::BasicShared() = default;
BasicShared::~BasicShared() = default;

std::string BasicShared::SubstituteConstants(std::string_view inText) const
{
    return mDollarBraceSyntax ? ExpandVariables(inText, mStringConstants) : ResolveConstant(inText, mStringConstants);
}

Signals* BasicShared::GetSignals(std::string_view) const
{
    return nullptr;
}

Slots* BasicShared::GetSlots(std::string_view) const
{
    return nullptr;
}

uint32_t BasicShared::ParseColour(std::string_view inText) const
{
    VELMORA_THROW_FILE("Colours can't be read in this description: " + std::string(inText));
}

const rapidxml::xml_node<char>* BasicShared::FindStyle(std::string_view inName) const
{
    VELMORA_THROW_FILE("Styles can't be read in this description: " + std::string(inName));
}

void BasicShared::SetSyntaxVersion(int32_t inVersion) noexcept
{
    mSyntaxVersion = inVersion;
    mDollarBraceSyntax = inVersion > 1;
}

} // namespace Velmora::DeclarativeUI

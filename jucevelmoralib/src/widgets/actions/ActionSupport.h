#pragma once

// Small readers and helpers the parameter-group actions share.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"

#include "basictools/CLog.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class AttributeReader;
class IPresetManager;
class IUndoSystem;

namespace ActionSupport {

// The parameter list of an action node: the listed parameters, else the single one.
std::vector<uint32_t> ParamIdsOf(const DeclarativeUI::SParameterAttribute& inAttributes);
// A plain decimal attribute of the node itself (no constants, no style); the default when absent
// or not a number.
int64_t PlainInteger(const AttributeReader& inReader, std::string_view inName, int64_t inDefault);
// On only when the plain integer is exactly 1.
bool PlainFlag(const AttributeReader& inReader, std::string_view inName);
// A required attribute of the node itself, as written; its absence throws the required-attribute
// error located at the given source and line.
std::string RequiredText(const rapidxml::xml_node<>& inNode, const char* inName, std::string_view inSource, int inLine);
// The first "@" replaced by the number.
std::string ReplaceFirstAt(std::string inText, int64_t inNumber);
// The history of the preset manager, or null.
IUndoSystem* UndoOf(IPresetManager* inPresetManager);

// Undo changes outlive the editor that recorded them: they hold this token and answer false once
// the action that made them cleared it.
using AliveToken = std::shared_ptr<bool>;
inline AliveToken MakeAliveToken()
{
    return std::make_shared<bool>(true);
}
inline bool IsAlive(const AliveToken& inToken)
{
    return inToken != nullptr && *inToken;
}

} // namespace ActionSupport
} // namespace Velmora::JuceVelmoraLib

#pragma once

// The named shader programs of a rendering context ("shaders/<name>/vertex.glsl", "fragment.glsl"
// in the resource folders), built on first use on the render thread and kept until released.

#include "jucevelmoralib/src/DeclarativeUI/VelmoraContext.h"

#include <string>

namespace Velmora::JuceVelmoraLib {

// Selects the program ("common/Default" is the fixed pipeline), building it on first use. Compile
// and link errors are logged ("gui", error); the program is selected all the same.
void LoadOpenGLShaderProgram(VelmoraContext& ioContext, const std::string& inName);
// The OpenGL id of a cached program; 0 when there is none.
unsigned int GetShaderProgramId(const VelmoraContext& inContext, const std::string& inName);
// Deletes every cached program of the context (the current name stays).
void ReleaseShaderPrograms(VelmoraContext& ioContext);
// Scissor and viewport from the stacks; nothing while either is empty.
void ApplyClipAndViewport(const VelmoraContext& inContext);
std::string GetShaderFilePath(const std::string& inProgram, const std::string& inFile);

} // namespace Velmora::JuceVelmoraLib

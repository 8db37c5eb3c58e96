#pragma once

// The named shader programs of a rendering context ("shaders/<name>/vertex.glsl", "fragment.glsl"
// in the resource folders), built on first use on the render thread and kept until released.

#include "jucevelmoralib/src/declarative/VelmoraContext.h"

#include <string>

namespace Velmora::JuceVelmoraLib {

// Selects the program ("common/Default" is the fixed pipeline), building it on first use. A program
// that does not compile or link is logged once ("gui", error) and leaves the fixed pipeline on.
void LoadOpenGLShaderProgram(VelmoraContext& ioContext, const std::string& inName);
// The OpenGL id of a built program; 0 when there is none or it did not compile or link.
unsigned int GetShaderProgramId(const VelmoraContext& inContext, const std::string& inName);
// Deletes every cached program of the context (the current name stays).
void ReleaseShaderPrograms(VelmoraContext& ioContext);
// Scissor and viewport from the stacks; nothing while either is empty.
void ApplyClipAndViewport(const VelmoraContext& inContext);
std::string GetShaderFilePath(const std::string& inProgram, const std::string& inFile);

} // namespace Velmora::JuceVelmoraLib

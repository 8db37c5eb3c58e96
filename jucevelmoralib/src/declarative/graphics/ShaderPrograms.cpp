#include "jucevelmoralib/src/declarative/graphics/ShaderPrograms.h"

#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"

#include <juce_opengl/juce_opengl.h>

#include <map>
#include <mutex>
#include <memory>

namespace Velmora::JuceVelmoraLib {

namespace {

using Programs = std::map<std::string, std::unique_ptr<juce::OpenGLShaderProgram>>;

// The caches by context, kept beside the contexts. Each context's programs are used by its own
// render thread only; the map is shared by every context, hence the lock.
std::map<const VelmoraContext*, Programs>& Caches()
{
    static std::map<const VelmoraContext*, Programs> caches;
    return caches;
}

std::mutex gCachesMutex;

// Empty for a path the toolkit cannot name: the program then fails to build, and says so.
juce::String ReadSource(const std::string& inPath)
{
    const std::optional<juce::File> file = ToJuceFile(inPath);
    if (!file)
        return {};
    const juce::StringArray lines = juce::StringArray::fromLines(file->loadFileAsString());
    return lines.joinIntoString("\n");
}

} // namespace

std::string GetShaderFilePath(const std::string& inProgram, const std::string& inFile)
{
    const std::string relative = "shaders/" + inProgram + "/" + inFile;
    std::string folder;
    Resources::GetInstance().FindFileInSearchPaths(relative, folder, true);
    if (folder.empty())
        return relative;
    return folder + (folder.back() == '/' ? "" : "/") + relative;
}

void LoadOpenGLShaderProgram(VelmoraContext& ioContext, const std::string& inName)
{
    if (inName.empty() || inName == ioContext.mCurrentShaderProgram)
        return;
    if (inName == "common/Default")
    {
        GL().UseProgram(0);
        ioContext.mCurrentShaderProgram = inName;
        return;
    }
    const std::lock_guard lock(gCachesMutex);
    Programs& programs = Caches()[&ioContext];
    auto found = programs.find(inName);
    if (found == programs.end())
    {
        const juce::OpenGLContext* current = juce::OpenGLContext::getCurrentContext();
        if (current == nullptr)
            return; // nothing can be built outside a render pass
        auto program = std::make_unique<juce::OpenGLShaderProgram>(*current);
        bool built = program->addShader(juce::OpenGLHelpers::translateVertexShaderToV3(
                                            ReadSource(GetShaderFilePath(inName, "vertex.glsl"))),
                                        juce::gl::GL_VERTEX_SHADER) &&
                     program->addShader(juce::OpenGLHelpers::translateFragmentShaderToV3(
                                            ReadSource(GetShaderFilePath(inName, "fragment.glsl"))),
                                        juce::gl::GL_FRAGMENT_SHADER);
        if (built)
        {
            // The drawing code's glVertex calls feed attribute 0: core-dialect shaders, which have no
            // gl_Vertex, read the corners through "position" there.
            juce::gl::glBindAttribLocation(program->getProgramID(), 0, "position");
            built = program->link();
        }
        if (!built)
        {
            // Kept as missing, so that it is neither rebuilt every frame nor reported as built.
            VLOG("gui", CLog::kError, "Shader program ", inName, ": ", program->getLastError().toStdString());
            program.reset();
        }
        found = programs.emplace(inName, std::move(program)).first;
    }
    GL().UseProgram(found->second != nullptr ? found->second->getProgramID() : 0);
    ioContext.mCurrentShaderProgram = inName;
}

unsigned int GetShaderProgramId(const VelmoraContext& inContext, const std::string& inName)
{
    const std::lock_guard lock(gCachesMutex);
    const auto cache = Caches().find(&inContext);
    if (cache == Caches().end())
        return 0;
    const auto program = cache->second.find(inName);
    return program == cache->second.end() || program->second == nullptr ? 0 : program->second->getProgramID();
}

void ReleaseShaderPrograms(VelmoraContext& ioContext)
{
    // juce::OpenGLShaderProgram deletes its program object with glDeleteProgram.
    const std::lock_guard lock(gCachesMutex);
    Caches().erase(&ioContext);
}

void ApplyClipAndViewport(const VelmoraContext& inContext)
{
    inContext.ApplyScissorAndViewport();
}

} // namespace Velmora::JuceVelmoraLib

#include "jucevelmoralib/tests/declarative/GLRecorder.h"

#include <cassert>
#include <sstream>

namespace Velmora::Testing {

namespace {

GLRecorder* gCurrent = nullptr;

template <class... Args> void Record(const char* inName, Args... inArgs)
{
    std::ostringstream text;
    text << inName << '(';
    [[maybe_unused]] const char* separator = "";
    ((text << separator << inArgs, separator = ","), ...);
    text << ')';
    GLRecorder::Current().Add(text.str());
}

std::string UniformName(int inLocation)
{
    const auto& names = GLRecorder::Current().mUniformNames;
    return inLocation >= 0 && size_t(inLocation) < names.size() ? names[size_t(inLocation)] : "?";
}

const JuceVelmoraLib::GLFunctions kRecorder{
    [](unsigned int c) { Record("Enable", c); },
    [](unsigned int c) { Record("Disable", c); },
    [](unsigned int m) { Record("Clear", m); },
    [](float r, float g, float b, float a) { Record("ClearColor", r, g, b, a); },
    [](int x, int y, int w, int h) { Record("Scissor", x, y, w, h); },
    [](int x, int y, int w, int h) { Record("Viewport", x, y, w, h); },
    [](unsigned int m) { Record("MatrixMode", m); },
    [] { Record("PushMatrix"); },
    [] { Record("PopMatrix"); },
    [] { Record("LoadIdentity"); },
    [](float x, float y, float z) { Record("Translatef", x, y, z); },
    [](float a, float x, float y, float z) { Record("Rotatef", a, x, y, z); },
    [](double l, double r, double b, double t, double n, double f) { Record("Ortho", l, r, b, t, n, f); },
    [](unsigned int a, unsigned int b, unsigned int c, unsigned int d) { Record("BlendFuncSeparate", a, b, c, d); },
    [](float r, float g, float b, float a) { Record("Color4f", r, g, b, a); },
    [](float a, float b, float c, float d) { Record("Rectf", a, b, c, d); },
    [](unsigned int n, int v) { Record("PixelStorei", n, v); },
    [](int x, int y, int w, int h, unsigned int f, unsigned int t, void*) { Record("ReadPixels", x, y, w, h, f, t); },
    [](float w) { Record("LineWidth", w); },
    [](unsigned int m) { Record("Begin", m); },
    [] { Record("End"); },
    [](float x, float y) { Record("Vertex2f", x, y); },
    [](float s, float t) { Record("TexCoord2f", s, t); },
    [](unsigned int p) { Record("UseProgram", p); },
    [](unsigned int, const char* n)
    {
        auto& names = GLRecorder::Current().mUniformNames;
        names.emplace_back(n);
        return static_cast<int>(names.size()) - 1;
    },
    [](int l, float v) { Record("Uniform1f", UniformName(l), v); },
    [](int l, float x, float y) { Record("Uniform2f", UniformName(l), x, y); },
    [](int l, float x, float y, float z, float w) { Record("Uniform4f", UniformName(l), x, y, z, w); },
    [](unsigned int f, int r, unsigned int m) { Record("StencilFunc", f, r, m); },
    [](unsigned int a, unsigned int b, unsigned int c) { Record("StencilOp", a, b, c); },
    [](unsigned int m) { Record("StencilMask", m); },
    [](unsigned char r, unsigned char g, unsigned char b, unsigned char a)
    { Record("ColorMask", int(r), int(g), int(b), int(a)); },
    [](unsigned int n)
    {
        Record("GetString", n);
        return reinterpret_cast<const unsigned char*>(GLRecorder::Current().mVersion);
    },
    [](unsigned int a) { Record("EnableClientState", a); },
    [](unsigned int a) { Record("DisableClientState", a); },
    [](int size, unsigned int, int stride, const void* data)
    {
        auto& recorder = GLRecorder::Current();
        recorder.mVertexPointer = static_cast<const float*>(data);
        recorder.mVertexStride = stride == 0 ? size : stride / int(sizeof(float));
    },
    [](unsigned int mode, int first, int count)
    {
        Record("DrawArrays", mode, first, count);
        auto& recorder = GLRecorder::Current();
        std::vector<float> vertices;
        for (int i = first; i < first + count && recorder.mVertexPointer != nullptr; ++i)
        {
            vertices.push_back(recorder.mVertexPointer[i * recorder.mVertexStride]);
            vertices.push_back(recorder.mVertexPointer[i * recorder.mVertexStride + 1]);
        }
        recorder.mDrawnVertices.push_back(std::move(vertices));
    },
    []
    {
        auto& errors = GLRecorder::Current().mErrors;
        if (errors.empty())
            return 0u;
        const unsigned int error = errors.front();
        errors.erase(errors.begin());
        return error;
    },
    // A single value is shown after the count.
    [](int l, int count, const float* v)
    {
        if (count == 1 && v != nullptr)
            Record("Uniform1fv", UniformName(l), count, v[0]);
        else
            Record("Uniform1fv", UniformName(l), count);
    },
    [](int l, int v) { Record("Uniform1i", UniformName(l), v); },
    [](int v) { Record("ClearStencil", v); },
    [](unsigned int target, unsigned int texture) { Record("BindTexture", target, texture); },
    [](unsigned int unit) { Record("ActiveTexture", unit); },
    [](int n, unsigned int* ids)
    {
        for (int i = 0; i < n; ++i)
            Record("GenTextures", ids[i] = GLRecorder::Current().mNextName++);
    },
    [](int n, const unsigned int* ids)
    {
        for (int i = 0; i < n; ++i)
            Record("DeleteTextures", ids[i]);
    },
    [](unsigned int target, unsigned int name, int value) { Record("TexParameteri", target, name, value); },
    [](unsigned int target, int level, int internal, int w, int h, int border, unsigned int format, unsigned int type,
       const void* data)
    { Record("TexImage2D", target, level, internal, w, h, border, format, type, data == nullptr ? "null" : "data"); },
    [](int n, unsigned int* ids)
    {
        for (int i = 0; i < n; ++i)
            Record("GenFramebuffers", ids[i] = GLRecorder::Current().mNextName++);
    },
    [](int n, const unsigned int* ids)
    {
        for (int i = 0; i < n; ++i)
            Record("DeleteFramebuffers", ids[i]);
    },
    [](unsigned int target, unsigned int id) { Record("BindFramebuffer", target, id); },
    [](unsigned int target, unsigned int attachment, unsigned int textureTarget, unsigned int texture, int level)
    { Record("FramebufferTexture2D", target, attachment, textureTarget, texture, level); },
    [](unsigned int target)
    {
        Record("CheckFramebufferStatus", target);
        return GLRecorder::Current().mFramebufferStatus;
    },
    [](unsigned int mask) { Record("PushAttrib", mask); },
    [] { Record("PopAttrib"); },
    [] { return GLRecorder::Current().mContextActive; },
    [](unsigned int n, int* values)
    {
        Record("GetIntegerv", n);
        *values =
            n == 0x8CA6 /* GL_FRAMEBUFFER_BINDING */ ? static_cast<int>(GLRecorder::Current().mFramebufferBinding) : 0;
    },
};

} // namespace

GLRecorder::GLRecorder() : mScope(kRecorder)
{
    assert(gCurrent == nullptr);
    gCurrent = this;
}

GLRecorder::~GLRecorder()
{
    gCurrent = nullptr;
}

GLRecorder& GLRecorder::Current()
{
    return *gCurrent;
}

std::vector<std::string> GLRecorder::CallsStartingWith(const std::string& inPrefix) const
{
    std::vector<std::string> found;
    for (const auto& call : mCalls)
        if (call.rfind(inPrefix, 0) == 0)
            found.push_back(call);
    return found;
}

} // namespace Velmora::Testing

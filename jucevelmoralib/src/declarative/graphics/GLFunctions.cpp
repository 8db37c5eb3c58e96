#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>

namespace Velmora::JuceVelmoraLib {

namespace {

using namespace juce::gl;

// The toolkit's entries are pointers loaded when a context is created; each call reads the pointer
// at call time.
const GLFunctions kToolkit{
    [](unsigned int c) { glEnable(c); },
    [](unsigned int c) { glDisable(c); },
    [](unsigned int m) { glClear(m); },
    [](float r, float g, float b, float a) { glClearColor(r, g, b, a); },
    [](int x, int y, int w, int h) { glScissor(x, y, w, h); },
    [](int x, int y, int w, int h) { glViewport(x, y, w, h); },
    [](unsigned int m) { glMatrixMode(m); },
    [] { glPushMatrix(); },
    [] { glPopMatrix(); },
    [] { glLoadIdentity(); },
    [](float x, float y, float z) { glTranslatef(x, y, z); },
    [](float a, float x, float y, float z) { glRotatef(a, x, y, z); },
    [](double l, double r, double b, double t, double n, double f) { glOrtho(l, r, b, t, n, f); },
    [](unsigned int a, unsigned int b, unsigned int c, unsigned int d) { glBlendFuncSeparate(a, b, c, d); },
    [](float r, float g, float b, float a) { glColor4f(r, g, b, a); },
    [](float a, float b, float c, float d) { glRectf(a, b, c, d); },
    [](unsigned int n, int v) { glPixelStorei(n, v); },
    [](int x, int y, int w, int h, unsigned int f, unsigned int t, void* p) { glReadPixels(x, y, w, h, f, t, p); },
    [](float w) { glLineWidth(w); },
    [](unsigned int m) { glBegin(m); },
    [] { glEnd(); },
    [](float x, float y) { glVertex2f(x, y); },
    [](float s, float t) { glTexCoord2f(s, t); },
    [](unsigned int p) { glUseProgram(p); },
    [](unsigned int p, const char* n) { return static_cast<int>(glGetUniformLocation(p, n)); },
    [](int l, float v) { glUniform1f(l, v); },
    [](int l, float x, float y) { glUniform2f(l, x, y); },
    [](int l, float x, float y, float z, float w) { glUniform4f(l, x, y, z, w); },
    [](unsigned int f, int r, unsigned int m) { glStencilFunc(f, r, m); },
    [](unsigned int a, unsigned int b, unsigned int c) { glStencilOp(a, b, c); },
    [](unsigned int m) { glStencilMask(m); },
    [](unsigned char r, unsigned char g, unsigned char b, unsigned char a) { glColorMask(r, g, b, a); },
    [](unsigned int n) { return static_cast<const unsigned char*>(glGetString(n)); },
    [](unsigned int a) { glEnableClientState(a); },
    [](unsigned int a) { glDisableClientState(a); },
    [](int size, unsigned int type, int stride, const void* data) { glVertexPointer(size, type, stride, data); },
    [](unsigned int mode, int first, int count) { glDrawArrays(mode, first, count); },
    [] { return static_cast<unsigned int>(glGetError()); },
    [](int l, int count, const float* values) { glUniform1fv(l, count, values); },
    [](int l, int v) { glUniform1i(l, v); },
    [](int v) { glClearStencil(v); },
    [](unsigned int target, unsigned int texture) { glBindTexture(target, texture); },
    [](unsigned int unit) { glActiveTexture(unit); },
    [](int n, unsigned int* ids) { glGenTextures(n, ids); },
    [](int n, const unsigned int* ids) { glDeleteTextures(n, ids); },
    [](unsigned int target, unsigned int name, int value) { glTexParameteri(target, name, value); },
    [](unsigned int target, int level, int internal, int w, int h, int border, unsigned int format, unsigned int type,
       const void* data) { glTexImage2D(target, level, internal, w, h, border, format, type, data); },
    [](int n, unsigned int* ids) { glGenFramebuffers(n, ids); },
    [](int n, const unsigned int* ids) { glDeleteFramebuffers(n, ids); },
    [](unsigned int target, unsigned int id) { glBindFramebuffer(target, id); },
    [](unsigned int target, unsigned int attachment, unsigned int textureTarget, unsigned int texture, int level) {
        glFramebufferTexture2D(target, attachment, textureTarget, texture, level);
    },
    [](unsigned int target) { return static_cast<unsigned int>(glCheckFramebufferStatus(target)); },
    [](unsigned int mask) { glPushAttrib(mask); },
    [] { glPopAttrib(); },
    [] { return juce::OpenGLHelpers::isContextActive(); },
    [](unsigned int n, int* values) { glGetIntegerv(n, values); },
};

std::atomic<const GLFunctions*> gTable{&kToolkit};

} // namespace

const GLFunctions& GL() noexcept
{
    return *gTable.load(std::memory_order_acquire);
}

const GLFunctions& ToolkitGLFunctions() noexcept
{
    return kToolkit;
}

ScopedGLFunctions::ScopedGLFunctions(const GLFunctions& inTable) noexcept
    : mPrevious(gTable.exchange(&inTable, std::memory_order_acq_rel))
{
}

ScopedGLFunctions::~ScopedGLFunctions()
{
    gTable.store(mPrevious, std::memory_order_release);
}

} // namespace Velmora::JuceVelmoraLib

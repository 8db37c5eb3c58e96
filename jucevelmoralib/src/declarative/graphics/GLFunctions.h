#pragma once

// The OpenGL calls the component tree's renderer makes, behind a table of function pointers. The
// default table calls the toolkit's OpenGL functions, which only exist while a context is current;
// tests install a recorder instead, so the walk and the drawing helpers run without a driver.

#include <cstdint>

namespace Velmora::JuceVelmoraLib {

struct GLFunctions
{
    void (*Enable)(unsigned int inCap);
    void (*Disable)(unsigned int inCap);
    void (*Clear)(unsigned int inMask);
    void (*ClearColor)(float inR, float inG, float inB, float inA);
    void (*Scissor)(int inX, int inY, int inW, int inH);
    void (*Viewport)(int inX, int inY, int inW, int inH);
    void (*MatrixMode)(unsigned int inMode);
    void (*PushMatrix)();
    void (*PopMatrix)();
    void (*LoadIdentity)();
    void (*Translatef)(float inX, float inY, float inZ);
    void (*Rotatef)(float inAngle, float inX, float inY, float inZ);
    void (*Ortho)(double inLeft, double inRight, double inBottom, double inTop, double inNear, double inFar);
    void (*BlendFuncSeparate)(unsigned int inSrcRgb, unsigned int inDstRgb, unsigned int inSrcAlpha,
                              unsigned int inDstAlpha);
    void (*Color4f)(float inR, float inG, float inB, float inA);
    void (*Rectf)(float inX1, float inY1, float inX2, float inY2);
    void (*PixelStorei)(unsigned int inName, int inValue);
    void (*ReadPixels)(int inX, int inY, int inW, int inH, unsigned int inFormat, unsigned int inType, void* outPixels);
    void (*LineWidth)(float inWidth);
    void (*Begin)(unsigned int inMode);
    void (*End)();
    void (*Vertex2f)(float inX, float inY);
    void (*TexCoord2f)(float inS, float inT);
    void (*UseProgram)(unsigned int inProgram);
    int (*GetUniformLocation)(unsigned int inProgram, const char* inName);
    void (*Uniform1f)(int inLocation, float inValue);
    void (*Uniform2f)(int inLocation, float inX, float inY);
    void (*Uniform4f)(int inLocation, float inX, float inY, float inZ, float inW);
    void (*StencilFunc)(unsigned int inFunc, int inRef, unsigned int inMask);
    void (*StencilOp)(unsigned int inFail, unsigned int inZFail, unsigned int inZPass);
    void (*StencilMask)(unsigned int inMask);
    void (*ColorMask)(unsigned char inR, unsigned char inG, unsigned char inB, unsigned char inA);
    const unsigned char* (*GetString)(unsigned int inName);
    void (*EnableClientState)(unsigned int inArray);
    void (*DisableClientState)(unsigned int inArray);
    void (*VertexPointer)(int inSize, unsigned int inType, int inStride, const void* inData);
    void (*DrawArrays)(unsigned int inMode, int inFirst, int inCount);
    unsigned int (*GetError)();
    void (*Uniform1fv)(int inLocation, int inCount, const float* inValues);
    void (*Uniform1i)(int inLocation, int inValue);
    void (*ClearStencil)(int inValue);
    void (*BindTexture)(unsigned int inTarget, unsigned int inTexture);
    void (*ActiveTexture)(unsigned int inUnit);
    void (*GenTextures)(int inCount, unsigned int* outTextures);
    void (*DeleteTextures)(int inCount, const unsigned int* inTextures);
    void (*TexParameteri)(unsigned int inTarget, unsigned int inName, int inValue);
    void (*TexImage2D)(unsigned int inTarget, int inLevel, int inInternalFormat, int inW, int inH, int inBorder,
                       unsigned int inFormat, unsigned int inType, const void* inData);
    void (*GenFramebuffers)(int inCount, unsigned int* outFrameBuffers);
    void (*DeleteFramebuffers)(int inCount, const unsigned int* inFrameBuffers);
    void (*BindFramebuffer)(unsigned int inTarget, unsigned int inFrameBuffer);
    void (*FramebufferTexture2D)(unsigned int inTarget, unsigned int inAttachment, unsigned int inTextureTarget,
                                 unsigned int inTexture, int inLevel);
    unsigned int (*CheckFramebufferStatus)(unsigned int inTarget);
    void (*PushAttrib)(unsigned int inMask);
    void (*PopAttrib)();
    // Whether a context is current on this thread: OpenGL objects can only be deleted then.
    bool (*IsContextActive)();
    void (*GetIntegerv)(unsigned int inName, int* outValues);
};

// The table in force: the toolkit's functions unless a test installed another.
const GLFunctions& GL() noexcept;
// The toolkit's functions.
const GLFunctions& ToolkitGLFunctions() noexcept;

// Installs a table for the scope (tests); the previous one comes back at its end.
class ScopedGLFunctions
{
public:
    explicit ScopedGLFunctions(const GLFunctions& inTable) noexcept;
    ~ScopedGLFunctions();
    ScopedGLFunctions(const ScopedGLFunctions&) = delete;
    ScopedGLFunctions& operator=(const ScopedGLFunctions&) = delete;

private:
    const GLFunctions* mPrevious;
};

} // namespace Velmora::JuceVelmoraLib

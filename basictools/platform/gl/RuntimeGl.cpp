// libGL, loaded by name the first time the editor calls into it: a process that never shows an
// OpenGL view (a host that only plays, the first instance of a process) maps neither libGL nor the
// X11 libraries it needs, which took about 1.6 ms of the module's opening.
//
// JUCE calls the OpenGL 1.1 and GLX functions directly and takes their addresses; each of them is
// defined here as a jump through its own slot. A slot first holds the function's resolver, which
// saves the arguments as they came, finds the library's function, stores it in the slot and jumps
// to it: no signature is needed, and every later call costs one indirect jump. A function the
// system cannot give answers 0 (a null context, no configuration), which JUCE takes for a failure
// to make an OpenGL context: the editor then paints in software.

#include <dlfcn.h>

#include <atomic>

// Every OpenGL function that JUCE calls without asking glXGetProcAddress first.
#define VELMORA_GL_FUNCTIONS(X)                                                                                        \
    X(glAccum)                                                                                                         \
    X(glAlphaFunc)                                                                                                     \
    X(glAreTexturesResident)                                                                                           \
    X(glArrayElement)                                                                                                  \
    X(glBegin)                                                                                                         \
    X(glBindTexture)                                                                                                   \
    X(glBitmap)                                                                                                        \
    X(glBlendFunc)                                                                                                     \
    X(glCallList)                                                                                                      \
    X(glCallLists)                                                                                                     \
    X(glClear)                                                                                                         \
    X(glClearAccum)                                                                                                    \
    X(glClearColor)                                                                                                    \
    X(glClearDepth)                                                                                                    \
    X(glClearIndex)                                                                                                    \
    X(glClearStencil)                                                                                                  \
    X(glClipPlane)                                                                                                     \
    X(glColor3b)                                                                                                       \
    X(glColor3bv)                                                                                                      \
    X(glColor3d)                                                                                                       \
    X(glColor3dv)                                                                                                      \
    X(glColor3f)                                                                                                       \
    X(glColor3fv)                                                                                                      \
    X(glColor3i)                                                                                                       \
    X(glColor3iv)                                                                                                      \
    X(glColor3s)                                                                                                       \
    X(glColor3sv)                                                                                                      \
    X(glColor3ub)                                                                                                      \
    X(glColor3ubv)                                                                                                     \
    X(glColor3ui)                                                                                                      \
    X(glColor3uiv)                                                                                                     \
    X(glColor3us)                                                                                                      \
    X(glColor3usv)                                                                                                     \
    X(glColor4b)                                                                                                       \
    X(glColor4bv)                                                                                                      \
    X(glColor4d)                                                                                                       \
    X(glColor4dv)                                                                                                      \
    X(glColor4f)                                                                                                       \
    X(glColor4fv)                                                                                                      \
    X(glColor4i)                                                                                                       \
    X(glColor4iv)                                                                                                      \
    X(glColor4s)                                                                                                       \
    X(glColor4sv)                                                                                                      \
    X(glColor4ub)                                                                                                      \
    X(glColor4ubv)                                                                                                     \
    X(glColor4ui)                                                                                                      \
    X(glColor4uiv)                                                                                                     \
    X(glColor4us)                                                                                                      \
    X(glColor4usv)                                                                                                     \
    X(glColorMask)                                                                                                     \
    X(glColorMaterial)                                                                                                 \
    X(glColorPointer)                                                                                                  \
    X(glCopyPixels)                                                                                                    \
    X(glCopyTexImage1D)                                                                                                \
    X(glCopyTexImage2D)                                                                                                \
    X(glCopyTexSubImage1D)                                                                                             \
    X(glCopyTexSubImage2D)                                                                                             \
    X(glCullFace)                                                                                                      \
    X(glDeleteLists)                                                                                                   \
    X(glDeleteTextures)                                                                                                \
    X(glDepthFunc)                                                                                                     \
    X(glDepthMask)                                                                                                     \
    X(glDepthRange)                                                                                                    \
    X(glDisable)                                                                                                       \
    X(glDisableClientState)                                                                                            \
    X(glDrawArrays)                                                                                                    \
    X(glDrawBuffer)                                                                                                    \
    X(glDrawElements)                                                                                                  \
    X(glDrawPixels)                                                                                                    \
    X(glEdgeFlag)                                                                                                      \
    X(glEdgeFlagPointer)                                                                                               \
    X(glEdgeFlagv)                                                                                                     \
    X(glEnable)                                                                                                        \
    X(glEnableClientState)                                                                                             \
    X(glEnd)                                                                                                           \
    X(glEndList)                                                                                                       \
    X(glEvalCoord1d)                                                                                                   \
    X(glEvalCoord1dv)                                                                                                  \
    X(glEvalCoord1f)                                                                                                   \
    X(glEvalCoord1fv)                                                                                                  \
    X(glEvalCoord2d)                                                                                                   \
    X(glEvalCoord2dv)                                                                                                  \
    X(glEvalCoord2f)                                                                                                   \
    X(glEvalCoord2fv)                                                                                                  \
    X(glEvalMesh1)                                                                                                     \
    X(glEvalMesh2)                                                                                                     \
    X(glEvalPoint1)                                                                                                    \
    X(glEvalPoint2)                                                                                                    \
    X(glFeedbackBuffer)                                                                                                \
    X(glFinish)                                                                                                        \
    X(glFlush)                                                                                                         \
    X(glFogf)                                                                                                          \
    X(glFogfv)                                                                                                         \
    X(glFogi)                                                                                                          \
    X(glFogiv)                                                                                                         \
    X(glFrontFace)                                                                                                     \
    X(glFrustum)                                                                                                       \
    X(glGenLists)                                                                                                      \
    X(glGenTextures)                                                                                                   \
    X(glGetBooleanv)                                                                                                   \
    X(glGetClipPlane)                                                                                                  \
    X(glGetDoublev)                                                                                                    \
    X(glGetError)                                                                                                      \
    X(glGetFloatv)                                                                                                     \
    X(glGetIntegerv)                                                                                                   \
    X(glGetLightfv)                                                                                                    \
    X(glGetLightiv)                                                                                                    \
    X(glGetMapdv)                                                                                                      \
    X(glGetMapfv)                                                                                                      \
    X(glGetMapiv)                                                                                                      \
    X(glGetMaterialfv)                                                                                                 \
    X(glGetMaterialiv)                                                                                                 \
    X(glGetPixelMapfv)                                                                                                 \
    X(glGetPixelMapuiv)                                                                                                \
    X(glGetPixelMapusv)                                                                                                \
    X(glGetPointerv)                                                                                                   \
    X(glGetPolygonStipple)                                                                                             \
    X(glGetString)                                                                                                     \
    X(glGetTexEnvfv)                                                                                                   \
    X(glGetTexEnviv)                                                                                                   \
    X(glGetTexGendv)                                                                                                   \
    X(glGetTexGenfv)                                                                                                   \
    X(glGetTexGeniv)                                                                                                   \
    X(glGetTexImage)                                                                                                   \
    X(glGetTexLevelParameterfv)                                                                                        \
    X(glGetTexLevelParameteriv)                                                                                        \
    X(glGetTexParameterfv)                                                                                             \
    X(glGetTexParameteriv)                                                                                             \
    X(glHint)                                                                                                          \
    X(glIndexMask)                                                                                                     \
    X(glIndexPointer)                                                                                                  \
    X(glIndexd)                                                                                                        \
    X(glIndexdv)                                                                                                       \
    X(glIndexf)                                                                                                        \
    X(glIndexfv)                                                                                                       \
    X(glIndexi)                                                                                                        \
    X(glIndexiv)                                                                                                       \
    X(glIndexs)                                                                                                        \
    X(glIndexsv)                                                                                                       \
    X(glIndexub)                                                                                                       \
    X(glIndexubv)                                                                                                      \
    X(glInitNames)                                                                                                     \
    X(glInterleavedArrays)                                                                                             \
    X(glIsEnabled)                                                                                                     \
    X(glIsList)                                                                                                        \
    X(glIsTexture)                                                                                                     \
    X(glLightModelf)                                                                                                   \
    X(glLightModelfv)                                                                                                  \
    X(glLightModeli)                                                                                                   \
    X(glLightModeliv)                                                                                                  \
    X(glLightf)                                                                                                        \
    X(glLightfv)                                                                                                       \
    X(glLighti)                                                                                                        \
    X(glLightiv)                                                                                                       \
    X(glLineStipple)                                                                                                   \
    X(glLineWidth)                                                                                                     \
    X(glListBase)                                                                                                      \
    X(glLoadIdentity)                                                                                                  \
    X(glLoadMatrixd)                                                                                                   \
    X(glLoadMatrixf)                                                                                                   \
    X(glLoadName)                                                                                                      \
    X(glLogicOp)                                                                                                       \
    X(glMap1d)                                                                                                         \
    X(glMap1f)                                                                                                         \
    X(glMap2d)                                                                                                         \
    X(glMap2f)                                                                                                         \
    X(glMapGrid1d)                                                                                                     \
    X(glMapGrid1f)                                                                                                     \
    X(glMapGrid2d)                                                                                                     \
    X(glMapGrid2f)                                                                                                     \
    X(glMaterialf)                                                                                                     \
    X(glMaterialfv)                                                                                                    \
    X(glMateriali)                                                                                                     \
    X(glMaterialiv)                                                                                                    \
    X(glMatrixMode)                                                                                                    \
    X(glMultMatrixd)                                                                                                   \
    X(glMultMatrixf)                                                                                                   \
    X(glNewList)                                                                                                       \
    X(glNormal3b)                                                                                                      \
    X(glNormal3bv)                                                                                                     \
    X(glNormal3d)                                                                                                      \
    X(glNormal3dv)                                                                                                     \
    X(glNormal3f)                                                                                                      \
    X(glNormal3fv)                                                                                                     \
    X(glNormal3i)                                                                                                      \
    X(glNormal3iv)                                                                                                     \
    X(glNormal3s)                                                                                                      \
    X(glNormal3sv)                                                                                                     \
    X(glNormalPointer)                                                                                                 \
    X(glOrtho)                                                                                                         \
    X(glPassThrough)                                                                                                   \
    X(glPixelMapfv)                                                                                                    \
    X(glPixelMapuiv)                                                                                                   \
    X(glPixelMapusv)                                                                                                   \
    X(glPixelStoref)                                                                                                   \
    X(glPixelStorei)                                                                                                   \
    X(glPixelTransferf)                                                                                                \
    X(glPixelTransferi)                                                                                                \
    X(glPixelZoom)                                                                                                     \
    X(glPointSize)                                                                                                     \
    X(glPolygonMode)                                                                                                   \
    X(glPolygonOffset)                                                                                                 \
    X(glPolygonStipple)                                                                                                \
    X(glPopAttrib)                                                                                                     \
    X(glPopClientAttrib)                                                                                               \
    X(glPopMatrix)                                                                                                     \
    X(glPopName)                                                                                                       \
    X(glPrioritizeTextures)                                                                                            \
    X(glPushAttrib)                                                                                                    \
    X(glPushClientAttrib)                                                                                              \
    X(glPushMatrix)                                                                                                    \
    X(glPushName)                                                                                                      \
    X(glRasterPos2d)                                                                                                   \
    X(glRasterPos2dv)                                                                                                  \
    X(glRasterPos2f)                                                                                                   \
    X(glRasterPos2fv)                                                                                                  \
    X(glRasterPos2i)                                                                                                   \
    X(glRasterPos2iv)                                                                                                  \
    X(glRasterPos2s)                                                                                                   \
    X(glRasterPos2sv)                                                                                                  \
    X(glRasterPos3d)                                                                                                   \
    X(glRasterPos3dv)                                                                                                  \
    X(glRasterPos3f)                                                                                                   \
    X(glRasterPos3fv)                                                                                                  \
    X(glRasterPos3i)                                                                                                   \
    X(glRasterPos3iv)                                                                                                  \
    X(glRasterPos3s)                                                                                                   \
    X(glRasterPos3sv)                                                                                                  \
    X(glRasterPos4d)                                                                                                   \
    X(glRasterPos4dv)                                                                                                  \
    X(glRasterPos4f)                                                                                                   \
    X(glRasterPos4fv)                                                                                                  \
    X(glRasterPos4i)                                                                                                   \
    X(glRasterPos4iv)                                                                                                  \
    X(glRasterPos4s)                                                                                                   \
    X(glRasterPos4sv)                                                                                                  \
    X(glReadBuffer)                                                                                                    \
    X(glReadPixels)                                                                                                    \
    X(glRectd)                                                                                                         \
    X(glRectdv)                                                                                                        \
    X(glRectf)                                                                                                         \
    X(glRectfv)                                                                                                        \
    X(glRecti)                                                                                                         \
    X(glRectiv)                                                                                                        \
    X(glRects)                                                                                                         \
    X(glRectsv)                                                                                                        \
    X(glRenderMode)                                                                                                    \
    X(glRotated)                                                                                                       \
    X(glRotatef)                                                                                                       \
    X(glScaled)                                                                                                        \
    X(glScalef)                                                                                                        \
    X(glScissor)                                                                                                       \
    X(glSelectBuffer)                                                                                                  \
    X(glShadeModel)                                                                                                    \
    X(glStencilFunc)                                                                                                   \
    X(glStencilMask)                                                                                                   \
    X(glStencilOp)                                                                                                     \
    X(glTexCoord1d)                                                                                                    \
    X(glTexCoord1dv)                                                                                                   \
    X(glTexCoord1f)                                                                                                    \
    X(glTexCoord1fv)                                                                                                   \
    X(glTexCoord1i)                                                                                                    \
    X(glTexCoord1iv)                                                                                                   \
    X(glTexCoord1s)                                                                                                    \
    X(glTexCoord1sv)                                                                                                   \
    X(glTexCoord2d)                                                                                                    \
    X(glTexCoord2dv)                                                                                                   \
    X(glTexCoord2f)                                                                                                    \
    X(glTexCoord2fv)                                                                                                   \
    X(glTexCoord2i)                                                                                                    \
    X(glTexCoord2iv)                                                                                                   \
    X(glTexCoord2s)                                                                                                    \
    X(glTexCoord2sv)                                                                                                   \
    X(glTexCoord3d)                                                                                                    \
    X(glTexCoord3dv)                                                                                                   \
    X(glTexCoord3f)                                                                                                    \
    X(glTexCoord3fv)                                                                                                   \
    X(glTexCoord3i)                                                                                                    \
    X(glTexCoord3iv)                                                                                                   \
    X(glTexCoord3s)                                                                                                    \
    X(glTexCoord3sv)                                                                                                   \
    X(glTexCoord4d)                                                                                                    \
    X(glTexCoord4dv)                                                                                                   \
    X(glTexCoord4f)                                                                                                    \
    X(glTexCoord4fv)                                                                                                   \
    X(glTexCoord4i)                                                                                                    \
    X(glTexCoord4iv)                                                                                                   \
    X(glTexCoord4s)                                                                                                    \
    X(glTexCoord4sv)                                                                                                   \
    X(glTexCoordPointer)                                                                                               \
    X(glTexEnvf)                                                                                                       \
    X(glTexEnvfv)                                                                                                      \
    X(glTexEnvi)                                                                                                       \
    X(glTexEnviv)                                                                                                      \
    X(glTexGend)                                                                                                       \
    X(glTexGendv)                                                                                                      \
    X(glTexGenf)                                                                                                       \
    X(glTexGenfv)                                                                                                      \
    X(glTexGeni)                                                                                                       \
    X(glTexGeniv)                                                                                                      \
    X(glTexImage1D)                                                                                                    \
    X(glTexImage2D)                                                                                                    \
    X(glTexParameterf)                                                                                                 \
    X(glTexParameterfv)                                                                                                \
    X(glTexParameteri)                                                                                                 \
    X(glTexParameteriv)                                                                                                \
    X(glTexSubImage1D)                                                                                                 \
    X(glTexSubImage2D)                                                                                                 \
    X(glTranslated)                                                                                                    \
    X(glTranslatef)                                                                                                    \
    X(glVertex2d)                                                                                                      \
    X(glVertex2dv)                                                                                                     \
    X(glVertex2f)                                                                                                      \
    X(glVertex2fv)                                                                                                     \
    X(glVertex2i)                                                                                                      \
    X(glVertex2iv)                                                                                                     \
    X(glVertex2s)                                                                                                      \
    X(glVertex2sv)                                                                                                     \
    X(glVertex3d)                                                                                                      \
    X(glVertex3dv)                                                                                                     \
    X(glVertex3f)                                                                                                      \
    X(glVertex3fv)                                                                                                     \
    X(glVertex3i)                                                                                                      \
    X(glVertex3iv)                                                                                                     \
    X(glVertex3s)                                                                                                      \
    X(glVertex3sv)                                                                                                     \
    X(glVertex4d)                                                                                                      \
    X(glVertex4dv)                                                                                                     \
    X(glVertex4f)                                                                                                      \
    X(glVertex4fv)                                                                                                     \
    X(glVertex4i)                                                                                                      \
    X(glVertex4iv)                                                                                                     \
    X(glVertex4s)                                                                                                      \
    X(glVertex4sv)                                                                                                     \
    X(glVertexPointer)                                                                                                 \
    X(glViewport)                                                                                                      \
    X(glXChooseFBConfig)                                                                                               \
    X(glXCreateNewContext)                                                                                             \
    X(glXDestroyContext)                                                                                               \
    X(glXGetCurrentContext)                                                                                            \
    X(glXGetProcAddress)                                                                                               \
    X(glXGetVisualFromFBConfig)                                                                                        \
    X(glXMakeCurrent)                                                                                                  \
    X(glXSwapBuffers)

namespace {

constexpr const char* kLibraryName = "libGL.so.1";

} // namespace

// Defined below: answers 0 whatever it is called with.
extern "C" __attribute__((visibility("hidden"))) void velmora_gl_missing();

// The function named inName for the slot at ioSlot, stored there for the next calls.
extern "C" __attribute__((used, visibility("hidden"))) void* velmora_gl_resolve(const char* inName, void** ioSlot)
{
    // Loaded once and kept for the process: a function found in it may be running on any thread.
    static void* const library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    void* function = library != nullptr ? dlsym(library, inName) : nullptr;
    if (function == nullptr)
        function = reinterpret_cast<void*>(&velmora_gl_missing);
    std::atomic_ref<void*>(*ioSlot).store(function, std::memory_order_release);
    return function;
}

// Each function: its entry, its first call (the name in r11, the slot in r10, both free at a call
// in the System V convention), its slot and its name. Sections are pushed and popped, so the
// compiler's own output stays where it was.
#define VELMORA_GL_TRAMPOLINE(name)                                                                                    \
    ".pushsection .text\n"                                                                                             \
    ".globl " #name "\n"                                                                                               \
    ".hidden " #name "\n"                                                                                              \
    ".type " #name ", @function\n"                                                                                     \
    ".p2align 4\n" #name ":\n"                                                                                         \
    "  jmp *velmora_gl_slot_" #name "(%rip)\n"                                                                         \
    ".size " #name ", . - " #name "\n"                                                                                 \
    "velmora_gl_first_" #name ":\n"                                                                                    \
    "  leaq velmora_gl_name_" #name "(%rip), %r11\n"                                                                   \
    "  leaq velmora_gl_slot_" #name "(%rip), %r10\n"                                                                   \
    "  jmp velmora_gl_first_call\n"                                                                                    \
    ".popsection\n"                                                                                                    \
    ".pushsection .data.rel.local, \"aw\"\n"                                                                           \
    ".p2align 3\n"                                                                                                     \
    "velmora_gl_slot_" #name ":\n"                                                                                     \
    "  .quad velmora_gl_first_" #name "\n"                                                                             \
    ".popsection\n"                                                                                                    \
    ".pushsection .rodata.str1.1, \"aMS\", @progbits, 1\n"                                                             \
    "velmora_gl_name_" #name ":\n"                                                                                     \
    "  .asciz \"" #name "\"\n"                                                                                         \
    ".popsection\n"

// The first call of any function: the integer and vector argument registers (and al, the vector
// count of a variadic call) are kept across the resolver's call on an aligned frame, then the call
// goes on as if made to the library's function itself.
asm(".pushsection .text\n"
    ".globl velmora_gl_missing\n"
    ".hidden velmora_gl_missing\n"
    ".type velmora_gl_missing, @function\n"
    ".p2align 4\n"
    "velmora_gl_missing:\n"
    "  xorl %eax, %eax\n"
    "  ret\n"
    ".size velmora_gl_missing, . - velmora_gl_missing\n"
    ".globl velmora_gl_first_call\n"
    ".hidden velmora_gl_first_call\n"
    ".type velmora_gl_first_call, @function\n"
    ".p2align 4\n"
    "velmora_gl_first_call:\n"
    "  pushq %rbp\n"
    "  movq %rsp, %rbp\n"
    "  subq $192, %rsp\n"
    "  andq $-16, %rsp\n"
    "  movq %rdi, 0(%rsp)\n"
    "  movq %rsi, 8(%rsp)\n"
    "  movq %rdx, 16(%rsp)\n"
    "  movq %rcx, 24(%rsp)\n"
    "  movq %r8, 32(%rsp)\n"
    "  movq %r9, 40(%rsp)\n"
    "  movq %rax, 48(%rsp)\n"
    "  movdqa %xmm0, 64(%rsp)\n"
    "  movdqa %xmm1, 80(%rsp)\n"
    "  movdqa %xmm2, 96(%rsp)\n"
    "  movdqa %xmm3, 112(%rsp)\n"
    "  movdqa %xmm4, 128(%rsp)\n"
    "  movdqa %xmm5, 144(%rsp)\n"
    "  movdqa %xmm6, 160(%rsp)\n"
    "  movdqa %xmm7, 176(%rsp)\n"
    "  movq %r11, %rdi\n"
    "  movq %r10, %rsi\n"
    "  call velmora_gl_resolve\n"
    "  movq %rax, %r11\n"
    "  movq 0(%rsp), %rdi\n"
    "  movq 8(%rsp), %rsi\n"
    "  movq 16(%rsp), %rdx\n"
    "  movq 24(%rsp), %rcx\n"
    "  movq 32(%rsp), %r8\n"
    "  movq 40(%rsp), %r9\n"
    "  movq 48(%rsp), %rax\n"
    "  movdqa 64(%rsp), %xmm0\n"
    "  movdqa 80(%rsp), %xmm1\n"
    "  movdqa 96(%rsp), %xmm2\n"
    "  movdqa 112(%rsp), %xmm3\n"
    "  movdqa 128(%rsp), %xmm4\n"
    "  movdqa 144(%rsp), %xmm5\n"
    "  movdqa 160(%rsp), %xmm6\n"
    "  movdqa 176(%rsp), %xmm7\n"
    "  movq %rbp, %rsp\n"
    "  popq %rbp\n"
    "  jmp *%r11\n"
    ".size velmora_gl_first_call, . - velmora_gl_first_call\n"
    ".popsection\n" VELMORA_GL_FUNCTIONS(VELMORA_GL_TRAMPOLINE));

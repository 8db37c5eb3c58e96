#pragma once

// Records the OpenGL calls of the code under test as text ("Scissor(0,0,20,20)") instead of making
// them; installed for the recorder's lifetime. One recorder at a time.

#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"

#include <string>
#include <vector>

namespace Velmora::Testing {

class GLRecorder
{
public:
    GLRecorder();
    ~GLRecorder();

    const std::vector<std::string>& Calls() const noexcept { return mCalls; }
    // The calls whose text starts with the prefix.
    std::vector<std::string> CallsStartingWith(const std::string& inPrefix) const;
    void Clear() { mCalls.clear(); }
    // What GetString answers (GL_VERSION); null answers nullptr.
    const char* mVersion = "4.5 (Compatibility Profile) Recorder";

    // The vertices of every DrawArrays, as x, y pairs from the vertex pointer in force.
    std::vector<std::vector<float>> mDrawnVertices;
    const float* mVertexPointer = nullptr;
    int mVertexStride = 0;
    // Names by location: GetUniformLocation hands out one location per call.
    std::vector<std::string> mUniformNames;
    // Errors GetError hands out, first to last, then 0.
    std::vector<unsigned int> mErrors;
    // Texture and frame buffer names are handed out from here on.
    unsigned int mNextName = 1;
    // What CheckFramebufferStatus answers (GL_FRAMEBUFFER_COMPLETE unless set).
    unsigned int mFramebufferStatus = 0x8CD5;
    bool mContextActive = true;
    // What GetIntegerv answers for the frame buffer bound (the window's, 0, unless set).
    unsigned int mFramebufferBinding = 0;

    static GLRecorder& Current();
    void Add(std::string inCall) { mCalls.push_back(std::move(inCall)); }

private:
    std::vector<std::string> mCalls;
    JuceVelmoraLib::ScopedGLFunctions mScope;
};

} // namespace Velmora::Testing

#pragma once

// What the tests that open a real OpenGL context (Mesa on the virtual display) need to know.

#include "basictools/Resources.h"
#include "basictools/SanitizerBuild.h"
#include "basictools/testing/TestData.h"
#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/graphics/ShaderPrograms.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"

#include <juce_opengl/juce_opengl.h>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::Testing {

#if defined(VELMORA_UNDER_TSAN)
inline constexpr bool kUnderThreadSanitizer = true;
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif

// Why a real context cannot be tested here; null when it can.
inline const char* RealContextSkipReason()
{
    if (std::getenv("DISPLAY") == nullptr)
        return "needs a display with GLX (scripts/test starts Xvfb)";
    if (kUnderThreadSanitizer)
        return "Mesa's render threads are not instrumented: the thread checker cannot see their ordering";
    return nullptr;
}

// A view with its root window, for the tests that put a real context on the virtual display.
struct OnScreenView
{
    DeclarativeUI::ViewComp view{"View"};
    bool sized; // the view has its size before the root window is made around it
    DeclarativeUI::BaseView base;

    OnScreenView(int inWidth, int inHeight) : sized((view.setSize(inWidth, inHeight), true)), base(nullptr, &view, true)
    {
        view.SetBaseView(&base);
    }

    // Shows the root window, opens the view's context and attaches the components to it; null when the
    // display offers no usable context.
    juce::OpenGLContext* Open(std::initializer_list<DeclarativeUI::SmartComponent*> inComponents)
    {
        base.addToDesktop(0);
        base.setVisible(true);
        view.AttachRenderContext();
        for (DeclarativeUI::SmartComponent* component : inComponents)
            component->AttachToParentContext();
        PumpUntil([&] { return !base.GetOpenGLVersion().empty(); }, std::chrono::seconds(10));
        return base.GetOpenGLVersion().empty() ? nullptr : view.GetOpenGLContext();
    }
};

// Switches the view's OpenGL rendering on through its "SetOpenGLRendering" slot; false without it.
inline bool SwitchOpenGLRenderingOn(DeclarativeUI::ViewComp& ioView)
{
    DeclarativeUI::SignalInfo slot;
    if (!ioView.GetSlot("SetOpenGLRendering", slot))
        return false;
    boost::any_cast<std::function<void(int)>>(slot.value)(1);
    return true;
}

// Puts the library's own resource folder (with its shaders) on the search path; false when it is
// not beside the test data.
inline bool UseTheLibraryShaders()
{
    const std::filesystem::path resources = Velmora::Testing::TestDataFolder() / ".." / ".." / "resources";
    if (!std::filesystem::exists(resources / "shaders"))
        return false;
    Resources::GetInstance().AddNewResourcesPath(std::filesystem::weakly_canonical(resources).string());
    return true;
}

// Whether the view's context holds the program compiled and linked (a failed one answers 0).
inline bool ProgramBuilt(DeclarativeUI::ViewComp& inView, const std::string& inProgram)
{
    return inView.GetContext() != nullptr && JuceVelmoraLib::GetShaderProgramId(*inView.GetContext(), inProgram) != 0;
}

using Pixel = std::array<juce::uint8, 4>;

// On the context's render thread: clears the frame to transparent black, walks the view's tree once,
// reads the pixels at the points (y counted upwards from the bottom row), then runs the extra step.
inline std::vector<Pixel> RenderAndReadPixels(DeclarativeUI::ViewComp& ioView, juce::OpenGLContext& ioContext,
                                              const std::vector<juce::Point<int>>& inPoints,
                                              const std::function<void()>& inAfter = {})
{
    std::vector<Pixel> pixels(inPoints.size());
    ioContext.executeOnGLThread(
        [&](juce::OpenGLContext&)
        {
            using namespace juce::gl;
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            JuceVelmoraLib::VelmoraContext& state = *ioView.GetContext();
            state.PushViewport(ioView.getLocalBounds());
            state.ApplyScissorAndViewport();
            ioView.RenderOpenGL({0, 0});
            state.PopViewport();
            for (size_t i = 0; i < inPoints.size(); ++i)
                glReadPixels(inPoints[i].x, inPoints[i].y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels[i].data());
            if (inAfter)
                inAfter();
        },
        true);
    return pixels;
}

// The whole frame of a view's tree as a picture (top row first), rendered as RenderAndReadPixels does.
inline juce::Image RenderAndReadFrame(DeclarativeUI::ViewComp& ioView, juce::OpenGLContext& ioContext, int inWidth,
                                      int inHeight)
{
    std::vector<juce::uint8> frame(static_cast<size_t>(inWidth * inHeight * 4));
    RenderAndReadPixels(ioView, ioContext, {},
                        [&] {
                            juce::gl::glReadPixels(0, 0, inWidth, inHeight, juce::gl::GL_RGBA,
                                                   juce::gl::GL_UNSIGNED_BYTE, frame.data());
                        });
    juce::Image picture(juce::Image::ARGB, inWidth, inHeight, true);
    for (int y = 0; y < inHeight; ++y)
        for (int x = 0; x < inWidth; ++x)
        {
            const juce::uint8* p = &frame[static_cast<size_t>(((inHeight - 1 - y) * inWidth + x) * 4)];
            picture.setPixelAt(x, y, juce::Colour(p[0], p[1], p[2], p[3]));
        }
    return picture;
}

// Puts one widget (the view takes it, with the bounds it has) on a view of that size with a real
// context, switches OpenGL rendering on and reads one frame back; empty when the display offers no
// usable context.
inline std::optional<juce::Image> RenderWidgetFrame(std::unique_ptr<DeclarativeUI::SmartComponent> inWidget,
                                                    int inWidth, int inHeight)
{
    OnScreenView screen(inWidth, inHeight);
    DeclarativeUI::SmartComponent* widget = inWidget.get();
    screen.view.addAndMakeVisible(widget);
    screen.view.AddSmartChild(std::move(inWidget));
    juce::OpenGLContext* context = screen.Open({widget});
    if (context == nullptr)
        return std::nullopt;
    if (!SwitchOpenGLRenderingOn(screen.view))
    {
        ADD_FAILURE() << "the view has no \"SetOpenGLRendering\" slot";
        return std::nullopt;
    }
    juce::Image picture = RenderAndReadFrame(screen.view, *context, inWidth, inHeight);
    screen.view.ReleaseOpenGLContext();
    screen.base.removeFromDesktop();
    return picture;
}

} // namespace Velmora::Testing

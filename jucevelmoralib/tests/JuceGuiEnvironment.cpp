// JUCE's GUI, started once for the whole test program (message manager, fonts, image cache). Tests
// that need a display run under the virtual one scripts/test starts; painting needs none.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

// Last: Xlib's macros must not meet JUCE's headers.
#include "jucevelmoralib/tests/WindowManagerAtoms.h"

namespace {

using Velmora::Testing::WindowManagerAtoms;

class JuceGuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        mAtoms = std::make_unique<WindowManagerAtoms>();
        mGui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override
    {
        mGui.reset();
        mAtoms.reset();
    }

private:
    std::unique_ptr<WindowManagerAtoms> mAtoms;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mGui;
};

[[maybe_unused]] ::testing::Environment* const kJuceGui = ::testing::AddGlobalTestEnvironment(new JuceGuiEnvironment);

} // namespace

// JUCE 7.0.5 never frees the visual information it asks X for when it attaches an OpenGL context;
// the two real-context tests would otherwise fail on that third-party leak.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:XGetVisualInfo\n";
}

// The editor tests put windows on the virtual display (the debug window, the widget editor): the
// window-manager atoms it lacks are made before JUCE opens it, and X errors are printed, not fatal.

#include <gtest/gtest.h>

#include <memory>

// Last: Xlib's macros must not meet JUCE's headers.
#include "jucevelmoralib/tests/WindowManagerAtoms.h"

namespace {

class VirtualDisplayEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { mAtoms = std::make_unique<Velmora::Testing::WindowManagerAtoms>(); }
    void TearDown() override { mAtoms.reset(); }

private:
    std::unique_ptr<Velmora::Testing::WindowManagerAtoms> mAtoms;
};

[[maybe_unused]] ::testing::Environment* const kVirtualDisplay =
    ::testing::AddGlobalTestEnvironment(new VirtualDisplayEnvironment);

} // namespace

// JUCE's GUI, started once for the whole test program (message manager, fonts, image cache). Tests
// that need a display run under the virtual one scripts/test starts; painting needs none.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

class JuceGuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { mGui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { mGui.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mGui;
};

[[maybe_unused]] ::testing::Environment* const kJuceGui = ::testing::AddGlobalTestEnvironment(new JuceGuiEnvironment);

} // namespace

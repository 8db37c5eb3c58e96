// A whole GUI file as it paints: constants, a style and an inheriting one, a template instance, a
// three-pass loop, an included file with a scoped style and a drop-shadow effect, a shadower and a
// glower. It grows as widgets land.

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/testing/TestData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

namespace {

TEST(GuiFilePicture, FixtureMatchesItsReference)
{
    const std::filesystem::path data = Velmora::Testing::TestDataFolder() / "gui-fixture";
    Resources::GetInstance().AddNewResourcesPath(data.string());
    JuceVelmoraLib::IPresetManager presets;
    Testing::FakeMidiAssignmentManager midi;
    SmartComponent root("root");
    root.setSize(240, 120);
    Testing::WithFakeParameters<UIBuilder> builder(presets, midi, &root, 0);
    ASSERT_TRUE(builder.BuildUIFromXML((data / "gui_xml" / "fixture.xml").string(), nullptr)) << builder.GetLastError();
    ASSERT_NE(builder.GetComponent("caption"), nullptr);
    EXPECT_EQ(builder.GetComponent("hot")->getX(), 6 + 3 * 30);
    EXPECT_EQ(builder.GetComponent("badge1")->getX(), 6 + 4 * 30);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(root, "gui-file-fixture"));
}

} // namespace

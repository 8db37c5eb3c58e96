// The checked-in contents files of data/: what their front matter gives.
//
// contents_rich.xml, sections read so far:
//   processors     Voice (engines/libvoice, id 0, main), Fx (engines/libfx, id 1)
//   root options   quill_bay_params 0, allow-assignable-internal-param 1, midi-assignable-by-default false
//   constants      NB_OSC 2 (the second definition ignored), NB_STEPS 8, HAS_NOISE 1, HAS_SUB 0,
//                  MAX_VOICES 8 and MIN_VOICES 1 (inc/consts.xml, inc/more.xml), TOTAL_VOICES 16;
//                  RED and ACCENT "ff2020", LABEL_PREFIX "ff2020-"
//   item lists     Waves 0-2; FilterModes 10, 20, 30; Shapes = Waves; Sources Off, Sine, Saw, Square,
//                  Noise 0-4; Steps "Step 1".."Step 8" 0-7; Divisions 0.25, 0.5, 0.75, 1; EnvNames Amp, Filter
//   mapping table  Drive 0, 0.1, 0.5, 1, 4
//   parameters     the table in ParamWalkTests.cpp (TheRichFileInsertsWhatItsCountAnnounced)

#include "ContentLoader/ContentLoaderTestSupport.h"

#include "basictools/platform/HostInfo.h"

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using ::testing::ElementsAre;

namespace {

class FixtureFiles : public ContentLoaderTest
{
protected:
    // The fixtures are copied, so that every test reads files of its own (each path is read once).
    std::string Fixture(const std::string& inName)
    {
        std::filesystem::copy(FixtureFolder(), mFolder.Path(), std::filesystem::copy_options::recursive);
        return (mFolder / inName).string();
    }

    static std::string Library(std::string_view inPath)
    {
        return std::string(inPath) + std::string(Velmora::kSharedLibrarySuffix);
    }
};

} // namespace

TEST_F(FixtureFiles, TheSmallestMainLoad)
{
    TestLoader loader(NewInstrumentKey(), true);
    ASSERT_EQ(loader.Load(Fixture("contents_min.xml"), "Host"), MultiThreadLoader::kSucceeded);
    const auto processors = ProcessorDescriptors::GetInstance().GetDescriptors();
    ASSERT_EQ(processors.size(), 1u);
    EXPECT_EQ(processors[0].mProcessorFullName, Library("./libminsynth"));
    EXPECT_TRUE(processors[0].mIsMain);
    EXPECT_EQ(loader.GetMainProcessorName(), "MinSynth");
    EXPECT_EQ(loader.GetDescriptors().GetInstrumentVersion(), (InstrumentVersion{1, 0, 0}));
    EXPECT_TRUE(loader.HasMappingParams());
    EXPECT_FALSE(loader.AllowsAssignableInternalParams());
    EXPECT_TRUE(loader.IsMidiAssignableByDefault());
}

TEST_F(FixtureFiles, TheRichFileFrontMatter)
{
    TestLoader loader(NewInstrumentKey(), true);
    ASSERT_EQ(loader.Load(Fixture("contents_rich.xml"), "Host"), MultiThreadLoader::kSucceeded);

    const auto processors = ProcessorDescriptors::GetInstance().GetDescriptors();
    ASSERT_EQ(processors.size(), 2u);
    EXPECT_EQ(processors[0].mProcessorFullName, Library("engines/libvoice"));
    EXPECT_EQ(processors[1].mProcessorFullName, Library("engines/libfx"));
    EXPECT_TRUE(processors[0].mIsMain);
    EXPECT_FALSE(processors[1].mIsMain);
    EXPECT_EQ(processors[1].mProcessorId, 1);
    EXPECT_EQ(loader.GetMainProcessorName(), "Voice");

    EXPECT_FALSE(loader.HasMappingParams());
    EXPECT_TRUE(loader.AllowsAssignableInternalParams());
    EXPECT_FALSE(loader.IsMidiAssignableByDefault());
    EXPECT_EQ(loader.GetDescriptors().GetInstrumentVersion(), (InstrumentVersion{2, 5, 1}));
    EXPECT_EQ(loader.GetDescriptors().GetInstrumentVersionText(), "2.5.1-rich");

    const auto& numbers = loader.mNumericConstants;
    EXPECT_EQ(numbers.at("NB_OSC"), 2.0);
    EXPECT_EQ(numbers.at("NB_STEPS"), 8.0);
    EXPECT_EQ(numbers.at("MAX_VOICES"), 8.0);
    EXPECT_EQ(numbers.at("MIN_VOICES"), 1.0);
    EXPECT_EQ(numbers.at("TOTAL_VOICES"), 16.0);
    EXPECT_FALSE(numbers.contains("NB_LFO")) << "constants of included parameter files come with the parameters";
    EXPECT_EQ(loader.mTextConstants.at("ACCENT"), "ff2020");
    EXPECT_EQ(loader.mTextConstants.at("LABEL_PREFIX"), "ff2020-");

    EXPECT_THAT(loader.List("Waves").mProcessorValues, ElementsAre(0, 1, 2));
    EXPECT_THAT(loader.List("FilterModes").mProcessorValues, ElementsAre(10, 20, 30));
    EXPECT_EQ(&loader.List("Shapes"), &loader.List("Waves"));
    EXPECT_THAT(loader.List("Sources").mTexts, ElementsAre("Off", "Sine", "Saw", "Square", "Noise"));
    EXPECT_THAT(loader.List("Sources").mProcessorValues, ElementsAre(0, 1, 2, 3, 4));
    EXPECT_THAT(loader.List("Steps").mTexts,
                ElementsAre("Step 1", "Step 2", "Step 3", "Step 4", "Step 5", "Step 6", "Step 7", "Step 8"));
    EXPECT_THAT(loader.List("Steps").mProcessorValues, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7));
    EXPECT_THAT(loader.List("Divisions").mTexts, ElementsAre("0.25", "0.5", "0.75", "1"));

    const auto* drive = loader.GetDescriptors().FindMappingTable("Drive");
    ASSERT_NE(drive, nullptr);
    EXPECT_THAT(drive->GetValues(), ElementsAre(0.0f, 0.1f, 0.5f, 1.0f, 4.0f));
    EXPECT_EQ(loader.GetDescriptors().FindMappingTable("LfoRate"), nullptr);
}

// What a main load of the rich fixture leaves in the descriptor table for the parameters that use
// items, mappings, macro mapping, defaults, flags and audio samples.

#include "ContentLoader/ContentLoaderTestSupport.h"

#include "Params/ISamplesManager.h"

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Version;
using Velmora::MappingTools::PotardMappingVariant;

namespace {

class CompleteTable : public ContentLoaderTest
{
protected:
    CompleteTable()
    {
        std::filesystem::copy(FixtureFolder(), mFolder.Path(), std::filesystem::copy_options::recursive);
        const std::string path = (mFolder / "contents_rich.xml").string();
        EXPECT_EQ(mLoader.Load(path, "Host"), MultiThreadLoader::kSucceeded)
            << ::testing::PrintToString(mLog.Messages());
    }

    const ParamDescriptor& Param(std::string_view inName) const
    {
        const ParameterDescriptors& descriptors = mLoader.GetDescriptors();
        const auto id = descriptors.FindParamIdByName(inName);
        if (!id)
            throw std::runtime_error("no parameter " + std::string(inName));
        return descriptors.GetDescriptor(*id);
    }

    ContentLoader mLoader{NewInstrumentKey(), true, {}};
};

TEST_F(CompleteTable, ItemsAndMappingsPerVersion)
{
    const ParamDescriptor& shape = Param("Shape");
    ASSERT_EQ(shape.mVersionedEntries.size(), 2u);
    EXPECT_EQ(shape.mVersionedEntries[1].mVersion, Version(2, 5, 0));
    EXPECT_EQ(shape.GetItemCount(), 5u) << "the list of the last version is current";
    EXPECT_FLOAT_EQ(shape.mDefaultValue.GetFloat(), 0.5f);

    const ParamDescriptor& pitch = Param("Pitch");
    ASSERT_EQ(pitch.mVersionedEntries.size(), 2u);
    EXPECT_EQ(pitch.mVersionedEntries[0].mMapping.Kind(), PotardMappingVariant::kLinear);
    EXPECT_FLOAT_EQ(pitch.mVersionedEntries[0].mMapping.GetMin(), -12.0f);
    EXPECT_EQ(pitch.mMapping.Kind(), PotardMappingVariant::kSemitoneToFrequency);

    const ParamDescriptor& cutoff = Param("Cutoff");
    EXPECT_EQ(cutoff.mMapping.Kind(), PotardMappingVariant::kExponential);
    EXPECT_EQ(cutoff.mMapping.GetPrecision(), 1);
    EXPECT_EQ(cutoff.mUnit, "Hz");
    auto expected = mLoader.CreateMappingFromTag("exp");
    expected.SetRange(20.0f, 20000.0f);
    const float position = expected.GetMapping().InverseMap((1000.0f - 20.0f) / (20000.0f - 20.0f));
    EXPECT_FLOAT_EQ(cutoff.mDefaultValue.GetFloat(), position);
    EXPECT_FLOAT_EQ(cutoff.mResetValue, position);
}

TEST_F(CompleteTable, MacroMappingParametersJoinTheirList)
{
    EXPECT_EQ(Param("Cutoff").mMacroMappingFlags, MacroMappingFlag::kMappable | MacroMappingFlag::kMapAssignable);
    EXPECT_EQ(Param("Cutoff").mNbMappings, 2u);
    EXPECT_EQ(Param("MacroAmount1").GetMappableParamName(), "Cutoff");
    EXPECT_EQ(Param("MacroMap1").mDefaultValue.AsText(), std::string(4, '\xFF'));

    std::vector<std::string> related;
    for (const IndexedDescriptor& entry : mLoader.GetDescriptors().GetMappingRelatedParams())
        related.push_back(entry.mDescriptor->mName);
    EXPECT_THAT(related, ::testing::ElementsAre("Cutoff", "MacroName1", "MacroAmount1", "MacroMap1"));
}

TEST_F(CompleteTable, FlagsAudioSamplesAndBindings)
{
    // The file makes nothing assignable by default; "midiassignable" and "ignoreonload" say otherwise.
    EXPECT_EQ(Param("Sustain").mBehaviourFlags, BehaviourFlag::kDefault | BehaviourFlag::kIgnoreOnLoad);
    EXPECT_FLOAT_EQ(Param("Sustain").mResetValue, 0.0f);
    EXPECT_FALSE(Param("Volume").mBehaviourFlags & BehaviourFlag::kMidiAssignable);

    const ParamDescriptor& sample = Param("Sample");
    EXPECT_EQ(sample.mDefaultValue.AsText(),
              ISamplesManager::SerializeAudioSample(ISamplesManager::AudioSample("factory/kick.wav", 0, -1)));
    const ParamDescriptor& path = Param("SamplePath");
    EXPECT_EQ(path.mBehaviourFlags & (BehaviourFlag::kAudioSamplePath | BehaviourFlag::kSavedInState |
                                      BehaviourFlag::kSavedInPrefFile | BehaviourFlag::kNotSetModified),
              BehaviourFlag::kAudioSamplePath | BehaviourFlag::kSavedInPrefFile | BehaviourFlag::kNotSetModified);
    EXPECT_EQ(path.mDataSize, 260u);

    const ParameterDescriptors& descriptors = mLoader.GetDescriptors();
    EXPECT_EQ(descriptors.FindMidiControllerParam(1), descriptors.FindParamIdByName("VST3_CtrlModWheel"));
    EXPECT_EQ(descriptors.FindMidiControllerParam(123), descriptors.FindParamIdByName("VST3_CtrlAllNotesOff"));
}

} // namespace

// A "param" element's single identifier, MIDI assignability, host flags, unit and behaviour flags.

#include "ContentLoader/ContentLoaderTestSupport.h"

#include "Params/ISamplesManager.h"

#include "basictools/CException.h"

#include <stdexcept>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

namespace BF = BehaviourFlag;

class ParamFlags : public SingleParamTest
{
};

TEST_F(ParamFlags, DefaultsOfAPlainParameter)
{
    const ParamDescriptor p = Read(R"(<param name="P"/>)");
    EXPECT_EQ(p.mHostFlags, HostFlag::kCanAutomate);
    EXPECT_EQ(p.mBehaviourFlags, BF::kDefault);
    EXPECT_EQ(p.mSingleId, -1);
    EXPECT_EQ(p.mUnit, "");
    EXPECT_FALSE(p.mHasStream);
    EXPECT_EQ(p.mStreamIndex, -1);
}

TEST_F(ParamFlags, SingleIdExpandsBlockIndicesAndRefusesText)
{
    EXPECT_EQ(Read(R"(<param name="P" singleid="42"/>)").mSingleId, 42);
    // Trailing text was read as far as it was a number; the whole text must be one.
    EXPECT_EQ(ErrorOf(R"(<param name="P" singleid="abc"/>)"),
              R"(attribute "singleid" of parameter P: "abc" is not a whole number)");
    EXPECT_EQ(ErrorOf(R"(<param name="P" singleid="4x"/>)"),
              R"(attribute "singleid" of parameter P: "4x" is not a whole number)");
}

TEST_F(ParamFlags, MidiAssignability)
{
    EXPECT_TRUE(Read(R"(<param name="P"/>)").mBehaviourFlags & BF::kMidiAssignable);
    EXPECT_FALSE(Read(R"(<param name="P"/>)", true, false, false).mBehaviourFlags & BF::kMidiAssignable);
    EXPECT_TRUE(Read(R"(<param name="P" midiassignable="1"/>)", true, false, false).mBehaviourFlags &
                BF::kMidiAssignable);
    EXPECT_FALSE(Read(R"(<param name="P" midiassignable="false"/>)").mBehaviourFlags & BF::kMidiAssignable);
    // Internal parameters are never assignable unless the file allows it.
    EXPECT_FALSE(Read(R"(<param name="P"/>)", false).mBehaviourFlags & BF::kMidiAssignable);
    EXPECT_EQ(ErrorOf(R"(<param name="P" midiassignable="1"/>)", false),
              "An internal parameter cannot be midiassignable : P");
    EXPECT_TRUE(Read(R"(<param name="P" midiassignable="1"/>)", false, true).mBehaviourFlags & BF::kMidiAssignable);
    EXPECT_EQ(Read(R"(<param name="P" midiprefixname="Osc"/>)").GetMidiPrefixName(), "Osc");
}

TEST_F(ParamFlags, HostFlagTable)
{
    struct Case
    {
        const char* mXml;
        int32_t mHostFlags;
    };
    for (const Case& c : {
             Case{R"(<param name="P" vstnoflag="1"/>)", 0},
             Case{R"(<param name="P" bypass="1"/>)", 0x10001},
             Case{R"(<param name="P" automatable="0"/>)", 2},
             Case{R"(<param name="P" automatable="OFF"/>)", 2},
             Case{R"(<param name="P" automatable="1"/>)", 1},
             Case{R"(<param name="P" automatable="0" bypass="1"/>)", 2},
             Case{R"(<param name="P" midicc="false"/>)", 0x400},
             Case{R"(<param name="P" ismetervalue="1"/>)", 0x802},
             Case{R"(<param name="P" isprogramchange="1"/>)", 0x8000},
             Case{R"(<param name="P" isprogramchange="0"/>)", 1},
         })
    {
        EXPECT_EQ(Read(c.mXml).mHostFlags, c.mHostFlags) << c.mXml;
    }
    EXPECT_EQ(Read(R"(<param name="P"/>)", false).mHostFlags, 0);
}

TEST_F(ParamFlags, StudioOneOnlyClearsTheAutomationBit)
{
    // The host detection decides, not the name the host gives itself (a wrapper gives its own).
    mLoader.SetHostApplicationName("VST2 Wrapper");
    mLoader.SetStudioOneHost(true);
    EXPECT_EQ(Read(R"(<param name="P" automatable="0"/>)").mHostFlags, 0);
    mLoader.SetHostApplicationName("Studio One");
    mLoader.SetStudioOneHost(false);
    EXPECT_EQ(Read(R"(<param name="P" automatable="0"/>)").mHostFlags, 2);
}

TEST_F(ParamFlags, HostFlagErrors)
{
    const std::string exclusive =
        "Attributes vstnoflag, bypass, automatable, midicc, and isprogramchange are exclusive.";
    struct Case
    {
        const char* mXml;
        bool mHost;
        std::string mError;
    };
    for (const Case& c : {
             Case{R"(<param name="P" automatable="1" bypass="1"/>)", true, exclusive},
             Case{R"(<param name="P" ismetervalue="1" midicc="1"/>)", true, exclusive},
             Case{R"(<param name="P" bypass="1"/>)", false, "Internal parameter P can't have vst flags."},
             Case{R"(<param name="P" vstnoflag="true"/>)", true, "Useless parameters vstnoflag"},
             Case{R"(<param name="P" bypass="yes"/>)", true, "Useless parameters bypass"},
             Case{R"(<param name="P" midicc="0"/>)", true, "Useless parameters IsMidiCCHelper"},
             Case{R"(<param name="P" ismetervalue="0"/>)", true, "Useless parameters metervalue"},
         })
    {
        EXPECT_EQ(ErrorOf(c.mXml, c.mHost), c.mError) << c.mXml;
    }
}

TEST_F(ParamFlags, UnitAndNoUnit)
{
    EXPECT_EQ(Read(R"(<param name="P" unit="Hz"/>)").mUnit, "Hz");
    EXPECT_EQ(Read(R"(<param name="P" unit="noUnit"/>)").mUnit, "");
}

TEST_F(ParamFlags, BehaviourFlagTable)
{
    const uint64_t base = BF::kDefault;
    const uint64_t unsaved = base & ~(BF::kSavedInState | BF::kSavedInPreset);
    struct Case
    {
        const char* mXml;
        uint64_t mFlags;
    };
    for (const Case& c : {
             Case{R"(<param name="P" savedinpreffile="1"/>)", unsaved | BF::kSavedInPrefFile | BF::kNotSetModified},
             Case{R"(<param name="P" notsetmodified="ON"/>)", unsaved | BF::kNotSetModified},
             Case{R"(<param name="P" notsetmodified="1" savedinstate="1"/>)",
                  unsaved | BF::kNotSetModified | BF::kSavedInState},
             Case{R"(<param name="P" ismetervalue="1" savedinstate="1"/>)",
                  unsaved | BF::kNotSetModified | BF::kSavedInState},
             Case{R"(<param name="P" savedinpreset="${OFF}"/>)", base & ~BF::kSavedInPreset},
             Case{R"(<param name="P" historyignorefromUI="1" historyignorefromprocessor="1"/>)",
                  base | BF::kHistoryIgnoreFromUI | BF::kHistoryIgnoreFromProcessor},
             Case{R"(<param name="P" savedinpresetifuserchangemacro="1"/>)",
                  base | BF::kSavedInPresetIfUserChangeMacro},
             Case{R"(<param name="P" ignoreonload="1" resetonload="1"/>)", base | BF::kIgnoreOnLoad | BF::kResetOnLoad},
             Case{R"(<param name="P" optimizesaveload="1"/>)", base | BF::kOptimizeSave | BF::kOptimizeLoad},
             Case{R"(<param name="P" optimizesave="1" optimizeload="1"/>)",
                  base | BF::kOptimizeSave | BF::kOptimizeLoad},
             Case{R"(<param name="P" hide-on-mono="1"/>)", base | BF::kHideOnMono},
         })
    {
        EXPECT_EQ(Read(c.mXml).mBehaviourFlags, c.mFlags) << c.mXml;
    }
}

TEST_F(ParamFlags, BehaviourFlagErrorsAndStream)
{
    EXPECT_EQ(ErrorOf(R"(<param name="P" optimizesaveload="1" ignoreonload="1"/>)"),
              "P: Can't have optimizeload and ignoreonload on a parameter.");
    EXPECT_EQ(ErrorOf(R"(<param name="P" optimizeload="1" ignoreonload="1"/>)"),
              "P: Can't have optimizeload and ignoreonload on a parameter.");
    EXPECT_EQ(ErrorOf(R"(<param name="P" optimizesaveload="1" optimizesave="1"/>)"),
              "P: Can't have optimizesave if optimizesaveload is present.");
    EXPECT_EQ(ErrorOf(R"(<param name="P" optimizesaveload="1" optimizeload="0"/>)"),
              "P: Can't have optimizeload if optimizesaveload is present.");

    const ParamDescriptor p =
        Read(R"(<param name="P" stream="3" enginelistener="1" can-lose-message-from-processor="true"/>)");
    EXPECT_TRUE(p.mHasStream);
    EXPECT_EQ(p.mStreamIndex, 3);
    EXPECT_TRUE(p.mEngineListener);
    EXPECT_TRUE(p.mCanLoseMessages);
    EXPECT_EQ(ErrorOf(R"(<param name="P" stream="x"/>)"),
              R"(attribute "stream" of parameter P: "x" is not a whole number)");
}

} // namespace

namespace {

class ParamTransfer : public ParamFlags
{
};

TEST_F(ParamTransfer, RpnScaleFactorAndTransferBits)
{
    EXPECT_FLOAT_EQ(Read(R"(<param name="P" rpnscalefactor="2.5"/>)").mRpnScaleFactor, 2.5f);
    EXPECT_FLOAT_EQ(Read(R"(<param name="P" rpnscalefactor="0"/>)").mRpnScaleFactor, 1.0f);
    EXPECT_FLOAT_EQ(Read(R"(<param name="P" rpnscalefactor="abc"/>)").mRpnScaleFactor, 1.0f);
    EXPECT_EQ(Read(R"(<param name="P" realtimemidi="ON" param-transfer-target="1"/>)").mBehaviourFlags,
              BF::kDefault | BF::kRealtimeMidi | BF::kParamTransferTarget);
}

} // namespace

namespace {

class ParamDefaults : public SingleParamTest
{
protected:
    // Where a mapping read from the same attributes shows the plain value.
    float InverseOf(std::string_view inTag, float inMin, float inMax, float inPosition)
    {
        auto mapping = mLoader.CreateMappingFromTag(inTag);
        mapping.SetRange(inMin, inMax);
        return mapping.GetMapping().InverseMap(inPosition);
    }
};

TEST_F(ParamDefaults, DefaultAndResetValues)
{
    struct Case
    {
        const char* mXml;
        float mDefault;
        float mReset;
    };
    const float position = (1000.0f - 20.0f) / (20000.0f - 20.0f);
    for (const Case& c : {
             Case{R"(<param name="P" defaultvalnorm="0.25"/>)", 0.25f, 0.25f},
             Case{R"(<param name="P" defaultvalnorm=" 0.75xyz"/>)", 0.75f, 0.75f},
             Case{R"(<param name="P" defaultvalnormeval="ON/4"/>)", 0.25f, 0.25f},
             Case{R"(<param name="P" resetvalnorm="0.1"/>)", 0.5f, 0.1f},
             Case{R"(<param name="P" defaultvalnorm="0.2" resetvalnorm="0.3"/>)", 0.2f, 0.3f},
             Case{R"(<param name="P" mapping="linear" mapping-min="20" mapping-max="20000" defaultvalmapped="1000"/>)",
                  position, position},
             // Outside the range the value is first brought to its nearest end.
             Case{R"(<param name="P" mapping="linear" mapping-min="20" mapping-max="20000" defaultvalmapped="30000"/>)",
                  1.0f, 1.0f},
             Case{R"(<param name="P" mapping="linear" mapping-min="20000" mapping-max="20" defaultvalmapped="1"/>)",
                  1.0f, 1.0f},
             Case{R"(<param name="P" mapping="linear" mapping-min="20" mapping-max="20000" mapping-flipped="1"
                         defaultvalmapped="1000"/>)",
                  1.0f - position, 1.0f - position},
             Case{R"(<param name="P" mapping="linear" mapping-min="5" mapping-max="5" defaultvalmapped="5"/>)", 0.0f,
                  0.0f},
         })
    {
        const ParamDescriptor p = Read(c.mXml);
        ASSERT_TRUE(p.mDefaultValue.IsFloat()) << c.mXml;
        EXPECT_FLOAT_EQ(p.mDefaultValue.GetFloat(), c.mDefault) << c.mXml;
        EXPECT_FLOAT_EQ(p.mResetValue, c.mReset) << c.mXml;
    }

    const float curved = InverseOf("exp", 20.0f, 20000.0f, position);
    EXPECT_FLOAT_EQ(
        Read(R"(<param name="P" mapping="exp" mapping-min="20" mapping-max="20000" defaultvalmapped="1000"/>)")
            .mDefaultValue.GetFloat(),
        curved);
    EXPECT_TRUE(Read(R"(<param name="P" resetable="1"/>)").mResettable);
}

TEST_F(ParamDefaults, ADefaultAttributeReplacesDataAndItemDefaults)
{
    const ParamDescriptor data = Read(R"(<param name="P" datasize="8" defaultvalnorm="0.5"/>)", false);
    EXPECT_TRUE(data.mDefaultValue.IsFloat());
    EXPECT_EQ(data.mDataSize, 0u);

    const ParamDescriptor items = Read(R"(<param name="P" default_item="1" defaultvalnorm="0.9">
                                            <item text="a"/><item text="b"/></param>)");
    EXPECT_FLOAT_EQ(items.mDefaultValue.GetFloat(), 0.9f);
}

TEST_F(ParamDefaults, ConflictingDefaults)
{
    EXPECT_EQ(ErrorOf(R"(<param name="P" defaultvalnorm="0.1" defaultvalnormeval="0.2"/>)"),
              "Param P: can't have both defaultvalnorm and defaultvalnormeval.");
    EXPECT_EQ(ErrorOf(R"(<param name="P" defaultvalnormeval="0.1" defaultvalmapped="2"/>)"),
              "Param P: can't have both defaultvalnorm and defaultvalmapped.");
    EXPECT_EQ(ErrorOf(R"(<param name="P" defaultvalnorm="0.1" defaultvalmapped="2"/>)"),
              "Param P: can't have both defaultvalnorm and defaultvalmapped.");
}

TEST_F(ParamDefaults, AudioSampleObjectsAndPaths)
{
    const ParamDescriptor object = Read(R"(<param name="S" transmittedtoprocessor="0" is_audio_sample_object="1"
                                              default_sample_path="/f/kick.wav"/>)",
                                        false);
    const std::string expected =
        ISamplesManager::SerializeAudioSample(ISamplesManager::AudioSample("/f/kick.wav", 0, -1));
    EXPECT_EQ(object.mDefaultValue.AsText(), expected);
    EXPECT_EQ(object.mDataSize, expected.size());
    EXPECT_EQ(object.mBehaviourFlags & (BF::kAudioSampleObject | BF::kVariableSize | BF::kAudioSamplePath),
              BF::kAudioSampleObject | BF::kVariableSize);

    // Without a path both integers are -1; "is_audio_sample_path" is not read after an object.
    const ParamDescriptor empty = Read(R"(<param name="S" transmittedtoprocessor="0" is_audio_sample_object="1"
                                             is_audio_sample_path="1"/>)",
                                       false);
    EXPECT_EQ(empty.mDefaultValue.AsText(),
              ISamplesManager::SerializeAudioSample(ISamplesManager::AudioSample("", -1, -1)));
    EXPECT_FALSE(empty.mBehaviourFlags & BF::kAudioSamplePath);

    const ParamDescriptor path =
        Read(R"(<param name="S" transmittedtoprocessor="0" is_audio_sample_path="1"/>)", false);
    EXPECT_TRUE(path.mBehaviourFlags & BF::kAudioSamplePath);
    ASSERT_EQ(path.mDefaultValue.GetSize(), 260u);
    EXPECT_EQ(path.mDefaultValue.AsText(), std::string(260, '\0'));

    EXPECT_EQ(ErrorOf(R"(<param name="S" is_audio_sample_object="1"/>)", false),
              R"(S: audio sample object param MUST have processor_paramname="DONT_TRANSMIT_TO_ENGINE")");
    EXPECT_EQ(ErrorOf(R"(<param name="S" is_audio_sample_path="1" default_sample_path="/x"/>)", false),
              "S: default_sample_path must be on the audio_sample_object, not on the audio_sample_path.");
}

} // namespace

// One "param" element read into a descriptor: names, engine processor, transmission and data
// values, and the steps that follow them.

#include "ContentLoader/ContentLoaderTestSupport.h"

#include "basictools/CException.h"

#include <cstring>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using ::testing::ElementsAre;

namespace {

class ParamNode : public ContentLoaderTest
{
protected:
    ParamNode()
    {
        ProcessorDescriptors::GetInstance().Add("./libsynth", "Synth", true);
        ProcessorDescriptors::GetInstance().Add("./libfx", "Fx", false);
        mInfo.mNumericConstants = {{"FOUR", 4.0}};
    }

    ParamDescriptor Read(std::string_view inXml, bool inHost = false,
                         const ContentLoader::SNamingContext& inNaming = {},
                         const std::string& inMainProcessor = "Synth")
    {
        const auto document = Velmora::xml_tools::ParseString(inXml);
        return mLoader.ReadParamTag(*document.GetFirstElement(), mInfo, inHost, inNaming, inMainProcessor, false, true);
    }

    // The text of the error the element fails with, or a note that it did not fail.
    std::string ErrorOf(std::string_view inXml, bool inHost = false, const ContentLoader::SNamingContext& inNaming = {},
                        const std::string& inMainProcessor = "Synth")
    {
        try
        {
            Read(inXml, inHost, inNaming, inMainProcessor);
        }
        catch (const Velmora::CException& e)
        {
            return e.GetText();
        }
        return "(no error)";
    }

    ContentLoader mLoader{NewInstrumentKey(), false, {}};
    ContentLoader::SPredefinedInfo mInfo;
};

std::vector<uint8_t> BytesOf(const ParamValue& inValue)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(inValue.GetBytes());
    return {bytes, bytes + inValue.GetSize()};
}

std::vector<uint8_t> FloatBytes(std::initializer_list<float> inValues)
{
    std::vector<uint8_t> bytes(inValues.size() * sizeof(float));
    size_t offset = 0;
    for (const float value : inValues)
    {
        std::memcpy(bytes.data() + offset, &value, sizeof(value));
        offset += sizeof(value);
    }
    return bytes;
}

} // namespace

TEST_F(ParamNode, NamesTakeTheBlockPrefixesAndTheLastOfRepeatedAttributes)
{
    ContentLoader::SNamingContext osc;
    osc.inBlockNodeName = "Osc1";
    osc.inBlockDisplayName = "Osc 1";

    const ParamDescriptor cutoff = Read(R"(<param name="Cutoff" text_desc="Low pass"/>)", true, osc);
    EXPECT_EQ(cutoff.mName, "Osc1_Cutoff");
    EXPECT_EQ(cutoff.GetDisplayName(), "Osc 1 Cutoff");
    EXPECT_EQ(cutoff.GetTextDescription(), "Low pass");
    EXPECT_EQ(cutoff.GetEngineParamName(), "Osc1_Cutoff");
    EXPECT_EQ(cutoff.mProcessorIndex, 0);

    EXPECT_EQ(Read(R"(<param name="Cutoff" display_name=""/>)", true, osc).GetDisplayName(), "Osc 1");
    EXPECT_EQ(Read(R"(<param name="" display_name="Whole"/>)", true, osc).mName, "Osc1");
    EXPECT_EQ(Read(R"(<param name="First" name="Second"/>)").mName, "Second");

    osc.inUnderscore = false;
    EXPECT_EQ(Read(R"(<param name="Cutoff" processor_paramname="cut"/>)", true, osc).GetEngineParamName(), "Osc1cut");
}

TEST_F(ParamNode, TheEngineProcessorIsTheNamedOneOrTheMain)
{
    EXPECT_EQ(Read(R"(<param name="P" processor_instance="Fx"/>)").mProcessorIndex, 1);
    EXPECT_EQ(Read(R"(<param name="P" processor_instance="Fx"/>)", false, {}, "").mProcessorIndex, 1);

    EXPECT_EQ(ErrorOf(R"(<param name="P"/>)", false, {}, ""), "Attribute (processor_instance) required not defined");
    EXPECT_EQ(ErrorOf(R"(<param name="P" processor_instance="Nope"/>)"), "Processor name not defined Nope");
    EXPECT_TRUE(Logged("ProcessorDescriptors: processor not found: Nope"));
    EXPECT_EQ(ErrorOf(R"(<param name="P"/>)", false, {}, "Gone"), "Processor name not defined Gone");
    EXPECT_EQ(ErrorOf(R"(<param Name="P"/>)"), "Attribute (name) required not defined");
}

TEST_F(ParamNode, TransmissionModesAndTheirFlags)
{
    struct Case
    {
        const char* mXml;
        int32_t mMode;
        const char* mEngineName;
        bool mUpdateFromEngine = false;
        bool mSendToPreDuringTransition = false;
        bool mTriggerTransition = false;
    };
    const Case cases[] = {
        {R"(<param name="P"/>)", TransmissionMode::kProcessor, "P"},
        {R"(<param name="P" transmittedtoprocessor="true" updatepresetchangefromengine="1"/>)",
         TransmissionMode::kProcessor, "P", true},
        // Not transmitted: the engine name and the update flag are not read at all.
        {R"(<param name="P" transmittedtoprocessor="0" processor_paramname="x" updatepresetchangefromengine="?"/>)",
         TransmissionMode::kNotTransmitted, ""},
        {R"(<param name="P" preprocessor="0"/>)", TransmissionMode::kProcessor, "P"},
        {R"(<param name="P" preprocessor="1" send_to_prepro_during_transition="0"/>)", TransmissionMode::kPreProcessor,
         "P", false, true},
        {R"(<param name="P" shared_by_pre_and_processor="1" trigger_transition=""/>)", TransmissionMode::kBoth, "P",
         false, false, true},
        {R"(<param name="P" preprocessor="1" shared_by_pre_and_processor="0"/>)", TransmissionMode::kPreProcessor, "P"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mXml);
        const ParamDescriptor descriptor = Read(c.mXml);
        EXPECT_EQ(descriptor.mTransmissionMode.Load(), c.mMode);
        EXPECT_EQ(descriptor.GetEngineParamName(), c.mEngineName);
        EXPECT_EQ(descriptor.mUpdatePresetChangeFromEngine, c.mUpdateFromEngine);
        EXPECT_EQ(descriptor.mSendToPreProcessorDuringTransition, c.mSendToPreDuringTransition);
        EXPECT_EQ(descriptor.mTriggerTransition, c.mTriggerTransition);
    }

    ContentLoader::SNamingContext osc;
    osc.inBlockNodeName = "Osc1";
    const std::pair<const char*, std::string> errors[] = {
        {R"(<param name="P" transmittedtoprocessor="0" preprocessor="0"/>)",
         "Osc1_P: `preprocessor` param MUST have transmittedtoprocessor=\"1\""},
        {R"(<param name="P" transmittedtoprocessor="false" shared_by_pre_and_processor="1"/>)",
         "Osc1_P: `shared_by_pre_and_processor` param MUST have transmittedtoprocessor=\"1\""},
        {R"(<param name="P" preprocessor="1" shared_by_pre_and_processor="1"/>)",
         "Osc1_P: `shared_by_pre_and_processor=\"1\"` and `processor=\"1\"` are exclusive"},
        {R"(<param name="P" send_to_prepro_during_transition="1"/>)",
         "Osc1_P: `send_to_prepro_during_transition=\"1\"` requires to have `preprocessor=\"1\"` or "
         "`shared_by_pre_and_processor=\"1\"`"},
        {R"(<param name="P" transmittedtoprocessor="0" trigger_transition="1"/>)",
         "Osc1_P: `trigger_transition=\"1\"` requires to be sent to processor or preprocessor"},
        {R"(<param name="P" transmittedtoprocessor="no"/>)",
         "Invalid argument for attribute transmittedtoprocessor in node Osc1_P: required one of 0, false, 1, true "
         "instead of : no"},
    };
    for (const auto& [xml, message] : errors)
        EXPECT_EQ(ErrorOf(xml, false, osc), message) << xml;
}

TEST_F(ParamNode, DataValuesAreFilledAsTheirTypeSays)
{
    struct Case
    {
        const char* mXml;
        std::vector<uint8_t> mBytes;
        ParamValue::Kind mKind = ParamValue::Kind::InlineData;
    };
    const Case cases[] = {
        {R"(datasize="3" datainittype="bytes" datainitval="1,2,3")", {1, 2, 3}},
        {R"(datasize="3" datainittype="bytes" datainitval=" 255, 0,7")", {255, 0, 7}},
        {R"(datasize="5" datainittype="float")", std::vector<uint8_t>(5, 0)},
        {R"(datasize="FOUR * 2" datainittype="byte" datainitval="7")", std::vector<uint8_t>(8, 7)},
        {R"(datasize="8" datainitval="0.5")", FloatBytes({0.5f, 0.5f})},
        {R"(datasize="4.9" datainittype="float" datainitval="-2.5 dB")", FloatBytes({-2.5f})},
        {R"(datasize="0")", {}},
        {R"(datasize="16")", std::vector<uint8_t>(16, 0)},
        {R"(datasize="17")", std::vector<uint8_t>(17, 0), ParamValue::Kind::HeapData},
        {R"(datainittype="string" datainitval="Hello")", {'H', 'e', 'l', 'l', 'o'}},
        {R"(datainittype="string" datasize="32" datainitval="ab")", {'a', 'b'}},
        {R"(datainittype="string")", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mXml);
        const ParamDescriptor descriptor = Read(std::string(R"(<param name="P" )") + c.mXml + "/>");
        EXPECT_EQ(descriptor.mDefaultValue.GetKind(), c.mKind);
        EXPECT_EQ(BytesOf(descriptor.mDefaultValue), c.mBytes);
        EXPECT_EQ(descriptor.mDataSize, c.mBytes.size());
        EXPECT_EQ(descriptor.mBehaviourFlags & BehaviourFlag::kVariableSize, 0u);
    }

    // Without "datasize" or the "string" type the value stays the default float.
    for (const char* xml : {R"(<param name="P" datainittype="bytes" datainitval="1,2"/>)",
                            R"(<param name="P" variablesize="1" datainitval="3"/>)"})
    {
        const ParamDescriptor descriptor = Read(xml);
        EXPECT_EQ(descriptor.mDefaultValue, ParamValue(0.5f)) << xml;
        EXPECT_EQ(descriptor.mBehaviourFlags, BehaviourFlag::kDefault & ~BehaviourFlag::kMidiAssignable) << xml;
    }

    const ParamDescriptor variable =
        Read(R"(<param name="P" transmittedtoprocessor="0" datasize="4" variablesize="1"/>)");
    EXPECT_EQ(variable.mBehaviourFlags,
              (BehaviourFlag::kDefault & ~BehaviourFlag::kMidiAssignable) | BehaviourFlag::kVariableSize);
    EXPECT_EQ(Read(R"(<param name="P" datasize="4" variablesize="0"/>)").mBehaviourFlags,
              BehaviourFlag::kDefault & ~BehaviourFlag::kMidiAssignable);
}

TEST_F(ParamNode, RefusedDataValues)
{
    const std::pair<const char*, std::string> errors[] = {
        {R"(datasize="5" datainittype="float" datainitval="1")",
         "P: When using datainitval, the datasize should be a multiple of 4"},
        {R"(datasize="4" datainittype="bytes" datainitval="1,2,3")",
         "P: you need to provide as many values as there are bytes in the data. Expected `4` but found `3`"},
        {R"(datasize="2" datainittype="bytes" datainitval="1,256")", "P: bytes datainitval must be between 0 and 255."},
        {R"(datasize="2" datainittype="bytes" datainitval="1,x")", "P: bytes datainitval must be between 0 and 255."},
        {R"(datasize="1" datainittype="byte" datainitval="-1")", "P: byte datainitval must be between 0 and 255."},
        {R"(datasize="1" datainittype="byte" datainitval="99999999999999999999")",
         "P: byte datainitval must be between 0 and 255."},
        {R"(datasize="1" datainittype="word" datainitval="1")", "P: unknown value `word` for attribute `datainittype`"},
        {R"(datasize="-1")", "P: datasize must be a number from 0 to 4294967295: -1"},
        {R"(datasize="1e308 * 10")", "P: datasize must be a number from 0 to 4294967295: 1e308 * 10"},
        {R"(datasize="-1e308 * 10")", "P: datasize must be a number from 0 to 4294967295: -1e308 * 10"},
        {R"(datasize="4294967296")", "P: datasize must be a number from 0 to 4294967295: 4294967296"},
        {R"(datasize="4" variablesize="1")", "P: variablesize param MUST have transmittedtoprocessor=\"0\""},
        {R"(transmittedtoprocessor="0" datasize="4" variablesize="on")",
         "Invalid argument for attribute variablesize in node P: required one of 0, false, 1, true instead of : on"},
    };
    for (const auto& [attributes, message] : errors)
        EXPECT_EQ(ErrorOf(std::string(R"(<param name="P" )") + attributes + "/>"), message) << attributes;

    // Host parameters carry floats only.
    EXPECT_EQ(ErrorOf(R"(<param name="P" datainittype="string"/>)", true), "Param Data not allowed in vst params P");
    EXPECT_EQ(ErrorOf(R"(<param name="P" datasize="4"/>)", true), "Param Data not allowed in vst params P");
}

namespace {

// Records the steps that follow the value storage, with what each one saw.
class StepRecordingLoader : public ContentLoader
{
public:
    StepRecordingLoader() : ContentLoader(NewInstrumentKey(), false, {}) {}

    std::vector<std::string> mSteps;

protected:
    void Record(const char* inStep, const SParamTagInput& inInput, const ParamDescriptor& inDescriptor)
    {
        mSteps.push_back(std::string(inStep) + " " + inDescriptor.mName + " " +
                         (inDescriptor.IsDataParameter() ? "data" : "float") + " " +
                         std::string(inInput.mAttributes.Value(ParamAttribute::Unit).value_or("-")));
    }
    void ReadParamItems(const SParamTagInput& i, ParamDescriptor& d) override { Record("items", i, d); }
    void ReadParamSingleId(const SParamTagInput& i, ParamDescriptor& d) override { Record("singleid", i, d); }
    void ReadParamMidiAssignability(const SParamTagInput& i, ParamDescriptor& d) override { Record("midi", i, d); }
    void ReadParamMacroMapping(const SParamTagInput& i, ParamDescriptor& d) override { Record("macro", i, d); }
    void ReadParamValueMapping(const SParamTagInput& i, ParamDescriptor& d) override { Record("mapping", i, d); }
    void ReadParamDefaults(const SParamTagInput& i, ParamDescriptor& d) override { Record("defaults", i, d); }
    void ReadParamHostFlags(const SParamTagInput& i, ParamDescriptor& d) override { Record("hostflags", i, d); }
    void ReadParamUnit(const SParamTagInput& i, ParamDescriptor& d) override { Record("unit", i, d); }
    void ReadParamBehaviourFlags(const SParamTagInput& i, ParamDescriptor& d) override { Record("behaviour", i, d); }
    void ReadParamSampleAndTransfer(const SParamTagInput& i, ParamDescriptor& d) override { Record("sample", i, d); }
};

} // namespace

TEST_F(ParamNode, TheLaterStepsRunInOrderAfterTheValueStorage)
{
    StepRecordingLoader loader;
    ContentLoader::SPredefinedInfo info;
    const auto read = [&](std::string_view inXml)
    {
        loader.mSteps.clear();
        const auto document = Velmora::xml_tools::ParseString(inXml);
        loader.ReadParamTag(*document.GetFirstElement(), info, false, {}, "Synth", false, true);
        return loader.mSteps;
    };

    EXPECT_THAT(read(R"(<param name="Mode" unit="Hz"><item text="A"/></param>)"),
                ElementsAre("items Mode float Hz", "singleid Mode float Hz", "midi Mode float Hz",
                            "macro Mode float Hz", "mapping Mode float Hz", "defaults Mode float Hz",
                            "hostflags Mode float Hz", "unit Mode float Hz", "behaviour Mode float Hz",
                            "sample Mode float Hz"));
    // A data value takes the place of the items; a parameter without item children has none either.
    EXPECT_EQ(read(R"(<param name="Data" datasize="2"><item text="A"/></param>)").front(), "singleid Data data -");
    EXPECT_EQ(read(R"(<param name="Plain"><mapping/></param>)").front(), "singleid Plain float -");
    EXPECT_EQ(read(R"(<param name="Listed"><item_list name="L"/></param>)").front(), "items Listed float -");
}

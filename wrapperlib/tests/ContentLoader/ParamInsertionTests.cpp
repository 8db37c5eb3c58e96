// Inserting descriptors: identifiers, the rule that keeps automatable host parameters first, the
// program-change parameters, and the factories a product's loader may replace.

#include "ContentLoader/ContentLoaderTestSupport.h"

#include "basictools/CException.h"

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using ::testing::ElementsAre;

namespace {

ParamDescriptor Described(const std::string& inName, int32_t inHostFlags = HostFlag::kCanAutomate)
{
    ParamDescriptor descriptor;
    descriptor.mName = inName;
    descriptor.mHostFlags = inHostFlags;
    return descriptor;
}

std::string InsertionError(ContentLoader::ParametersParsingHelper& ioHelper, ParamDescriptor inDescriptor)
{
    try
    {
        InsertParam(ioHelper, std::move(inDescriptor));
    }
    catch (const Velmora::CException& e)
    {
        return e.GetText();
    }
    return "(inserted)";
}

std::vector<std::string> HostNames(const ParameterDescriptors& inDescriptors)
{
    std::vector<std::string> names;
    for (const auto& descriptor : inDescriptors.GetHostDescriptors())
        names.push_back(descriptor.mName);
    return names;
}

class ParamInsertion : public ::testing::Test
{
protected:
    ParameterDescriptors& mDescriptors = InstrumentParamDescArray::GetInstance().Create(NewInstrumentKey());
    ContentLoader::ParametersParsingHelper mHelper{&mDescriptors, true, false, false, true};
};

} // namespace

TEST_F(ParamInsertion, AutomatableHostParametersMustComeFirst)
{
    InsertParam(mHelper, Described("A"));
    InsertParam(mHelper, Described("B", 0x2)); // read-only, not automatable
    EXPECT_EQ(InsertionError(mHelper, Described("C")),
              "Parameter C can't be automatable because the previous parameter  is non automatable.");
    EXPECT_EQ(InsertionError(mHelper, Described("D", 0)), "(inserted)") << "no host flags: not automatable either";
    EXPECT_THAT(HostNames(mDescriptors), ElementsAre("A", "B", "D"));

    ParameterDescriptors& other = InstrumentParamDescArray::GetInstance().Create(NewInstrumentKey());
    ContentLoader::ParametersParsingHelper helper(&other, true, false, false, true);
    for (const auto& descriptor : {Described("A"), Described("C"), Described("B", 0)})
        InsertParam(helper, descriptor);
    EXPECT_THAT(HostNames(other), ElementsAre("A", "C", "B"));
    EXPECT_EQ(other.FindParamIdByName("A"), std::optional<ParamId>(0u));
    EXPECT_EQ(other.FindParamIdByName("B"), std::optional<ParamId>(2u));

    // The internal section has no such rule, and its identifiers carry the top bit.
    helper.mIsHostSection = false;
    InsertParam(helper, Described("I0", 0));
    InsertParam(helper, Described("I1"));
    EXPECT_EQ(other.FindParamIdByName("I0"), std::optional<ParamId>(0x80000000u));
    EXPECT_EQ(other.FindParamIdByName("I1"), std::optional<ParamId>(0x80000001u));
    EXPECT_EQ(other.GetHostParamCount(), 3u);
}

TEST_F(ParamInsertion, DisplayNamesDefaultToTheNameAndDuplicateNamesAreRefused)
{
    ParamDescriptor named = Described("Cutoff");
    InsertParam(mHelper, named);
    EXPECT_TRUE(named.GetDisplayName().empty()) << "the copy form leaves the caller's descriptor alone";
    EXPECT_EQ(mDescriptors.GetHostDescriptors().back().GetDisplayName(), "Cutoff");

    ParamDescriptor shown = Described("Res");
    shown.SetDisplayName("Resonance");
    InsertParam(mHelper, std::move(shown));
    EXPECT_EQ(mDescriptors.GetHostDescriptors().back().GetDisplayName(), "Resonance");

    mHelper.mIsHostSection = false;
    EXPECT_EQ(InsertionError(mHelper, Described("Cutoff")), "Cutoff: duplicate parameter name.");
    EXPECT_EQ(mDescriptors.GetInternalParamCount(), 0u);
    EXPECT_EQ(mDescriptors.GetHostParamCount(), 2u) << "what was inserted before stays";
}

TEST_F(ParamInsertion, AProgramChangeParameterPerChannel)
{
    const ParamDescriptor program = MakeProgramChangeParam(mDescriptors, 3);
    EXPECT_EQ(program.mName, "VST_ProgramChange_3");
    EXPECT_EQ(program.GetDisplayName(), "VST_ProgramChange_3");
    EXPECT_EQ(program.mHostFlags, HostFlag::kIsProgramChange);
    EXPECT_EQ(program.mTransmissionMode.Load(), TransmissionMode::kNotTransmitted);
    EXPECT_EQ(program.mBehaviourFlags, BehaviourFlag::kIgnoreOnLoad);
    EXPECT_EQ(program.mDefaultValue, ParamValue(0.0f));
    EXPECT_EQ(program.mResetValue, 0.5f);
    EXPECT_TRUE(program.mHasItems);
    ASSERT_NE(program.mItemList, nullptr);
    ASSERT_EQ(program.mItemList->GetCount(), 128u);
    EXPECT_EQ(program.mItemList->mTexts.front(), "0");
    EXPECT_EQ(program.mItemList->mTexts.back(), "127");
    EXPECT_TRUE(program.mItemList->mProcessorValues.empty());

    // The load's form, where the channels share one list, describes the same parameter.
    const ItemList& programs = NewProgramList(mDescriptors);
    const ParamDescriptor shared = MakeProgramChangeParam(programs, 3);
    EXPECT_EQ(shared.mItemList, &programs);
    EXPECT_EQ(shared.mItemList->mTexts, program.mItemList->mTexts);
    EXPECT_EQ(shared.mName, program.mName);
    EXPECT_EQ(shared.mBehaviourFlags, program.mBehaviourFlags);
    EXPECT_EQ(shared.mHostFlags, program.mHostFlags);

    // Not automatable: after the program changes only non-automatable host parameters fit.
    for (int32_t channel = 0; channel < 16; ++channel)
        InsertParam(mHelper, MakeProgramChangeParam(mDescriptors, channel));
    EXPECT_EQ(mDescriptors.FindParamIdByName("VST_ProgramChange_15"), std::optional<ParamId>(15u));
    EXPECT_EQ(InsertionError(mHelper, Described("Late")),
              "Parameter Late can't be automatable because the previous parameter  is non automatable.");
}

namespace {

// A product's loader with its own options object, which sees every parameter before it goes in.
class ProductLoader : public ContentLoader
{
public:
    struct Helper : ParametersParsingHelper
    {
        using ParametersParsingHelper::ParametersParsingHelper;
        void OnParamRead(ParamDescriptor& ioDescriptor, const rapidxml::xml_node<>& inElement) override
        {
            mSeen->push_back(ioDescriptor.mName + (mIsHostSection ? " host " : " internal ") +
                             std::string(inElement.name()) + " " + mMainProcessorName);
            ioDescriptor.SetDisplayName("Product " + ioDescriptor.mName);
        }
        std::vector<std::string>* mSeen = nullptr;
    };

    ProductLoader() : ContentLoader(NewInstrumentKey(), false, {}) {}

    std::unique_ptr<ParametersParsingHelper> CreateParametersParsingHelper(ParameterDescriptors* inDescriptors,
                                                                           bool inIsHostSection, bool inIsMainLoad,
                                                                           bool inAllow, bool inMidiDefault) override
    {
        auto helper = std::make_unique<Helper>(inDescriptors, inIsHostSection, inIsMainLoad, inAllow, inMidiDefault);
        helper->mSeen = &mSeen;
        mHelperOptions = {inIsHostSection, inIsMainLoad, inAllow, inMidiDefault};
        return helper;
    }

    std::vector<std::string> mSeen;
    std::vector<bool> mHelperOptions;
};

class ProductLoading : public ContentLoaderTest
{
};

} // namespace

TEST_F(ProductLoading, AProductLoaderSuppliesItsOwnOptionsObject)
{
    const std::string path =
        Write("product.xml", ContentsFile(R"(<processor instance="Synth" libname="synth" libpath="."/>
            <vst><param name="A"/><block name="B"><param name="C"/></block></vst>
            <internal><param name="D"/></internal>)",
                                          R"(version="1.0.0" allow-assignable-internal-param="1")"));
    ProcessorDescriptors::GetInstance().Add("./libsynth", "Synth", true);
    ProductLoader loader;
    ASSERT_EQ(loader.Load(path, "Host"), MultiThreadLoader::kSucceeded) << ::testing::PrintToString(mLog.Messages());
    EXPECT_THAT(loader.mHelperOptions, ElementsAre(true, false, true, true));
    EXPECT_THAT(loader.mSeen, ElementsAre("A host param Synth", "B_C host param Synth", "D internal param Synth"));
    const ParameterDescriptors& set = loader.GetDescriptors();
    EXPECT_EQ(set.GetDescriptor(*set.FindParamIdByName("B_C")).GetDisplayName(), "Product B_C");
}

TEST(ContentLoaderFactories, TheBaseMappingIsTheTagsOwnOverZeroToOne)
{
    ContentLoader loader(NewInstrumentKey(), false, {});
    const auto linear = loader.CreateMappingFromTag("linear");
    EXPECT_EQ(linear.Kind(), Velmora::MappingTools::PotardMappingVariant::kLinear);
    EXPECT_EQ(linear.GetMin(), 0.0f);
    EXPECT_EQ(linear.GetMax(), 1.0f);
    EXPECT_EQ(linear.GetPrecision(), -1);
    EXPECT_EQ(loader.CreateMappingFromTag("exp(3)").Kind(), Velmora::MappingTools::PotardMappingVariant::kExponential);
    EXPECT_THROW(loader.CreateMappingFromTag("wobbly"), Velmora::CException);
}

// The "engine_cache" declaration.

#include "actions/ActionTestSupport.h"

#include "Params/ParamListenerRegistry.h"

#include <map>
#include <utility>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

class EngineCacheDeclaration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOsc = EnsureProcessor("cache_osc");
        mFx = EnsureProcessor("cache_fx");
        XMLUtils::AddDoubleConstant(mShared, "N", false, 3.0);
        XMLUtils::AddDoubleConstant(mShared, "ON", false, 1.0);
        XMLUtils::AddStringConstant(mShared, "OSC", "cache_osc", false);
    }

    std::unique_ptr<EngineCache> Create(const std::string& inXml)
    {
        const auto document = xml_tools::ParseString(inXml);
        return EngineCache::Create(*document.GetFirstElement(), nullptr, mShared);
    }

    // The counts as (processor id -> (min, max)), ordered for comparison.
    static std::map<int32_t, std::pair<uint32_t, uint32_t>> CountsOf(const EngineCache& inCache)
    {
        std::map<int32_t, std::pair<uint32_t, uint32_t>> counts;
        for (const auto& [id, count] : inCache.GetCounts())
            counts[id] = {count.mMinCount, count.mMaxCount};
        return counts;
    }

    // The exception's text and location.
    std::pair<std::string, std::string> FailureOf(const std::string& inXml)
    {
        try
        {
            Create(inXml);
        }
        catch (const CException& error)
        {
            return {error.GetText(), error.GetLocation()};
        }
        ADD_FAILURE() << "no exception for " << inXml;
        return {};
    }

    DeclarativeUI::BasicShared mShared;
    int32_t mOsc = -1;
    int32_t mFx = -1;
};

} // namespace

TEST_F(EngineCacheDeclaration, OnlyTheTotalMaximum)
{
    const auto cache = Create(R"(<engine_cache max_count="N*2" transition_kind="play_both"/>)");
    EXPECT_TRUE(cache->GetCounts().empty());
    EXPECT_EQ(cache->GetMaxCount(), 6u);
    EXPECT_EQ(cache->GetTransitionKind(), EngineCache::kNoTransition);
    EXPECT_FALSE(cache->GetWaitForAsyncLoad());
    EXPECT_EQ(Create(R"(<engine_cache max_count="-1"/>)")->GetMaxCount(), 4294967295u);
}

TEST_F(EngineCacheDeclaration, CountsPerProcessorMerge)
{
    using Counts = std::map<int32_t, std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(CountsOf(*Create(R"(<engine_cache max_count="8"><instrument name="cache_fx"/></engine_cache>)")),
              (Counts{{mFx, {0u, 4u}}}));
    // A later child keeps what an earlier one set and it leaves out; other children are ignored.
    EXPECT_EQ(CountsOf(*Create(R"(<engine_cache max_count="8">
            <instrument name="OSC" min_count="2"/>
            <note name="cache_fx"/>
            <instrument name="cache_osc" max_count="6"/>
            <instrument name="cache_fx" min_count="-1" max_count="N"/>
        </engine_cache>)")),
              (Counts{{mOsc, {2u, 6u}}, {mFx, {4294967295u, 3u}}}));

    mShared.SetSyntaxVersion(2);
    EXPECT_EQ(
        CountsOf(*Create(R"(<engine_cache max_count="8"><instrument name="${OSC}" min_count="${N}"/></engine_cache>)")),
        (Counts{{mOsc, {3u, 4u}}}));
    // Instruments inside control flow are expanded, not dropped.
    EXPECT_EQ(
        CountsOf(*Create(R"(<engine_cache max_count="8"><if constant="1"><instrument name="${OSC}" min_count="1"/>)"
                         R"(</if><if constant="0"><instrument name="cache_fx"/></if></engine_cache>)")),
        (Counts{{mOsc, {1u, 4u}}}));
}

TEST_F(EngineCacheDeclaration, TransitionsAndWaiting)
{
    struct Case
    {
        const char* mAttributes;
        int32_t mKind;
        bool mWait;
    };
    const Case cases[] = {
        {R"(smooth_transition="1")", EngineCache::kAutoTransition, false},
        {R"(smooth_transition="true" transition_kind="switch_at_first_note")", EngineCache::kSwitchAtFirstNote, false},
        {R"(smooth_transition="ON" transition_kind="play_both")", EngineCache::kPlayBoth, false},
        {R"(smooth_transition="${ON}" transition_kind="auto")", EngineCache::kAutoTransition, false},
        // Without a smooth transition the kind is not read, whatever it says.
        {R"(smooth_transition="false" transition_kind="fast")", EngineCache::kNoTransition, false},
        {R"(transition_kind="fast" wait_for_async_load="1")", EngineCache::kNoTransition, true},
        {R"(wait_for_async_load="false")", EngineCache::kNoTransition, false},
    };
    for (const Case& c : cases)
    {
        const auto cache = Create(std::string("<engine_cache max_count=\"1\" ") + c.mAttributes + "/>");
        EXPECT_EQ(cache->GetTransitionKind(), c.mKind) << c.mAttributes;
        EXPECT_EQ(cache->GetWaitForAsyncLoad(), c.mWait) << c.mAttributes;
    }
}

TEST_F(EngineCacheDeclaration, Failures)
{
    using Failure = std::pair<std::string, std::string>;
    const std::string readers = "jucevelmoralib/src/Utils/XMLUtils";
    const std::string own = "wrapperlib/src/actions/EngineCache";
    EXPECT_EQ(FailureOf(R"(<engine_cache/>)"),
              (Failure{"engine_cache: Attribute (max_count) required not defined", readers}));
    EXPECT_EQ(FailureOf(R"(<engine_cache max_count="N"><instrument min_count="1"/></engine_cache>)"),
              (Failure{"Attribute (name) required not defined", readers}));
    EXPECT_EQ(FailureOf(R"(<engine_cache max_count="1" smooth_transition="1" transition_kind="fast"/>)"),
              (Failure{"EngineCache: unknown preset transition kind: \"fast\"", own}));
    EXPECT_EQ(FailureOf(R"(<engine_cache max_count="1e20"/>)").first,
              "engine_cache: attribute max_count too big: 100000000000000000000 (max 4294967295)");
    EXPECT_EQ(FailureOf(R"(<engine_cache max_count="M"/>)").first, "Unknown constant: M in expression:\nM\n^\n");
    EXPECT_EQ(FailureOf(R"(<engine_cache max_count="1" wait_for_async_load="yes"/>)").first,
              "Invalid argument for attribute wait_for_async_load in node engine_cache: required one of 0, false, 1, "
              "true instead of : yes");

    LogCapture log;
    EXPECT_EQ(FailureOf(R"(<engine_cache max_count="1"><instrument name="x"/></engine_cache>)"),
              (Failure{"Instrument name 'x' not linked to an audio processor.", own}));
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"ProcessorDescriptors: processor not found: x"}));
}

TEST_F(EngineCacheDeclaration, ListensToNoParameter)
{
    const auto cache = Create(R"(<engine_cache max_count="1"><instrument name="cache_osc"/></engine_cache>)");
    EXPECT_EQ(cache->GetRegistrationCount(), 0u);
    cache->ParamChanged(3, ParamValue(0.5f), 0);
    EXPECT_EQ(cache->GetMaxCount(), 1u);
}

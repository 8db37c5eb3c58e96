#include "VST3/ControllerConstants.h"
#include "VST3/NKSInterfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Velmora::WrapperLib;

namespace {

std::string BytesOf(const Steinberg::FUID& inId)
{
    return std::string(reinterpret_cast<const char*>(inId.toTUID()), 16);
}

// Four words, each written most significant byte first.
std::string WordsAsBytes(uint32_t inW1, uint32_t inW2, uint32_t inW3, uint32_t inW4)
{
    std::string bytes;
    for (uint32_t word : {inW1, inW2, inW3, inW4})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
    return bytes;
}

TEST(ControllerConstants, IdentifiersHaveTheirBytes)
{
    EXPECT_EQ(BytesOf(AudioModuleClassId), "VelmQorsTsy2Proc");
    EXPECT_EQ(BytesOf(CompatibilityClassId), WordsAsBytes(0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6));
    EXPECT_EQ(BytesOf(NKSHostInterfaceId), WordsAsBytes(0x66CE0222, 0xEF124867, 0xA29B88E1, 0xF6565E61));
    EXPECT_EQ(BytesOf(nks::INKS1Plugin::iid), WordsAsBytes(0x4E93AF45, 0xA4904C68, 0xBF41B535, 0x443028AE));
    EXPECT_EQ(BytesOf(nks::INKSMetadataPlugin::iid), WordsAsBytes(0x5F2E1675, 0x46C24B61, 0x87684487, 0x53E4FD07));
    EXPECT_EQ(Vst2UniqueId, static_cast<uint32_t>('T') << 24 | static_cast<uint32_t>('s') << 16 |
                                static_cast<uint32_t>('y') << 8 | static_cast<uint32_t>('2'));
}

TEST(ControllerConstants, IdentifiersAreEqualOnlyWhenAllSixteenBytesAre)
{
    Steinberg::TUID copy;
    std::memcpy(copy, nks::INKS1Plugin::iid.toTUID(), sizeof(copy));
    EXPECT_TRUE(Steinberg::FUnknownPrivate::iidEqual(copy, nks::INKS1Plugin::iid.toTUID()));
    copy[8] = static_cast<Steinberg::int8>(copy[8] + 1);
    EXPECT_FALSE(Steinberg::FUnknownPrivate::iidEqual(copy, nks::INKS1Plugin::iid.toTUID()));
}

TEST(ControllerConstants, Texts)
{
    EXPECT_EQ(UnsupportedSampleRateTitle, "Unsupported Sample Rate");
    EXPECT_EQ(TextArchiveSignature.size(), 25u);
    EXPECT_EQ(TextArchiveSignature,
              std::to_string(std::string_view("serialization::archive").size()) + " serialization::archive");
}

TEST(RunningInstances, RemovesTheFirstEqualEntryAndKeepsTheOrder)
{
    auto* a = reinterpret_cast<BaseController*>(0x10);
    auto* b = reinterpret_cast<BaseController*>(0x20);
    ASSERT_EQ(RunningInstances::GetCount(), 0);
    RunningInstances::Add(a);
    RunningInstances::Add(b);
    RunningInstances::Add(a);
    EXPECT_EQ(RunningInstances::GetCount(), 3);

    EXPECT_TRUE(RunningInstances::Remove(a));
    EXPECT_EQ(RunningInstances::GetCount(), 2);
    EXPECT_TRUE(RunningInstances::Contains(a));
    EXPECT_FALSE(RunningInstances::Remove(reinterpret_cast<BaseController*>(0x30)));
    EXPECT_EQ(RunningInstances::GetCount(), 2);

    // Two controllers leaving in the opposite order: only the second leaves the list empty.
    EXPECT_TRUE(RunningInstances::Remove(a));
    EXPECT_EQ(RunningInstances::GetCount(), 1);
    EXPECT_TRUE(RunningInstances::Remove(b));
    EXPECT_EQ(RunningInstances::GetCount(), 0);
    EXPECT_FALSE(RunningInstances::Contains(b));
}

} // namespace

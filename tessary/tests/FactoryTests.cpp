// The factory as a host sees it: the bundle opened, entered, and asked for its classes.

#include "BundleTestSupport.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <public.sdk/source/common/memorystream.h>

#include "VST3/PluginCompatibility.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace Steinberg;
using namespace Velmora::Tessary::Testing;

namespace {

constexpr char kInstrumentId[] = "VelmQorsTsy2Proc";

template <class Record>
Record Zeroed()
{
    Record record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    return record;
}

// Garbage where a host's record has not been written yet: unwritten bytes must not stay.
template <class Record>
Record Garbage()
{
    Record record;
    std::memset(static_cast<void*>(&record), 0xAB, sizeof(record));
    return record;
}

template <size_t N>
void Put(char8 (&outField)[N], const char* inText)
{
    std::strncpy(outField, inText, N);
}

template <size_t N>
void Put(char16 (&outField)[N], const char* inText)
{
    for (size_t i = 0; inText[i] != 0; ++i)
        outField[i] = static_cast<char16>(inText[i]);
}

struct ClassCase
{
    int32 mIndex;
    TUID mId;
    const char* mCategory;
};

ClassCase Instrument()
{
    ClassCase entry{0, {}, "Audio Module Class"};
    std::memcpy(entry.mId, kInstrumentId, 16);
    return entry;
}

ClassCase Compatibility()
{
    ClassCase entry{1, {}, "Plugin Compatibility Class"};
    // The compatibility interface's published identifier, first word first, each most significant byte first.
    const unsigned char id[16] = {0x4A, 0xFD, 0x4B, 0x6A, 0x35, 0xD7, 0xC2, 0x40,
                                  0xA5, 0xC3, 0x14, 0x14, 0xFB, 0x7D, 0x15, 0xE6};
    std::memcpy(entry.mId, id, 16);
    return entry;
}

// Both classes: the same record but for the identifier and the category; every other byte zero.
// The 8-bit and the UTF-16 records hold the same texts.
template <class Record>
Record ExpectedInfo(const ClassCase& inCase)
{
    auto info = Zeroed<Record>();
    std::memcpy(info.cid, inCase.mId, 16);
    info.cardinality = 0x7FFFFFFF;
    Put(info.category, inCase.mCategory);
    Put(info.name, "Tessary V2");
    Put(info.subCategories, "Instrument|Synth");
    Put(info.version, "2.13.4.6366");
    Put(info.sdkVersion, "VST 3.7.5");
    return info;
}

template <class Record>
bool SameBytes(const Record& inA, const Record& inB)
{
    return std::memcmp(&inA, &inB, sizeof(Record)) == 0;
}

class TessaryFactory : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(mModule.Open());
        ASSERT_TRUE(mModule.mEntry(mModule.mLibrary.GetHandle()));
        mFactory = owned(mModule.mGetFactory());
        ASSERT_TRUE(mFactory);
        mFactory3 = FUnknownPtr<IPluginFactory3>(mFactory.get());
        ASSERT_TRUE(mFactory3);
    }

    void TearDown() override
    {
        mFactory3 = nullptr;
        mFactory = nullptr;
        if (mModule.mExit != nullptr)
        {
            EXPECT_TRUE(mModule.mExit());
        }
    }

    OpenedModule mModule;
    IPtr<IPluginFactory> mFactory;
    FUnknownPtr<IPluginFactory3> mFactory3{nullptr};
};

TEST_F(TessaryFactory, DescribesTheVendorWithUnicodeClassInformation)
{
    auto info = Garbage<PFactoryInfo>();
    ASSERT_EQ(mFactory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Velmora");
    EXPECT_EQ(info.flags, 16);
    // The address and the mail link: their fields' lengths are fixed, every unused byte is zero.
    EXPECT_EQ(std::strlen(info.url), 22u);
    EXPECT_EQ(std::strlen(info.email), 26u);
    EXPECT_EQ(std::string(info.email).rfind("mailto:", 0), 0u);
    auto expected = Zeroed<PFactoryInfo>();
    Put(expected.vendor, "Velmora");
    Put(expected.url, info.url);
    Put(expected.email, info.email);
    expected.flags = 16;
    EXPECT_TRUE(SameBytes(info, expected));
}

TEST_F(TessaryFactory, ListsTheInstrumentThenTheCompatibilityClassByteForByte)
{
    ASSERT_EQ(mFactory->countClasses(), 2);
    for (const ClassCase& entry : {Instrument(), Compatibility()})
    {
        SCOPED_TRACE(entry.mCategory);
        const auto expected2 = ExpectedInfo<PClassInfo2>(entry);

        auto info = Garbage<PClassInfo>();
        ASSERT_EQ(mFactory->getClassInfo(entry.mIndex, &info), kResultOk);
        auto expected = Zeroed<PClassInfo>();
        std::memcpy(expected.cid, expected2.cid, 16);
        expected.cardinality = expected2.cardinality;
        std::memcpy(expected.category, expected2.category, sizeof(expected.category));
        std::memcpy(expected.name, expected2.name, sizeof(expected.name));
        EXPECT_TRUE(SameBytes(info, expected));

        auto info2 = Garbage<PClassInfo2>();
        ASSERT_EQ(mFactory3->getClassInfo2(entry.mIndex, &info2), kResultOk);
        EXPECT_TRUE(SameBytes(info2, expected2)) << info2.name << " " << info2.category;

        auto infoW = Garbage<PClassInfoW>();
        ASSERT_EQ(mFactory3->getClassInfoUnicode(entry.mIndex, &infoW), kResultOk);
        EXPECT_TRUE(SameBytes(infoW, ExpectedInfo<PClassInfoW>(entry)));
    }
    // The compatibility class is registered under the interface the object answers.
    EXPECT_EQ(std::memcmp(Compatibility().mId, IPluginCompatibility::iid.toTUID(), 16), 0);
}

TEST_F(TessaryFactory, RefusesIndicesItDoesNotHave)
{
    auto info2 = Zeroed<PClassInfo2>();
    auto infoW = Zeroed<PClassInfoW>();
    for (const int32 index : {-1, 2})
    {
        EXPECT_EQ(mFactory3->getClassInfo2(index, &info2), kInvalidArgument);
        EXPECT_EQ(mFactory3->getClassInfoUnicode(index, &infoW), kInvalidArgument);
    }
    EXPECT_EQ(mFactory3->getClassInfo2(0, nullptr), kInvalidArgument);
}

TEST_F(TessaryFactory, ASecondCallGivesTheSameFactoryWithOneMoreReference)
{
    const uint32 before = mFactory->addRef() - 1;
    mFactory->release();
    IPtr<IPluginFactory> second = owned(mModule.mGetFactory());
    EXPECT_EQ(second.get(), mFactory.get());
    EXPECT_EQ(second->addRef() - 1, before + 1);
    second->release();
}

TEST_F(TessaryFactory, CreatesOneInstrumentObjectBehindEveryFace)
{
    void* object = nullptr;
    ASSERT_EQ(mFactory->createInstance(kInstrumentId, Vst::IComponent::iid, &object), kResultOk);
    IPtr<Vst::IComponent> component = owned(static_cast<Vst::IComponent*>(object));
    // The creation's own reference is gone: the host holds the only one.
    EXPECT_EQ(component->addRef(), 2u);
    component->release();
    FUnknownPtr<Vst::IAudioProcessor> processor(component);
    FUnknownPtr<Vst::IEditController> controller(component);
    ASSERT_TRUE(processor);
    ASSERT_TRUE(controller);
    FUnknownPtr<FUnknown> fromComponent(component);
    FUnknownPtr<FUnknown> fromController(controller);
    EXPECT_EQ(fromComponent.get(), fromController.get());

    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    EXPECT_EQ(component->terminate(), kResultOk);

    EXPECT_EQ(mFactory->createInstance("NoSuchClassId!!!", FUnknown::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
}

TEST_F(TessaryFactory, TheCompatibilityClassWritesTheMappingOfTheFormerIdentity)
{
    void* object = nullptr;
    ASSERT_EQ(mFactory->createInstance(reinterpret_cast<const char*>(IPluginCompatibility::iid.toTUID()),
                                       IPluginCompatibility::iid, &object),
              kResultOk);
    IPtr<IPluginCompatibility> compatibility = owned(static_cast<IPluginCompatibility*>(object));
    MemoryStream stream;
    ASSERT_EQ(compatibility->getCompatibilityJSON(&stream), kResultOk);
    EXPECT_EQ(std::string(stream.getData(), static_cast<size_t>(stream.getSize())),
              R"([{"New": "56656C6D516F72735473793250726F63","Old": ["56535454737932746573736172792076"],},])");
    // The compatibility object is no instrument.
    EXPECT_EQ(mFactory->createInstance(reinterpret_cast<const char*>(IPluginCompatibility::iid.toTUID()),
                                       Vst::IComponent::iid, &object),
              kNoInterface);
    EXPECT_EQ(object, nullptr);
}

} // namespace

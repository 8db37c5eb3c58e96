// The factory as a host sees it: the bundle opened, entered, and asked for its classes.

#include "BundleTestSupport.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/vsttypes.h>
#include <public.sdk/source/common/memorystream.h>

#include "VST3/PluginCompatibility.h"

#include "jucevelmoralib/src/core/Preset/PresetArchive.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Velmora::Tessary::Testing;

namespace {

constexpr char kInstrumentId[] = "VelmQorsTsy2Proc";

template <class Record> Record Zeroed()
{
    Record record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    return record;
}

// Garbage where a host's record has not been written yet: unwritten bytes must not stay.
template <class Record> Record Garbage()
{
    Record record;
    std::memset(static_cast<void*>(&record), 0xAB, sizeof(record));
    return record;
}

template <size_t N> void Put(char8 (&outField)[N], const char* inText)
{
    std::strncpy(outField, inText, N);
}

template <size_t N> void Put(char16 (&outField)[N], const char* inText)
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
template <class Record> Record ExpectedInfo(const ClassCase& inCase)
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

template <class Record> bool SameBytes(const Record& inA, const Record& inB)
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

// The bundle's moduleinfo.json tells a host what the factory would, without loading the module.
TEST_F(TessaryFactory, TheBundlesModuleInformationAgreesWithTheFactory)
{
    std::ifstream file(kBundlePath + "/Contents/Resources/moduleinfo.json");
    ASSERT_TRUE(file) << "no moduleinfo.json in the bundle";
    const nlohmann::json info = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(info.is_object()) << "moduleinfo.json is no JSON object";

    const auto hex = [](const TUID inId)
    {
        std::string text;
        char digits[3];
        for (size_t i = 0; i < 16; ++i)
        {
            std::snprintf(digits, sizeof(digits), "%02X", static_cast<unsigned char>(inId[i]));
            text += digits;
        }
        return text;
    };
    PFactoryInfo factory{};
    ASSERT_EQ(mFactory->getFactoryInfo(&factory), kResultOk);
    EXPECT_EQ(info.value("Name", ""), "Tessary");
    const nlohmann::json& factoryInfo = info.at("Factory Info");
    EXPECT_EQ(factoryInfo.value("Vendor", ""), factory.vendor);
    EXPECT_EQ(factoryInfo.value("URL", ""), factory.url);
    EXPECT_EQ(factoryInfo.value("E-Mail", ""), factory.email);
    EXPECT_EQ(factoryInfo.at("Flags").value("Unicode", false), (factory.flags & PFactoryInfo::kUnicode) != 0);
    EXPECT_EQ(factoryInfo.at("Flags").value("Classes Discardable", true), false);

    const nlohmann::json& classes = info.at("Classes");
    ASSERT_EQ(classes.size(), static_cast<size_t>(mFactory->countClasses()));
    for (int32 index = 0; index < mFactory->countClasses(); ++index)
    {
        PClassInfo2 expected{};
        ASSERT_EQ(mFactory3->getClassInfo2(index, &expected), kResultOk);
        const nlohmann::json& entry = classes.at(static_cast<size_t>(index));
        SCOPED_TRACE(entry.dump());
        EXPECT_EQ(entry.value("CID", ""), hex(expected.cid));
        EXPECT_EQ(entry.value("Category", ""), expected.category);
        EXPECT_EQ(entry.value("Name", ""), expected.name);
        EXPECT_EQ(entry.value("Vendor", ""), expected.vendor);
        EXPECT_EQ(entry.value("Version", ""), expected.version);
        EXPECT_EQ(entry.value("SDKVersion", ""), expected.sdkVersion);
        std::string subCategories;
        for (const auto& name : entry.at("Sub Categories"))
            subCategories += (subCategories.empty() ? "" : "|") + name.get<std::string>();
        EXPECT_EQ(subCategories, expected.subCategories);
        EXPECT_EQ(entry.value("Class Flags", -1), static_cast<int64_t>(expected.classFlags));
        EXPECT_EQ(entry.value("Cardinality", 0), expected.cardinality);
        EXPECT_TRUE(entry.at("Snapshots").is_array());
        if (index == 0)
        {
            EXPECT_EQ(info.value("Version", ""), expected.version);
        }
    }

    // The compatibility section is the compatibility class's mapping: the instrument replaces its
    // former VST2 identity.
    const nlohmann::json& compatibility = info.at("Compatibility");
    ASSERT_EQ(compatibility.size(), 1u);
    EXPECT_EQ(compatibility[0].value("New", ""), "56656C6D516F72735473793250726F63");
    EXPECT_EQ(compatibility[0].at("Old"), nlohmann::json::array({"56535454737932746573736172792076"}));
}

// One object is the component and the edit controller: the host gets the state once, from the
// component, and the controller's half is empty.
TEST_F(TessaryFactory, TheStateComesFromTheComponentAloneAndAnOlderProjectStillLoads)
{
    void* object = nullptr;
    ASSERT_EQ(mFactory->createInstance(kInstrumentId, Vst::IComponent::iid, &object), kResultOk);
    IPtr<Vst::IComponent> component = owned(static_cast<Vst::IComponent*>(object));
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    FUnknownPtr<Vst::IEditController> controller(component);
    ASSERT_TRUE(controller);

    // Values away from the defaults, as in the older project kept beside the tests.
    std::vector<Vst::ParamID> ids;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo parameter{};
        ASSERT_EQ(controller->getParameterInfo(i, parameter), kResultOk);
        ids.push_back(parameter.id);
    }
    ASSERT_GT(ids.size(), 8u);
    const auto values = [&](Vst::IEditController& inController)
    {
        std::vector<double> read;
        for (size_t i = 0; i < ids.size(); i += ids.size() / 4)
            read.push_back(inController.getParamNormalized(ids[i]));
        return read;
    };
    for (size_t i = 0; i < ids.size(); i += ids.size() / 4)
        controller->setParamNormalized(ids[i], 0.25);
    const std::vector<double> wanted = values(*controller);

    MemoryStream componentState;
    MemoryStream controllerState;
    ASSERT_EQ(component->getState(&componentState), kResultOk);
    ASSERT_EQ(controller->getState(&controllerState), kResultOk);
    EXPECT_EQ(controllerState.getSize(), 0);
    const std::string state(componentState.getData(), static_cast<size_t>(componentState.getSize()));
    EXPECT_THAT(state, testing::StartsWith("22 serialization::archive 10 "));
    if (const char* fixture = std::getenv("VELMORA_WRITE_STATE_FIXTURE"))
        std::ofstream(fixture, std::ios::binary) << state;
    EXPECT_EQ(component->terminate(), kResultOk);

    // An older project: the same state in both halves, or in the controller's alone (as hosts
    // restore the halves in either order), saved before the state was split.
    std::ifstream older(std::string(VELMORA_TESSARY_TEST_FIXTURES) + "/state-2.13.4.6366.txt", std::ios::binary);
    ASSERT_TRUE(older);
    const std::string olderState{std::istreambuf_iterator<char>(older), std::istreambuf_iterator<char>()};
    for (const bool componentToo : {true, false})
    {
        SCOPED_TRACE(componentToo ? "both halves" : "the controller's half alone");
        ASSERT_EQ(mFactory->createInstance(kInstrumentId, Vst::IComponent::iid, &object), kResultOk);
        IPtr<Vst::IComponent> restored = owned(static_cast<Vst::IComponent*>(object));
        ASSERT_EQ(restored->initialize(nullptr), kResultOk);
        FUnknownPtr<Vst::IEditController> restoredController(restored);
        MemoryStream first(const_cast<char*>(olderState.data()), static_cast<TSize>(olderState.size()));
        MemoryStream second(const_cast<char*>(olderState.data()), static_cast<TSize>(olderState.size()));
        if (componentToo)
        {
            EXPECT_EQ(restored->setState(&first), kResultOk);
        }
        EXPECT_EQ(restoredController->setState(&second), kResultOk);
        bool same = false;
        for (int attempt = 0; attempt < 500 && !same; ++attempt)
        {
            same = values(*restoredController) == wanted;
            if (!same)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(values(*restoredController), wanted);
        EXPECT_EQ(restored->terminate(), kResultOk);
    }
}

// A host state from elsewhere (an older release, another tool) may hold values outside a host
// parameter's normalised range: each is clamped into 0..1, the host never reads one outside, and the
// next state holds the clamped value. An empty blob restores nothing and says so.
TEST_F(TessaryFactory, AStatesValuesOutsideTheirRangeAreClampedAndAnEmptyOneIsRefused)
{
    void* object = nullptr;
    ASSERT_EQ(mFactory->createInstance(kInstrumentId, Vst::IComponent::iid, &object), kResultOk);
    IPtr<Vst::IComponent> component = owned(static_cast<Vst::IComponent*>(object));
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    FUnknownPtr<Vst::IEditController> controller(component);
    ASSERT_TRUE(controller);
    std::map<std::string, Vst::ParamID> ids;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
        std::string title;
        for (const char16 c : info.title)
            if (c != 0)
                title += static_cast<char>(c);
            else
                break;
        ids[title] = info.id;
    }
    const auto stateOf = [&]
    {
        MemoryStream stream;
        EXPECT_EQ(component->getState(&stream), kResultOk);
        Velmora::JuceVelmoraLib::PresetData record;
        Velmora::JuceVelmoraLib::ReadPresetArchive(
            std::string_view(stream.getData(), static_cast<size_t>(stream.getSize())), record);
        return record;
    };
    const auto waitFor = [&](const char* inName, double inValue)
    {
        for (int attempt = 0; attempt < 500 && controller->getParamNormalized(ids.at(inName)) != inValue; ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };

    struct Case
    {
        const char* mTitle;
        const char* mKey; // the state's name of the parameter
        float mStored;
        double mShown;
    };
    // "Osc 1 Wave" is a list of five: past its end is its last item.
    const Case cases[] = {{"Resonance", "Resonance", -3.0f, 0.0},
                          {"Cutoff", "Cutoff", 7.5f, 1.0},
                          {"Osc 1 Wave", "Osc1_Wave", 1.7f, 1.0},
                          {"Volume", "Volume", 0.25f, 0.25}};
    Velmora::JuceVelmoraLib::PresetData record = stateOf();
    for (const Case& entry : cases)
    {
        ASSERT_EQ(ids.count(entry.mTitle), 1u) << entry.mTitle;
        ASSERT_EQ(record.mFloatValues.count(entry.mKey), 1u) << entry.mKey;
        record.mFloatValues[entry.mKey] = entry.mStored;
    }
    const std::string archive = Velmora::JuceVelmoraLib::WritePresetArchive(record);
    MemoryStream stream(const_cast<char*>(archive.data()), static_cast<TSize>(archive.size()));
    ASSERT_EQ(component->setState(&stream), kResultOk);
    waitFor("Volume", 0.25);
    const Velmora::JuceVelmoraLib::PresetData saved = stateOf();
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mTitle);
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(ids.at(entry.mTitle)), entry.mShown);
        EXPECT_FLOAT_EQ(saved.mFloatValues.at(entry.mKey), static_cast<float>(entry.mShown));
    }
    for (const auto& [name, id] : ids)
    {
        const double value = controller->getParamNormalized(id);
        ASSERT_TRUE(value >= 0.0 && value <= 1.0) << name << " at " << value;
    }

    // An empty blob: refused, and every value stays.
    std::vector<double> before;
    for (const auto& [name, id] : ids)
        before.push_back(controller->getParamNormalized(id));
    MemoryStream empty;
    EXPECT_EQ(component->setState(&empty), kResultFalse);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<double> after;
    for (const auto& [name, id] : ids)
        after.push_back(controller->getParamNormalized(id));
    EXPECT_EQ(after, before);
    EXPECT_EQ(component->terminate(), kResultOk);
}

} // namespace

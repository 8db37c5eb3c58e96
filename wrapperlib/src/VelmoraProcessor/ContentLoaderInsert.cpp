#include "VelmoraProcessor/ContentLoader.h"

#include "basictools/CException.h"
#include "basictools/mapping/MappingFactory.h"

namespace Velmora::WrapperLib {

namespace {

constexpr int kProgramCount = 128;

template <class Descriptor> void Insert(ContentLoader::ParametersParsingHelper& ioHelper, Descriptor&& ioDescriptor)
{
    if (ioHelper.mDescriptors == nullptr)
        VELMORA_THROW("No descriptor set to insert " + ioDescriptor.mName + " into");
    ParameterDescriptors& descriptors = *ioHelper.mDescriptors;

    if (!ioHelper.mIsHostSection)
    {
        const auto position = static_cast<ParamId>(descriptors.GetInternalParamCount());
        descriptors.AddDescriptor(std::forward<Descriptor>(ioDescriptor), kInternalParamBit | position);
        return;
    }

    CheckInsertionOrder(ioHelper, ioDescriptor);
    descriptors.AddDescriptor(std::forward<Descriptor>(ioDescriptor),
                              static_cast<ParamId>(descriptors.GetHostParamCount()));
}

} // namespace

ContentLoader::ParametersParsingHelper::ParametersParsingHelper(ParameterDescriptors* inDescriptors,
                                                                bool inIsHostSection, bool inIsMainLoad,
                                                                bool inAllowAssignableInternalParam,
                                                                bool inMidiAssignableByDefault)
    : mDescriptors(inDescriptors),
      mIsHostSection(inIsHostSection),
      mIsMainLoad(inIsMainLoad),
      mAllowAssignableInternalParam(inAllowAssignableInternalParam),
      mMidiAssignableByDefault(inMidiAssignableByDefault)
{
}

ContentLoader::ParametersParsingHelper::~ParametersParsingHelper() = default;

void ContentLoader::ParametersParsingHelper::OnParamRead(ParamDescriptor&, const rapidxml::xml_node<>&) {}

std::unique_ptr<ContentLoader::ParametersParsingHelper> ContentLoader::CreateParametersParsingHelper(
    ParameterDescriptors* inDescriptors, bool inIsHostSection, bool inIsMainLoad, bool inAllowAssignableInternalParam,
    bool inMidiAssignableByDefault)
{
    return std::make_unique<ParametersParsingHelper>(inDescriptors, inIsHostSection, inIsMainLoad,
                                                     inAllowAssignableInternalParam, inMidiAssignableByDefault);
}

MappingTools::PotardMappingVariant ContentLoader::CreateMappingFromTag(std::string_view inTag)
{
    return MappingTools::CreatePotardMappingFromTag(inTag, -1, 0.0f, 1.0f);
}

void CheckInsertionOrder(ContentLoader::ParametersParsingHelper& ioHelper, const ParamDescriptor& inDescriptor)
{
    if (!ioHelper.mIsHostSection)
        return;
    // The host lists automatable parameters first: none may follow one that is not.
    const bool automatable = (inDescriptor.mHostFlags & HostFlag::kCanAutomate) != 0;
    if (!ioHelper.mPreviousAutomatable && automatable)
        VELMORA_THROW("Parameter " + inDescriptor.mName +
                      " can't be automatable because the previous parameter  is non automatable.");
    if (!automatable)
        ioHelper.mPreviousAutomatable = false;
}

void InsertParam(ContentLoader::ParametersParsingHelper& ioHelper, ParamDescriptor&& ioDescriptor)
{
    if (ioDescriptor.GetDisplayName().empty())
        ioDescriptor.SetDisplayName(ioDescriptor.mName);
    Insert(ioHelper, std::move(ioDescriptor));
}

void InsertParam(ContentLoader::ParametersParsingHelper& ioHelper, const ParamDescriptor& inDescriptor)
{
    // The caller's descriptor stays as it was: a copy takes the display name, and one that has its
    // own is copied once, straight into the table.
    if (inDescriptor.GetDisplayName().empty())
    {
        ParamDescriptor named(inDescriptor);
        named.SetDisplayName(named.mName);
        Insert(ioHelper, std::move(named));
        return;
    }
    Insert(ioHelper, inDescriptor);
}

ItemList& NewProgramList(ParameterDescriptors& ioDescriptors)
{
    ItemList& programs = ioDescriptors.NewItemList();
    programs.mTexts.reserve(kProgramCount);
    for (int program = 0; program < kProgramCount; ++program)
        programs.mTexts.push_back(std::to_string(program));
    return programs;
}

const ItemList& SharedProgramList()
{
    // Never written: built once, on first use.
    static const ItemList sPrograms = []
    {
        ItemList programs;
        programs.mTexts.reserve(kProgramCount);
        for (int program = 0; program < kProgramCount; ++program)
            programs.mTexts.push_back(std::to_string(program));
        return programs;
    }();
    return sPrograms;
}

ParamDescriptor MakeProgramChangeParam(const ItemList& inPrograms, int32_t inChannel)
{
    ParamDescriptor descriptor;
    descriptor.mName = "VST_ProgramChange_" + std::to_string(inChannel);
    descriptor.SetDisplayName(descriptor.mName);
    descriptor.mDefaultValue = ParamValue(0.0f);
    descriptor.mHostFlags = HostFlag::kIsProgramChange;
    descriptor.mTransmissionMode = TransmissionMode::kNotTransmitted;
    descriptor.mBehaviourFlags =
        (descriptor.mBehaviourFlags | BehaviourFlag::kIgnoreOnLoad) &
        ~(BehaviourFlag::kSavedInState | BehaviourFlag::kSavedInPreset | BehaviourFlag::kMidiAssignable);
    descriptor.mHasItems = true;
    descriptor.mItemList = &inPrograms;
    return descriptor;
}

ParamDescriptor MakeProgramChangeParam(ParameterDescriptors& ioDescriptors, int32_t inChannel)
{
    return MakeProgramChangeParam(NewProgramList(ioDescriptors), inChannel);
}

} // namespace Velmora::WrapperLib

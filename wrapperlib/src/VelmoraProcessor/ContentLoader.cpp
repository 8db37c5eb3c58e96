#include "VelmoraProcessor/ContentLoader.h"

#include "VelmoraProcessor/ContentLoaderXml.h"
#include "VelmoraProcessor/ProcessorDescriptors.h"

#include "Params/InstrumentParamDescArray.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "basictools/Resources.h"
#include "basictools/platform/HostInfo.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

namespace Velmora::WrapperLib {

namespace {

using ContentXml::FindAttribute;
using ContentXml::ValueOf;

constexpr std::string_view kCategory = "description";
constexpr size_t kKeyboardNoteCount = 128;

// The version part as a signed 8-bit number: 128 and more is refused as the format says, and so is
// anything below -128, which would otherwise wrap.
int8_t CheckVersionPart(int inValue, std::string_view inPartName)
{
    if (inValue >= 128)
        VELMORA_THROW("Version " + std::string(inPartName) + " should be inferior to 127");
    if (inValue < -128)
        VELMORA_THROW("Version " + std::string(inPartName) + " should be superior to -128");
    return static_cast<int8_t>(inValue);
}

uint64_t NotSavedIgnoredOnLoad(uint64_t inFlags)
{
    return (inFlags & ~(BehaviourFlag::kSavedInState | BehaviourFlag::kSavedInPreset)) | BehaviourFlag::kIgnoreOnLoad;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Included files

ContentLoader::IncludedFileScope::IncludedFileScope(SPredefinedInfo& ioInfo, const std::string& inCanonicalPath)
    : mInfo(ioInfo), mPreviousPath(ioInfo.mCurrentFilePath)
{
    if (std::find(ioInfo.mIncludeStack.begin(), ioInfo.mIncludeStack.end(), inCanonicalPath) !=
        ioInfo.mIncludeStack.end())
        VELMORA_THROW("xml file '" + inCanonicalPath + "' includes itself.");
    ioInfo.mIncludeStack.push_back(inCanonicalPath);
    ioInfo.mCurrentFilePath = inCanonicalPath;
}

ContentLoader::IncludedFileScope::~IncludedFileScope()
{
    mInfo.mIncludeStack.pop_back();
    mInfo.mCurrentFilePath = std::move(mPreviousPath);
}

ContentLoader::SIncludedXmlFile ContentLoader::LoadIncludedXmlFile(const rapidxml::xml_node<>& inNode,
                                                                   SPredefinedInfo& ioInfo)
{
    namespace fs = std::filesystem;
    const std::string fileName = xml_tools::GetRequiredAttributeString(inNode, "filename");

    const std::string_view current = ioInfo.mCurrentFilePath;
    const size_t slash = current.find_last_of('/');
    const fs::path joined =
        slash == std::string_view::npos ? fs::path(fileName) : fs::path(current.substr(0, slash)) / fileName;

    std::error_code error;
    if (!fs::exists(joined, error) || error)
        VELMORA_THROW("xml file '" + joined.string() + "' not found.");
    std::string canonical = fs::canonical(joined, error).string();
    if (error)
        VELMORA_THROW("xml file '" + joined.string() + "' not found.");

    auto found = ioInfo.mIncludedDocuments.find(canonical);
    if (found == ioInfo.mIncludedDocuments.end())
    {
        auto holder = std::make_unique<xml_tools::XmlDocumentHolder>();
        std::string text = ReadFileToString(canonical);
        bool parsed = !text.empty();
        if (parsed)
        {
            try
            {
                holder->Parse(std::move(text), canonical);
            }
            catch (const CException&)
            {
                parsed = false;
            }
        }
        if (!parsed)
            VELMORA_THROW("Failed to parse xml file '" + canonical + "'");
        found = ioInfo.mIncludedDocuments.emplace(canonical, std::move(holder)).first;
    }
    if (found->second->GetFirstElement() == nullptr)
        VELMORA_THROW("xml file '" + canonical + "' has no root node.");
    return {found->second.get(), std::move(canonical)};
}

// ---------------------------------------------------------------------------------------------
// Loader

ContentLoader::ContentLoader(uint32_t inInstrumentId, bool inIsMainLoad, std::vector<std::string> inMidiControllerNames)
    : mInstrumentId(inInstrumentId),
      mIsMainLoad(inIsMainLoad),
      mMidiControllerNames(std::move(inMidiControllerNames)),
      mIsTestBinary(&Resources::IsWrapperLibTestBinary)
{
    mPredefinedInfo.mDescriptors = InstrumentParamDescArray::GetInstance().Find(mInstrumentId);
}

ContentLoader::~ContentLoader() = default;

ParameterDescriptors& ContentLoader::GetDescriptors() const
{
    return InstrumentParamDescArray::GetInstance().Get(mInstrumentId);
}

void ContentLoader::OnPredefinedInfoRead(SPredefinedInfo&) {}

void ContentLoader::OnConstantsRead(DoubleConstantTable&) {}

int ContentLoader::ReadContent(const std::string& inHostApplicationName)
{
    mHostApplicationName = inHostApplicationName;
    mPredefinedInfo.mCurrentFilePath = mPath;
    const size_t separator = mPath.find_last_of("/\\");
    const std::string fileName = separator == std::string::npos ? mPath : mPath.substr(separator + 1);

    CTiming timing("Read Parameter XML " + fileName, "timing", CLog::kInfo, true);
    InstrumentParamDescArray::GetInstance().Create(mInstrumentId);

    if (mPath.empty())
    {
        VLOG(kCategory, CLog::kNotice, "[XML] File not initialized, unlock and exit.");
        return kFailed;
    }
    VLOG(kCategory, CLog::kNotice, "Parsing processor contents file ", mPath);

    // Whatever happens, nothing of this read outlives it but the tables it filled.
    struct EndOfRead
    {
        ContentLoader& mLoader;
        ~EndOfRead()
        {
            mLoader.mRootNode = nullptr;
            mLoader.mDocument.reset();
            mLoader.mPredefinedInfo.mIncludedDocuments.clear();
            mLoader.mPredefinedInfo.mIncludeStack.clear();
        }
    } endOfRead{*this};

    // One error ends the read; the second phase runs only after the first succeeded.
    const auto runPhase = [this](void (ContentLoader::*inPhase)())
    {
        try
        {
            (this->*inPhase)();
            return true;
        }
        catch (const std::exception& e)
        {
            VLOG(kCategory, CLog::kError, "[XML] Error on parse file ", mPath, " : ", e.what());
        }
        catch (...)
        {
            VLOG(kCategory, CLog::kError, "[XML] Error on parse file ", mPath);
        }
        return false;
    };
    if (!runPhase(&ContentLoader::ReadRootAndProcessors) || !runPhase(&ContentLoader::ReadPredefinedSections))
        return kFailed;
    mRootNode = nullptr;
    mDocument.reset();

    if (!CheckVelmoraMandatoryParameterDescriptors())
    {
        VLOG(kCategory, CLog::kNotice, "[XML] CheckVelmoraMandatoryParameterDescriptors failed, exit.", mPath);
        return kFailed;
    }
    return kSucceeded;
}

void ContentLoader::ReadRootAndProcessors()
{
    ParameterDescriptors& descriptors = GetDescriptors();

    mDocument = std::make_unique<xml_tools::XmlDocumentHolder>();
    if (std::string text = ReadFileToString(mPath); !text.empty())
        mDocument->Parse(std::move(text), mPath);
    mRootNode = xml_tools::CheckRequiredNode(xml_tools::ChildElements(mDocument->GetDocument(), "rootnode").front(),
                                             ContentXml::SourceFile(__FILE__), __LINE__, "rootnode");
    const rapidxml::xml_node<>& root = *mRootNode;

    const Version version = xml_tools::ReadVersion(root);
    InstrumentVersion stored;
    stored.mMajor = CheckVersionPart(version.GetMajor(), "major");
    stored.mMinor = CheckVersionPart(version.GetMinor(), "minor");
    stored.mBugfix = CheckVersionPart(version.GetBugfix(), "bugfix");
    descriptors.SetInstrumentVersion(stored);

    const auto* generated = FindAttribute(root, "instrument_version_generated");
    descriptors.SetInstrumentVersionText(generated != nullptr ? std::string(ValueOf(*generated)) : std::string());

    const struct
    {
        std::string_view mName;
        bool& mValue;
    } options[] = {
        {"quill_bay_params", mMappingParams},
        {"allow-assignable-internal-param", mAllowAssignableInternalParam},
        {"midi-assignable-by-default", mMidiAssignableByDefault},
    };
    for (const auto& option : options)
        if (const auto* attribute = FindAttribute(root, option.mName))
            option.mValue = xml_tools::AttributeValueToBool(ValueOf(*attribute), option.mName, option.mName);

    const auto processors = xml_tools::ChildElements(root, "processor");
    const auto processorCount = std::distance(processors.begin(), processors.end());
    if (mIsMainLoad)
        for (const auto* processor : processors)
            ReadProcessor(*processor, processorCount == 1);

    if (processorCount == 1)
    {
        const auto* instance = FindAttribute(*processors.front(), "instance");
        mMainProcessorName = instance != nullptr ? std::string(ValueOf(*instance)) : std::string();
    }
    else
        mMainProcessorName = ProcessorDescriptors::GetInstance().GetMainProcessor().mProcessorInstanceName;
}

void ContentLoader::ReadPredefinedSections()
{
    SPredefinedInfo& info = mPredefinedInfo;
    info.mNumericConstants.clear();
    info.mIncludeStack.clear();
    // The processor table may have changed since an earlier read.
    info.mLastProcessorName.clear();
    info.mLastProcessorId = -1;
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(mPath, error);
    info.mIncludeStack.push_back(error ? mPath : canonical.string());

    if (!ParseConstants(*mRootNode, info))
        VELMORA_THROW("[Param XML] Couldn't parse constants node.");
    OnConstantsRead(info.mNumericConstants);

    info.mDescriptors = &GetDescriptors();
    ReadItemLists(*mRootNode, info, true);
    ReadMappingTables(*mRootNode, info);
    OnPredefinedInfoRead(info);

    ReadParameterSections(*mRootNode, info);
}

void ContentLoader::ReadProcessor(const rapidxml::xml_node<>& inNode, bool inDefaultIsMain)
{
    const std::string instance = xml_tools::GetRequiredAttributeString(inNode, "instance");
    const std::string libName = xml_tools::GetRequiredAttributeString(inNode, "libname");
    const std::string libPath = xml_tools::GetRequiredAttributeString(inNode, "libpath");
    // The library's suffix is the platform's, where the format names the macOS one.
    std::string fullName = libPath + "/lib" + libName;
    fullName.append(kSharedLibrarySuffix);

    bool isMain = inDefaultIsMain;
    if (const auto* attribute = FindAttribute(inNode, "is_main"))
        isMain = xml_tools::AttributeValueToBool(ValueOf(*attribute), instance, "is_main");

    ProcessorDescriptors& processors = ProcessorDescriptors::GetInstance();
    if (processors.HasInstanceName(instance))
        VELMORA_THROW("Duplicate processor name " + instance);
    if (!processors.Add(fullName, instance, isMain))
        VLOG(kCategory, CLog::kError, "processor descriptor could not be added",
             MakeLogNamedValue("instance_name", instance));
    VLOG(kCategory, CLog::kInfo, "Processor : id=", instance, ", name=", fullName);
}

// ---------------------------------------------------------------------------------------------
// Checks after reading

bool ContentLoader::CheckNumberedSequence(const ParameterDescriptors& inDescriptors, std::string_view inPrefix) const
{
    const auto first = inDescriptors.FindParamIdByName(std::string(inPrefix) + "1");
    if (!first)
        return true;
    for (size_t k = 0; k < kKeyboardNoteCount; ++k)
    {
        const ParamId id = *first + static_cast<ParamId>(k);
        const ParamDescriptor* descriptor =
            IsInternal(id) == IsInternal(*first) ? inDescriptors.FindDescriptor(id) : nullptr;
        if (descriptor == nullptr || descriptor->mName != std::string(inPrefix) + std::to_string(k + 1))
        {
            VLOG(kCategory, CLog::kError, "[XML] One parameter ", inPrefix, " is defined - ", kKeyboardNoteCount,
                 " need to be defined to handle the keyboard gui automatically");
            return false;
        }
    }
    return true;
}

bool ContentLoader::CheckVelmoraMandatoryParameterDescriptors()
{
    VLOG(kCategory, CLog::kInfo, "[XML] Check Internal Params Mandatory.");
    ParameterDescriptors& descriptors = GetDescriptors();
    // No preset or state may drive these: they leave the sets the bulk update applies as well.
    const auto rewriteFlags = [&](ParamId inId)
    { descriptors.SetBehaviourFlags(inId, NotSavedIgnoredOnLoad(descriptors.GetDescriptor(inId).mBehaviourFlags)); };

    if (const auto presetLoading = descriptors.FindParamIdByName("PresetLoading"))
        rewriteFlags(*presetLoading);
    if (!CheckNumberedSequence(descriptors, "KeyboardNote") || !CheckNumberedSequence(descriptors, "NoteColor"))
        return false;

    if (!mIsMainLoad || (mIsTestBinary && mIsTestBinary()))
        return true;
    for (const std::string_view name : {"VST3_CtrlAllSoundsOff", "VST3_CtrlAllNotesOff"})
    {
        const auto id = descriptors.FindParamIdByName(name);
        if (!id)
        {
            VLOG(kCategory, CLog::kError, "[XML] Cannot find mandatory parameter ", name);
            return false;
        }
        rewriteFlags(*id);
    }
    return true;
}

} // namespace Velmora::WrapperLib

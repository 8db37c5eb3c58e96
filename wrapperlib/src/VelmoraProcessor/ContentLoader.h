#pragma once

#include "Params/ItemList.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"
#include "VelmoraProcessor/ContentLoaderParamAttributes.h"

#include "basictools/MultiThreadLoader.h"
#include "basictools/expression/ConstantTable.h"
#include "basictools/mapping/PotardMappingVariant.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include "basictools/stlutils/FlatHashTable.h"
#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib {

// Reads an instrument's processor contents file ("rootnode") into the process-wide tables: the
// engine processors (ProcessorDescriptors, main load only) and the instrument's descriptor set in
// InstrumentParamDescArray. Each file is read at most once per process (MultiThreadLoader::Load);
// every error of a read is logged as "[XML] Error on parse file " and the read gives 2.
class ContentLoader : public MultiThreadLoader
{
public:
    // The reading context handed to every section reader.
    struct SPredefinedInfo
    {
        // Item lists by name; several names may share a list. The lists belong to the descriptor set.
        FlatHashMap<std::string, ItemList*, ConstantNameHash, ConstantNameEqual> mItemLists;
        DoubleConstantTable mNumericConstants;
        ConstantTable mTextConstants;
        // Included files parsed during this read, by canonical path.
        std::map<std::string, std::unique_ptr<xml_tools::XmlDocumentHolder>, std::less<>> mIncludedDocuments;
        // The file whose nodes are being read; included files set it while they are read.
        std::string mCurrentFilePath;
        ParameterDescriptors* mDescriptors = nullptr;

        // Canonical paths of the files being read, outermost first: an include that comes back
        // to one of them would never end.
        std::vector<std::string> mIncludeStack;
        // The engine processor the previous parameter named: most name the same one, and the
        // processor table is looked up under its lock.
        std::string mLastProcessorName;
        int32_t mLastProcessorId = -1;
    };

    // An included file: its parsed document (owned by the reading context) and its canonical path.
    struct SIncludedXmlFile
    {
        xml_tools::XmlDocumentHolder* mDocument = nullptr;
        std::string mCanonicalPath;
    };

    // While alive, the reading context reads an included file: its canonical path is on the include
    // stack and is the current file path. An include of a file already being read throws
    // "xml file '" + path + "' includes itself.".
    class IncludedFileScope
    {
    public:
        IncludedFileScope(SPredefinedInfo& ioInfo, const std::string& inCanonicalPath);
        ~IncludedFileScope();
        IncludedFileScope(const IncludedFileScope&) = delete;
        IncludedFileScope& operator=(const IncludedFileScope&) = delete;

    private:
        SPredefinedInfo& mInfo;
        std::string mPreviousPath;
    };

    // What the blocks around a parameter give to its names and groups. The members stand for the
    // walk's naming inputs and are named after them. A section is walked with every text empty,
    // the separator on and the suppression off.
    struct SNamingContext
    {
        std::string inBlockNodeName;     // joined in front of names
        std::string inBlockDisplayName;  // joined in front of display names
        std::string inBlockProcName;     // joined in front of engine parameter names
        bool inUnderscore = true;        // "_" between a name and its prefix (a blank for display names)
        bool inProcNameNoPrefix = false; // no name prefix in front of an engine name without its own prefix
        std::string inParentGroupName;
        std::string inGroupName;
    };

    // The per-section options of the parameter readers. A product's loader may hand out its own
    // subclass (CreateParametersParsingHelper).
    class ParametersParsingHelper
    {
    public:
        ParametersParsingHelper(ParameterDescriptors* inDescriptors, bool inIsHostSection, bool inIsMainLoad,
                                bool inAllowAssignableInternalParam, bool inMidiAssignableByDefault);
        virtual ~ParametersParsingHelper();
        ParametersParsingHelper(const ParametersParsingHelper&) = delete;
        ParametersParsingHelper& operator=(const ParametersParsingHelper&) = delete;

        // Called after each "param" is read, before the descriptor is inserted.
        virtual void OnParamRead(ParamDescriptor& ioDescriptor, const rapidxml::xml_node<>& inElement);

        ParameterDescriptors* mDescriptors; // not owned
        bool mIsHostSection;                // "vst" and the reserved host parameters; false for "internal"
        bool mIsMainLoad;
        bool mPreviousAutomatable = true; // false once a host parameter that cannot be automated is in
        bool mAllowAssignableInternalParam;
        bool mMidiAssignableByDefault;
        std::string mMainProcessorName;
    };

    // What ReadParamTag reads one "param" element with; handed to each of its steps.
    struct SParamTagInput
    {
        const rapidxml::xml_node<>& mElement;
        SPredefinedInfo& mInfo;
        bool mIsHostSection;
        const SNamingContext& mNaming;
        const std::string& mMainProcessorName;
        bool mAllowAssignableInternalParam;
        bool mMidiAssignableByDefault;
        const ParamAttributes& mAttributes;
    };

    using TestBinaryQuery = std::function<bool()>;

    ContentLoader(uint32_t inInstrumentId, bool inIsMainLoad, std::vector<std::string> inMidiControllerNames);
    ~ContentLoader() override;

    // Reads the file at GetPath(); 1 on success, 2 on failure. Never throws.
    int ReadContent(const std::string& inHostApplicationName) override;

    // The mapping attributes of a "param" element or of one of its "mapping" children.
    struct SMappingAttributes
    {
        std::optional<std::string_view> mMapping;
        std::optional<std::string_view> mMin;
        std::optional<std::string_view> mMax;
        std::optional<std::string_view> mPrecision;
        std::optional<std::string_view> mPrecisionFinetune;
        std::optional<std::string_view> mFlipped;
        std::optional<std::string_view> mTable;
    };

    // The value mapping of a mapping tag: by default the tag's mapping over 0..1, precision -1.
    virtual MappingTools::PotardMappingVariant CreateMappingFromTag(std::string_view inTag);
    // The mapping the attributes declare, or none. inElementName ("param" or "mapping") names the
    // element in the error of "mapping-flipped"; inParamName starts the other messages.
    std::optional<MappingTools::PotardMappingVariant> ReadMappingAttributes(const SMappingAttributes& inAttributes,
                                                                            std::string_view inElementName,
                                                                            const std::string& inParamName,
                                                                            SPredefinedInfo& ioInfo);
    // ReadMappingAttributes written straight into outMapping, which is left alone when the
    // attributes declare none (false): a parameter's mapping is not built twice.
    bool ReadMappingAttributesInto(const SMappingAttributes& inAttributes, std::string_view inElementName,
                                   const std::string& inParamName, SPredefinedInfo& ioInfo,
                                   MappingTools::PotardMappingVariant& outMapping);
    // ReadMappingAttributes over the attributes of a "mapping" child.
    std::optional<MappingTools::PotardMappingVariant> ReadMappingNode(const rapidxml::xml_node<>& inElement,
                                                                      const std::string& inParamName,
                                                                      SPredefinedInfo& ioInfo);
    // The options object of one read of the parameter sections; the caller copies the main
    // processor name into it.
    virtual std::unique_ptr<ParametersParsingHelper> CreateParametersParsingHelper(ParameterDescriptors* inDescriptors,
                                                                                   bool inIsHostSection,
                                                                                   bool inIsMainLoad,
                                                                                   bool inAllowAssignableInternalParam,
                                                                                   bool inMidiAssignableByDefault);

    // The instrument's descriptor set; std::out_of_range when the instrument has none.
    ParameterDescriptors& GetDescriptors() const;

    // Parses the file named by the node's "filename", relative to the current file's folder, once
    // per read; see SIncludedXmlFile.
    static SIncludedXmlFile LoadIncludedXmlFile(const rapidxml::xml_node<>& inNode, SPredefinedInfo& ioInfo);

    // The element's first "constants" child into the context's tables. False when an unsupported
    // element stopped it; other errors throw.
    static bool ParseConstants(const rapidxml::xml_node<>& inElement, SPredefinedInfo& ioInfo);

    // Reads one "processor" node into ProcessorDescriptors.
    void ReadProcessor(const rapidxml::xml_node<>& inNode, bool inDefaultIsMain);

    // Every "item_list" child of the element into the context's map, emptied first when asked.
    static void ReadItemLists(const rapidxml::xml_node<>& inElement, SPredefinedInfo& ioInfo, bool inEmptyFirst);
    // The children of the node as the items of one list (or the named or generated list it stands
    // for). inName starts the messages; with inProcessorValueRequired, an item without
    // "processorvalue" in a list that has explicit values fails.
    static ItemList& ReadUnversionnedItemList(const rapidxml::xml_node<>& inNode, SPredefinedInfo& ioInfo,
                                              std::string_view inName, bool inProcessorValueRequired);
    // Every "mapping-table" child of the element into the descriptor set.
    static void ReadMappingTables(const rapidxml::xml_node<>& inElement, SPredefinedInfo& ioInfo);

    // Walks the element's children in document order ("param", "block", "if", "xmlfile_parameters";
    // "constants", "item_list" and "mapping-table" are skipped) and inserts one descriptor per
    // parameter met. Every error throws and ends the read.
    void ReadAndInsertParamsTags(const rapidxml::xml_node<>& inElement, SPredefinedInfo& ioInfo,
                                 ParametersParsingHelper& ioHelper, const SNamingContext& inNaming);
    // The number of descriptors ReadAndInsertParamsTags will insert for the element. Reads the
    // constants of the included parameter files, so it runs before any parameter is read. More than
    // an instrument's identifiers can number is refused.
    static size_t CountParamsTags(const rapidxml::xml_node<>& inElement, SPredefinedInfo& ioInfo);
    // One section, walked with the naming of a section.
    void ReadParameterList(const rapidxml::xml_node<>& inSection, SPredefinedInfo& ioInfo,
                           ParametersParsingHelper& ioHelper);
    // One "param" element as a descriptor: names and groups, engine processor, transmission, value
    // storage, then the steps of the hooks below, in that order.
    ParamDescriptor ReadParamTag(const rapidxml::xml_node<>& inElement, SPredefinedInfo& ioInfo, bool inIsHostSection,
                                 const SNamingContext& inNaming, const std::string& inMainProcessorName,
                                 bool inAllowAssignableInternalParam, bool inMidiAssignableByDefault);

    // The checks made after reading (names of the keyboard parameters, the all-notes-off and
    // all-sounds-off parameters of a main load); rewrites the flags of the parameters it finds.
    bool CheckVelmoraMandatoryParameterDescriptors();

    // What tells whether this program is the wrapper library's test program, in which a main load
    // needs no all-notes-off and all-sounds-off parameters. Resources::IsWrapperLibTestBinary by default.
    void SetTestBinaryQuery(TestBinaryQuery inQuery) { mIsTestBinary = std::move(inQuery); }

    uint32_t GetInstrumentId() const noexcept { return mInstrumentId; }
    bool IsMainLoad() const noexcept { return mIsMainLoad; }
    const std::vector<std::string>& GetMidiControllerNames() const noexcept { return mMidiControllerNames; }
    const std::string& GetHostApplicationName() const noexcept { return mHostApplicationName; }
    // ReadContent sets it from its argument; set here to read single elements for another host.
    void SetHostApplicationName(std::string inName) { mHostApplicationName = std::move(inName); }
    // Whether the host detection (the executable, not the name the host gives) finds "Studio One":
    // there a parameter that cannot be automated only loses that flag. The creator sets it.
    bool IsStudioOneHost() const noexcept { return mStudioOneHost; }
    void SetStudioOneHost(bool inStudioOne) noexcept { mStudioOneHost = inStudioOne; }
    const std::string& GetMainProcessorName() const noexcept { return mMainProcessorName; }
    bool HasMappingParams() const noexcept { return mMappingParams; }
    bool AllowsAssignableInternalParams() const noexcept { return mAllowAssignableInternalParam; }
    bool IsMidiAssignableByDefault() const noexcept { return mMidiAssignableByDefault; }

protected:
    // Hooks for a product's own predefined values; the base loader adds none.
    virtual void OnPredefinedInfoRead(SPredefinedInfo& ioInfo);
    virtual void OnConstantsRead(DoubleConstantTable& ioConstants);

    // The "vst" and "internal" sections, with the reserved and mandatory parameters; runs last in the
    // second reading phase, after the item lists and mapping tables.
    virtual void ReadParameterSections(rapidxml::xml_node<>& ioRoot, SPredefinedInfo& ioInfo);
    // What every instrument gets after its "vst" section (the reserved host parameters, with the
    // listing and controller bindings that go before them) and after its "internal" section (the
    // mandatory internal parameters). This version adds nothing.
    virtual void AddReservedHostParameters(ParametersParsingHelper& ioHelper);
    virtual void AddMandatoryInternalParameters(ParametersParsingHelper& ioHelper);

    // The steps of ReadParamTag after names, engine binding, transmission and data values, in the
    // order it calls them. ReadParamItems runs in place of a data value, for a parameter with
    // "item" or "item_list" children. This version's steps read nothing.
    virtual void ReadParamItems(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor);
    virtual void ReadParamSingleId(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor);
    virtual void ReadParamMidiAssignability(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor);
    virtual void ReadParamMacroMapping(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor);
    virtual void ReadParamValueMapping(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor);
    virtual void ReadParamDefaults(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor);
    virtual void ReadParamHostFlags(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor);
    virtual void ReadParamUnit(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor);
    virtual void ReadParamBehaviourFlags(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor);
    virtual void ReadParamSampleAndTransfer(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor);

    uint32_t mInstrumentId;
    bool mIsMainLoad;
    std::vector<std::string> mMidiControllerNames;
    SPredefinedInfo mPredefinedInfo;
    rapidxml::xml_node<>* mRootNode = nullptr;
    std::string mHostApplicationName;
    bool mStudioOneHost = false;
    std::string mMainProcessorName;
    bool mMappingParams = true;                 // "quill_bay_params"
    bool mAllowAssignableInternalParam = false; // "allow-assignable-internal-param"
    bool mMidiAssignableByDefault = true;       // "midi-assignable-by-default"

private:
    void ReadBlock(const rapidxml::xml_node<>& inBlock, SPredefinedInfo& ioInfo, ParametersParsingHelper& ioHelper,
                   const SNamingContext& inNaming);
    void ReadAndInsertParam(const rapidxml::xml_node<>& inElement, SPredefinedInfo& ioInfo,
                            ParametersParsingHelper& ioHelper, const SNamingContext& inNaming);
    // ReadParamTag into a default-built descriptor.
    void ReadParamTagInto(ParamDescriptor& ioDescriptor, const rapidxml::xml_node<>& inElement, SPredefinedInfo& ioInfo,
                          bool inIsHostSection, const SNamingContext& inNaming, const std::string& inMainProcessorName,
                          bool inAllowAssignableInternalParam, bool inMidiAssignableByDefault);
    void ReadRootAndProcessors();
    void ReadPredefinedSections();
    bool CheckNumberedSequence(const ParameterDescriptors& inDescriptors, std::string_view inPrefix) const;

    std::unique_ptr<xml_tools::XmlDocumentHolder> mDocument;
    TestBinaryQuery mIsTestBinary;
};

// The list of a numeric run ("from" with "to", or with "nb" and "step"), by range key: found in the
// context's map and shared, or generated. With a target list the items go into it instead. The
// owner name starts the messages; ioRunningValue is the next processor value.
ItemList& GetPrecomputedFromToList(ItemList* ioTarget, const rapidxml::xml_node<>& inElement, std::string_view inOwner,
                                   ContentLoader::SPredefinedInfo& ioInfo, int64_t& ioRunningValue);

// The declared item list named by the node's required "name"; "Item List " + name + " not existing"
// when there is none.
ItemList& FindNamedList(const rapidxml::xml_node<>& inNode, ContentLoader::SPredefinedInfo& ioInfo);

// Replaces each "IDX_" + block name token of the text by the number that follows that block name
// in the parameter name, plus the offset. A block name runs to a blank, a "_", the next "IDX_" or
// the end of the text.
std::string ExpandBlockIndices(std::string_view inText, std::string_view inParamName, int inOffset);

// Inserts a descriptor into the helper's set: a host parameter (section flag on) gets the host
// table's next position, an internal one the internal table's with the top bit. No automatable
// host parameter may follow one that is not. A descriptor without display name takes its name.
void InsertParam(ContentLoader::ParametersParsingHelper& ioHelper, ParamDescriptor&& ioDescriptor);
void InsertParam(ContentLoader::ParametersParsingHelper& ioHelper, const ParamDescriptor& inDescriptor);

// InsertParam's check of a host descriptor's place, which notes a host parameter that cannot be
// automated; nothing for an internal one.
void CheckInsertionOrder(ContentLoader::ParametersParsingHelper& ioHelper, const ParamDescriptor& inDescriptor);

// InsertParam for a descriptor that inFill fills in its place in the helper's set, from a
// default-built one (ParameterDescriptors::EmplaceDescriptor).
template <class Fill> void EmplaceParam(ContentLoader::ParametersParsingHelper& ioHelper, Fill&& inFill)
{
    if (ioHelper.mDescriptors == nullptr)
    {
        // InsertParam refuses it, naming the descriptor.
        ParamDescriptor descriptor;
        inFill(descriptor);
        InsertParam(ioHelper, std::move(descriptor));
        return;
    }
    ioHelper.mDescriptors->EmplaceDescriptor(!ioHelper.mIsHostSection,
                                             [&](ParamDescriptor& ioDescriptor)
                                             {
                                                 inFill(ioDescriptor);
                                                 if (ioDescriptor.GetDisplayName().empty())
                                                     ioDescriptor.SetDisplayName(ioDescriptor.mName);
                                                 CheckInsertionOrder(ioHelper, ioDescriptor);
                                             });
}

// The host's program-change parameter of one MIDI channel: "VST_ProgramChange_" + channel, 128
// items "0" to "127", not automatable, not sent to the engine, not saved and ignored on load.
ParamDescriptor MakeProgramChangeParam(ParameterDescriptors& ioDescriptors, int32_t inChannel);
// The same over a list of the 128 items made once (NewProgramList), which the channels may share.
ParamDescriptor MakeProgramChangeParam(const ItemList& inPrograms, int32_t inChannel);
ItemList& NewProgramList(ParameterDescriptors& ioDescriptors);
// The same 128 items in one list of the process, never written, which every set's channels point to:
// a main load would otherwise build them again.
const ItemList& SharedProgramList();

} // namespace Velmora::WrapperLib

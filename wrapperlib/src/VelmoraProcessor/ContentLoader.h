#pragma once

#include "Params/ItemList.h"
#include "Params/ParameterDescriptors.h"

#include "basictools/MultiThreadLoader.h"
#include "basictools/expression/ConstantTable.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <absl/container/flat_hash_map.h>
#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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
        absl::flat_hash_map<std::string, ItemList*, ConstantNameHash, ConstantNameEqual> mItemLists;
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
        // Items entered into lists during this read (see kMaxItemsPerRead).
        size_t mItemCount = 0;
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

    // Generated and appended items make lists grow from a few characters of XML; past this many
    // items in one read the file is refused rather than exhausting the host's memory. It is the
    // largest count whose item indexes a normalised single-precision value still tells apart.
    static constexpr size_t kMaxItemsPerRead = size_t{1} << 24;

    using TestBinaryQuery = std::function<bool()>;

    ContentLoader(uint32_t inInstrumentId, bool inIsMainLoad, std::vector<std::string> inMidiControllerNames);
    ~ContentLoader() override;

    // Reads the file at GetPath(); 1 on success, 2 on failure. Never throws.
    int ReadContent(const std::string& inHostApplicationName) override;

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
    const std::string& GetMainProcessorName() const noexcept { return mMainProcessorName; }
    bool HasMappingParams() const noexcept { return mMappingParams; }
    bool AllowsAssignableInternalParams() const noexcept { return mAllowAssignableInternalParam; }
    bool IsMidiAssignableByDefault() const noexcept { return mMidiAssignableByDefault; }

protected:
    // Hooks for a product's own predefined values; the base loader adds none.
    virtual void OnPredefinedInfoRead(SPredefinedInfo& ioInfo);
    virtual void OnConstantsRead(DoubleConstantTable& ioConstants);

    // The "vst" and "internal" sections, with the reserved and mandatory parameters; runs last in the
    // second reading phase, after the item lists and mapping tables. This version reads nothing.
    virtual void ReadParameterSections(rapidxml::xml_node<>& ioRoot, SPredefinedInfo& ioInfo);

    uint32_t mInstrumentId;
    bool mIsMainLoad;
    std::vector<std::string> mMidiControllerNames;
    SPredefinedInfo mPredefinedInfo;
    rapidxml::xml_node<>* mRootNode = nullptr;
    std::string mHostApplicationName;
    std::string mMainProcessorName;
    bool mMappingParams = true;                 // "quill_bay_params"
    bool mAllowAssignableInternalParam = false; // "allow-assignable-internal-param"
    bool mMidiAssignableByDefault = true;       // "midi-assignable-by-default"

private:
    void ReadRootAndProcessors();
    void ReadPredefinedSections();
    bool CheckNumberedSequence(const ParameterDescriptors& inDescriptors, std::string_view inPrefix) const;

    std::unique_ptr<xml_tools::XmlDocumentHolder> mDocument;
    TestBinaryQuery mIsTestBinary;
};

// The list of a numeric run ("from" with "to", or with "nb" and "step"), by range key: found in the
// context's map and shared, or generated. With a target list the items go into it instead. The
// owner name starts the messages; ioRunningValue is the next processor value.
ItemList& GetPrecomputedFromToList(ItemList* ioTarget, const rapidxml::xml_node<>& inElement,
                                   std::string_view inOwner, ContentLoader::SPredefinedInfo& ioInfo,
                                   int64_t& ioRunningValue);

} // namespace Velmora::WrapperLib

#include "jucevelmoralib/src/tools/SoundDesign/PresetComparisonReport.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/SmartFilledController.h"
#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerModeController.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <sstream>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

namespace {

// Internal names of the preset player's two parts, made once for the process.
const std::array<std::string, 2>& SlotPrefixes()
{
    static const std::array<std::string, 2> prefixes{
        GetSlotNamesForInstrument(1, kPresetPlayerInstrumentKey).mInternalName,
        GetSlotNamesForInstrument(2, kPresetPlayerInstrumentKey).mInternalName};
    return prefixes;
}

bool HasSlotPrefix(const std::string& inName)
{
    return std::any_of(SlotPrefixes().begin(), SlotPrefixes().end(),
                       [&](const std::string& inPrefix) { return !inPrefix.empty() && inName.starts_with(inPrefix); });
}

// Grows the row to reach the position (new cells absent) and sets that cell.
void Put(ReportRow& ioRow, size_t inPosition, std::string inText)
{
    if (ioRow.size() <= inPosition)
        ioRow.resize(inPosition + 1);
    ioRow[inPosition] = std::move(inText);
}

std::string InstrumentName(int32_t inKey)
{
    if (inKey < 0 || static_cast<uint32_t>(inKey) >= kInstrumentCount)
        return {};
    const auto key = static_cast<uint32_t>(inKey);
    const auto found = std::find_if(InstrumentDisplayNames.begin(), InstrumentDisplayNames.end(),
                                    [&](const auto& inRow) { return inRow.mKey == key; });
    return std::string(found != InstrumentDisplayNames.end() ? found->mValue : GetInstrumentInfo(key).mName);
}

std::string VariationName(int32_t inKey, int32_t inIndex)
{
    const auto found = std::find_if(InstrumentVariations.begin(), InstrumentVariations.end(),
                                    [&](const auto& inRow) { return static_cast<int64_t>(inRow.mKey) == inKey; });
    if (found == InstrumentVariations.end() || inIndex < 0 ||
        static_cast<size_t>(inIndex) >= found->mValue.mVariationNames.size())
        return {};
    return std::string(found->mValue.mVariationNames[static_cast<size_t>(inIndex)]);
}

void FillInfo(ReportTable& ioInfo, size_t inPosition, const PresetDataId& inId)
{
    std::string products;
    for (const int32_t product : inId.mProductIds)
        products += (products.empty() ? "" : ", ") + std::to_string(product);
    Put(ioInfo["Bank"], inPosition, inId.mBank);
    Put(ioInfo["Comment"], inPosition, inId.mComment);
    Put(ioInfo["Factory"], inPosition, inId.mFactory ? "Yes" : "No");
    Put(ioInfo["Favorite"], inPosition, inId.mLiked ? "Yes" : "No");
    Put(ioInfo["Instrument"], inPosition, InstrumentName(inId.mInstrumentKey));
    Put(ioInfo["Mode"], inPosition, inId.mMode == 0 ? "Single" : "Multi");
    Put(ioInfo["Sound Designer"], inPosition, inId.mSoundDesigner);
    Put(ioInfo["Store Product Id"], inPosition, products);
    Put(ioInfo["Timestamp"], inPosition, std::to_string(static_cast<uint64_t>(inId.mSaveTime)));
    Put(ioInfo["Variation"], inPosition, VariationName(inId.mInstrumentKey, inId.mVariation));
    Put(ioInfo["Version"], inPosition, inId.mInstrumentVersion);
}

void FillMetadata(ReportTable& ioMetadata, size_t inPosition, const PresetDataId& inId)
{
    for (const auto& [key, value] : inId.mMetadata)
    {
        if (key != "Characteristics")
        {
            Put(ioMetadata[key], inPosition, value);
            continue;
        }
        std::string_view rest = value;
        while (!rest.empty())
        {
            const size_t end = rest.find(';');
            const std::string_view item = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (item.empty())
                continue;
            const size_t comma = item.find(',');
            Put(ioMetadata[std::string(item.substr(0, comma))], inPosition,
                comma == std::string_view::npos ? std::string() : std::string(item.substr(comma + 1)));
        }
    }
}

// The parameter names a table records, each with the name it is looked up under.
template <class Values, class Record>
void ForPartValues(const ComparisonContext& inContext, const Values& inValues, int inPart, const Record& inRecord)
{
    for (const auto& [name, value] : inValues)
    {
        if (inPart == 0)
        {
            if (!(inContext.mMulti && HasSlotPrefix(name)))
                inRecord(name, name, value);
            continue;
        }
        const std::string& prefix = SlotPrefixes()[static_cast<size_t>(inPart - 1)];
        if (inContext.mMulti && !prefix.empty() && name.starts_with(prefix))
            inRecord(name, name.substr(prefix.size()), value);
    }
}

void MoveAdded(size_t inCount, PairKeyedReportTable& ioFrom, PairKeyedReportTable& ioTo)
{
    for (auto entry = ioFrom.begin(); entry != ioFrom.end();)
    {
        const ReportRow& row = entry->second;
        const bool partial = row.size() < inCount ||
                             std::any_of(row.begin(), row.end(), [](const ComparisonCell& inCell) { return !inCell; });
        if (!partial)
        {
            ++entry;
            continue;
        }
        ioTo[entry->first] = std::move(entry->second);
        entry = ioFrom.erase(entry);
    }
}

template <class Table> void WriteSection(std::ostream& ioStream, const Table& inTable, std::string_view inTitle)
{
    WriteReportSection(ioStream, inTable, inTitle.data(), inTitle.size());
}

std::string NameList(const std::vector<std::string>& inNames)
{
    ReportRow cells(inNames.begin(), inNames.end());
    return JoinReportCells(cells);
}

constexpr const char* kSeparator = "\n----------------\n";

} // namespace

void FillComparisonTable(const ComparisonContext& inContext, PresetComparisonTable& ioTable, const PresetDataId& inId,
                         int inPart)
{
    const size_t k = inContext.mPosition;
    ioTable.mNames.push_back(inId.mName);
    FillInfo(ioTable.mInfo, k, inId);
    FillMetadata(ioTable.mMetadata, k, inId);
    // Read as every version is, so that an empty one says so; one that cannot be read is told and
    // the report goes on with the others' columns.
    try
    {
        (void)Version(inId.mInstrumentVersion);
    }
    catch (const CException& inError)
    {
        VLOG("common", CLog::kWarning, inId.mName, ": ", inError.GetText());
    }
    if (inContext.mPreset == nullptr || inContext.mController == nullptr)
        return;
    const SoundDesignerModeController& controller = *inContext.mController;
    const IPresetManager& manager = controller.GetPresetManager();
    ForPartValues(inContext, inContext.mPreset->mFloatValues, inPart,
                  [&](const std::string&, const std::string& inName, float inValue)
                  {
                      auto [display, text] = manager.GetParameterDisplayNameAndValue(inId.mInstrumentKey, inName,
                                                                                     inValue, inId.mInstrumentVersion);
                      // Float rows of a part are keyed by the name without its prefix (its data rows keep it).
                      Put(ioTable.mParameters[{display, inName}], k, std::move(text));
                  });
    ForPartValues(
        inContext, inContext.mPreset->mStringValues, inPart,
        [&](const std::string& inFull, const std::string& inName, const std::string& inBytes)
        {
            std::string display = manager.GetParameterDisplayName(inId.mInstrumentKey, inName);
            if (display.empty())
                display = inName;
            Put(ioTable.mDataParameters[{display, inFull}], k, controller.FormatDataParameterValue(inName, inBytes));
        });
}

void ReduceComparisonTable(const std::vector<std::string>& inNames, bool inTwoOnly, PresetComparisonTable& ioTable)
{
    const size_t n = inNames.size();
    DropUniformRows(n, ioTable.mInfo);
    DropUniformRows(n, ioTable.mMetadata);
    DropUniformRows(n, ioTable.mParameters);
    DropUniformRows(n, ioTable.mDataParameters);
    if (!inTwoOnly)
        return;
    MoveAdded(n, ioTable.mParameters, ioTable.mAddedParameters);
    MoveAdded(n, ioTable.mDataParameters, ioTable.mAddedDataParameters);
}

void WriteComparisonTable(std::ostream& ioStream, bool inTwoOnly, const PresetComparisonTable& inTable,
                          const std::string& inLabel)
{
    ioStream << inLabel << ',' << NameList(inTable.mNames) << '\n';
    WriteSection(ioStream, inTable.mInfo, "Info");
    WriteSection(ioStream, inTable.mMetadata, "Metadata");
    WriteSection(ioStream, inTable.mParameters, inTwoOnly ? "Modified Parameters" : "Parameters");
    if (inTwoOnly)
        WriteSection(ioStream, inTable.mAddedParameters, "Added Parameters");
    WriteSection(ioStream, inTable.mDataParameters, inTwoOnly ? "Modified Data Parameters" : "Data Parameters");
    if (inTwoOnly)
        WriteSection(ioStream, inTable.mAddedDataParameters, "Added Data Parameters");
}

std::string SoundDesignerModeController::FormatDataParameterValue(const std::string& inName,
                                                                  const std::string& inBytes) const
{
    return FormatDataBytes(
        inName, inBytes, [this](uint32_t inId) { return mPresetManager.GetParameterDisplayNameFromId(inId); },
        [this](std::string_view inValue, DecodedSample& outSample) {
            return mPresetManager.DescribeSampleValue(inValue, outSample.mSample, outSample.mFirst, outSample.mSecond);
        });
}

void SoundDesignerModeController::ExportPresetsToCsv(const std::string& inPath, bool inDifferencesOnly)
{
    SetStatus("Exporting to CSV...", kStatusLongJob);
    PresetBrowserController* browser = mPresetManager.GetPresetBrowserController();
    // The view, the rows and the selection belong to the message thread: read under its lock.
    bool hasList = false;
    std::vector<std::string> paths;
    WithMessageLock(
        [&]
        {
            IPresetBrowserView* view = browser->GetBrowserView();
            PresetBrowserModel* model = browser->GetModel();
            hasList = view != nullptr && view->HasResultList() && model != nullptr;
            if (hasList)
                paths = model->GetPresetPaths(browser->GetSelectedResultRows());
        });
    if (!hasList)
    {
        SetStatus("Unable to get presets from the result list selection", kStatusError);
        return;
    }
    if (inDifferencesOnly && paths.size() < 2)
    {
        SetStatus("Need to select at least 2 presets in the result list.", kStatusError);
        return;
    }
    if (paths.empty())
    {
        SetStatus("Need to select at least 1 preset in the result list.", kStatusError);
        return;
    }
    PresetComparisonTable tables[3]; // the whole multi presets, their first parts (and singles), their second parts
    std::vector<std::string> names;
    std::vector<std::string> failures;
    bool anyMulti = false;
    for (size_t k = 0; k < paths.size(); ++k)
    {
        PresetData preset;
        if (!mPresetManager.ReadPresetFile(paths[k], preset, kReadPresetUpgrade))
        {
            failures.push_back(std::filesystem::path(paths[k]).filename().string());
            continue;
        }
        names.push_back(preset.mId.mName);
        ComparisonContext context{k, &preset, preset.mId.mInstrumentKey == 1 || preset.mId.mInstrumentKey == 60, this};
        if (!context.mMulti)
        {
            FillComparisonTable(context, tables[1], preset.mId, 0);
            continue;
        }
        for (const PresetDataId& part : preset.mChildren)
            if (part.mInstrumentKey != 0)
                mPresetManager.LoadInstrumentParameterFile(part.mInstrumentKey);
        FillComparisonTable(context, tables[0], preset.mId, 0);
        anyMulti = true;
        for (size_t part = 0; part < 2 && part < preset.mChildren.size(); ++part)
            if (preset.mChildren[part].mInstrumentKey != 0)
                FillComparisonTable(context, tables[part + 1], preset.mChildren[part], static_cast<int>(part + 1));
    }
    if (!failures.empty())
    {
        std::string text = "Failed to read ";
        for (size_t i = 0; i < failures.size(); ++i)
            text += (i == 0 ? "" : ", ") + failures[i];
        SetStatus(text, kStatusError);
        return;
    }
    const bool twoOnly = inDifferencesOnly && names.size() == 2;
    if (inDifferencesOnly)
        for (size_t t = anyMulti ? 0 : 1; t < (anyMulti ? 3u : 2u); ++t)
            ReduceComparisonTable(names, twoOnly, tables[t]);
    std::ostringstream stream;
    if (!anyMulti)
        WriteComparisonTable(stream, twoOnly, tables[1], "Preset");
    else
    {
        stream << "Preset," << NameList(names) << '\n' << kSeparator;
        WriteComparisonTable(stream, twoOnly, tables[0], "Quill Bay Preset");
        const char* labels[] = {"Part 1 Preset", "Part 2 Preset"};
        for (size_t part = 1; part <= 2; ++part)
            if (std::any_of(tables[part].mNames.begin(), tables[part].mNames.end(),
                            [](const std::string& inName) { return !inName.empty(); }))
            {
                stream << kSeparator;
                WriteComparisonTable(stream, twoOnly, tables[part], labels[part - 1]);
            }
    }
    // An existing report is replaced only by a complete one.
    if (!WriteFileThroughTemporary(inPath, stream.str()))
    {
        SetStatus("Error when trying to open file", kStatusError);
        return;
    }
    SetStatus("Export done", kStatusSuccess);
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager

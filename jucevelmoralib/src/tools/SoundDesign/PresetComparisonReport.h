#pragma once

// The comparison report of selected presets: one table per preset kind (whole, part 1, part 2), one
// column per preset, and its CSV text.

#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/SoundDesign/ReportTables.h"

#include <ostream>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

class SoundDesignerModeController;

struct PresetComparisonTable
{
    std::vector<std::string> mNames;
    ReportTable mInfo;
    ReportTable mMetadata;
    PairKeyedReportTable mParameters;
    PairKeyedReportTable mDataParameters;
    PairKeyedReportTable mAddedParameters;
    PairKeyedReportTable mAddedDataParameters;
};

// Shared by the steps of one export.
struct ComparisonContext
{
    size_t mPosition = 0;
    const PresetData* mPreset = nullptr;
    bool mMulti = false;
    const SoundDesignerModeController* mController = nullptr;
};

// Records one preset (part 0) or one part (1, 2) of a multi preset at the context's position.
void FillComparisonTable(const ComparisonContext& inContext, PresetComparisonTable& ioTable, const PresetDataId& inId,
                         int inPart);
// Keeps the rows on which the presets disagree; with two presets, those only one holds move apart.
void ReduceComparisonTable(const std::vector<std::string>& inNames, bool inTwoOnly, PresetComparisonTable& ioTable);
void WriteComparisonTable(std::ostream& ioStream, bool inTwoOnly, const PresetComparisonTable& inTable,
                          const std::string& inLabel);

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager

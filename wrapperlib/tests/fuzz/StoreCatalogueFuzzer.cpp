// Feeds catalogue texts to the store: whatever the bytes hold, reading them must not crash, and what
// is accepted goes through UpdateCatalogue into a preset database twice (the second time unchanged,
// so nothing may be rewritten), after which the instrument's rows are exactly the accepted packs.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/Store/CatalogueSource.h"
#include "jucevelmoralib/src/core/Store/CatalogueUpdate.h"

#include "basictools/CLog.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "DatabaseFuzzSupport.h"
#include "FuzzCheck.h"

namespace {

namespace fs = std::filesystem;
using namespace Velmora::JuceVelmoraLib;
using Velmora::Fuzz::Check;

int CountRows(void* ioContext, int, char** inTexts, char**)
{
    *static_cast<int64_t*>(ioContext) = inTexts[0] != nullptr ? std::stoll(inTexts[0]) : -1;
    return 0;
}

PresetBrowserController& Browser()
{
    static const fs::path folder = Velmora::Fuzz::ScratchFolder("storecataloguefuzz");
    static std::unique_ptr<PresetBrowserController> browser = [] {
        fs::create_directories(folder);
        CLog::GetInstance().SetConsoleOutput(false);
        Velmora::Fuzz::KeepSqliteLoaded();
        auto made = std::make_unique<PresetBrowserController>((folder / "db.db3").string(), nullptr,
                                                              std::vector<std::string>{"Tessary V2"});
        made->Initialize(false, false, false);
        return made;
    }();
    return *browser;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    const auto packs = ParseCatalogue(text);
    if (!packs)
        return 0;
    Database& database = Browser().GetModel()->GetDatabase();
    UpdateCatalogue(database, 13, *packs);
    UpdateCatalogue(database, 13, *packs);
    int64_t rows = -1;
    database.execute("SELECT COUNT(*) FROM Purchasable_Packs WHERE instrument_id=13", CountRows, &rows);
    Check(rows == static_cast<int64_t>(packs->size()));
    for (const PresetPackInfo& pack : *packs)
        Check(pack.hash.has_value());
    return 0;
}

#include "jucevelmoralib/src/PresetBrowser/PresetBrowserController.h"

namespace Velmora::JuceVelmoraLib {

PresetBrowserController::PresetBrowserController(std::string inDatabasePath, IPresetManager* inPresetManager,
                                                 std::vector<std::string> inInstrumentNames)
    : mDatabasePath(std::move(inDatabasePath)),
      mPresetManager(inPresetManager),
      mInstrumentNames(std::move(inInstrumentNames))
{
}

void PresetBrowserController::Init(int32_t /*inFirst*/, bool inPopulate, int32_t /*inThird*/)
{
    // Nothing to populate until the database exists; the flag tells that the task was asked for.
    mPopulationStarted = inPopulate;
}

void PresetBrowserController::SetMode(int32_t inMode, bool /*inFlag*/)
{
    if (inMode >= 0 && inMode <= 2)
        mMode = inMode;
}

void PresetBrowserController::RefreshBrowserView()
{
    if (mBrowserPanelRefresh)
        mBrowserPanelRefresh();
}

} // namespace Velmora::JuceVelmoraLib

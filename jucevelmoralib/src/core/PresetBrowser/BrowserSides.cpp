#include "jucevelmoralib/src/core/PresetBrowser/BrowserSides.h"

namespace Velmora::JuceVelmoraLib {

void BrowserSides::SetPlaylists(std::unique_ptr<BrowserPlaylistSide> inSide, bool inTaskMayUseIt)
{
    if (inTaskMayUseIt && mPlaylists != nullptr)
        mRetiredPlaylists.push_back(std::move(mPlaylists));
    mPlaylists = std::move(inSide);
}

void BrowserSides::EndTask()
{
    mTaskPlaylists = nullptr;
    mRetiredPlaylists.clear();
}

void BrowserSides::Release()
{
    EndTask();
    mTags.reset();
    mPlaylists.reset();
}

} // namespace Velmora::JuceVelmoraLib

#include "jucevelmoralib/src/core/PresetBrowser/BrowserSides.h"

namespace Velmora::JuceVelmoraLib {

void BrowserSides::SetPlaylists(std::unique_ptr<BrowserPlaylistSide> inSide, bool inTaskMayUseIt)
{
    if (inTaskMayUseIt && mPlaylistController != nullptr)
        mRetiredPlaylists.push_back(std::move(mPlaylistController));
    mPlaylistController = std::move(inSide);
}

void BrowserSides::EndTask()
{
    mTaskPlaylists = nullptr;
    mRetiredPlaylists.clear();
}

void BrowserSides::Release()
{
    EndTask();
    mTagsController.reset();
    mPlaylistController.reset();
}

} // namespace Velmora::JuceVelmoraLib

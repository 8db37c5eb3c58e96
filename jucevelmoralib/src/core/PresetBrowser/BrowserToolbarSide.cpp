#include "jucevelmoralib/src/core/PresetBrowser/BrowserToolbarSide.h"

#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

void BrowserToolbarSide::Set(IPresetToolbarView* inToolbar)
{
    if (inToolbar == nullptr)
        throw std::runtime_error("Failed to load toolbar browser");
    mToolbar = inToolbar;
}

void BrowserToolbarSide::Forget(const IPresetToolbarView* inToolbar) noexcept
{
    if (mToolbar == inToolbar)
        mToolbar = nullptr;
}

void BrowserToolbarSide::ShowLoadStatus(int32_t inStatus)
{
    if (mToolbar != nullptr)
        mToolbar->OnPresetLoadStatus(static_cast<int>(inStatus));
}

void BrowserToolbarSide::ShowLiked(bool inLiked)
{
    if (mToolbar != nullptr)
        mToolbar->ShowLiked(inLiked);
}

void BrowserToolbarSide::RefreshFavorite()
{
    if (mToolbar != nullptr)
        mToolbar->RefreshFavorite();
}

bool BrowserToolbarSide::PressButtonIfOff(const std::string& inButton)
{
    return mToolbar != nullptr && mToolbar->PressButtonIfOff(inButton);
}

void BrowserToolbarSide::RequestSave(bool inSaveAs, int32_t inPart)
{
    if (mToolbar != nullptr)
        mToolbar->RequestSave(inSaveAs, inPart);
}

void BrowserToolbarSide::ShowLibraryOpened()
{
    if (mToolbar != nullptr)
        mToolbar->OnLibraryOpened();
}

bool BrowserToolbarSide::IsPopupShown() const
{
    return mToolbar != nullptr && mToolbar->IsPopupShown();
}

} // namespace Velmora::JuceVelmoraLib

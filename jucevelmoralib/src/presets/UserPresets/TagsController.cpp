#include "jucevelmoralib/src/presets/UserPresets/TagsController.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"
#include "jucevelmoralib/src/core/Json/TagFile.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/declarative/AColour.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/UserPresets/TagsController.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr int kBrowseByTag = PresetBrowserController::kBrowseTag;

int CollectTag(void* ioTags, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns >= 4)
    {
        auto text = [&](int i) { return std::string(inTexts[i] != nullptr ? inTexts[i] : ""); };
        static_cast<std::vector<TagsController::TagInfo>*>(ioTags)->push_back(
            {text(0), text(1), text(2), CNumber<int32_t>::Ato(text(3)) != 0});
    }
    return 0;
}

} // namespace

TagsController::TagsController(PresetBrowserController* inBrowserController) : mBrowserController(inBrowserController)
{
}

TagsController::~TagsController() = default;

template <class Step> void TagsController::PostToView(Step&& inStep)
{
    juce::MessageManager::callAsync(
        [this, alive = std::weak_ptr<bool>(mAlive), step = std::forward<Step>(inStep)]() mutable
        {
            if (alive.lock() != nullptr && mView != nullptr)
                step(*mView);
        });
}

void TagsController::GetMenuTags()
{
    mTags.clear();
    PresetBrowserModel* model = mBrowserController != nullptr ? mBrowserController->GetModel() : nullptr;
    if (model == nullptr)
        return;
    std::string sql = "SELECT DISTINCT t.name, t.display_name, t.color, t.show_in_menu FROM Tags_V2 t ";
    if (!mEditMode)
        sql += "WHERE t.show_in_menu = 1 ";
    sql += "ORDER BY t.idx";
    model->GetDatabase().execute(sql, CollectTag, &mTags);
}

void TagsController::Reload()
{
    GetMenuTags();
    PostToView([](IView& ioView) { ioView.Refresh(true); });
    if (mBrowserController != nullptr)
        mBrowserController->BuildFavoritesBranch();
}

void TagsController::SetCurrentTag(const std::string& inTag, bool inGrabFocus)
{
    mCurrentTag = inTag;
    if (mView != nullptr)
        PostToView(
            [this, inGrabFocus](IView& ioView)
            {
                ioView.Refresh(false);
                if (inGrabFocus && mBrowserController != nullptr)
                    if (IPresetBrowserView* browser = mBrowserController->GetBrowserView())
                        browser->FocusResultList();
            });
}

void TagsController::RefreshViews()
{
    if (mView != nullptr)
        mView->Refresh(false);
}

void TagsController::SetView(IView* inView)
{
    mView = inView;
    if (!mCurrentTag.empty())
        PostToView([](IView& ioView) { ioView.Refresh(false); });
    GetMenuTags();
}

void TagsController::HighlightTag(const std::string& inName)
{
    if (mView == nullptr)
        return;
    const auto found =
        std::find_if(mTags.begin(), mTags.end(), [&](const TagInfo& inTag) { return inTag.name == inName; });
    mView->SetHighlightedIndex(found != mTags.end() ? static_cast<int>(found - mTags.begin()) : -1);
    mView->RefreshItemStates();
}

void TagsController::SetListedTagShownInMenu(const std::string& inName, bool inShown)
{
    const auto found =
        std::find_if(mTags.begin(), mTags.end(), [&](const TagInfo& inTag) { return inTag.name == inName; });
    if (found != mTags.end())
        found->show_in_menu = inShown;
}

std::string TagsController::GetCurrentTagDisplayName() const
{
    if (mCurrentTag == kLikedTagName || mCurrentTag.empty())
        return mCurrentTag;
    const auto found =
        std::find_if(mTags.begin(), mTags.end(), [&](const TagInfo& inTag) { return inTag.name == mCurrentTag; });
    return found != mTags.end() ? found->display_name : std::string();
}

// The tag names come from Tags_V2, but a caller's slip (such as "Liked") must not throw into a click.
template <class Edit> bool TagsController::EditTag(const std::string& inTag, const char* inOperation, Edit&& inEdit)
{
    try
    {
        TagFile tag(inTag, mBrowserController);
        inEdit(tag);
        if (tag.Save(true))
            return true;
        // Logged where it failed; the user, who saw the menu close as after a change, is told.
        if (mBrowserController != nullptr)
            mBrowserController->Tell({"Tag Not Changed", "The tag \"" + inTag + "\" could not be written in " +
                                                             TagFile::GetTagsFolder(mBrowserController->GetModel()) +
                                                             ": it stays as it was."});
    }
    catch (const std::exception& inError)
    {
        CLog::GetInstance().LogWithLocation("GUI", CLog::kError, VELMORA_FILE, __LINE__, inOperation,
                                            "[TagsController::", inOperation, "] ", inError.what());
    }
    return false;
}

void TagsController::AddPresetsToTag(const std::vector<std::string>& inPresetPaths, const std::string& inTag)
{
    if (TagPresets(inPresetPaths, inTag, "AddPresetsToTag"))
        Reload();
    RefilterWhenBrowsingTags();
}

bool TagsController::TagPresets(const std::vector<std::string>& inPresetPaths, const std::string& inTag,
                                const char* inOperation)
{
    if (mBrowserController != nullptr && mBrowserController->RefuseWrite("The preset cannot be tagged"))
        return false;
    bool shownNow = false;
    const bool saved = EditTag(inTag, inOperation,
                               [&](TagFile& ioTag)
                               {
                                   const bool shownBefore = ioTag.mData.show_in_menu;
                                   for (const std::string& path : inPresetPaths)
                                       ioTag.AddPreset(path);
                                   shownNow = !shownBefore && ioTag.mData.show_in_menu;
                               });
    return saved && shownNow;
}

void TagsController::DropPresetsOnTag(const std::vector<std::string>& inPresetPaths, const std::string& inTag)
{
    TagPresets(inPresetPaths, inTag, "DropPresetsOnTag");
    RefilterWhenBrowsingTags();
}

void TagsController::RefilterWhenBrowsingTags()
{
    // The scope the result query shows, which the browser's tag view sets.
    if (mBrowserController != nullptr && mBrowserController->GetBrowsingMode() == kBrowseByTag)
        mBrowserController->filterPresetList(true, true);
}

void TagsController::RemovePresetsFromTag(const std::vector<std::string>& inPresetPaths, const std::string& inTag)
{
    if (mBrowserController != nullptr && mBrowserController->RefuseWrite("The tag cannot be removed"))
        return;
    EditTag(inTag, "RemovePresetsFromTag",
            [&](TagFile& ioTag)
            {
                for (const std::string& path : inPresetPaths)
                    ioTag.RemovePreset(path);
            });
    RefilterWhenBrowsingTags();
}

void TagsController::RenamePresetInTag(const std::string& inOldPath, const std::string& inNewPath,
                                       const std::string& inTag)
{
    RenamePresetsInTag({{inOldPath, inNewPath}}, inTag);
}

void TagsController::RenamePresetsInTag(const std::vector<std::pair<std::string, std::string>>& inMoves,
                                        const std::string& inTag)
{
    PresetBrowserModel* model = mBrowserController != nullptr ? mBrowserController->GetModel() : nullptr;
    if (model == nullptr || inMoves.empty())
        return;
    EditTag(inTag, "RenamePresetInTag",
            [&](TagFile& ioTag)
            {
                for (const auto& [oldFullPath, newFullPath] : inMoves)
                {
                    const std::string newPath = model->ToRelativePresetPath(newFullPath, true);
                    const std::string oldPath = model->ToRelativePresetPath(oldFullPath, true);
                    if (newPath.empty())
                        continue; // not a preset of the library: nothing to point at
                    auto& presets = ioTag.mData.presets;
                    if (std::any_of(presets.begin(), presets.end(),
                                    [&](const auto& inEntry) { return inEntry.path == newPath; }))
                    {
                        ioTag.RemovePreset(oldFullPath);
                        continue;
                    }
                    for (auto& entry : presets)
                        if (entry.path == oldPath)
                            entry.path = newPath;
                }
            });
}

juce::Image TagsController::CreateTagIcon(const std::string& inColour, bool inFilled)
{
    juce::Image image(juce::Image::ARGB, 100, 100, true);
    juce::Graphics graphics(image);
    graphics.setColour(AColour::ParseColourOrThrow(inColour));
    if (inFilled)
        graphics.fillEllipse(0.0f, 0.0f, 100.0f, 100.0f);
    else
        graphics.drawEllipse(15.0f, 15.0f, 70.0f, 70.0f, 10.0f);
    return image;
}

} // namespace Velmora::JuceVelmoraLib

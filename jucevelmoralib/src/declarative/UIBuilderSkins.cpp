// Skins: the skin files of the description, the current skin from the stored preference, and the
// change that the skin menu makes.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/Resources.h"

#include <algorithm>
#include <filesystem>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/DeclarativeUI/UIBuilderSkins.cpp"

namespace Velmora::DeclarativeUI {

namespace {

using xml_tools::ValueOf;
using XmlNode = rapidxml::xml_node<>;

constexpr std::string_view kSkinKey = "__SKIN__";

} // namespace

void UIBuilder::ReadSkinFile(const std::string& inPath, std::vector<std::string>& ioSubskins)
{
    const std::filesystem::path file(inPath);
    SkinRecord record{file.stem().string(), file.stem().string(), {}};
    std::string found;
    if (!Resources::GetInstance().FindFile(inPath, found))
        VELMORA_THROW_FILE("template-xml-file: File " + inPath + " not found");
    int32_t version = 0;
    const auto document = OpenDescriptionFile(found, version);
    if (version != mShared.GetSyntaxVersion())
        return;
    const XmlNode* root = document != nullptr ? document->GetFirstElement() : nullptr;
    if (const XmlNode* skin = root != nullptr ? root->first_node("skin") : nullptr)
    {
        record.mDisplayName = XMLUtils::GetAttributeString("display-name", skin, nullptr, record.mName);
        for (const XmlNode* sub = skin->first_node("subskin"); sub != nullptr; sub = sub->next_sibling("subskin"))
        {
            const auto* name = sub->first_attribute("filename");
            if (name == nullptr)
                VELMORA_THROW_FILE("Missing attribut filename which is mandatory for subskin");
            ioSubskins.emplace_back(ValueOf(*name));
            record.mSubskin = ioSubskins.back();
        }
    }
    mShared.mSkins.push_back(std::move(record));
}

void UIBuilder::DiscoverSkins()
{
    mShared.mCurrentSkin.clear();
    mShared.mSkins.clear();
    mShared.GetStringConstants().erase(std::string(kSkinKey));
    mStoredSkinDropped = false;

    std::string base;
    if (Resources::GetInstance().FindFileInSearchPaths(GetSkinsFolder(), base, false, true))
    {
        const std::string folder = base + GetSkinsFolder();
        VLOG("gui", CLog::kInfo, "Found skin folder: ", folder);
        std::vector<std::string> subskins;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.is_regular_file(error) && UIBuilderUtils::GetLowerCaseExtension(entry.path().filename().string()) == ".xml")
                ReadSkinFile(entry.path().string(), subskins);
        auto& skins = mShared.mSkins;
        std::erase_if(skins, [&](const SkinRecord& inSkin)
                      { return std::find(subskins.begin(), subskins.end(), inSkin.mName) != subskins.end(); });
        std::sort(skins.begin(), skins.end(),
                  [](const SkinRecord& inA, const SkinRecord& inB) { return inA.mName < inB.mName; });
    }

    std::string stored;
    if (!mPresetManager.GetSlotStringPreference(kSkinKey, stored, 0))
        return;
    const auto& skins = mShared.mSkins;
    const auto found = std::find_if(skins.begin(), skins.end(), [&](const SkinRecord& inSkin)
                                    { return inSkin.mName == stored || inSkin.mSubskin == stored; });
    if (found != skins.end())
        mShared.mCurrentSkin = found->mName;
    else if (GetSlotIndex() == 0)
    {
        // A skin removed since it was chosen would otherwise keep the editor from ever opening again:
        // the description's default takes its place and is stored.
        VLOG_AT("gui", CLog::kWarning, "Stored skin ", stored, " no longer exists; using the default skin");
        mStoredSkinDropped = true;
        return;
    }
    else if (skins.size() == 1)
        mShared.mCurrentSkin = skins.front().mName;
    XMLUtils::AddStringConstant(mShared, kSkinKey, mShared.mCurrentSkin, true);
}

void UIBuilder::SetSkin(const std::string& inName, bool inRebuild)
{
    const auto& skins = mShared.mSkins;
    if (inName == mShared.mCurrentSkin ||
        std::none_of(skins.begin(), skins.end(), [&](const SkinRecord& inSkin) { return inSkin.mName == inName; }))
        return;
    mPresetManager.SetSlotStringPreference(kSkinKey, inName, true, GetSlotIndex());
    if (inRebuild)
        RequestSkinRebuild();
}

void UIBuilder::RequestSkinRebuild()
{
    if (mBaseView == nullptr)
        return;
    mBaseView->RefreshCopiedXmlFiles();
    mBaseView->ScheduleRebuild();
}

} // namespace Velmora::DeclarativeUI

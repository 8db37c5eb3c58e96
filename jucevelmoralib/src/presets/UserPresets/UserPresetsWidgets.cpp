#include "jucevelmoralib/src/presets/UserPresets/UserPresetsWidgets.h"

#include "basictools/CSingleton.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistComponent.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistLivePanel.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistsMenu.h"
#include "jucevelmoralib/src/presets/UserPresets/TagsListComponent.h"

namespace Velmora::JuceVelmoraLib {

TagsController& GetTagsController(PresetBrowserController& ioBrowser)
{
    if (auto* tags = dynamic_cast<TagsController*>(ioBrowser.GetTagsSide()))
        return *tags;
    auto tags = std::make_unique<TagsController>(&ioBrowser);
    TagsController& made = *tags;
    ioBrowser.SetTagsSide(std::move(tags));
    return made;
}

IPlaylistController& GetPlaylistController(IPresetManager& ioPresetManager, PresetBrowserController& ioBrowser)
{
    if (auto* playlists = dynamic_cast<IPlaylistController*>(ioBrowser.GetPlaylistController()))
        return *playlists;
    auto playlists = std::make_unique<PlaylistController>(&ioPresetManager, &ioBrowser, true);
    IPlaylistController& made = *playlists;
    ioBrowser.SetPlaylistController(std::move(playlists));
    return made;
}

void InstallBrowserSides(PresetBrowserController& ioBrowser, IPresetManager& ioPresetManager)
{
    GetTagsController(ioBrowser);
    ioBrowser.SetPlaylistControllerMaker([manager = &ioPresetManager](PresetBrowserController& ioOwner)
                                         { return std::make_unique<PlaylistController>(manager, &ioOwner, true); });
    ioBrowser.SetImageForgetter(
        [](const std::string& inPath)
        {
            // Nothing is cached before a GUI made the image manager.
            if (CSingleton<VelmoraImageManager>::IsCreated())
                CSingleton<VelmoraImageManager>::GetInstance().RemoveImagesInFolder(inPath);
        });
}

std::unique_ptr<DeclarativeUI::SmartComponent> CreateUserPresetsWidget(const rapidxml::xml_node<>& inNode,
                                                                       std::string_view inTag,
                                                                       const std::string& inName,
                                                                       IPresetManager& ioPresetManager,
                                                                       DeclarativeUI::SShared& ioShared)
{
    using DeclarativeUI::UIBuilder;
    switch (UIBuilder::HashTag(inTag))
    {
    case UIBuilder::HashTag("tagslistcomponent"):
    case UIBuilder::HashTag("playlistsmenu"):
    case UIBuilder::HashTag("newplaylistbutton"):
    case UIBuilder::HashTag("playlistcomponent"):
    case UIBuilder::HashTag("liveplaylistpanel"):
    case UIBuilder::HashTag("liveplaylistcomponent"):
        break;
    default:
        return nullptr;
    }
    if (inTag == "liveplaylistcomponent")
    {
        auto component = std::make_unique<PlaylistLiveComponent>(inName);
        component->PlaylistLiveItemAttributes::InitFromXML(inNode, ioShared);
        return component;
    }
    if (!ioPresetManager.HasPresetBrowserController())
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    PresetBrowserController& browser = *ioPresetManager.GetPresetBrowserController();
    if (inTag == "tagslistcomponent")
        return TagsListComponent::Create(inNode, inName, GetTagsController(browser), ioShared);
    if (inTag == "liveplaylistpanel")
    {
        GetPlaylistController(ioPresetManager, browser);
        auto panel = std::make_unique<PlaylistLivePanel>(inName, ioPresetManager);
        panel->PlaylistLiveItemAttributes::InitFromXML(inNode, ioShared);
        return panel;
    }
    IPlaylistController& playlists = GetPlaylistController(ioPresetManager, browser);
    if (inTag == "playlistsmenu")
        return PlaylistsMenu::Create(inNode, inName, ioPresetManager, &playlists, ioShared);
    if (inTag == "newplaylistbutton")
        return NewPlaylistButton::Create(inNode, inName, ioPresetManager, &playlists, ioShared);
    if (inTag == "playlistcomponent")
        return PlaylistComponent::Create(inNode, inName, &playlists, ioShared);
    return nullptr;
}

} // namespace Velmora::JuceVelmoraLib

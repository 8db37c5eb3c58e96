#pragma once

// The widget-factory entries of the tag and playlist views.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

class IPlaylistController;
class IPresetManager;
class PresetBrowserController;
class TagsController;

// The browser controller's tags controller and playlist controller, made and given to it the first
// time a view asks when it has none of this system's.
TagsController& GetTagsController(PresetBrowserController& ioBrowser);
IPlaylistController& GetPlaylistController(IPresetManager& ioPresetManager, PresetBrowserController& ioBrowser);

// What the GUI half gives a browser controller as soon as it is made, before its Initialize: this
// system's tags controller, the maker of its playlist controller (so that the population files the
// playlists) and the image cache its bank edits clear.
void InstallBrowserSides(PresetBrowserController& ioBrowser, IPresetManager& ioPresetManager);

// "tagslistcomponent", "playlistsmenu", "newplaylistbutton", "playlistcomponent",
// "liveplaylistpanel" and "liveplaylistcomponent"; none for any other tag. Without a browser
// controller: std::runtime_error "The preset Browser Controller hasn't been created yet".
std::unique_ptr<DeclarativeUI::SmartComponent> CreateUserPresetsWidget(const rapidxml::xml_node<>& inNode,
                                                                       std::string_view inTag,
                                                                       const std::string& inName,
                                                                       IPresetManager& ioPresetManager,
                                                                       DeclarativeUI::SShared& ioShared);

} // namespace Velmora::JuceVelmoraLib

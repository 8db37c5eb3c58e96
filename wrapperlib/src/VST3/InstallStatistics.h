#pragma once

#include <string>

namespace Velmora::JuceVelmoraLib {
class PresetManager;
}

namespace Velmora::WrapperLib {

// The installer leaves marker files behind when a step of its database set-up failed. Each marker
// found in the folder ("predbc_ko.info", then "postdbc_ko.info") becomes the usage event
// ("Install", name, revision 1, no content) of the preset manager and is deleted, so the next start does not count it
// again; a marker that cannot be deleted is logged and the next one is handled. Without a preset
// manager nothing is read or deleted. The folder defaults to "Install" in the resources folder;
// without a resources folder nothing is done.
void SendInstallStatistics(JuceVelmoraLib::PresetManager* inPresetManager);
void SendInstallStatistics(JuceVelmoraLib::PresetManager* inPresetManager, const std::string& inFolder);

} // namespace Velmora::WrapperLib

#pragma once

// A file path shown as its parts: the whole path, the file name with and without its extension and
// the name of its folder, from a data parameter or from the slot "FormatFilePath". Message thread
// only.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

// The tag "file-path-formatter".
class FilePathFormatter : public DeclarativeUI::Signals,
                          public DeclarativeUI::Slots,
                          public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::IGuiLoadedListener
{
public:
    static std::unique_ptr<FilePathFormatter> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     DeclarativeUI::SShared& ioShared);
    // The generator and the list only when a parameter supplies the path.
    FilePathFormatter(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                      const std::vector<uint32_t>& inParamIds);

    void onAllGUILoaded() override;
    void OnParamChanged(uint32_t inParamId) override;
    // The guard's log lines name the action.
    std::string GuardOwnerName() const override;
    // Sends the four texts. A file-system failure other than a missing file or folder throws
    // std::filesystem::filesystem_error and sends nothing; the slot and the notices log it.
    void FormatFilePath(const std::string& inPath);

    std::string mEmptyPathFileName;
    std::string mEmptyPathParentFolderName;
    bool mCheckIfPathExists = true;

private:
    void FormatParameter();

    boost::signals2::signal<void(const std::string&)> mFilePath;
    boost::signals2::signal<void(const std::string&)> mFileNameWithExt;
    boost::signals2::signal<void(const std::string&)> mFileName;
    boost::signals2::signal<void(const std::string&)> mParentFolderName;
};

} // namespace Velmora::JuceVelmoraLib

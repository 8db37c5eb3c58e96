#include "jucevelmoralib/src/widgets/actions/FilePathFormatter.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/actions/ActionSupport.h"
#include "jucevelmoralib/src/widgets/status/ParamTextDisplay.h"

#include "basictools/CException.h"
#include "basictools/PathRules.h"
#include "basictools/expression/ActionConstants.h"
#include "basictools/xml_tools.h"

#include <filesystem>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/FilePathFormatter.cpp"

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;

std::unique_ptr<FilePathFormatter> FilePathFormatter::Create(const rapidxml::xml_node<>& inNode,
                                                             const std::string& inName,
                                                             DeclarativeUI::SShared& ioShared)
{
    // Flag messages name the element as written in the GUI files.
    AttributeReader reader(&inNode, ioShared, false);
    reader.WithLabel("file-path-formatter");
    std::unique_ptr<FilePathFormatter> formatter;
    if (const auto* param = reader.Find("param"))
    {
        const auto reference = DeclarativeUI::ReadParamAttribute(inNode, inName, param, ioShared);
        formatter = std::make_unique<FilePathFormatter>(inName, ioShared.GetParameterControllerGenerator(),
                                                        std::vector<uint32_t>{reference.mId});
    }
    else
    {
        formatter = std::make_unique<FilePathFormatter>(inName, nullptr, std::vector<uint32_t>{});
    }
    formatter->mEmptyPathFileName = reader.Text("empty-path-file-name");
    formatter->mEmptyPathParentFolderName = reader.Text("empty-path-parent-folder-name");
    formatter->mCheckIfPathExists = reader.Flag("check-if-path-exists", true);
    return formatter;
}

FilePathFormatter::FilePathFormatter(const std::string& inName,
                                     DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                     const std::vector<uint32_t>& inParamIds)
    : ISmartComponentListener(inName), IViewControlled(inGenerator, inParamIds, nullptr)
{
    using namespace DeclarativeUI;
    if (!inParamIds.empty())
    {
        IParameterController& controller = GetParamControllerAt(0);
        if (!controller.IsDataParam())
            VELMORA_THROW_FILE("[FilePathFormatter] Parameter " + controller.GetName() + " is not a data.");
    }
    else
    {
        RegisterSlot<void(const std::string&)>("FormatFilePath", e_void_string,
                                               [this](const std::string& inPath) { FormatFilePath(inPath); });
    }
    RegisterSignal<void(const std::string&)>("FilePath", e_void_string, &mFilePath);
    RegisterSignal<void(const std::string&)>("FileNameWithExt", e_void_string, &mFileNameWithExt);
    RegisterSignal<void(const std::string&)>("FileName", e_void_string, &mFileName);
    RegisterSignal<void(const std::string&)>("ParentFolderName", e_void_string, &mParentFolderName);
}

void FilePathFormatter::FormatParameter()
{
    if (GetParamSlots().empty() || GetParamSlots().front().mController == nullptr)
        return;
    FormatFilePath(DataParamText(*GetParamSlots().front().mController));
}

// The notices come from the parameter's listeners and from the builder: a file-system failure is
// logged there, so that the other listeners of the parameter (and the rest of the GUI) still run.
void FilePathFormatter::onAllGUILoaded()
{
    Guarded("GUI loaded", [this] { FormatParameter(); });
}

void FilePathFormatter::OnParamChanged(uint32_t)
{
    Guarded("parameter change", [this] { FormatParameter(); });
}

std::string FilePathFormatter::GuardOwnerName() const
{
    return GetListenerName();
}

void FilePathFormatter::FormatFilePath(const std::string& inPath)
{
    // The names follow the Boost.Filesystem rules: "/" names itself, a trailing separator names ".",
    // ".x" has an empty stem. A failure other than a missing file or folder leaves as the file-system
    // error; nothing is sent.
    std::string path = inPath.empty() ? std::string() : PathRules::WeaklyCanonical(inPath);
    if (mCheckIfPathExists && !path.empty() && !fs::exists(fs::status(path)))
        path.clear();
    mFilePath(path);
    const std::string name = PathRules::Filename(path);
    mFileNameWithExt(name.empty() ? mEmptyPathFileName : name);
    mFileName(name.empty() ? mEmptyPathFileName : PathRules::Stem(path));
    const std::string parent = PathRules::ParentPath(path);
    mParentFolderName(parent.empty() ? mEmptyPathParentFolderName : PathRules::Filename(parent));
}

} // namespace Velmora::JuceVelmoraLib

#pragma once

// A panel that takes files and folders dragged from the desktop ("filedroptarget"): it accepts the
// kinds and names its XML allows, shows a drag look while they hover and announces the dropped
// paths through four signals. It never opens what is dropped. Message thread only.

#include "jucevelmoralib/src/declarative/ComponentVariants.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class OpenGLRenderedSmartComponent;

struct FileDropTargetAttributes
{
    bool mAcceptFile = true;
    bool mAcceptFolder = false;
    bool mAcceptMultiple = false;
    bool mUseBackgroundColour = false;
    bool mUseOpenGLOverlay = false;
    std::optional<std::regex> mFilter;
    juce::Colour mDragColour{0u};
    std::string mDragText;
};

class FileDropTarget : public DeclarativeUI::SmartComponentOver,
                       public FileDropTargetAttributes,
                       public juce::FileDragAndDropTarget
{
public:
    FileDropTarget(const std::string& inName, FileDropTargetAttributes inAttributes);
    ~FileDropTarget() override;

    static std::unique_ptr<FileDropTarget> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);
    // A wildcard list ("*.wav;*.aif") as the ECMAScript pattern that matches the same names.
    static std::string WildcardToRegex(const std::string& inWildcard);
    // The filter of a pattern text; throws std::regex_error when it does not compile. Back-references
    // and repetition counts of more than three digits are refused before compiling: the library's
    // parser overflows on them.
    static std::regex CompileFilter(const std::string& inPattern);
    // Whether the paths may be dropped under these attributes (the modal test aside).
    static bool AcceptsPaths(const FileDropTargetAttributes& inAttributes, const juce::StringArray& inPaths);

    // The look to restore after a drag is the one the build left.
    void InitAfterBuild() override;

    bool isInterestedInFileDrag(const juce::StringArray& inPaths) override;
    void filesDropped(const juce::StringArray& inPaths, int inX, int inY) override;
    void fileDragEnter(const juce::StringArray& inPaths, int inX, int inY) override;
    void fileDragExit(const juce::StringArray& inPaths) override;

    OpenGLRenderedSmartComponent* GetOverlay() const noexcept { return mOverlay; }

private:
    // The colour the drag look replaces: the background fill, or the foreground fill.
    juce::Colour ReplacedColour(const DeclarativeUI::SmartComponent& inComponent) const;
    void SetReplacedColour(DeclarativeUI::SmartComponent& ioComponent, juce::Colour inColour) const;

    juce::Colour mSavedColour{0u};
    std::string mSavedText;
    OpenGLRenderedSmartComponent* mOverlay = nullptr; // owned as a smart child
    boost::signals2::signal<void(const std::string&)> mDropped;
    boost::signals2::signal<void(const std::string&, int, int)> mDroppedWithPosition;
    boost::signals2::signal<void()> mDrop;
    boost::signals2::signal<void(const std::string&)> mAllPaths;
};

} // namespace Velmora::JuceVelmoraLib

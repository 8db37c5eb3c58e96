#pragma once

// "samplefolderexplorer": a sample list that shows a folder as an indented tree, sub-folders first,
// each expandable in place. The open folders are kept as names below the root and reopened at every
// refill; a keyboard cursor of its own cues files. Message thread only.

#include "jucevelmoralib/src/widgets/samples/NewSampleBrowserList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class SampleFolderExplorer : public NewSampleList
{
public:
    using NewSampleList::NewSampleList;

    // The creator of "samplefolderexplorer".
    static std::unique_ptr<SampleFolderExplorer> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                        DeclarativeUI::SShared& ioShared);

    bool keyPressed(const juce::KeyPress& inKey) override;
    int LayoutItems() override;
    void FillItems(bool inFactory, bool inExtraEntry) override;
    void ActivateItem(NewSampleBrowserItem* inItem, bool inLoad) override;

    // The folder's entries inserted from a position; false when the folder cannot be listed (what
    // was inserted stays).
    bool InsertFolderContents(const std::string& inFolder, size_t inPosition, int64_t inDepth, bool inFactory);
    NewSampleBrowserItem& AddItem(const std::string& inPath, size_t inPosition, bool inFolder, int64_t inDepth,
                                  bool inFactory);

    int64_t GetCursor() const noexcept { return mCursor; }
    const std::vector<std::string>& GetOpenPath() const noexcept { return mOpenPath; }

    double mIndentPerLevel = 20.0;

private:
    void Expand(size_t inIndex);
    void Collapse(size_t inIndex);

    int64_t mCursor = -1;
    std::vector<std::string> mOpenPath;
};

} // namespace Velmora::JuceVelmoraLib

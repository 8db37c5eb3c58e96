#pragma once

// The "Copy to" button of one of N like blocks ("copyblockcomp"): its menu lists the other blocks,
// and a choice emits "PerformCopyPaste" (source, target, from 0) inside one undo transaction; the
// receiver does the copy. A bound data parameter holds the blocks' display order. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;

class CopyBlockComponent : public Button, public DeclarativeUI::IViewControlled
{
public:
    CopyBlockComponent(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                       uint32_t inParamId, std::string inBlockName, int32_t inIndex, int32_t inNbBlocks,
                       bool inUseLetters, IPresetManager& inPresetManager, std::vector<std::string> inIndexNames);
    ~CopyBlockComponent() override;

    static std::unique_ptr<CopyBlockComponent> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                      DeclarativeUI::SShared& ioShared,
                                                      IPresetManager& inPresetManager);

    bool RegisterSlotImpl(const std::string& inName) override;
    void InitAfterBuild() override;
    void OnParamChanged(uint32_t inParamId) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;

    // The block's name in menus and undo texts: its index name, else a letter (1..26, "0" beyond), else
    // the number.
    std::string IndexName(int32_t inBlock) const;
    void FillCopyMenu(juce::PopupMenu& ioMenu, int inFirstId, const std::string& inTitle);
    void OnCopyMenuResult(int inId, int inFirstId);
    void SetMenuItemNames(const std::string& inNames);

    int32_t GetIndex() const noexcept { return mIndex; }
    const std::vector<std::string>& GetMenuItemNames() const noexcept { return mMenuItemNames; }
    const std::vector<uint8_t>& GetBlockOrder() const noexcept { return mBlockOrder; }

private:
    bool HasParam() const { return GetMainParamId() != kNoParamId; }

    std::string mBlockName;
    std::vector<std::string> mMenuItemNames;
    int32_t mIndex;
    int32_t mNbBlocks;
    std::vector<uint8_t> mBlockOrder;
    boost::signals2::signal<void(int, int)> mCopy;
    boost::signals2::signal<void()> mClicked;
    bool mUseLetters;
    std::vector<std::string> mIndexNames;
    IPresetManager& mPresetManager;
};

} // namespace Velmora::JuceVelmoraLib

#pragma once

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2.hpp>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class SShared;

// A row of module panels: the children are the modules, each position parameter (left to right,
// equal-width columns) chooses the module shown there. A module sits at one position at most;
// choosing it elsewhere empties the position that showed it. Every visibility change is published
// as "ModuleChanged" (module, shown). Message thread only.
class ModuleManager : public SmartComponent, public IViewControlled
{
public:
    ModuleManager(const std::string& inName, IParameterControllerGenerator* inGenerator,
                  const std::vector<uint32_t>& inPositionParamIds, int inEmptyIndex);

    // The builder's creator for "modulemanager".
    static std::unique_ptr<ModuleManager> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                 SShared& ioShared);

    // Children built: they become the modules, placed by their positions.
    void InitAfterBuild() override;
    // The whole GUI connected: every module's state is announced.
    void InitAfterAllGUILoaded(SShared& ioShared) override;
    void OnParamChanged(uint32_t inParamId) override;

    int mEmptyIndex = 0;
    float mPositionWidth = 0.0f;
    std::vector<uint32_t> mPositionParamIds;
    std::vector<juce::Component*> mModules;
    std::vector<int> mLastIndexes;
    boost::signals2::signal<void(int, int)> mModuleChanged;

private:
    // The item index a position shows now; -1 when its parameter is unknown.
    int IndexAt(size_t inPosition);
    bool IsSelected(int inModule);
    void SetModuleVisible(int inModule, bool inVisible);
};

} // namespace Velmora::DeclarativeUI

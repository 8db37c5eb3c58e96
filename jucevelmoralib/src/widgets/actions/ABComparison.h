#pragma once

// Two settings of the instrument: the live one, mirrored from every comparable parameter, and a
// stored alternative; swapping writes the stored values into the parameters. Both operations are
// undo steps. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/widgets/actions/ActionSupport.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;

class ABComparison : public DeclarativeUI::IViewControlled,
                     public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::Signals,
                     public DeclarativeUI::Slots,
                     public DeclarativeUI::IGuiLoadedListener
{
public:
    static std::unique_ptr<ABComparison> Create(const rapidxml::xml_node<>& inNode, const std::string& inTitle,
                                                IPresetManager& ioPresetManager, DeclarativeUI::SShared& ioShared);
    ABComparison(const std::string& inTitle, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                 const std::vector<uint32_t>& inParamIds, IPresetManager* ioPresetManager);
    ~ABComparison() override;

    void OnParamChanged(uint32_t inParamId) override;
    void onAllGUILoaded() override;

    void SwitchStates();
    void DuplicateCurrentState();

    uint32_t GetViewParamId() const noexcept { return mViewParamId; }
    const std::map<uint32_t, float>& GetStoredValues() const noexcept { return mStoredValues; }

private:
    using Bytes = std::vector<uint8_t>;
    void Swap();
    void Duplicate();
    void FlipView();
    size_t DataSizeOf(uint32_t inParamId);

    IPresetManager* mPresetManager;
    uint32_t mViewParamId;
    std::map<uint32_t, float> mCurrentValues;
    std::map<uint32_t, float> mStoredValues;
    std::map<uint32_t, Bytes> mCurrentData;
    std::map<uint32_t, Bytes> mShadowData;
    std::map<uint32_t, Bytes> mStoredData;
    bool mSwitching = false;
    ActionSupport::AliveToken mAlive = ActionSupport::MakeAliveToken();
    boost::signals2::signal<void(int)> mStartSwitching;
};

} // namespace Velmora::JuceVelmoraLib

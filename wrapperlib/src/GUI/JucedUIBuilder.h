#pragma once

#include "Params/ParamId.h"

#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Velmora::WrapperLib {

class BaseController;
class ParamMappingMgr;

// The UI builder of one slot of the edit controller: parameter names become the slot's
// identifiers, widgets get parameter controllers of the controller, and the controller's own
// widgets are made here. Owned by the controller (or by whoever asked MakeUIBuilder). Message
// thread.
class JucedUIBuilder : public DeclarativeUI::UIBuilder
{
public:
    // Build mode bit: a parameter name the slot's instrument lacks stops the build.
    static constexpr uint64_t kStrictParamNames = 2;

    // std::bad_cast when the controller has no preset manager of its own kind.
    JucedUIBuilder(BaseController& ioController, DeclarativeUI::SmartComponent* inView, int32_t inSlotIndex);

    //--- IParameterControllerGenerator. The word is the owner token the controller's GUI
    // notifications carry back; the listener is the widget when it is a parameter-bound view.
    std::unique_ptr<DeclarativeUI::IParameterController> CreateParameterController(
        uint32_t inParamId, uint32_t inWord, DeclarativeUI::ISmartComponentListener* inListener) override;
    std::unique_ptr<DeclarativeUI::IParameterController> CreateController(
        uint32_t inParamId, DeclarativeUI::SmartComponent* inComponent,
        DeclarativeUI::IViewControlled* inView) override;
    // Rebinds the controller; the registration moves only when the identifier changes.
    void RetargetParameterController(DeclarativeUI::IParameterController* ioController, uint32_t inParamId) override;
    // Writes one line per parameter ("Param: <name> - Id:<id> - Val: <value>", then its items) to
    // "param.txt" on the desktop, or in the per-user program-data folder without a desktop; without
    // inAll the MIDI CC helpers are left out.
    void DumpParametersInfos(bool inAll) override;
    // The path DumpParametersInfos writes to.
    static std::string ParameterInfosPath();
    // Where developer outputs go: the desktop, or the per-user program-data folder without one; no
    // trailing "/".
    static std::string DeveloperOutputFolder();

    // The slot's identifier of a parameter name: index + slot x 1,000,000, the internal bit for
    // internal names (ioInternal then tells so). A name the instrument lacks throws in strict
    // mode ("Vst Parameter (name:X,idx:-1) not defined for component K", "Internal ..." when
    // ioInternal was set) and answers all ones otherwise.
    uint32_t GetParamIdFromName(std::string_view inComponentName, std::string_view inParamName, bool& ioInternal);
    uint32_t ResolveParamId(std::string_view inWidgetName, std::string_view inParam, bool& ioInternal) override;

    // "param-selector" and "macro-content-panel"; null for any other tag.
    std::unique_ptr<DeclarativeUI::SmartComponent> CreateCustomWidget(const XmlNode& inNode, const std::string& inName);

protected:
    // The factory's product hook: the wrapper's two widgets. A product builder asks this first.
    std::unique_ptr<DeclarativeUI::SmartComponent> CreateProductWidget(const XmlNode& inNode,
                                                                       const std::string& inName) override;

public:
    BaseController& GetController() const noexcept { return mController; }
    int32_t GetSlot() const noexcept { return mSlotIndex; }

private:
    std::unique_ptr<DeclarativeUI::IParameterController> MakeController(uint32_t inParamId, uint64_t inOwnerToken,
                                                                        DeclarativeUI::IViewControlled* inView);

    BaseController& mController;
    ParamMappingMgr& mMacroManager;
    int32_t mSlotIndex;
};

} // namespace Velmora::WrapperLib

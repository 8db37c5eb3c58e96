#pragma once

#include "VST3/BaseController.h"

#include <memory>
#include <string>

namespace Velmora::Tessary {

// The instrument the factory creates: the plug-in's controller with the product's choice of UI
// builder. Component, audio processor and edit controller in one object.
class TessaryController : public WrapperLib::BaseController
{
public:
    TessaryController() = default;
    ~TessaryController() override;

    // The audio-module class's create function: a new controller as its IEditController face with
    // one reference, or null (see CreateControllerInstance). The context is not used.
    static Steinberg::FUnknown* CreateInstance(void* inContext);

    // The product's UI builder (TessaryUIBuilder) for the slot and over the view given, as the
    // default does: a part's builder never replaces the main one. std::out_of_range beyond the slots.
    void CreateUIBuilder(int inSlotIndex, const std::string& inName, DeclarativeUI::SmartComponent* inView) override;
    // The same builder, with the same links, handed to the caller (the widget editor's previews).
    std::unique_ptr<DeclarativeUI::UIBuilder> MakeUIBuilder(int inSlotIndex, const std::string& inName,
                                                            DeclarativeUI::SmartComponent* inView) override;
};

// Makes a controller for the factory: its IEditController face with one reference, or null after
// the line "could not create instance of controller" (category "internal", level error) when the
// allocation or the construction throws. No exception leaves.
Steinberg::FUnknown* CreateControllerInstance(WrapperLib::BaseController* (*inMake)());

} // namespace Velmora::Tessary

// The builder's parts of the whole library: the widget factory's rows and families in their order,
// the action table, the shared components and the developer tools.

#include "jucevelmoralib/src/product/ProductBuilderParts.h"

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/declarative/AnimatedLayout.h"
#include "jucevelmoralib/src/declarative/BuilderParts.h"
#include "jucevelmoralib/src/declarative/ComponentFlasher.h"
#include "jucevelmoralib/src/declarative/ComponentVariants.h"
#include "jucevelmoralib/src/declarative/DispatchActions.h"
#include "jucevelmoralib/src/declarative/FunctionGenerator.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/Layout.h"
#include "jucevelmoralib/src/declarative/ModulationManager.h"
#include "jucevelmoralib/src/declarative/MultipleStepComponentAnimator.h"
#include "jucevelmoralib/src/declarative/PanelManagers.h"
#include "jucevelmoralib/src/declarative/Positionner.h"
#include "jucevelmoralib/src/declarative/RelativePositionner.h"
#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/SignalDispatcher.h"
#include "jucevelmoralib/src/declarative/Skin/Wrappers.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/TabbedGroups.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/presets/Midi/MidiAssignmentResultList.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserWidget.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBSeparator.h"
#include "jucevelmoralib/src/presets/PresetBrowser/BrowserToolbarPreset.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowserWidgets.h"
#include "jucevelmoralib/src/presets/Store/Lumaket.h"
#include "jucevelmoralib/src/presets/UserPresets/UserPresetsWidgets.h"
#include "jucevelmoralib/src/tools/Debug/DebugController.h"
#include "jucevelmoralib/src/tools/Debug/DebugWindow.h"
#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerWindow.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoEditorWindow.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoFocusComponent.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoListComponent.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoTextDisplay.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoZoneSelection.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialAction.h"
#include "jucevelmoralib/src/widgets/BlurableComponent.h"
#include "jucevelmoralib/src/widgets/ColorSelector.h"
#include "jucevelmoralib/src/widgets/GeneralWidgets.h"
#include "jucevelmoralib/src/widgets/SliderSideWidgets.h"
#include "jucevelmoralib/src/widgets/TipsAndFilesWidgets.h"
#include "jucevelmoralib/src/widgets/WindowResizerButton.h"
#include "jucevelmoralib/src/widgets/actions/Animation.h"
#include "jucevelmoralib/src/widgets/actions/KnobMover.h"
#include "jucevelmoralib/src/widgets/actions/LinkAndHelperActions.h"
#include "jucevelmoralib/src/widgets/actions/PanelPresetActions.h"
#include "jucevelmoralib/src/widgets/actions/ParamGroupActions.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/buttons/Buttons.h"
#include "jucevelmoralib/src/widgets/combobox/ChoiceAndTextWidgets.h"
#include "jucevelmoralib/src/widgets/curves/CurveEditors.h"
#include "jucevelmoralib/src/widgets/curves/DirectEditors.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/PopupWidgets.h"
#include "jucevelmoralib/src/widgets/displays/SignalDisplays.h"
#include "jucevelmoralib/src/widgets/effects/EffectScreenWidgets.h"
#include "jucevelmoralib/src/widgets/envelopes/EnvelopeEditors.h"
#include "jucevelmoralib/src/widgets/indicators/AboutPanel.h"
#include "jucevelmoralib/src/widgets/indicators/IndicatorWidgets.h"
#include "jucevelmoralib/src/widgets/keyboards/KeyboardWidgets.h"
#include "jucevelmoralib/src/widgets/legacy/LegacySliders.h"
#include "jucevelmoralib/src/widgets/modulation/ModulationWidgets.h"
#include "jucevelmoralib/src/widgets/pianoroll/PianoRollWidgets.h"
#include "jucevelmoralib/src/widgets/samples/SampleBrowserWidgets.h"
#include "jucevelmoralib/src/widgets/sliders/ISlider.h"
#include "jucevelmoralib/src/widgets/sliders/Sliders.h"
#include "jucevelmoralib/src/widgets/status/MessageManager.h"
#include "jucevelmoralib/src/widgets/status/StatusWidgets.h"
#include "jucevelmoralib/src/widgets/status/Tooltips.h"
#include "jucevelmoralib/src/widgets/tavolaq1/LegacyInstrumentWidgets.h"
#include "jucevelmoralib/src/widgets/waveform/MultiSampleMemory.h"
#include "jucevelmoralib/src/widgets/waveform/WaveformWidgets.h"

#include <mutex>

namespace Velmora::DeclarativeUI {

namespace {

using XmlNode = rapidxml::xml_node<>;

// A family that answers when it built a widget.
template <class Create> BuilderParts::WidgetFamily Family(Create inCreate)
{
    return [create = std::move(inCreate)](const WidgetRequest& inRequest, std::unique_ptr<SmartComponent>& outWidget)
    {
        outWidget = create(inRequest, inRequest.mBuilder.GetShared());
        return outWidget != nullptr;
    };
}

// A family that alone knows its tag: its answer ends the search even when it built nothing.
template <class Widget> BuilderParts::WidgetFamily TutorialFamily()
{
    return [](const WidgetRequest& inRequest, std::unique_ptr<SmartComponent>& outWidget)
    {
        if (inRequest.mTag != Widget::kTag)
            return false;
        outWidget = Widget::Create(inRequest.mNode, inRequest.mName, inRequest.mBuilder.GetShared());
        return true;
    };
}

// Every tag of the widget factory's table. A tag whose hash is one of theirs is built as that tag;
// the others go to the builder's hooks. The rows and the families above build them.
constexpr std::string_view kTableTags[] = {"aboutpanel",
                                           "activefilterscomponent",
                                           "adsrenvelope",
                                           "autoscroll-label",
                                           "basiccurveeditor",
                                           "blurable-component",
                                           "browsablevelocityeditor",
                                           "browser_toolbar_preset",
                                           "browsercombobox",
                                           "button",
                                           "buttoncontrolled",
                                           "cableinput",
                                           "cablemanager",
                                           "cableoutput",
                                           "circular-bands-view",
                                           "circularbutton",
                                           "circularstatusbar",
                                           "codebox",
                                           "combobox",
                                           "combobox-custom",
                                           "combobox-popup",
                                           "confirmationbutton",
                                           "copyblockcomp",
                                           "copyicon",
                                           "cpumeter",
                                           "cursor",
                                           "curve-editor",
                                           "curve-small-view",
                                           "custom-shaped-component",
                                           "destination-editor-with-matrix",
                                           "destination-editor-with-slots",
                                           "dialog",
                                           "discretesampleviewer",
                                           "dispersion_panel",
                                           "distortion-screen",
                                           "draggable_modulation_container",
                                           "draggable_slot",
                                           "draggable_slot_container",
                                           "dropcomponentmousegroup",
                                           "droppresetcomponent",
                                           "dynalist",
                                           "editablebutton",
                                           "editablesmartfilledcomponent",
                                           "effect-pedals",
                                           "eight-positions-keyboard",
                                           "env-follower-visualizer",
                                           "envelopemixer",
                                           "eq_spectrum",
                                           "feedbacktracer",
                                           "file_navigator",
                                           "filedroptarget",
                                           "filterscreen_cluster",
                                           "filterscreen_comb",
                                           "filterscreen_formant",
                                           "filterscreen_lofi",
                                           "filterscreen_multimode",
                                           "filterscreen_phaser",
                                           "filterscreen_statevar",
                                           "filterscreen_surgeon",
                                           "filterscreen_twopole",
                                           "flex-horizontal",
                                           "flex-vertical",
                                           "freepianoroll",
                                           "freepianoroll-rangedisplay",
                                           "freevelocityroll",
                                           "glanimatedimage",
                                           "glower",
                                           "graduation",
                                           "grainshapescreen",
                                           "highlight_overlay",
                                           "highlightcontainer",
                                           "highlightmenu",
                                           "histogram",
                                           "ibutton",
                                           "icon-button",
                                           "icon-buttoncontrolled",
                                           "imagevumeter",
                                           "joystick",
                                           "joystick-path",
                                           "keyboard",
                                           "keyboardselector",
                                           "label",
                                           "led",
                                           "lfoscreen",
                                           "liveclock",
                                           "liveplaylistcomponent",
                                           "liveplaylistpanel",
                                           "localpresetcombobrowser",
                                           "localpresetcombobrowser_controlled",
                                           "logger_output",
                                           "loopablemultisegment",
                                           "lumaket",
                                           "matrixhighlight",
                                           "matrixline",
                                           "MCBBrowserlistcontainer",
                                           "MCBBrowsertextitem",
                                           "MCBDispatcher",
                                           "MCBFileBrowser",
                                           "MCBItemseparator",
                                           "MCBToolbarPresetBrowser",
                                           "message-popup",
                                           "midiassignmentresultlist",
                                           "midiassignmentresultlistheader",
                                           "modbutton",
                                           "modulation-drag-target",
                                           "modulation_drag_dest",
                                           "modulation_drag_source",
                                           "modulation_drag_source_display",
                                           "modulemanager",
                                           "msegpresetbrowser",
                                           "multisegment",
                                           "newplaylistbutton",
                                           "newsamplebanklist",
                                           "newsamplebrowser",
                                           "newsamplelist",
                                           "notecurveeditor",
                                           "okcanceldialog",
                                           "opengl-smartcomponent",
                                           "opengl_oscilloscope",
                                           "oscilloscope",
                                           "pack-info-viewer",
                                           "param-eq",
                                           "param-label",
                                           "paramdata-functioneditor",
                                           "paramtext",
                                           "partialselector",
                                           "pianoroll",
                                           "pianoruler",
                                           "playlistcomponent",
                                           "playlistsmenu",
                                           "preset-save-popup",
                                           "preset-viewer",
                                           "presetbrowser",
                                           "presetbrowserresultlist",
                                           "presetbrowserresultlistheader",
                                           "presetloader",
                                           "presetmultiloader",
                                           "progressbar",
                                           "progressbar-popup",
                                           "purchasablepacksfilter",
                                           "rangeselector",
                                           "regen-drawing_loopablemultisegment",
                                           "regen-drawing_multisegment",
                                           "resizablecornercomponent",
                                           "reverb-screen",
                                           "rhythmic-pattern-editor",
                                           "ribbon",
                                           "sample-missing-popup",
                                           "samplebanklist",
                                           "samplebrowser",
                                           "samplefolderexplorer",
                                           "samplelist",
                                           "sampleloader",
                                           "samplemarker",
                                           "sampleviewer",
                                           "samplewaveformviewer",
                                           "scalecornercomponent",
                                           "scales",
                                           "sclist",
                                           "search-result-dialog",
                                           "shadower",
                                           "simple_browser_toolbar_preset",
                                           "simplefilledcomponent",
                                           "smartcomponent",
                                           "smartcomponentmousegroup",
                                           "smartcomponentover",
                                           "smartfilledbankimage",
                                           "smartfilledbanklist",
                                           "smartfilledcomponent",
                                           "smartfilledicon",
                                           "smartfilledtypes",
                                           "smartfilledwithimage",
                                           "smartsearchbar",
                                           "smartsearchbarpresetbrowser",
                                           "soft-keyboard",
                                           "source-editor-with-matrix",
                                           "source-editor-with-slots",
                                           "spectrum",
                                           "spinner",
                                           "stackable_cableinput",
                                           "stackable_cableoutput",
                                           "statusbar",
                                           "step-sequencer",
                                           "stomp-cable",
                                           "stomps",
                                           "storeresultlist",
                                           "storeresultlistheader",
                                           "streamfeedbacktracer",
                                           "syncedtimeruler",
                                           "tagslistcomponent",
                                           "text-input-popup",
                                           "text-layout",
                                           "textbox",
                                           "timeruler",
                                           "toolbar_midiconfig",
                                           "toplevel",
                                           "trance-gate-sequencer-editor",
                                           "trancegateshapescreen",
                                           "tuto_focus_component",
                                           "tuto_title",
                                           "undosystemdisplay",
                                           "undosystemdisplaylist",
                                           "velocitycurveeditor",
                                           "velocityroll",
                                           "velocityviewer",
                                           "visolde-wavedrawer",
                                           "vocalfilter",
                                           "voicemodulator",
                                           "vumeter",
                                           "vumeterclip",
                                           "vumeterpeak",
                                           "waveformdisplay",
                                           "webbrowser",
                                           "window",
                                           "windowresizerbutton",
                                           "windowresizerbuttoncontrolled",
                                           "xypad",
                                           "xyparameterpin",
                                           "zoomablecomponent",
                                           "zoomableheader",
                                           "zoomruler"};

// The table's widgets that read their child elements themselves (sliders with their features,
// editors with their points, meters with their colours): the builder builds none of them.
constexpr std::string_view kTagsWithoutChildPass[] = {
    "double_fader",      "double_knob",         "envelopeeditor", "fader",       "hoverable_knob", "knob",
    "mini_file_browser", "modulation-curve",    "multibandeq",    "opengl_knob", "softvumeter",    "tuto-list",
    "tuto_text_display", "tuto_zones_selection"};

void AddWidgetTags(BuilderParts& ioParts)
{
    for (const std::string_view tag : kTableTags)
        ioParts.AddWidgetTag(tag);
    for (const std::string_view tag : kTagsWithoutChildPass)
        ioParts.AddWidgetTag(tag, false);
}

void AddWidgetRows(BuilderParts& ioParts)
{
    const auto plain = [](const WidgetRequest& inRequest) { return std::make_unique<SmartComponent>(inRequest.mName); };
    const auto midiAssignment = [](const WidgetRequest& inRequest) -> std::unique_ptr<SmartComponent>
    {
        UIBuilder& builder = inRequest.mBuilder;
        return JuceVelmoraLib::CreateMidiAssignmentWidget(
            inRequest.mNode, inRequest.mTag, inRequest.mName, &builder.GetPresetManager(),
            &builder.GetMidiAssignmentManager(), &builder, builder.GetShared());
    };
    ioParts.AddWidgetRow("smartcomponent", plain);
    ioParts.AddWidgetRow("label", plain);
    ioParts.AddWidgetRow("tuto_title", plain);
    ioParts.AddWidgetRow("presetbrowser", {}, true);
    ioParts.AddWidgetRow("preset-viewer", {}, true);
    ioParts.AddWidgetRow("toolbar_midiconfig", midiAssignment, true);
    ioParts.AddWidgetRow("midiassignmentresultlist", midiAssignment);
    ioParts.AddWidgetRow("midiassignmentresultlistheader", midiAssignment);
    ioParts.AddWidgetRow("shadower", [](const WidgetRequest& inRequest)
                         { return std::make_unique<JuceVelmoraLib::Shadower>(inRequest.mName); });
    ioParts.AddWidgetRow("glower", [](const WidgetRequest& inRequest)
                         { return std::make_unique<JuceVelmoraLib::Glower>(inRequest.mName); });
    ioParts.AddWidgetRow("blurable-component", [](const WidgetRequest& inRequest)
                         { return std::make_unique<JuceVelmoraLib::BlurableComponent>(inRequest.mName); });
    ioParts.AddWidgetRow("smartcomponentover", [](const WidgetRequest& inRequest)
                         { return std::make_unique<SmartComponentOver>(inRequest.mName); });
    ioParts.AddWidgetRow("smartcomponentmousegroup", [](const WidgetRequest& inRequest)
                         { return std::make_unique<SmartComponentMouseGroup>(inRequest.mName); });
    ioParts.AddWidgetRow("dropcomponentmousegroup", [](const WidgetRequest& inRequest)
                         { return std::make_unique<DropComponentMouseGroup>(inRequest.mName); });
}

// The families in the order the factory tries them.
void AddWidgetFamilies(BuilderParts& ioParts)
{
    using R = const WidgetRequest&;
    using S = SShared&;
    const auto midi = [](R inRequest) { return &inRequest.mBuilder.GetMidiAssignmentManager(); };
    const auto presets = [](R inRequest) -> JuceVelmoraLib::IPresetManager&
    { return inRequest.mBuilder.GetPresetManager(); };
    ioParts.AddWidgetFamily(
        Family([midi](R r, S s) { return CreateButtonWidget(r.mNode, r.mTag, r.mName, midi(r), s); }));
    ioParts.AddWidgetFamily(Family(
        [midi](R r, S s) { return JuceVelmoraLib::CreateLegacySliderWidget(r.mNode, r.mTag, r.mName, midi(r), s); }));
    ioParts.AddWidgetFamily(
        Family([midi](R r, S s) { return CreateChoiceOrTextWidget(r.mNode, r.mTag, r.mName, midi(r), s); }));
    ioParts.AddWidgetFamily(Family([](R r, S s) { return CreateSliderSideWidget(r.mNode, r.mTag, r.mName, s); }));
    ioParts.AddWidgetFamily(Family([](R r, S s) { return CreateEffectScreenWidget(r.mNode, r.mTag, r.mName, s); }));
    ioParts.AddWidgetFamily(Family([](R r, S s) { return CreateSignalDisplayWidget(r.mNode, r.mTag, r.mName, s); }));
    ioParts.AddWidgetFamily(Family([](R r, S s) { return CreateKeyboardWidget(r.mNode, r.mTag, r.mName, s); }));
    ioParts.AddWidgetFamily(
        Family([](R r, S s)
               { return CreateLegacyInstrumentWidget(r.mNode, r.mTag, r.mName, s, r.mBuilder.GetInstrumentName()); }));
    ioParts.AddWidgetFamily(
        Family([](R r, S s) { return CreateCurveEditorWidget(r.mNode, r.mTag, r.mName, s, r.mBuildChildren); }));
    ioParts.AddWidgetFamily(
        Family([midi](R r, S s) { return CreateDirectEditorWidget(r.mNode, r.mTag, r.mName, midi(r), s); }));
    ioParts.AddWidgetFamily(Family([](R r, S s) { return CreateEnvelopeEditorWidget(r.mNode, r.mTag, r.mName, s); }));
    ioParts.AddWidgetFamily(Family([](R r, S s) { return CreatePopupWidget(r.mNode, r.mTag, r.mName, s); }));
    ioParts.AddWidgetFamily(TutorialFamily<Tutorials::TutoListComponent>());
    ioParts.AddWidgetFamily(TutorialFamily<Tutorials::TutoFocusComponent>());
    ioParts.AddWidgetFamily(TutorialFamily<Tutorials::TutoTextDisplay>());
    ioParts.AddWidgetFamily(TutorialFamily<Tutorials::TutoZoneSelection>());
    ioParts.AddWidgetFamily(
        Family([](R r, S s) { return CreateStatusWidget(r.mNode, r.mTag, r.mName, s, &r.mBuilder); }));
    ioParts.AddWidgetFamily(Family([](R r, S s) { return CreateSampleBrowserWidget(r.mNode, r.mTag, r.mName, s); }));
    ioParts.AddWidgetFamily(
        Family([](R r, S s) { return CreateWaveformWidget(r.mNode, r.mTag, r.mName, s, &r.mBuilder); }));
    ioParts.AddWidgetFamily(Family([](R r, S s) { return CreateIndicatorWidget(r.mNode, r.mTag, r.mName, s); }));
    ioParts.AddWidgetFamily(
        Family([](R r, S s) { return JuceVelmoraLib::CreatePanelPresetWidget(r.mNode, r.mTag, r.mName, s); }));
    ioParts.AddWidgetFamily(Family(
        [midi, presets](R r, S s)
        { return CreateTipsAndFilesWidget(r.mNode, r.mTag, r.mName, midi(r), presets(r), s, r.mBuildChildren); }));
    ioParts.AddWidgetFamily(
        Family([presets](R r, S s)
               { return JuceVelmoraLib::CreatePresetBrowserWidget(r.mNode, r.mTag, r.mName, presets(r), s); }));
    ioParts.AddWidgetFamily(Family(
        [presets](R r, S s)
        { return JuceVelmoraLib::CreatePresetToolbarWidget(r.mNode, r.mTag, r.mName, presets(r), s, &r.mBuilder); }));
    ioParts.AddWidgetFamily(
        Family([](R r, S s) { return JuceVelmoraLib::CreateMultiColumnBrowserWidget(r.mNode, r.mTag, r.mName, s); }));
    ioParts.AddWidgetFamily(Family(
        [presets](R r, S s)
        { return JuceVelmoraLib::CreateMultiColumnPresetBrowserWidget(r.mNode, r.mTag, r.mName, presets(r), s); }));
    ioParts.AddWidgetFamily(
        Family([presets](R r, S s)
               { return JuceVelmoraLib::CreateUserPresetsWidget(r.mNode, r.mTag, r.mName, presets(r), s); }));
    ioParts.AddWidgetFamily(Family([](R r, S s) { return CreateModulationWidget(r.mNode, r.mTag, r.mName, s); }));
    ioParts.AddWidgetFamily(Family(
        [midi, presets](R r, S s)
        { return JuceVelmoraLib::CreateGeneralWidget(r.mNode, r.mTag, r.mName, presets(r), midi(r), r.mBuilder, s); }));
    ioParts.AddWidgetFamily(Family([](R r, S s) { return CreatePianoRollWidget(r.mNode, r.mTag, r.mName, s); }));

    ioParts.mSlider = [midi](R r, std::unique_ptr<SmartComponent>& outWidget)
    {
        if (r.mTag != "slider" && r.mTag != "softbar" && !IsSliderViewTag(r.mTag))
            return false;
        outWidget = DeclarativeUI::CreateSlider(r.mNode, r.mName, midi(r), r.mBuilder.GetShared());
        return true;
    };
}

// Whether a tab group's first "default" child names the group's parameter.
bool HasGroupParameter(const XmlNode& inNode)
{
    const auto* fallback = inNode.first_node("default");
    return fallback != nullptr && fallback->first_attribute("param") != nullptr;
}

template <class Action> BuilderParts::ActionCreator Plain()
{
    return [](const ActionRequest& r) -> std::unique_ptr<ISmartComponentListener>
    { return Action::Create(r.mNode, r.mTitle, r.mBuilder.GetShared()); };
}

template <class Action> BuilderParts::ActionCreator InRootView()
{
    return [](const ActionRequest& r) -> std::unique_ptr<ISmartComponentListener>
    { return Action::Create(r.mNode, r.mTitle, r.mBuilder.GetShared(), *r.mRootView); };
}

template <class Action> BuilderParts::ActionCreator OnComponent()
{
    return [](const ActionRequest& r) -> std::unique_ptr<ISmartComponentListener>
    {
        SmartComponent* component =
            r.mBuilder.GetComponentFromAttribute(r.mNode.first_attribute("component"), "component", r.mTitle, true);
        return Action::Create(r.mNode, r.mTitle, component, r.mBuilder.GetShared());
    };
}

template <class Controlled, class Free> BuilderParts::ActionCreator TabGroup()
{
    return [](const ActionRequest& r) -> std::unique_ptr<ISmartComponentListener>
    {
        if (HasGroupParameter(r.mNode))
            return Controlled::Create(r.mNode, r.mTitle, r.mBuilder.GetShared());
        return Free::Create(r.mNode, r.mTitle, r.mBuilder.GetShared());
    };
}

BuilderParts::ActionCreator Converter(bool inFromParam)
{
    return [inFromParam](const ActionRequest& r)
    { return r.mBuilder.BuildDiscreteConverter(r.mNode, r.mTitle, inFromParam); };
}

void AddActions(BuilderParts& ioParts)
{
    ioParts.AddActionRow("tabbed_group", TabGroup<TabbedGroupControlled, TabbedGroup>());
    ioParts.AddActionRow("sliding_tabbed_group", Plain<SlidingTabbedGroupControlled>());
    ioParts.AddActionRow("resizable_tabbed_group", TabGroup<ResizableTabbedGroupControlled, ResizableTabbedGroup>());
    ioParts.AddActionRow("layout", Plain<Layout>());
    ioParts.AddActionRow("positionner", Plain<Positionner>());
    ioParts.AddActionRow("relative-positionner", Plain<RelativePositionner>());
    ioParts.AddActionRow("animated-layout", Plain<AnimatedLayout>());
    ioParts.AddActionRow("component-animator", Plain<ComponentAnimator>());
    ioParts.AddActionRow("envelopepanelmanager", InRootView<EnvelopePanelManager>());
    ioParts.AddActionRow("msegpanelmanager", InRootView<MsegPanelManager>());
    ioParts.AddActionRow("env_tabbed_group", InRootView<EnvelopeTabbedGroup>());
    ioParts.AddActionRow("discrete_signal_converter", Converter(false));
    ioParts.AddActionRow("discrete_constant_converter", Converter(false));
    ioParts.AddActionRow("discrete_param_converter", Converter(true));
    ioParts.AddActionRow("param_changed_notifier", Plain<ParamChangedNotifier>());
    ioParts.AddActionRow("signal_dispatcher", Plain<SignalDispatcher>());
    ioParts.AddActionRow("data_dispatcher", Plain<DataDispatcher>());
    ioParts.AddActionRow("mouse_dispatcher", Plain<MouseDispatcher>());
    ioParts.AddActionRow("multicomponentlistener", Plain<MultiComponentListener>());
    ioParts.AddActionRow("linkedcompparamdispatcher", Plain<LinkedComponentParamDispatcher>());
    ioParts.AddActionRow("exclusive_combobox", Plain<ExclusiveComboboxValue>());
    ioParts.AddActionRow("modulationmanager", Plain<ModulationManager>());
    ioParts.AddActionRow("component-flasher", Plain<ComponentFlasher>());
    ioParts.AddActionRow("function-generator", Plain<FunctionGenerator>());
    ioParts.AddActionRow("knob-mover", OnComponent<KnobMover>());
    ioParts.AddActionRow("animation", OnComponent<Animation>());
    ioParts.AddActionRow("ms-component-animator", Plain<MultipleStepComponentAnimator>());

    // Tags no row has, in this order, before the product's own actions.
    ioParts.AddActionFamily(
        [](const ActionRequest& r)
        {
            return JuceVelmoraLib::CreatePanelPresetAction(r.mNode, r.mTag, r.mTitle, r.mBuilder.GetPresetManager(),
                                                           r.mBuilder.GetShared());
        });
    ioParts.AddActionFamily(
        [](const ActionRequest& r)
        {
            return JuceVelmoraLib::CreateLinkAndHelperAction(r.mNode, r.mTag, r.mTitle, r.mBuilder.GetPresetManager(),
                                                             r.mBuilder.GetShared());
        });
    ioParts.mTutorialAction = [](const ActionRequest& r,
                                 Tutorials::TutorialAction*& outTutorial) -> std::unique_ptr<ISmartComponentListener>
    {
        auto tutorial = Tutorials::TutorialAction::Create(r.mNode, r.mTitle, &r.mBuilder.GetPresetManager(),
                                                          r.mBuilder.GetShared());
        outTutorial = tutorial.get();
        return tutorial;
    };
}

void AddSharedComponents(BuilderParts& ioParts)
{
    ioParts.mColorSelector = [] { return std::make_unique<JuceVelmoraLib::ColorSelector>(); };
    ioParts.mTooltipDisplay = []() -> std::unique_ptr<juce::Component> { return std::make_unique<Tooltip>(); };
    ioParts.mTextTooltipManager = [](juce::Component& inDisplay) -> std::unique_ptr<ITextTooltipListener>
    { return std::make_unique<TextTooltipManager>(&inDisplay); };
    ioParts.mParamTooltipManager = [](SmartComponent& inMessageManager)
    { return std::make_unique<ParamTooltipManager>(&inMessageManager); };
    ioParts.mMessageManager = [](const XmlNode& inNode, const std::string& inName,
                                 SShared& ioShared) -> std::unique_ptr<SmartComponent>
    { return JuceVelmoraLib::MessageManager::Create(inNode, inName, ioShared); };
    ioParts.mSampleMemory = [](const XmlNode& inNode, SShared& ioShared) -> std::unique_ptr<ISampleMemory>
    { return JuceVelmoraLib::MultiSampleMemory::Create(inNode, ioShared); };
}

void AddDeveloperTools(BuilderParts& ioParts)
{
    ioParts.mDebugWindow =
        [](JuceVelmoraLib::IPresetManager& inPresets, bool inDeveloper, std::function<void()> inOnClose)
    {
        auto window = std::make_unique<Debug::DebugWindow>(inPresets, inDeveloper);
        window->SetCloseAction(std::move(inOnClose));
        BuilderParts::DebugWindowPart part;
        part.mObserver = &window->GetController();
        part.mWindow = std::move(window);
        return part;
    };
    ioParts.mSetObserverView = [](ISmartComponentListener& ioObserver, BaseView* inView)
    {
        if (auto* controller = dynamic_cast<JuceVelmoraLib::Debug::DebugController*>(&ioObserver))
            controller->SetBaseView(inView);
    };
    ioParts.mCloseStoreOverlays = [](SmartComponent& ioComponent)
    {
        if (auto* store = dynamic_cast<JuceVelmoraLib::Lumaket*>(&ioComponent))
            store->CloseOverlays();
    };
    ioParts.mShowAboutPanel = [](SmartComponent& ioComponent)
    {
        auto* about = dynamic_cast<JuceVelmoraLib::AboutPanel*>(&ioComponent);
        if (about == nullptr)
            return false;
        about->Show();
        return true;
    };
    ioParts.mApplyWindowResizers = [](const UIBuilder& inBuilder) { JuceVelmoraLib::ApplyWindowResizers(inBuilder); };
    ioParts.mShowLoadingErrorPopup =
        [](juce::Component& ioPopup, const std::string& inMessage, std::function<bool()> inReinstall)
    {
        auto* popup = dynamic_cast<JuceVelmoraLib::MessagePopup*>(&ioPopup);
        if (popup == nullptr)
            return false;
        popup->SetPopupType(JuceVelmoraLib::IMessagePopup::kErrorKind);
        popup->SetMessage(inMessage);
        popup->SetButton(
            0, "Ok", [] { return true; }, true, true);
        popup->SetButton(1, "Reinstall", std::move(inReinstall), true, true);
        popup->Show();
        return true;
    };
}

} // namespace

void RegisterProductBuilderParts()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       BuilderParts& parts = BuilderParts::Global();
                       AddWidgetRows(parts);
                       AddWidgetTags(parts);
                       AddWidgetFamilies(parts);
                       AddActions(parts);
                       AddSharedComponents(parts);
                       AddDeveloperTools(parts);
                       // The preset toolbar's tool windows live a floor above it.
                       JuceVelmoraLib::BrowserToolbarPreset::SetSoundDesignWindowMaker(
                           JuceVelmoraLib::SoundDesignManager::MakeToolbarSoundDesignerWindow);
                       JuceVelmoraLib::BrowserToolbarPreset::SetTutoEditorWindowMaker(
                           Tutorials::TutoEditor::MakeToolbarTutoEditorWindow);
                   });
}

} // namespace Velmora::DeclarativeUI

#pragma once

// The slider factory: a GUI element names a view (its tag, or "view" on a "slider" element) and a
// tag ("type"); the pair's composition is built from the two tables of SliderTables.h.

#include "jucevelmoralib/src/widgets/sliders/ISlider.h"
#include "jucevelmoralib/src/widgets/sliders/SliderTables.h"

#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {
class IMidiAssignmentManager;
}

namespace Velmora::DeclarativeUI {

class SShared;

// Builds the element's slider. Throws "ISlider: view unknown:'<view>'" or "ISlider: slider
// unknown. view:'<view>', type='<type>'" for a pair no table row gives; every exception of the
// construction passes. With recording on, "ISlider" and the slider's kind go to the used tags.
std::unique_ptr<ISlider> CreateSlider(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                      JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared);

// The construction every composition shares, around its allocation: parameter binding (the main
// parameter put first), the common slider record, MIDI learn, the tooltip, the view's and the
// features' attributes, and one update from the main parameter. A throw on the way destroys the
// slider, which undoes its bindings.
std::unique_ptr<ISlider> BuildComposedSlider(SliderAllocator inAllocate, const rapidxml::xml_node<>& inNode,
                                             const std::string& inName,
                                             JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared);

// The one registry of compositions: the composition of the view and the tag whose type string is
// inType ("" for the plain tag), both matched as exact bytes; null when the tables have no such
// pair. Nothing is read or allocated then.
std::unique_ptr<ISlider> CreateComposition(std::string_view inView, std::string_view inType,
                                           const rapidxml::xml_node<>& inNode, const std::string& inName,
                                           JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared);
inline constexpr auto& CreateComposedSlider = CreateComposition;

// The typed walk: the view step hands the eleven-letter views, the text slider and the image-text
// slider to their own steps and every other view to the registry; a tag step gives the composition
// of the first of one view's tags from kFirstTag (1 "fader") on whose type string is inType, or
// null. Every step gives what the registry gives for the same view and type.
std::unique_ptr<ISlider> DispatchByView(std::string_view inView, std::string_view inType,
                                        const rapidxml::xml_node<>& inNode, const std::string& inName,
                                        JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared);
// "slidingknob" (tags 1 to 5 here, the rest by its type step) and "imageslider"; any other view
// goes to the registry.
std::unique_ptr<ISlider> CreateSliderForElevenLetterView(std::string_view inView, std::string_view inType,
                                                         const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                         SShared& ioShared);
// Instantiated for every view from tag 1, and for the blocks the other steps start at: text slider
// 38, image-text slider 7, curve-slope slider 6, sliding knob 6, image slider 7.
template <class View, std::size_t kFirstTag = 1>
std::unique_ptr<ISlider> DispatchByTag(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                       const std::string& inName, JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                       SShared& ioShared);
std::unique_ptr<ISlider> CreateTextSlider(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                          const std::string& inName,
                                          JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared);
std::unique_ptr<ISlider> CreateImageTextSlider(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                               const std::string& inName,
                                               JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                               SShared& ioShared);
// The sliding knob's tags from 6 ("ghost") on; its view step builds the first five itself.
std::unique_ptr<ISlider> CreateSlidingKnobComposition(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                                      const std::string& inName,
                                                      JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                      SShared& ioShared);

} // namespace Velmora::DeclarativeUI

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
std::unique_ptr<ISlider> CreateComposedSlider(std::string_view inView, std::string_view inType,
                                              const rapidxml::xml_node<>& inNode, const std::string& inName,
                                              JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared);

// The untyped walk: the view's NoFeature composition, for the empty type only (else null).
std::unique_ptr<ISlider> CreateUntypedSlider(std::string_view inView, std::string_view inType,
                                             const rapidxml::xml_node<>& inNode, const std::string& inName,
                                             JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared);

// The typed walk, a chain of steps. A view step takes the views it knows and hands every other view
// on; a tag step tries one block of one view's tags, in the tag table's order, and hands the type to
// the view's next step when none matches; a view's last step gives null. Every step gives what the
// registry gives for the same view and type.
//
// "slider" (tags 1 to 4 here, then its blocks) and "softbar" (tags 1 to 6, then its type step); any
// other view goes to CreateSliderByView.
std::unique_ptr<ISlider> CreateTypedSlider(std::string_view inView, std::string_view inType,
                                           const rapidxml::xml_node<>& inNode, const std::string& inName,
                                           JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared);
// The plain slider's blocks: tags 5 to 12, 13 to 20, and 21 to the last.
std::unique_ptr<ISlider> CreatePlainSliderBlock2(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                                 const std::string& inName,
                                                 JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                 SShared& ioShared);
std::unique_ptr<ISlider> CreatePlainSliderBlock3(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                                 const std::string& inName,
                                                 JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                 SShared& ioShared);
std::unique_ptr<ISlider> CreatePlainSliderBlock4(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                                 const std::string& inName,
                                                 JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                 SShared& ioShared);
// The soft bar's tags from 7 ("ghostfader") on.
std::unique_ptr<ISlider> CreateSoftBarByType(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                             const std::string& inName,
                                             JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared);
// "softknob" (all its tags) and "softimageknob" (tags 1 to 6, then its composition step); any other
// view goes to CreateSliderForElevenLetterView.
std::unique_ptr<ISlider> CreateSliderByView(std::string_view inView, std::string_view inType,
                                            const rapidxml::xml_node<>& inNode, const std::string& inName,
                                            JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared);
std::unique_ptr<ISlider> CreateSoftKnobByType(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                              const std::string& inName,
                                              JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared);
std::unique_ptr<ISlider> CreateSoftImageKnobByType(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                                   const std::string& inName,
                                                   JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                   SShared& ioShared);
// The soft image knob's tags from 7 on.
std::unique_ptr<ISlider> CreateSoftImageKnobComposition(std::string_view inType, const rapidxml::xml_node<>& inNode,
                                                        const std::string& inName,
                                                        JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                        SShared& ioShared);
// "slidingknob" (tags 1 to 5 here, the rest by its type step) and "imageslider" (tags 1 to 6, then its
// tag step from 7); any other view goes to DispatchByView.
std::unique_ptr<ISlider> CreateSliderForElevenLetterView(std::string_view inView, std::string_view inType,
                                                         const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                         SShared& ioShared);
// The last view step: "textslider", "imagetextslider" and "curveslopeslider" (tags 1 to 5, then its
// tag step from 6); null for any other view.
std::unique_ptr<ISlider> DispatchByView(std::string_view inView, std::string_view inType,
                                        const rapidxml::xml_node<>& inNode, const std::string& inName,
                                        JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared);
// The tags of one view from kFirstTag up to, not including, kEndTag (all ones: to the last).
template <class View, std::size_t kFirstTag = 1, std::size_t kEndTag = static_cast<std::size_t>(-1)>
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

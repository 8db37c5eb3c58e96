#pragma once

// The creation steps the legacy sliders and the joystick share.

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"

#include "basictools/mapping/PotardMappingVariant.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {
class IViewControlled;
class SmartComponent;
class SShared;
struct SParameterAttribute;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {

class IMidiAssignmentManager;
class AttributeReader;
using WidgetAttributeReader = AttributeReader;

class SliderCreation
{
public:
    // The parameter attributes under "param", the main parameter first in the id list.
    static DeclarativeUI::SParameterAttribute ReadParams(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared);
    // The whole text as a base-10 integer ("+" or "-" allowed in front); nothing otherwise.
    static std::optional<int32_t> WholeInteger(std::string_view inText);
    // The count a strip's file name carries after its last "_" (the extension cut off).
    static std::string_view CountTextOfPath(std::string_view inPath);

    // The strip's frame count: "image-nb" (a number, else a constant's text), else the number the
    // path carries; a path without one is an error when inRequired, else 0.
    static int32_t ImageCount(const WidgetAttributeReader& inReader, std::string_view inAttribute,
                              const std::string& inPath, bool inRequired, std::string_view inFile, int inLine);
    // "mapping", "mapping-min", "mapping-max" (the range then required); nothing without them.
    static std::optional<MappingTools::PotardMappingVariant> ReadMapping(const WidgetAttributeReader& inReader,
                                                                         std::string_view inFile, int inLine);
    // A plain decimal integer; garbage reads as 0.
    static int32_t PlainInteger(const WidgetAttributeReader& inReader, std::string_view inName, int32_t inDefault);

    // "image" as a strip (2 frames or more) or a single image; throws "Can't find image [strip] <path> for
    // <who> <name>" when it cannot be found.
    static void LoadImage(DeclarativeUI::SmartComponent& ioWidget, const std::string& inPath, int32_t inImageNb,
                          const std::string& inName, std::string_view inWho);
    template <class Record>
    static void LoadImage(DeclarativeUI::SmartComponent& ioWidget, const Record& inRecord, const std::string& inName,
                          std::string_view inWho)
    {
        LoadImage(ioWidget, inRecord.image, inRecord.imageNb, inName, inWho);
    }

    // The parameter attributes applied (slots rebuilt), MIDI-learn records bound, tooltip registered.
    static void BindParameters(DeclarativeUI::SmartComponent& ioWidget, DeclarativeUI::IViewControlled& ioView,
                               const rapidxml::xml_node<>& inNode, const std::string& inName,
                               IMidiAssignmentManager* inMidiManager, DeclarativeUI::SShared& ioShared,
                               const DeclarativeUI::SParameterAttribute& inParams);
    template <class Widget>
    static void BindParameters(Widget& ioWidget, const rapidxml::xml_node<>& inNode, const std::string& inName,
                               IMidiAssignmentManager* inMidiManager, DeclarativeUI::SShared& ioShared,
                               const DeclarativeUI::SParameterAttribute& inParams)
    {
        BindParameters(ioWidget, ioWidget, inNode, inName, inMidiManager, ioShared, inParams);
    }
};

} // namespace Velmora::JuceVelmoraLib

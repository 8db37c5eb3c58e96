#pragma once

// The attribute vocabulary of every smart component: its map, and the rows the XML build reads
// through the same declarations.

#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

namespace Velmora::DeclarativeUI {

class SmartComponentAttributes
{
public:
    using Table = JuceVelmoraLib::AttributeTable<SmartComponent>;

    static JuceVelmoraLib::AttributesMap Build();
    // The flex item attributes, read when the parent is a flex container.
    static const Table& FlexItemTable();
    // The plain looks and flags; what depends on other attributes stays with the XML build.
    static const Table& LooksTable();
};

} // namespace Velmora::DeclarativeUI

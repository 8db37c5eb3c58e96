#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace Velmora::JuceVelmoraLib {

// Reads the programs of a System Exclusive dump, for a product whose edit controller knows a
// hardware instrument's dump format (IPresetController::CreateSysexConverter). This product has none.
class ISysexConverter
{
public:
    virtual ~ISysexConverter() = default;

    // Reads the file; false when it holds no dump the converter knows.
    virtual bool LoadFile(const std::string& inPath) = 0;
    // The programs read by the last LoadFile.
    virtual size_t GetProgramCount() const = 0;
    virtual std::string GetProgramName(size_t inProgram) const = 0;
    // The program's parameter values by parameter name: floats and texts.
    virtual void GetProgramValues(size_t inProgram, std::map<std::string, float>& outFloats,
                                  std::map<std::string, std::string>& outTexts) const = 0;
};

} // namespace Velmora::JuceVelmoraLib

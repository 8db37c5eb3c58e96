// Feeds arbitrary bytes to the tutorial editor as the open tutorial file, then saves it and reads it
// again. Loading may log and skip screens, never crash or throw; whatever it saved must read back as the
// same steps and, unless text sits beside child elements, save again to the same bytes.

#include "jucevelmoralib/src/tools/Tutorials/TutoEditorController.h"
#include "wrapperlib/tests/fuzz/FuzzCheck.h"

#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace Velmora;

const std::filesystem::path& GetFolder()
{
    static const std::filesystem::path& folder = [] () -> const std::filesystem::path& {
        CLog::GetInstance().SetConsoleOutput(false);
        return Fuzz::ScratchFolder("tutowritefuzz");
    }();
    return folder;
}

std::vector<std::string> WithoutEmpty(std::vector<std::string> inNames)
{
    std::erase(inNames, std::string());
    return inNames;
}

// The saved file holds the model without empty names, and a zone's offset only beside its parent.
bool SameSteps(const std::vector<Tutorials::TutoEditor::StepController>& inLoaded,
               const std::vector<Tutorials::TutoEditor::StepController>& inReread)
{
    if (inLoaded.size() != inReread.size())
        return false;
    for (size_t i = 0; i < inLoaded.size(); ++i)
    {
        const auto& a = inLoaded[i];
        const auto& b = inReread[i];
        if (WithoutEmpty(a.mComponents) != WithoutEmpty(b.mComponents) ||
            WithoutEmpty(a.mListeners) != WithoutEmpty(b.mListeners) || a.mTitle != b.mTitle ||
            a.mSignals != b.mSignals || a.mBodyItems != b.mBodyItems || a.mZones.size() != b.mZones.size())
            return false;
        for (size_t z = 0; z < a.mZones.size(); ++z)
        {
            const auto& zone = a.mZones[z];
            const auto& again = b.mZones[z];
            if (zone.mRect != again.mRect || zone.mId != again.mId || zone.mParent != again.mParent ||
                (!zone.mParent.empty() && zone.mOffsetY != again.mOffsetY))
                return false;
        }
    }
    return true;
}

// Text beside child elements, or in two runs (split by a comment or declaration the reader drops), is
// printed on lines of its own, so it gains the layout's white space at every save; tutorial files hold
// none, and such files are only required to read back alike.
bool HasMixedContent(const rapidxml::xml_node<>& inNode)
{
    int texts = 0;
    bool elements = false;
    for (const auto* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() == rapidxml::node_element)
        {
            elements = true;
            if (HasMixedContent(*child))
                return true;
        }
        else if (child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata)
            ++texts;
    }
    return texts > 1 || (texts > 0 && elements);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    const auto path = (GetFolder() / "01_Fuzz.xml").string();
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(inData), static_cast<std::streamsize>(inSize));
    }
    Tutorials::TutoEditorController first;
    first.LoadTutoFromPath(path);
    if (!first.IsLoaded() || first.GetRootNode() == nullptr || !first.WriteTutoFile())
        return 0;
    const std::string saved = ReadFileToString(path);

    Tutorials::TutoEditorController second;
    second.LoadTutoFromPath(path);
    Fuzz::Check(second.IsLoaded() && second.GetRootNode() != nullptr);
    Fuzz::Check(SameSteps(first.GetSteps(), second.GetSteps()));
    const bool mixed =
        HasMixedContent(*first.GetRootNode()->document()) || HasMixedContent(*second.GetRootNode()->document());
    Fuzz::Check(second.WriteTutoFile());
    Fuzz::Check(mixed || ReadFileToString(path) == saved);
    return 0;
}

#include "basictools/XMLReader.h"

#include "basictools/CLog.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace Velmora {

XMLReader::XMLReader(const std::string& inPath) : mPath(inPath)
{
    constexpr std::string_view kCategory = "gui";
    try
    {
        std::error_code error;
        if (!std::filesystem::exists(mPath, error))
        {
            VLOG(kCategory, CLog::kError, "File not found : ", mPath);
            return;
        }
        if (!xml_tools::LoadXmlFile(mPath, mHolder))
        {
            VLOG(kCategory, CLog::kError, "Error on opening XML file : ", mPath);
            return;
        }
        mOpened = true;
        mRootNode = xml_tools::ChildElements(mHolder.GetDocument(), "rootnode").front();
    }
    catch (const std::exception& e)
    {
        VLOG(kCategory, CLog::kError, "Error on opening XML file : ", e.what());
    }
    catch (...)
    {
        VLOG(kCategory, CLog::kError, "Error on opening XML file : ", mPath);
    }
}

} // namespace Velmora

#include "jucevelmoralib/src/declarative/Performance/RenderStatisticsSink.h"

namespace Velmora::JuceVelmoraLib::Performance {

RenderStatistics RenderStatisticsSink::ToRenderStatistics(const DeclarativeUI::OpenGLStatisticsRecord& inRecord) noexcept
{
    const auto frame = static_cast<float>(inRecord.mFrameMs);
    RenderStatistics statistics;
    statistics.mColumns[0] = static_cast<float>(inRecord.mIntervalMs);
    statistics.mColumns[1] = frame; // "RenderFrame"
    statistics.mColumns[4] = frame; // "RenderFrame::RenderOpenGL"
    statistics.mColumns[6] = frame; // "GPU": no timer query here
    return statistics;
}

bool RenderStatisticsSink::PushOpenGLStatistics(const DeclarativeUI::OpenGLStatisticsRecord& inRecord) noexcept
{
    return mManager.PushRenderStatistics(ToRenderStatistics(inRecord));
}

} // namespace Velmora::JuceVelmoraLib::Performance

#pragma once

#include "jucevelmoralib/src/declarative/RootViews.h"

#include "basictools/IPerformanceManager.h"

namespace Velmora::JuceVelmoraLib::Performance {

// Hands the root view's frame timings to a performance manager as render records: column 0 the
// interval since the previous frame, "RenderFrame" and "RenderOpenGL" the frame's drawing time,
// and, without a GPU timer query, "GPU" the frame time as well. Render thread: neither locks nor
// allocates (but for the manager's one-off first-paint point).
class RenderStatisticsSink final : public DeclarativeUI::IOpenGLStatisticsSink
{
public:
    explicit RenderStatisticsSink(IPerformanceManager& ioManager) noexcept : mManager(ioManager) {}

    static RenderStatistics ToRenderStatistics(const DeclarativeUI::OpenGLStatisticsRecord& inRecord) noexcept;
    bool PushOpenGLStatistics(const DeclarativeUI::OpenGLStatisticsRecord& inRecord) noexcept override;

private:
    IPerformanceManager& mManager;
};

} // namespace Velmora::JuceVelmoraLib::Performance

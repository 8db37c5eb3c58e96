#pragma once

// A layer with no member and no manager: the test fakes override only what their case reads.

#include "jucevelmoralib/src/declarative/IAccessibilityLayer.h"

#include <cstddef>
#include <string>

namespace Velmora::Testing {

class NeutralAccessibilityLayer : public DeclarativeUI::IAccessibilityLayer
{
public:
    DeclarativeUI::SmartComponent* StepToNext(bool /*inForward*/) override { return nullptr; }
    void SetCurrent(DeclarativeUI::SmartComponent* /*inMember*/) override {}
    size_t GetMemberCount() const override { return 0; }
    int IndexOfMember(const DeclarativeUI::SmartComponent* /*inMember*/) const override { return -1; }
    bool InsertMember(DeclarativeUI::SmartComponent* /*inMember*/, int /*inIndex*/) override { return false; }
    DeclarativeUI::SmartComponent* FindShortcut(const std::string& /*inKeyText*/) override { return nullptr; }
    DeclarativeUI::SmartComponent* FindFirstComponent() override { return nullptr; }
    bool HasManager() const override { return false; }
};

} // namespace Velmora::Testing

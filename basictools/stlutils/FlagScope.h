#pragma once

namespace Velmora
{

// Sets a flag for the lifetime of the object and clears it at the end, also when the scope is left
// by an exception.
class FlagScope
{
public:
    explicit FlagScope(bool& ioFlag) : mFlag(ioFlag) { mFlag = true; }
    ~FlagScope() { mFlag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
};

} // namespace Velmora

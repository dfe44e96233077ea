#pragma once

#include <string>

namespace vq {

// Hands texts to the debug channel (standard error) where that is wanted — when the caller
// forces it or on the makers' own machines — and shows errors and warnings in message boxes
// (through the notifier) always.
class TVqLogger {
public:
    virtual ~TVqLogger() = default;

    virtual void LogError(const std::string& sText, bool bUeberall);
    virtual void LogDebug(const std::string& sText, bool bUeberall);
    virtual void LogWarning(const std::string& sText, bool bUeberall);

    // Kept for callers that set it; the logging operations do not read it.
    bool DebugNurBeiHeimspiel() const { return m_bDebugNurBeiHeimspiel; }
    void SetDebugNurBeiHeimspiel(bool b) { m_bDebugNurBeiHeimspiel = b; }

private:
    bool m_bDebugNurBeiHeimspiel = false;
};

}  // namespace vq

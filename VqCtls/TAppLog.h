#pragma once

#include <string>

namespace vq {

// What the database layer needs of an application-context object: it formats and receives the
// error and information texts of a provider or database component when one is linked.
class TAppLog {
public:
    virtual ~TAppLog() = default;
    virtual std::string LogFormat(const std::string& sText, const std::string& sUnit,
                                  const std::string& sFunction) = 0;
    virtual void LogError(const std::string& sText, bool bMitVorspann) = 0;
    virtual void LogDebugInfo(const std::string& sText, bool bMitVorspann) = 0;
    virtual void LogInfo(const std::string& sText, bool bMitVorspann) = 0;
};

}  // namespace vq

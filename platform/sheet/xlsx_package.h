#pragma once

#include <map>
#include <string>
#include <vector>

struct zip;

// The zip package of a workbook, read from a copy in memory. Writing copies the package as it
// is and replaces or removes only the named parts, so every other part keeps its bytes.
// Internal to the workbook engine; errors are texts.
namespace sheet::detail {

class Package {
public:
    Package() = default;
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Opens the package held in bytes (kept by the caller for the package's lifetime).
    std::string open(const std::string& bytes);
    void close();

    // The stored name of a part, looked up without regard to case (part names are
    // case-insensitive); empty when there is none.
    std::string find(const std::string& partName) const;
    std::string read(const std::string& partName, std::string& out) const;

    // Writes original (the package bytes) to fileName with the parts in replace put in (added
    // when missing) and the parts in remove left out. The file is written beside the target and
    // renamed over it at the end, so a failed write leaves no half file.
    static std::string write(const std::string& original, const std::string& fileName,
                             const std::map<std::string, std::string>& replace,
                             const std::vector<std::string>& remove);

private:
    struct zip* zip_ = nullptr;
    std::vector<std::string> names_;
};

}  // namespace sheet::detail

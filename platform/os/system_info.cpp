/*
 * Answers questions about the machine and the running program: host and user name, network
 * hardware addresses, a fresh random GUID text, and the program's own path read from
 * /proc/self/exe. computerName checks the value pinned by setComputerNameOverride before it asks
 * the system.
 */
#include "system_info.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <pwd.h>
#include <random>
#include <unistd.h>

namespace os {

namespace {
std::optional<std::string>& computerNameOverride() {
    static std::optional<std::string> name;
    return name;
}
}  // namespace

void setComputerNameOverride(std::optional<std::string> name) {
    computerNameOverride() = std::move(name);
}

std::string computerName() {
    if (computerNameOverride()) return *computerNameOverride();
    char buf[256] = {};
    // The buffer is zeroed and one byte less than its size is passed, so the name always ends in a
    // null even when cut.
    if (gethostname(buf, sizeof buf - 1) != 0) return {};
    std::string name(buf);
    // Keeps the part before the first dot, at most 80 characters, upper-cased: "host7.lan" gives
    // "HOST7".
    if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    if (name.size() > 80) name.resize(80);
    for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string userName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return pw->pw_name;
    if (const char* u = std::getenv("USER")) return u;
    return {};
}

std::string systemVersion() { return "10.0"; }

std::vector<std::string> macAddresses() {
    std::vector<std::string> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // AF_PACKET entries carry the link-layer address; loopback entries, addresses not six
        // bytes long and all-zero addresses are skipped.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET) continue;
        if (a->ifa_flags & IFF_LOOPBACK) continue;
        auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        if (ll->sll_halen != 6) continue;
        bool nonZero = false;
        for (int i = 0; i < 6; ++i) nonZero = nonZero || ll->sll_addr[i] != 0;
        if (!nonZero) continue;
        char text[18];
        // Uppercase hex pairs joined by dashes, such as "00-1A-2B-3C-4D-5E"; 17 characters and the
        // null fit in 18.
        std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", ll->sll_addr[0],
                      ll->sll_addr[1], ll->sll_addr[2], ll->sll_addr[3], ll->sll_addr[4],
                      ll->sll_addr[5]);
        out.emplace_back(text);
    }
    freeifaddrs(list);
    return out;
}

std::string macAddress() {
    auto all = macAddresses();
    return all.empty() ? std::string("mac not found") : all.front();
}

std::string newGuid() {
    static std::random_device rd;
    unsigned char b[16];
    // Each draw fills four bytes, lowest byte first.
    for (int i = 0; i < 16; i += 4) {
        unsigned v = rd();
        for (int k = 0; k < 4; ++k) b[i + k] = static_cast<unsigned char>(v >> (8 * k));
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // Braces, 32 hex digits and 4 dashes make 38 characters, plus the null.
    char text[39];
    std::snprintf(text, sizeof text,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

std::string programPath() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink does not end the text with a null, so the length it returns is used.
    if (n <= 0) return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string programDir() {
    std::string p = programPath();
    auto slash = p.rfind('/');
    if (slash == std::string::npos) return {};
    // "/usr/bin/w260" gives "/usr/bin", and a program right under the root gives "/".
    return slash == 0 ? std::string("/") : p.substr(0, slash);
}

}  // namespace os

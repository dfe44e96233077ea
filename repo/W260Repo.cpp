// W260Repo, the report server: serves the one report request in the exchange file named by its
// first argument and writes the response into the same file. It has no window of its own; the
// report engine shows its preview, designer and export dialogs only in the modes that ask for
// them and only where a display is there. The exit code is 0 whatever the outcome: the outcome
// is in the exchange file.
#include <exception>
#include <iostream>

#include "dat_W260Repo.h"

int main(int argc, char** argv) {
    try {
        vq::TDatW260RepoParam param;
        vq::TDatW260ReportStart start(nullptr, &param, argc, argv);
        if (param.m_sIniDatei.empty() && param.m_sIniContent.empty()) return 0;
        vq::TDatW260Repo repo(nullptr, &param);
    } catch (const std::exception& e) {
        std::cerr << "W260Repo: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "W260Repo: unbekannter Fehler\n";
    }
    return 0;
}

// W260Repo, the report server: serves the one report request in the exchange file named by its
// first argument and writes the response into the same file. It has no window of its own; the
// report engine shows its preview, designer and export dialogs only in the modes that ask for
// them and only where a display is there. The exit code is 0 whatever the outcome: the outcome
// is in the exchange file, also when something nobody foresaw ends the serving early.
#include <exception>
#include <iostream>

#include "cprg_Vq_Rpc_Srv.h"
#include "dat_W260Repo.h"
#include "gui_environment.h"
#include "heap_setup.h"

int main(int argc, char** argv) {
    report::KeepFreedMemoryForReuse();
    // Whether a person can see windows is settled before anything starts Qt.
    report::DecideDisplay();
    vq::TDatW260RepoParam param;
    std::string sFailure;
    try {
        vq::TDatW260ReportStart start(nullptr, &param, argc, argv);
        if (param.m_sIniDatei.empty() && param.m_sIniContent.empty()) return 0;
        vq::TDatW260Repo repo(nullptr, &param);
        return 0;
    } catch (...) {
        sFailure = vq::TRpcSrv::UnexpectedFailureText();
    }
    std::cerr << "W260Repo: " << sFailure << '\n';
    if (!param.m_sIniDatei.empty()) (void)vq::TRpcSrv::AnswerFailure(param.m_sIniDatei, sFailure);
    return 0;
}

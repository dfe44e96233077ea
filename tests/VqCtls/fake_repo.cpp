// Test stand-in for the report server: answers the exchange file named by its only argument as
// FAKE_REPO_MODE says: "ok" (a response with a file), "error" (code 1 with a text), "code" (code 1
// without a text), "guid" (no text, a GUID), "silent" (exits without answering), "delete" (removes
// the file), "killed" (ends by the signal SIGKILL without answering, as a server killed in the
// middle of a report), "wait" (answers as "ok" once the file named by FAKE_REPO_GO is there: the
// test makes it when it has seen what it wants to see while the report runs), "hang" (never ends
// and never answers). It notes its arguments and working folder in <file>.log beside
// the file, and, when FAKE_REPO_STARTS names a file, appends its process id there as a line of its
// own.
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "pas_ParamRpc.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string file = argv[1];
    const char* m = std::getenv("FAKE_REPO_MODE");
    const std::string mode = m ? m : "ok";
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
    {
        std::ofstream log(file + ".log");
        log << argc - 1 << "|" << file << "|" << cwd << "\n";
    }
    if (const char* starts = std::getenv("FAKE_REPO_STARTS"); starts && *starts) {
        std::ofstream log(starts, std::ios::app);
        log << getpid() << "\n";
    }
    // Waits for the signal that ends it. A crash the test stands for (SIGSEGV sent to it) ends
    // it as the signal does by default, also where a checking tool catches that signal.
    if (mode == "hang") {
        std::signal(SIGSEGV, SIG_DFL);
        for (;;) pause();
    }
    if (mode == "wait") {
        const char* go = std::getenv("FAKE_REPO_GO");
        if (!go || !*go) return 2;
        while (!std::ifstream(go)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (mode == "silent") return 0;
    if (mode == "killed") ::kill(getpid(), SIGKILL);
    if (mode == "delete") return std::remove(file.c_str()) == 0 ? 0 : 1;
    vq::TParamRpc doc;
    if (!doc.LoadIni(file)) return 3;
    vq::TParamRpcResponse& rc = *doc.Pr_Response();
    rc.SetRc_Text("");
    rc.SetRc_Code(0);
    if (mode == "ok" || mode == "wait") {
        rc.SetRc_FileName(doc.Pr_Methode()->Rm_OutputClientDir() + "QEB910001.pdf");
    } else if (mode == "error") {
        rc.SetRc_Code(1);
        rc.SetRc_Text("Report QEB99 nicht gefunden.");
    } else if (mode == "code") {
        rc.SetRc_Code(1);
    } else if (mode == "guid") {
        rc.SetRc_GUID("{ANDERE-GUID}");
    }
    return doc.SaveCryIni(file) ? 0 : 4;
}

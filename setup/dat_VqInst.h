#pragma once

#include <istream>
#include <string>
#include <vector>

namespace vq {

enum TInstMode { vmNone = 0, vmCryPatch = 1, vmRegIni = 2, vmCentralUli = 3 };

// The work of the set-up tool: one command word and its arguments, one change to the
// installation's files. CRYPATCH writes one value into an enciphered configuration file, REGINI
// registers a program in vqwin.ini, CENTRALULI writes a central login file and points the five
// product login files at it.
//
// Each file is changed by one locked read–change–write, written whole or not at all, at a link's
// target, keeping its mode, owner and group (ChangeFileWhole); two runs on one file at the same
// moment take turns. Unknown words and missing arguments do nothing. A file that cannot be read
// or written, one that is neither an enciphered INI file this tool can read nor an INI text,
// and a value the file cannot hold as given end the run: Run returns the German message (empty
// on success), the file stays as it was and nothing further is written.
class TdatVqInst {
public:
    // args: the command-line arguments after the program name.
    explicit TdatVqInst(std::vector<std::string> args);

    TInstMode GetRunMode() const;
    // Where CRYPATCH's value is "-", takes the value from the first line of in, as typed: only
    // its line end (LF or CR LF) goes, grave accents and blanks stay. An empty line, or none, is
    // refused with the German message (empty on success), and Run must not follow: a password
    // file that came out empty would clear the stored password without a word. So is a value the
    // file cannot hold as typed (a NUL byte or CR in it, blanks or control characters at its
    // edges, which the readers drop, characters outside Windows-1252).
    std::string ReadValueFromInput(std::istream& in);
    // The folder of vqwin.ini: environment variable WINDIR, else /etc.
    static std::string GetWinDirectory();
    // Does the chosen work (the data module's creation handler).
    std::string Run();

private:
    std::string arg(std::size_t i) const;
    std::string CryPatch();
    std::string RegIni();
    std::string CentralUli();
    std::string SetMasterUli(const std::string& sLoginFile, const std::string& sCentralFile);

    std::vector<std::string> m_Args;
    bool m_bValueFromInput = false;
    std::string m_sInputValue;
};

}  // namespace vq

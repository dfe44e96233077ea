#pragma once

#include <string>
#include <vector>

// Operating-system services: debug output, the warning box, opening documents and URLs,
// starting a program, and the system information that logs and audit columns record.
namespace vq {

void DebugOut(const std::string& sText, bool bForce);
bool ShowWarningText(const std::string& sText, const std::string& sTitle);
// Open a file (or an address: a web page, a "mailto:") with the desktop. A local file that is
// missing, or that the desktop cannot open (no program to open it, or the opener fails), is shown
// in a warning box that names the file, its folder and why (TextNichtGeoeffnet); an address the
// desktop cannot open, in one that names the address and why. That text is the result, empty
// when the target was handed to a program. In a program with an event loop's timer
// (os::runLater) the window is not held up while the desktop's opener decides: its failure is
// shown when it is known, and the result is empty.
std::string OpenUrlInBrowser(const std::string& sUrl);
std::string OpenDocument(const std::string& sFile);
// As OpenDocument, for a program whose answer names the file (the report server): it waits a
// moment for the desktop's outcome and returns why the file could not be opened without showing
// it, as the answer says it to the user. An opener that has not ended by then is no failure;
// how it ends goes to the late-outcome file of the request being answered
// (SetAustauschDateiFuerOeffnen), where the client reads it (FolgeOeffnenNachAntwort). A
// missing file is warned of as in OpenDocument.
std::string OpenDocumentInAntwort(const std::string& sFile);
// The report server, while it answers the request of this exchange file (empty: none): an
// opener that outlives the answer tells how it ended in the exchange file's companion (same
// name, extension "REX").
void SetAustauschDateiFuerOeffnen(const std::string& sAustauschDatei);
// The client, once the answer of this exchange file has come, which names the output file: an
// opener the report server left running is followed from the event loop (os::runLater), and
// when it fails the user is told in a warning box as the answer would have said it
// (TextBerichtErstellt). Nothing happens where the server learnt the outcome in time.
void FolgeOeffnenNachAntwort(const std::string& sAustauschDatei, const std::string& sFile);
// What an answer says of a report that was made but not opened: "Der Bericht wurde erstellt. "
// followed by the message that says why.
std::string TextBerichtErstellt(const std::string& sMeldung);
// The message for a local file that the desktop could not open: its name, why, and the folder
// where it lies, so that the user can open it by hand. One line (it travels in a report
// server's answer).
std::string TextNichtGeoeffnet(const std::string& sFile, const std::string& sGrund);

// The argument text RunProgram passes: sArgs, in double quotes when it holds a blank and
// bNoQuote is false. It is split into arguments as a Windows program splits its command line,
// so a quoted text stays one argument.
std::string RunProgramArgText(const std::string& sArgs, bool bNoQuote);
std::vector<std::string> RunProgramArguments(const std::string& sArgs, bool bNoQuote);
std::string RunProgram(const std::string& sExe, const std::string& sArgs, const std::string& sDir,
                       bool bWait, bool bNoQuote);
// Starts the program as RunProgram does, without waiting: iPid receives the child's process
// id, which the caller waits for (os::processEnded, os::waitForProcess) or ends
// (os::endProcess). The error text, empty when the program started.
std::string StartProgram(const std::string& sExe, const std::string& sArgs, const std::string& sDir,
                         bool bNoQuote, int& iPid);

std::string GetWindowsVersion();
std::string GetComputerNameText();
std::string GetWinUserName();
std::string GetMacAddressOfAdapter(int iLana);
std::string GetMacAddress();
std::string NewGuidText();

// The system log file: one file per run, one line per entry, each line optionally preceded by
// the 14-digit time stamp and " : ". Without a name set, the file is "vqSysLog.log" in the
// user's own state folder (XDG state home + "/w260", created with mode 0700); a file the log
// creates gets mode 0600.
//
// WriteSystemLog writes nothing unless bImmer is set or this is one of the makers' own
// machines. With bAppend the line is added to the file; without it the first line of the run
// replaces the file's content and the later ones are added. Returns the error text (empty on
// success, also when nothing was due).
std::string WriteSystemLog(const std::string& sText, bool bAppend, bool bOhneStempel,
                           bool bImmer);
// WriteSystemLog(sText, true, false, true).
std::string SystemLog(const std::string& sText);
// Names the log file. With bNurWennNeu a file already written in this run keeps its name.
// A new name counts as not yet written.
void SetSystemLogFileName(const std::string& sName, bool bNurWennNeu);
// The file the next line goes to.
std::string SystemLogFileName();

}  // namespace vq

#include "cmod_Meldung.h"

#include "AppLogLine.h"
#include "cmod_string.h"

namespace vq {

namespace {

struct Uebersetzung {
    const char* engine;  // a part of the engine's message, in lower case
    const char* deutsch;
};

// The engine messages that planners meet, in the order they are tried.
const Uebersetzung kUebersetzungen[] = {
    {"moved or deleted",
     "Die Datenbankdatei wurde verschoben oder gelöscht, während das Programm lief. Es wurde "
     "nichts gespeichert. Bitte beenden Sie das Programm und fragen Sie Ihren "
     "System-Administrator."},
    {"readonly database",
     "Die Datenbank kann nicht geschrieben werden: die Datei oder ihr Ordner ist "
     "schreibgeschützt, oder sie gehört einem anderen Benutzer. Es wurde nichts gespeichert."},
    {"read-only", "Die Datenbank kann nur gelesen werden. Es wurde nichts gespeichert."},
    {"database is locked",
     "Die Datenbank ist gerade von einem anderen Programm gesperrt. Es wurde nichts "
     "gespeichert; bitte versuchen Sie es in einem Augenblick noch einmal."},
    {"lock wait timeout",
     "Die Daten sind gerade von einem anderen Benutzer gesperrt. Es wurde nichts gespeichert; "
     "bitte versuchen Sie es in einem Augenblick noch einmal."},
    {"deadlock",
     "Ein anderer Benutzer hat gleichzeitig dieselben Daten geändert. Es wurde nichts "
     "gespeichert; bitte versuchen Sie es noch einmal."},
    {"disk is full",
     "Auf dem Datenträger der Datenbank ist kein Platz mehr frei. Es wurde nichts gespeichert."},
    {"no space left",
     "Auf dem Datenträger der Datenbank ist kein Platz mehr frei. Es wurde nichts gespeichert."},
    {"is full", "Die Datenbank ist voll. Es wurde nichts gespeichert."},
    {"malformed",
     "Die Datenbankdatei ist beschädigt. Bitte fragen Sie Ihren System-Administrator."},
    {"file is not a database",
     "Die Datei ist keine Planungsdatenbank oder beschädigt. Bitte fragen Sie Ihren "
     "System-Administrator."},
    {"unable to open database file",
     "Die Datenbankdatei kann nicht geöffnet werden: ihr Ordner fehlt oder ist nicht "
     "zugänglich."},
    {"server has gone away", "Die Verbindung zum Datenbankserver ist abgebrochen."},
    {"lost connection", "Die Verbindung zum Datenbankserver ist abgebrochen."},
    {"can't connect", "Der Datenbankserver ist nicht zu erreichen."},
    {"access denied", "Der Datenbankserver hat die Anmeldung abgelehnt."},
};

TBenutzerMeldung ZeileFuerBenutzer(const std::string& sText);

// The engine's message without the statement that was run.
std::string OhneStatement(const std::string& sText) {
    for (const char* mark : {" bei SQL:", "\nbei SQL:", "\r\nbei SQL:"}) {
        const std::size_t at = sText.find(mark);
        if (at != std::string::npos) return Trim(sText.substr(0, at));
    }
    return sText;
}

}  // namespace

TBenutzerMeldung MeldungFuerBenutzer(const std::string& sText) {
    // What the caller says came of the failure follows an application-log line after a blank
    // line; it stays behind the line's German text.
    std::string zeile = sText, zusatz;
    if (StrLeft(sText, 7) == "APPLOG;") {
        const std::size_t ende = sText.rfind(";\n\n");
        if (ende != std::string::npos) {
            zusatz = Trim(sText.substr(ende + 3));
            zeile = sText.substr(0, ende + 1);
        }
    }
    TBenutzerMeldung meldung = ZeileFuerBenutzer(zeile);
    if (!zusatz.empty()) {
        if (meldung.sDetails.empty()) meldung.sDetails = zeile;
        meldung.sText += "\n\n" + zusatz;
    }
    return meldung;
}

namespace {

TBenutzerMeldung ZeileFuerBenutzer(const std::string& sText) {
    std::string text = OhneStatement(AppLogText(sText));
    const std::string klein = LowerCase(text);
    const std::string datei = "could not find file '";
    if (klein.rfind(datei, 0) == 0) {
        const std::size_t ende = text.find('\'', datei.size());
        text = "Die Datenbankdatei \"" +
               text.substr(datei.size(), ende == std::string::npos ? std::string::npos
                                                                   : ende - datei.size()) +
               "\" gibt es nicht.";
    } else {
        for (const Uebersetzung& u : kUebersetzungen) {
            if (klein.find(u.engine) != std::string::npos) {
                text = u.deutsch;
                break;
            }
        }
    }
    return {text, text == sText ? std::string() : sText};
}

}  // namespace

}  // namespace vq

#include "cmod_Meldung.h"

#include <cstring>
#include <string>

#include "AppLogLine.h"
#include "cmod_string.h"

namespace vq {

namespace {

// The sentence of a kind of failure: what a change says, and what a read (a load, a reload, a
// report) says, which stored nothing because it was storing nothing (nullptr where the change's
// sentence holds for a read too).
struct Satz {
    TDbFailure art;
    const char* deutsch;
    const char* lesend = nullptr;
    // The kind tells what became of a change that was under way: a statement that only reads
    // (the change's own check) meets it too and says the change's sentence; only a caller that
    // reads (TMeldungsAnlass::Lesen) gets the read's.
    bool bAenderungLief = false;
};

// A server that took no call or connect in its time, or never greeted.
const char* const kAntwortetNicht =
    "Der Datenbankserver antwortet nicht. Bitte versuchen Sie es in einem Augenblick noch "
    "einmal; gelingt es weiterhin nicht, fragen Sie Ihren System-Administrator.";

// A connection the server dropped, as a read says it: no change was under way.
const char* const kAbgebrochen = "Die Verbindung zum Datenbankserver ist abgebrochen.";

// What the box says of a database error the table below does not know: the engine's own words
// (often English, naming tables and keys) stay in the details.
const char* const kDatenbankFehler =
    "Die Datenbank hat einen Fehler gemeldet. Ihre Meldung steht unter „Details“; bitte geben Sie "
    "sie bei einer Rückfrage an Ihren System-Administrator weiter.";

const char* const kKeinPlatz =
    "Auf dem Datenträger der Datenbank ist kein Platz mehr frei. Es wurde nichts gespeichert.";

// The one place where a kind of failure gets its sentence. A kind not named here (a refusal of
// the database's own) is the sentence for any other error of the database.
const Satz kSaetze[] = {
    // A change the account lacks a right for (LOCK TABLES, UPDATE on a table); a read says it
    // as any other error of the database, with the server's words under "Details".
    {TDbFailure::Denied,
     "Dem Benutzer der Datenbank fehlt ein Recht, das diese Änderung braucht. Es wurde nichts "
     "gespeichert; bitte fragen Sie Ihren System-Administrator.",
     kDatenbankFehler},
    {TDbFailure::FileMoved,
     "Die Datenbankdatei wurde verschoben oder gelöscht, während das Programm lief. Es wurde "
     "nichts gespeichert. Bitte beenden Sie das Programm und fragen Sie Ihren "
     "System-Administrator.",
     "Die Datenbankdatei wurde verschoben oder gelöscht, während das Programm lief. Bitte "
     "beenden Sie das Programm und fragen Sie Ihren System-Administrator."},
    // A change a program ended half-way, which the reader must undo first (SQLite's journal):
    // the engine's own words would name a missing folder or a failing disk.
    {TDbFailure::JournalFolderUnwritable,
     "Die Datenbank kann nicht geschrieben werden: eine abgebrochene Änderung ist darin "
     "zurückzunehmen, aber ihr Ordner ist schreibgeschützt, oder er gehört einem anderen "
     "Benutzer. Es wurde nichts gespeichert. Bitte fragen Sie Ihren System-Administrator.",
     "Die Datenbank kann nicht gelesen werden: eine abgebrochene Änderung ist darin "
     "zurückzunehmen, aber ihr Ordner ist schreibgeschützt, oder er gehört einem anderen "
     "Benutzer. Bitte fragen Sie Ihren System-Administrator."},
    {TDbFailure::JournalUnwritable,
     "Die Datenbank kann nicht geschrieben werden: eine abgebrochene Änderung ist darin "
     "zurückzunehmen, aber die Datei, in der sie steht (neben der Datenbankdatei, mit der Endung "
     "„-journal“), ist schreibgeschützt, oder sie gehört einem anderen Benutzer. Es wurde nichts "
     "gespeichert. Bitte fragen Sie Ihren System-Administrator.",
     "Die Datenbank kann nicht gelesen werden: eine abgebrochene Änderung ist darin "
     "zurückzunehmen, aber die Datei, in der sie steht (neben der Datenbankdatei, mit der Endung "
     "„-journal“), ist schreibgeschützt, oder sie gehört einem anderen Benutzer. Bitte fragen "
     "Sie Ihren System-Administrator."},
    {TDbFailure::FileUnwritable,
     "Die Datenbankdatei kann nicht mehr geschrieben werden: sie wurde schreibgeschützt, während "
     "das Programm lief. Es wurde nichts gespeichert. Bitte fragen Sie Ihren "
     "System-Administrator.",
     // a read that must first undo a change the file refused
     "Die Datenbank kann nicht gelesen werden: die Datei wurde schreibgeschützt, während das "
     "Programm lief, und eine abgebrochene Änderung ist darin zurückzunehmen. Bitte fragen Sie "
     "Ihren System-Administrator."},
    {TDbFailure::ReadOnlyFile,
     "Die Datenbank kann nicht geschrieben werden: die Datei oder ihr Ordner ist "
     "schreibgeschützt, oder sie gehört einem anderen Benutzer. Es wurde nichts gespeichert.",
     // a read that finds a change to undo in a file it cannot write
     "Die Datenbank kann nicht gelesen werden: eine abgebrochene Änderung ist darin "
     "zurückzunehmen, aber die Datei oder ihr Ordner ist schreibgeschützt, oder sie gehört einem "
     "anderen Benutzer. Bitte fragen Sie Ihren System-Administrator."},
    {TDbFailure::ReadOnly, "Die Datenbank kann nur gelesen werden. Es wurde nichts gespeichert.",
     "Die Datenbank kann nur gelesen werden."},
    {TDbFailure::FileLocked,
     "Die Datenbank ist gerade von einem anderen Programm gesperrt. Es wurde nichts "
     "gespeichert; bitte versuchen Sie es in einem Augenblick noch einmal.",
     "Die Datenbank ist gerade von einem anderen Programm gesperrt. Bitte versuchen Sie es in "
     "einem Augenblick noch einmal."},
    {TDbFailure::LockTimeout,
     "Die Daten sind gerade von einem anderen Benutzer gesperrt. Es wurde nichts gespeichert; "
     "bitte versuchen Sie es in einem Augenblick noch einmal.",
     "Die Daten sind gerade von einem anderen Benutzer gesperrt. Bitte versuchen Sie es in einem "
     "Augenblick noch einmal."},
    {TDbFailure::Deadlock,
     "Ein anderer Benutzer hat gleichzeitig dieselben Daten geändert. Es wurde nichts "
     "gespeichert; bitte versuchen Sie es noch einmal.",
     "Ein anderer Benutzer hat gleichzeitig dieselben Daten geändert. Bitte versuchen Sie es "
     "noch einmal."},
    {TDbFailure::DiskFull, kKeinPlatz,
     "Auf dem Datenträger der Datenbank ist kein Platz mehr frei."},
    {TDbFailure::TableFull, "Die Datenbank ist voll. Es wurde nichts gespeichert.",
     "Die Datenbank ist voll."},
    {TDbFailure::Corrupt,
     "Die Datenbankdatei ist beschädigt. Bitte fragen Sie Ihren System-Administrator."},
    {TDbFailure::NotADatabase,
     "Die Datei ist keine Datenbankdatei. Bitte fragen Sie Ihren System-Administrator."},
    {TDbFailure::IsFolder,
     "Der angegebene Pfad ist ein Ordner, keine Datenbankdatei. Bitte fragen Sie Ihren "
     "System-Administrator."},
    {TDbFailure::CannotOpen,
     "Die Datenbankdatei kann nicht geöffnet werden: ihr Ordner fehlt oder ist nicht "
     "zugänglich."},
    // A connection the server dropped: the database component connects anew where that is
    // safe; these are the cases it cannot settle alone.
    {TDbFailure::LostAfterWrites,
     "Die Verbindung zum Datenbankserver ist während der Änderung abgebrochen. Die Änderung ist "
     "nicht oder nur zum Teil gespeichert; bitte laden Sie die Anzeige neu und prüfen Sie sie.",
     kAbgebrochen, true},
    {TDbFailure::LostTransaction,
     "Die Verbindung zum Datenbankserver ist während der Änderung abgebrochen. Es wurde nichts "
     "gespeichert; bitte versuchen Sie es noch einmal.",
     kAbgebrochen, true},
    {TDbFailure::LostMayHaveRun,
     "Die Verbindung zum Datenbankserver ist abgebrochen, während die Änderung lief; ob sie "
     "gespeichert wurde, ist nicht sicher. Bitte laden Sie die Anzeige neu und prüfen Sie die "
     "Änderung.",
     kAbgebrochen, true},
    {TDbFailure::NoAnswer, kAntwortetNicht},
    {TDbFailure::NotReconnected,
     "Die Verbindung zum Datenbankserver ist abgebrochen und lässt sich zurzeit nicht wieder "
     "aufbauen. Bitte versuchen Sie es in einem Augenblick noch einmal; gelingt es weiterhin "
     "nicht, fragen Sie Ihren System-Administrator."},
    {TDbFailure::Charset,
     "Der Text enthält Zeichen, die die Datenbank nicht speichern kann. Es wurde nichts "
     "gespeichert.",
     "Der Text enthält Zeichen, die die Datenbank nicht verarbeiten kann."},
    {TDbFailure::Lost, kAbgebrochen},
    {TDbFailure::Unreachable, "Der Datenbankserver ist nicht zu erreichen."},
    {TDbFailure::LoginRefused, "Der Datenbankserver hat die Anmeldung abgelehnt."},
};

const Satz* SatzFuer(TDbFailure eArt) {
    for (const Satz& satz : kSaetze)
        if (satz.art == eArt) return &satz;
    return nullptr;
}

// A text that comes without the kind its connection told (a line kept in a log or an INI
// value, a report server's answer): the kind its words name, in the order they are tried. Where
// the kind is at hand (MeldungFuerFehler), words decide nothing.
struct Wort {
    const char* engine;  // a part of the message, in lower case
    TDbFailure art;
};
const Wort kWoerter[] = {
    {"(characters the column's character set ", TDbFailure::Charset},
    {"could not find file '", TDbFailure::FileMissing},
    {"moved or deleted", TDbFailure::FileMoved},
    {"but its folder cannot be written", TDbFailure::JournalFolderUnwritable},
    {"but its journal cannot be written", TDbFailure::JournalUnwritable},
    {"the database file cannot be written", TDbFailure::FileUnwritable},
    {"readonly database", TDbFailure::ReadOnlyFile},
    {"read-only", TDbFailure::ReadOnly},
    {"database is locked", TDbFailure::FileLocked},
    {"lock wait timeout", TDbFailure::LockTimeout},
    {"deadlock", TDbFailure::Deadlock},
    {"disk is full", TDbFailure::DiskFull},
    {"no space left", TDbFailure::DiskFull},
    {"is full", TDbFailure::TableFull},
    {"malformed", TDbFailure::Corrupt},
    {"file is not a database", TDbFailure::NotADatabase},
    {"is a folder, not a database file", TDbFailure::IsFolder},
    {"unable to open database file", TDbFailure::CannotOpen},
    {"what the server could not undo may stand", TDbFailure::LostAfterWrites},
    {"server has discarded the transaction", TDbFailure::LostTransaction},
    {"it may have been carried out", TDbFailure::LostMayHaveRun},
    // A call that had no answer in the connection's time; the rest of its load fails at once
    // with the same words.
    {"(no answer from the server within", TDbFailure::NoAnswer},
    {"could not be made again", TDbFailure::NotReconnected},
    {"incorrect string value", TDbFailure::Charset},
    // A server that takes the connection but never greets (stopped, hanging, or something
    // else on its port): the client library calls it a lost connection, but none was made.
    {"initial communication packet", TDbFailure::NoAnswer},
    // A connect that got no answer in its time (a network that went silent).
    {"(no answer within", TDbFailure::NoAnswer},
    {"server has gone away", TDbFailure::Lost},
    {"lost connection", TDbFailure::Lost},
    {"can't connect", TDbFailure::Unreachable},
    {"access denied", TDbFailure::LoginRefused},
};

TDbFailure ArtNachWorten(const std::string& sKlein) {
    for (const Wort& w : kWoerter)
        if (sKlein.find(w.engine) != std::string::npos) return w.art;
    return TDbFailure::None;
}

// The engine's message without the statement that was run; bStatement tells whether there was
// one, sStatement receives it.
std::string OhneStatement(const std::string& sText, bool& bStatement, std::string& sStatement) {
    bStatement = false;
    sStatement.clear();
    for (const char* mark : {" bei SQL:", "\nbei SQL:", "\r\nbei SQL:"}) {
        const std::size_t at = sText.find(mark);
        if (at != std::string::npos) {
            bStatement = true;
            sStatement = Trim(sText.substr(at + std::char_traits<char>::length(mark)));
            return Trim(sText.substr(0, at));
        }
    }
    return sText;
}

std::string OhneStatement(const std::string& sText, bool& bStatement) {
    std::string statement;
    return OhneStatement(sText, bStatement, statement);
}

// A statement that only reads (a load, a reload).
bool NurLesen(const std::string& sStatement) {
    return UpperCase(StrLeft(sStatement, 7)) == "SELECT ";
}

// The unit field of an application-log line ("APPLOG;" stamp; path; version; date; computer;
// unit; ...); empty for any other text.
std::string AppLogUnit(const std::string& sLine) {
    if (sLine.rfind("APPLOG;", 0) != 0) return {};
    std::size_t pos = 0;
    for (int field = 0; field < 6; ++field) {
        pos = sLine.find(';', pos);
        if (pos == std::string::npos) return {};
        ++pos;
    }
    const std::size_t end = sLine.find(';', pos);
    return end == std::string::npos ? std::string() : sLine.substr(pos, end - pos);
}

// An error of the database layer's back ends (the engine's message, passed on by the providers
// with their unit "dede_VQ_SQX_..."), or of a statement.
bool IstDatenbankFehler(const std::string& sText, bool bStatement) {
    return bStatement || AppLogUnit(sText).rfind("dede_VQ_SQX", 0) == 0;
}

// eAnlass: what the caller was doing (Unbekannt: a failed statement that only reads is taken for
// a read, unless its kind tells what became of a change). eArt: the kind of the failure; None for
// a text whose kind is not known (bNachWorten: then its words name it, where they do).
TBenutzerMeldung ZeileFuerBenutzer(const std::string& sText, TMeldungsAnlass eAnlass,
                                   TDbFailure eArt, bool bNachWorten) {
    bool statement = false;
    std::string sql;
    std::string text = OhneStatement(AppLogText(sText), statement, sql);
    if (bNachWorten && eArt == TDbFailure::None) eArt = ArtNachWorten(LowerCase(text));
    const TBenutzerMeldung ganz{{}, sText, false};
    const bool bLesen = eAnlass == TMeldungsAnlass::Lesen;
    if (eArt == TDbFailure::Charset) {
        // The database component names the characters in a closing remark of its own:
        // "... (characters the column's character set latin1 cannot hold: 排 水)"
        const std::string zeichensatz = "(characters the column's character set ";
        const std::size_t zs = text.rfind(zeichensatz);
        if (zs != std::string::npos) {
            const std::string rest = text.substr(zs + zeichensatz.size());
            const std::size_t name = rest.find(' ');
            const std::size_t doppelpunkt = rest.find(": ");
            const std::size_t ende = rest.rfind(')');
            if (name != std::string::npos && doppelpunkt != std::string::npos &&
                ende != std::string::npos && ende > doppelpunkt)
                return {"Der Text enthält Zeichen, die die Datenbank nicht speichern kann: " +
                            rest.substr(doppelpunkt + 2, ende - doppelpunkt - 2) +
                            " (die Spalte hat den Zeichensatz " + rest.substr(0, name) + ")." +
                            (bLesen ? "" : " Es wurde nichts gespeichert."),
                        sText, !bLesen};
        }
    }
    if (eArt == TDbFailure::FileMissing) {
        // The connection's own words: "Could not find file '<path>'."
        const std::string datei = "could not find file '";
        const std::size_t at = LowerCase(text).find(datei);
        if (at != std::string::npos) {
            const std::size_t von = at + datei.size();
            const std::size_t ende = text.find('\'', von);
            text = "Die Datenbankdatei \"" +
                   text.substr(von, ende == std::string::npos ? std::string::npos : ende - von) +
                   "\" gibt es nicht.";
            return {text, sText, false};
        }
    }
    if (const Satz* satz = SatzFuer(eArt)) {
        const bool lesen = bLesen || (eAnlass == TMeldungsAnlass::Unbekannt && NurLesen(sql) &&
                                      !satz->bAenderungLief);
        // Where a read has words of its own, the change's say what became of it.
        return {lesen && satz->lesend ? satz->lesend : satz->deutsch, sText,
                !lesen && satz->lesend};
    }
    // A refusal of the database's own (a trigger's, a key's) or a kind without a sentence of its
    // own: the database's words go to the details. A text of no database error stays as it is.
    if (eArt != TDbFailure::None || IstDatenbankFehler(sText, statement)) {
        TBenutzerMeldung m = ganz;
        m.sText = kDatenbankFehler;
        return m;
    }
    return {text, text == sText ? std::string() : sText, false};
}

// Where the details of a message in one line begin.
const char* const kDetailsZeile = "Details: ";

}  // namespace

// Between a text of MeldungMitDetails and its details: a control character that no text a
// planner types keeps (the text fields drop them).
constexpr char kDetailsTrenner = '\x1f';

std::string MeldungMitDetails(const std::string& sText, const std::string& sDetails) {
    if (sDetails.empty()) return sText;
    return sText + kDetailsTrenner + sDetails;
}

TBenutzerMeldung MeldungFuerBenutzer(const std::string& sText, TMeldungsAnlass eAnlass) {
    if (const std::size_t at = sText.find(kDetailsTrenner); at != std::string::npos)
        return {sText.substr(0, at), sText.substr(at + 1)};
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
    TBenutzerMeldung meldung = ZeileFuerBenutzer(zeile, eAnlass, TDbFailure::None, true);
    if (!zusatz.empty()) {
        if (meldung.sDetails.empty()) meldung.sDetails = zeile;
        meldung.sText += "\n\n" + zusatz;
    }
    return meldung;
}

TBenutzerMeldung MeldungFuerFehler(TDbFailure eArt, const std::string& sText,
                                   TMeldungsAnlass eAnlass) {
    return ZeileFuerBenutzer(sText, eAnlass, eArt, false);
}

std::string TextMitDetails(const TBenutzerMeldung& meldung) {
    const auto eineZeile = [](std::string s) {
        for (char& c : s)
            if (c == '\r' || c == '\n') c = ' ';
        return s;
    };
    std::string text = eineZeile(meldung.sText);
    if (meldung.sDetails.empty()) return text;
    // The details begin after the end of a sentence.
    if (text.empty() || std::string(".!?").find(text.back()) == std::string::npos) text += '.';
    return text + " " + kDetailsZeile + eineZeile(meldung.sDetails);
}

TBenutzerMeldung TextUndDetails(const std::string& sText) {
    const std::size_t laenge = std::strlen(kDetailsZeile);
    for (std::size_t at = sText.find(kDetailsZeile); at != std::string::npos;
         at = sText.find(kDetailsZeile, at + 1)) {
        std::size_t ende = at;
        if (at > 0 && sText[at - 1] == '\n') {
            ende = at - 1;
            if (ende > 0 && sText[ende - 1] == '\r') --ende;
        } else if (at >= 2 && sText.compare(at - 2, 2, ". ") == 0) {
            ende = at - 1;
        } else {
            continue;
        }
        return {sText.substr(0, ende), sText.substr(at + laenge)};
    }
    return {sText, {}};
}

TMeldungEinmal::TMeldungEinmal() : m_pVorher(&os::notifier()) {}

TMeldungEinmal::~TMeldungEinmal() = default;

// The same sentence under another title is no news either. Behind the sentence that stands
// for any error the engine's own words tell one failure from another: a second table missing
// is news, the same lost server at every table is not.
bool TMeldungEinmal::Neu(const std::string& text) {
    const TBenutzerMeldung m = MeldungFuerBenutzer(text);
    std::string key = m.sText;
    if (m.sText.rfind(kDatenbankFehler, 0) == 0) {
        bool statement = false;
        key += kDetailsTrenner + OhneStatement(AppLogText(m.sDetails), statement);
    }
    return m_Gezeigt.insert(key).second;
}

void TMeldungEinmal::warning(const std::string& title, const std::string& text) {
    if (Neu(text)) m_pVorher->warning(title, text);
}

void TMeldungEinmal::error(const std::string& title, const std::string& text) {
    if (Neu(text)) m_pVorher->error(title, text);
}

void TMeldungEinmal::information(const std::string& title, const std::string& text) {
    m_pVorher->information(title, text);
}

bool TMeldungEinmal::question(const std::string& title, const std::string& text,
                              bool defaultAnswer) {
    return m_pVorher->question(title, text, defaultAnswer);
}

TMeldungBeimLesen::TMeldungBeimLesen() : m_pVorher(&os::notifier()) {}

TMeldungBeimLesen::~TMeldungBeimLesen() = default;

namespace {

// A text as a read says it, in the form the notifiers take apart again. A text that carries its
// details in a line "Details: " (a report server's answer) stays as it is.
std::string GelesenerText(const std::string& sText) {
    if (!TextUndDetails(sText).sDetails.empty()) return sText;
    const TBenutzerMeldung m = MeldungFuerBenutzer(sText, TMeldungsAnlass::Lesen);
    if (m.sDetails.empty()) return m.sText;
    return MeldungMitDetails(m.sText, m.sDetails);
}

}  // namespace

void TMeldungBeimLesen::warning(const std::string& title, const std::string& text) {
    m_pVorher->warning(title, GelesenerText(text));
}

void TMeldungBeimLesen::error(const std::string& title, const std::string& text) {
    m_pVorher->error(title, GelesenerText(text));
}

void TMeldungBeimLesen::information(const std::string& title, const std::string& text) {
    m_pVorher->information(title, text);
}

bool TMeldungBeimLesen::question(const std::string& title, const std::string& text,
                                 bool defaultAnswer) {
    return m_pVorher->question(title, text, defaultAnswer);
}

}  // namespace vq

#pragma once

#include <set>
#include <string>

#include "DbFailure.h"
#include "notifier.h"

namespace vq {

// An error text as a planner reads it, and the whole of it for whoever looks into it.
struct TBenutzerMeldung {
    std::string sText;     // what the box says
    std::string sDetails;  // the whole original text; empty when it says nothing more
    // The sentence says what became of a change that was under way (that nothing was stored,
    // say); a caller that tells that itself adds nothing then.
    bool bAusgangGesagt = false;
};

// Reads an error text for a message box that comes without the kind of its failure (a line kept
// in a log, an INI value, a report server's answer, a notifier's text): an application-log line
// ("APPLOG;…") gives its text field, a database error loses its statement (" bei SQL:…"), and
// the engine messages planners
// meet (a locked database, a full disk, a file that cannot be written or was removed, an
// unfinished change that a reader may not undo where it lies, a damaged file, a folder or other
// file in place of the database file, a missing file, a lost server connection and what became
// of the change it carried) are said in plain German. Any other error of the database back
// ends (a line of a unit "dede_VQ_SQX_...", or a text with its statement) gets a German sentence
// that points to the details. The original text goes to the details whenever the shown text
// differs from it. Other texts stay as they are. Sentences that follow an application-log line
// after a blank line (what came of the failure: nothing stored, say) are the caller's own and
// follow the line's German text.
//
// A change that fails says that nothing was stored; a read stored nothing because it was
// storing nothing and says nothing about storing. What the caller was doing decides: one that
// only reads (a page load, a reload, the start-up loads, a report) passes TMeldungsAnlass::Lesen
// and gets the read's words whatever failed (the connect, a lock met before any statement, an
// unfinished change the engine must undo before it can read). A change that tells its own failure
// passes TMeldungsAnlass::Aendern and gets the change's words whatever failed (one of its reads
// too). Without either a failed statement that only reads is taken for a read, except where the
// engine's words tell what became of a change that was under way (a read inside a change meets
// them too).
enum class TMeldungsAnlass { Unbekannt, Lesen, Aendern };
TBenutzerMeldung MeldungFuerBenutzer(const std::string& sText,
                                     TMeldungsAnlass eAnlass = TMeldungsAnlass::Unbekannt);

// The same for a failure whose kind the connection told (TSQX::Fehlschlag): the sentence is
// the kind's, whatever the words of the text; the whole text goes to the details. A refusal the
// system does not know (a trigger's, a key's, any error number not named) is the sentence for any
// other error of the database; so is a missing right of a read. With no kind (None) a text of the
// database back ends gets that sentence too, and any other text stays as it is.
TBenutzerMeldung MeldungFuerFehler(TDbFailure eArt, const std::string& sText,
                                   TMeldungsAnlass eAnlass = TMeldungsAnlass::Unbekannt);

// A text that a box shows as it stands, with sDetails under "Details" (an error line, say):
// MeldungFuerBenutzer takes the two apart again. A text of its own words tells what became of a
// change where the engine's words would say less or something else.
std::string MeldungMitDetails(const std::string& sText, const std::string& sDetails);
// A message and its details in one line of text, where only that can carry them (the text of a
// report server's answer, an INI value): the text, " Details: " and the details, each line
// break a blank. The text alone without details.
std::string TextMitDetails(const TBenutzerMeldung& meldung);
// Takes a text apart at its first "Details: " that begins a line or follows the end of a
// sentence (". "), as TextMitDetails and the report-server client write them; a text without
// one has no details.
TBenutzerMeldung TextUndDetails(const std::string& sText);

// While it lives, a warning or error that tells a failure already shown in its time is not shown
// again: the same MeldungFuerBenutzer text, whatever the title, and for the sentence that stands
// for any other error of the database the same words of the engine (the statement aside). One
// load that meets the same failure at every table, a lost server say, tells it once; different
// failures of a load are each shown. Other messages and questions pass to the notifier in force
// before it. It is in force for its own thread only (os::NotifierScope); scopes nest.
class TMeldungEinmal : public os::Notifier {
public:
    TMeldungEinmal();
    ~TMeldungEinmal() override;
    TMeldungEinmal(const TMeldungEinmal&) = delete;
    TMeldungEinmal& operator=(const TMeldungEinmal&) = delete;

    void warning(const std::string& title, const std::string& text) override;
    void error(const std::string& title, const std::string& text) override;
    void information(const std::string& title, const std::string& text) override;
    bool question(const std::string& title, const std::string& text, bool defaultAnswer) override;

private:
    bool Neu(const std::string& text);

    os::Notifier* m_pVorher;
    os::NotifierScope m_Scope{this};
    std::set<std::string> m_Gezeigt;
};

// While it lives, the warnings and errors shown are those of a read (a page load, a reload, the
// start-up loads): a database error among them is said in the read's words
// (MeldungFuerBenutzer with TMeldungsAnlass::Lesen), with the whole original under "Details", and
// passes on as MeldungMitDetails; other messages and questions pass as they are. A change must
// not run inside it. In force for its own thread only; scopes nest with TMeldungEinmal.
class TMeldungBeimLesen : public os::Notifier {
public:
    TMeldungBeimLesen();
    ~TMeldungBeimLesen() override;
    TMeldungBeimLesen(const TMeldungBeimLesen&) = delete;
    TMeldungBeimLesen& operator=(const TMeldungBeimLesen&) = delete;

    void warning(const std::string& title, const std::string& text) override;
    void error(const std::string& title, const std::string& text) override;
    void information(const std::string& title, const std::string& text) override;
    bool question(const std::string& title, const std::string& text, bool defaultAnswer) override;

private:
    os::Notifier* m_pVorher;
    os::NotifierScope m_Scope{this};
};

}  // namespace vq

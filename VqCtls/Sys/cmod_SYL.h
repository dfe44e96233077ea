#pragma once

#include <string>

#include "DateTime.h"
#include "TObject.h"

namespace vq {

class TSQX;
struct TDbFehlschlag;

// Writes the action log: one row in SYL_Logging per structural change the client makes, with
// the program, its version, the time, the user, the computer and its MAC address, the table,
// the record id and the old and new value. The new SYL_ID is the table's largest plus one, read
// just before the insert. Several planners write log rows at once: a number that another writer
// took meanwhile (a row under it with other values) is no failure, the row goes in under the
// next free number. A row that stands although its insert failed (a table without
// transactions keeps it when a trigger after the insert fails, or the connection went after it
// was written) counts as written; one that did not get in before the connection went is written
// once more. So a change gets one log row, whatever happened on the way.
//
// A failure (of the id query or of the insert) is shown in the standard warning box and comes
// back as the error text; nothing is written when the id cannot be read. Texts longer than their
// column are cut to the column's length. Nothing here throws.
class TSYL : public TObject {
public:
    // CreateEx: writes through oSQX, which it does not own.
    explicit TSYL(TSQX* oSQX) : m_oSQX(oSQX) {}

    TSQX* SQX() const { return m_oSQX; }
    void SetSQX(TSQX* oSQX) { m_oSQX = oSQX; }

    // Writes one row; the error text, empty on success.
    std::string Log(const std::string& sAktion, const std::string& sTabelle, int iRecord,
                    const std::string& sWertAlt, const std::string& sWertNeu);
    // The same without showing a failure: for a change that writes its log row in its own
    // transaction and reports the failure of the whole. dJetzt is the row's time (0: now).
    // pFehlschlag, where given, receives what became of the statement that failed (the looks
    // into what a failed insert left do not change it); nothing on success.
    std::string Write(const std::string& sAktion, const std::string& sTabelle, int iRecord,
                      const std::string& sWertAlt, const std::string& sWertNeu,
                      TDateTime dJetzt = 0, TDbFehlschlag* pFehlschlag = nullptr);
    // The condition that finds the row Write writes with these values and this time, by them
    // (not by its number): its own program, computer, user and time make it this writer's.
    std::string Diese(const std::string& sAktion, const std::string& sTabelle, int iRecord,
                      const std::string& sWertAlt, const std::string& sWertNeu,
                      TDateTime dJetzt) const;

private:
    // The INSERT statement of one row under the number iId.
    static std::string Insert(TSQX& sqx, int iId, TDateTime dJetzt, const std::string& sProgram,
                              const std::string& sAktion, const std::string& sTabelle, int iRecord,
                              const std::string& sWertAlt, const std::string& sWertNeu);
    static std::string Diese(TSQX& sqx, TDateTime dJetzt, const std::string& sProgram,
                             const std::string& sAktion, const std::string& sTabelle, int iRecord,
                             const std::string& sWertAlt, const std::string& sWertNeu);

    TSQX* m_oSQX = nullptr;
};

// Writes one action-log row through the unit's single TSYL, created on the first call. Each call
// writes through the oSQX it is given, so that a database component freed since an earlier call
// is never used. The error text of TSYL::Log (already shown to the user), empty on success.
std::string SylLogAction(TSQX* oSQX, const std::string& sAktion, const std::string& sTabelle,
                         int iRecord, const std::string& sWertAlt, const std::string& sWertNeu);

}  // namespace vq

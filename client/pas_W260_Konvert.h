#pragma once

#include <string>

// Brings the planning database to the schema version the client needs. The version is the
// setting DB/VERSION of syi_systemini; versions compare as texts, character by character.
// A database below kDbVersionBase is refused; from there the missing steps run in ascending
// order, each one ending by writing its own version; kDbVersionCurrent and above are taken as
// they are.
//
// Errors: a failing statement is shown in the warning box "Es ist ein Fehler aufgetreten:" and
// ends its step and the upgrade with false. Where the engine has transactions (the database
// file), each step runs in one, so that a failing step leaves the database at the version before
// it instead of half changed; elsewhere the statements that ran stay in effect. Nothing throws.
namespace vq {

class TSQX;

inline constexpr const char* kDbVersionBase = "2.0.2";
inline constexpr const char* kDbVersionCurrent = "2.0.6";

// Reads the version: false below kDbVersionBase (also when it cannot be read), true from
// kDbVersionCurrent, otherwise the result of DbUpgradeFrom. Several programs may start on an
// older database at once: one upgrades, the others wait for it (a step done meanwhile is not
// run again) and find it done. A database that is accepted gets the indexes its changes need
// (DbIndizesPruefen).
bool DbCheckVersion(TSQX* oSQX);
// Runs every step above sVersion in ascending order while the earlier ones succeed; true when
// none failed.
bool DbUpgradeFrom(TSQX* oSQX, const std::string& sVersion);

// The indexes the changes' conditions need, made where they are missing: a rule's sibling group
// (structure, level, parent code), a project row's code, a filter row's element codes, a standard
// text's level. Where they are missing a change reads, and on a server locks, whole tables. An
// account that may not make them leaves the database as it is (the changes work all the same);
// the first error text, empty when all are there.
std::string DbIndizesPruefen(TSQX* oSQX);

// The tables and columns the client and the reports read and write, checked against the
// database's catalogue (names without regard to letter case): empty when all are there, else a
// German message that names the missing tables and columns (or the catalogue's error).
std::string DbCheckSchema(TSQX* oSQX);

// On a MySQL or MariaDB server: a German hint that names the character sets other than utf8mb4
// in which the planning tables keep their texts, with the tables (texts with characters outside
// them are refused); empty where all are utf8mb4, on other engines, or when the catalogue cannot
// be read.
std::string DbZeichensatzHinweis(TSQX* oSQX);

// The steps: true when every statement succeeded and the version was written.
bool DbUpgradeStep_2_0_3(TSQX* oSQX);  // tables FLT_Filter, MSV_Verweise, PSR_ProjektStruktur
bool DbUpgradeStep_2_0_4(TSQX* oSQX);  // column FLT_Wert
bool DbUpgradeStep_2_0_5(TSQX* oSQX);  // drops MSR_Ausnahme_E1 ... MSR_Ausnahme_E4
bool DbUpgradeStep_2_0_6(TSQX* oSQX);  // table SYL_Logging

}  // namespace vq

#pragma once

namespace vq {

// What kind of failure a call of the database met, as the engine's error number or result code
// tells it, or the engine adapter's own checks (a file moved away, a journal that cannot be
// written), or the database component (a connection that could not be made again). The sentence
// a planner reads is chosen by it (MeldungFuerFehler), never by the words of the engine's
// message: those are anyone's, a trigger's among them.
enum class TDbFailure {
    None,
    // The database refused the call for a reason of its own: a trigger's refusal, a key or
    // constraint, a statement it does not know, any error number not named below.
    Refused,
    // Locks: the database file held by another program, a row or table lock another session
    // held too long, a deadlock the server ended.
    FileLocked,
    LockTimeout,
    Deadlock,
    // Room: a table or database at its limit, the disk full.
    TableFull,
    DiskFull,
    // Writes refused: a server or table that only reads, a database file or folder that cannot
    // be written.
    ReadOnly,
    ReadOnlyFile,
    // The database file: moved or deleted while open, made unwritable while open, an unfinished
    // change to undo whose folder or journal cannot be written, damaged, no database file, a
    // folder, missing, or not to be opened (its folder missing).
    FileMoved,
    FileUnwritable,
    JournalFolderUnwritable,
    JournalUnwritable,
    Corrupt,
    NotADatabase,
    IsFolder,
    FileMissing,
    CannotOpen,
    // A text the column's character set cannot hold.
    Charset,
    // The account lacks a right for the call; the server refused the login.
    Denied,
    LoginRefused,
    // The server: nothing takes the connect, no answer in time (or no greeting), the connection
    // dropped, and dropped and not to be made again now.
    Unreachable,
    NoAnswer,
    Lost,
    NotReconnected,
    // What the database component knows of a change when the connection dropped: its
    // transaction discarded by the server, a transaction that had written to tables the server
    // cannot undo, a write that may have run.
    LostTransaction,
    LostAfterWrites,
    LostMayHaveRun,
};

}  // namespace vq

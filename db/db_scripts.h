#pragma once

// The schema and demo scripts, compiled in from the .sql files of this folder.
namespace w260db {

// Base schema of version 2.0.2 (";"-separated statements in SQL that both engines read).
extern const char* const kSchemaScript;
// Demo catalogue, loaded after the upgrade to the current version.
extern const char* const kDemoDataScript;

}  // namespace w260db

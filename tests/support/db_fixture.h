#pragma once

#include <memory>
#include <string>

#include "TComponent.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "temp_dir.h"

namespace testsupport {

// A new database file in a temporary folder with a login component and a database component on
// one owner, as a program's data module holds them. Statements that fail make the test fail with
// the error line and the statement.
class DbFixture {
public:
    DbFixture();
    ~DbFixture();

    TempDir tmp;
    std::string file;  // the database file
    vq::TComponent owner{nullptr};
    vq::TUserLogin* login = nullptr;
    vq::TSQX* sqx = nullptr;

    // Runs each ";"-separated statement of a script (Jet dialect), failing the test on an error.
    void exec(const std::string& script);
    // Runs one statement; the error line, empty on success.
    std::string tryExec(const std::string& sql);
    // The first column of the first row of a query, as text ("" when there is none).
    std::string scalar(const std::string& sql);
};

}  // namespace testsupport

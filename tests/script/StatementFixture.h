// Fixture for the statement tests: a script body run through Step with recorded reports and
// virtual time, on fresh globals and name tables.
#pragma once

#include "script/CList.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "tests/script/ScriptTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace script_test {

// A report line as the error view shows it: the message, a blank, the detail (UTF-8 in).
inline std::string Report(const std::string& message, const std::string& detail = "") {
    return testing_support::Sj(message) + " " + detail;
}

class StatementTest : public ::testing::Test {
protected:
    StatementTest() {
        ResetGlobals();
        InitScriptTables();
    }
    ~StatementTest() override {
        ExitScriptTables();
        ResetGlobals();
    }

    struct RunResult {
        bool finished = false;            // the end of the script was reached
        bool stopped = false;             // a statement stopped the run
        std::vector<std::string> reports; // without the end-of-script report
    };

    // Steps until the end-of-script report or a statement that stops the run.
    RunResult Run(int maxSteps = 200) {
        RunResult r;
        for (int i = 0; i < maxSteps && !r.finished && !r.stopped; ++i) {
            r.stopped = !script.Step();
            r.finished = EndOfScriptLatch == 0;
        }
        for (const auto& e : env.dialogs.scriptErrors)
            r.reports.push_back(e.memoLines.at(1));
        if (r.finished && !r.reports.empty() && r.reports.back() == Report("最後まで実行しました"))
            r.reports.pop_back();
        return r;
    }
    RunResult Run(const std::string& body) {
        Load(body);
        return Run();
    }
    void Load(const std::string& body) {
        SetText(script, body, state.get());
        EndOfScriptLatch = 1;
        env.dialogs.Clear();
    }

    int32_t Var(char name) const { return state->Variables[name - 'A']; }
    void SetVar(char name, int32_t value) { state->Variables[name - 'A'] = value; }
    int Flag(int n) const { return state->Flags[n]; }

    testing_support::RecordedEnvironment env;
    std::unique_ptr<tagSAVE_DATA> state = std::make_unique<tagSAVE_DATA>();
    CScript script;
};

} // namespace script_test

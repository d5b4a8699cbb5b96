// The tests' runner of programs (runprogram.h) with Qt's types, for the tests written with
// them: a program's standard output and error kept apart, a minute at most.
#pragma once

#include "tests/support/runprogram.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace arvel::testing {

struct Outcome {
    int status;  // exit status, -1 when the program did not exit normally
    QByteArray out;
    QByteArray err;
    bool finished = false;  // it started and ended by itself within the minute
};

// `environment` holds "NAME=value" entries set on top of this process's environment.
inline Outcome start(const QString& program, const QStringList& args, const QStringList& environment = {})
{
    std::vector<std::string> argv{program.toStdString()};
    for (const QString& a : args)
        argv.push_back(a.toStdString());
    ProgramOptions options;
    for (const QString& e : environment)
        options.environment.push_back(e.toStdString());
    options.timeoutMs = 60000;
    const ProgramResult r = runProgram(argv, options);
    return {r.status, QByteArray::fromStdString(r.out), QByteArray::fromStdString(r.err), r.finished};
}

} // namespace arvel::testing

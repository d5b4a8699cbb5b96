// Runs a program without a shell, its standard output and error kept apart, for the
// tests that read one of them back (a QR code, a PDF's text).
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace arvel::testing {

struct Outcome {
    int status;  // exit status, -1 when the program did not exit normally
    QByteArray out;
    QByteArray err;
};

// `environment` holds "NAME=value" entries set on top of this process's environment.
inline Outcome start(const QString& program, const QStringList& args, const QStringList& environment = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& e : environment)
        env.insert(e.section('=', 0, 0), e.section('=', 1));
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

} // namespace arvel::testing

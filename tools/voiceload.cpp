#include "voiceload.h"

#include "voicemessage.h"

#include "storage/fileio.h"
#include "translation/translations.h"
#include "ui/userfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

namespace arvel {

namespace {

QString T(const char* key) { return QString::fromStdString(tr(key)); }

// Leaves data empty and length 0, so ok() is false for the result.
VoiceLoad failed(const char* id, const QString& detail)
{
    VoiceLoad r;
    r.messageId = id;
    r.detail = detail;
    return r;
}

// The last few lines the converter wrote: enough to say why, not a screenful.
QString lastLines(const QByteArray& text, int n)
{
    QStringList lines = QString::fromLocal8Bit(text).split('\n', Qt::SkipEmptyParts);
    while (lines.size() > n)
        lines.removeFirst();
    return lines.join('\n').trimmed();
}

// The converter the program was installed with (data/ffmpeg.exe beside the Windows
// manager), else the one named, looked up in PATH.
QString converterProgram(const QString& program)
{
    const QString data = QCoreApplication::applicationDirPath() + "/data/";
    for (const QString& p : {data + program + ".exe", data + program})
        if (!QFileInfo(program).isAbsolute() && QFileInfo(p).isExecutable())
            return p;
    return program;
}

// Runs the converter; an empty result means the AMR file is complete.
QString convert(const QString& wav, const QString& amr, const VoiceConverter& c)
{
    QStringList args;
    for (const auto& a : converterArguments(wav.toStdString(), amr.toStdString()))
        args << QString::fromStdString(a);
    QProcess p;
    p.setProgram(converterProgram(c.program));
    p.setArguments(args);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(c.timeoutMs))
        return T("IDS_235a").arg(c.program, QString::fromLatin1(kConverterPackages));
    if (!p.waitForFinished(c.timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return T("IDS_235c").arg((c.timeoutMs + 999) / 1000);
    }
    const QByteArray err = p.readAllStandardError();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QString why = lastLines(err, 4);
        if (why.isEmpty())
            why = QString("%1: exit %2").arg(c.program).arg(p.exitCode());
        if (converterLacksAmrEncoder(err.toStdString()))
            why += "\n" + T("IDS_235b");
        return why;
    }
    return {};
}

} // namespace

QString voiceDataDirectory()
{
    return userDataFolder();
}

VoiceLoad loadVoiceFile(const QString& path, const QString& dataDir, const VoiceConverter& converter)
{
    const QString shown = QDir::toNativeSeparators(path);
    QString source = path;
    // Declared outside the WAV branch because its destructor deletes the file, which must still be
    // there for the read below.
    QTemporaryFile amr;
    bool converted = false;
    if (isWavPath(path.toStdString())) {
        // The converter would wait on a FIFO or read a device without end.
        if (!QFileInfo(path).isFile())
            return failed("IDS_141", shown + ": " + T("IDS_141c"));
        if (!QDir().mkpath(dataDir))
            return failed("IDS_235", dataDir);
        amr.setFileTemplate(dataDir + "/voice-XXXXXX.amr");
        if (!amr.open())
            return failed("IDS_235", dataDir + ": " + amr.errorString());
        // Closing keeps the file and its unique name; the converter then overwrites it.
        amr.close();
        const QString why = convert(QFileInfo(path).absoluteFilePath(), amr.fileName(), converter);
        if (!why.isEmpty())
            return failed("IDS_235", shown + "\n" + why);
        source = amr.fileName();
        converted = true;
    }

    // Only a regular file, and never more of it than the upload buffer takes: a link to
    // a device or a FIFO would otherwise be read (or waited on) without end.
    size_t size = 0;
    std::string why;
    const auto read = readFilePrefix(source.toStdString(), kVoiceFileMaxBytes + 1, size, &why);
    // The reason is matched by its translated text, so this relies on readFilePrefix using the
    // same tr key.
    if (!read)
        return failed("IDS_141", shown + ": " + (why == tr("file.notregular") ? T("IDS_141c") : QString::fromStdString(why)));
    VoiceLoad r;
    r.converted = converted;
    if (size > kVoiceFileMaxBytes) {
        r.length = static_cast<qint64>(size);
        r.messageId = "IDS_141a";
        r.detail = QString("%1 (%2 B)").arg(shown).arg(size);
        return r;
    }
    // Copies the bytes, so the result doesn't depend on the read buffer.
    const QByteArray data(reinterpret_cast<const char*>(read->data()), static_cast<qsizetype>(read->size()));
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    const VoiceCheck check = checkVoiceData(bytes, static_cast<size_t>(data.size()));
    if (check != VoiceCheck::Ok) {
        r.messageId = "IDS_141";
        r.detail = shown + ": " + T(check == VoiceCheck::NoSpeech ? "IDS_141d" : "IDS_141b");
        return r;
    }
    r.data = data;
    r.length = data.size();
    return r;
}

} // namespace arvel

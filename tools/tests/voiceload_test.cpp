// Preparing voice files with the real converter: WAV conversion at awkward paths,
// the AMR checks on files, and every way the converter can fail.
#include "tools/voiceload.h"
#include "wavtone.h"

#include "translation/translations.h"
#include "tests/support/testplatform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace arvel;

namespace {

class VoiceLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setLanguage(LangPolish);
        ASSERT_TRUE(dir.isValid());
        dataDir = dir.filePath("data dir");
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The converter the tests run: Debian's ffmpeg. The Windows build ships none (Debian has
    // no ffmpeg for Windows; the user puts ffmpeg.exe into the program's data folder).
    static bool haveConverter() { return !QStandardPaths::findExecutable("ffmpeg").isEmpty(); }
    static constexpr const char* kNoConverter = "no ffmpeg on this system (the Windows build ships none)";
    static QByteArray amr(int size)
    {
        QByteArray b(size, '\x3c');
        b.replace(0, 6, "#!AMR\n");
        return b.left(size);
    }
    QStringList leftInDataDir() const { return QDir(dataDir).entryList(QDir::Files); }

    QTemporaryDir dir;
    QString dataDir;
};

} // namespace

TEST_F(VoiceLoadTest, WavAtAPathWithBlanksAndQuotesIsConvertedToCompleteAmr)
{
    if (!haveConverter())
        GTEST_SKIP() << kNoConverter;
    const QString folder = dir.filePath("nagrania \"nowe\" it's");
    QDir().mkpath(folder);
    const QString wav = folder + "/powitanie 1.WAV";
    ASSERT_TRUE(arvel::testing::writeToneWav(wav.toStdString()));

    const VoiceLoad r = loadVoiceFile(wav, dataDir);
    ASSERT_TRUE(r.ok()) << r.messageId.toStdString() << ": " << r.detail.toStdString();
    EXPECT_TRUE(r.converted);
    EXPECT_TRUE(r.data.startsWith("#!AMR\n"));
    // AMR-NB at 12.2 kbit/s: 32 bytes per 20 ms frame, so a second of tone is about 1600 bytes.
    EXPECT_GT(r.length, 1500);
    EXPECT_LT(r.length, 1700);
    EXPECT_EQ(r.length, r.data.size());
    EXPECT_TRUE(leftInDataDir().isEmpty()) << "the temporary file stays behind";
}

TEST_F(VoiceLoadTest, AmrFilesAreCheckedAndTheSizeLimitHolds)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        // The expected length depends on the refusal: a file over the limit still reports its
        // size, 65535, while one that is not usable AMR reports 0. In both cases the data must be
        // empty.
        const char* messageId;  // "" accepted
        qint64 length;
    };
    const Case cases[] = {
        {"header only", amr(6), "IDS_141", 0},
        {"header and one frame byte", amr(7), "", 7},
        {"65,534 bytes", amr(65534), "", 65534},
        {"65,535 bytes", amr(65535), "IDS_141a", 65535},
        {"a text file named .amr", "To nie jest plik audio\n", "IDS_141", 0},
        {"empty", "", "IDS_141", 0},
    };
    for (const auto& c : cases) {
        const VoiceLoad r = loadVoiceFile(write("msg.amr", c.bytes), dataDir);
        EXPECT_EQ(r.messageId.toStdString(), c.messageId) << c.what;
        EXPECT_EQ(r.length, c.length) << c.what;
        EXPECT_EQ(r.ok(), c.messageId[0] == 0) << c.what;
        EXPECT_FALSE(r.converted) << c.what;
        if (!r.ok()) {
            EXPECT_TRUE(r.data.isEmpty()) << c.what;
        }
    }
}

TEST_F(VoiceLoadTest, UnreadableFileNamesItsPath)
{
    const VoiceLoad r = loadVoiceFile(dir.filePath("missing.amr"), dataDir);
    EXPECT_EQ(r.messageId, "IDS_141");
    EXPECT_TRUE(r.detail.contains("missing.amr"));
    // The header-only file shares its message identifier with other unusable files; the detail
    // carries the specific reason.
    EXPECT_TRUE(loadVoiceFile(write("bare.amr", amr(6)), dataDir).detail.contains(QString::fromStdString(tr("IDS_141d"))));
}

// What is no regular file is refused at once: a link to an endless device, a FIFO
// (as an AMR file or as a WAV file for the converter).
TEST_F(VoiceLoadTest, DevicesAndFifosAreRefusedWithoutReading)
{
    const QString fifo = dir.filePath("pipe.wav");
    if (!arvel::testing::makeFifo(fifo.toStdString()))
        GTEST_SKIP() << arvel::testing::kNoFifos;
    const QString fifoAmr = dir.filePath("pipe.amr");
    ASSERT_TRUE(arvel::testing::makeFifo(fifoAmr.toStdString()));
    const QString zero = dir.filePath("zero.amr");
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    for (const QString& path : {zero, fifo, fifoAmr}) {
        const VoiceLoad r = loadVoiceFile(path, dataDir);
        EXPECT_EQ(r.messageId, "IDS_141") << path.toStdString();
        EXPECT_TRUE(r.detail.contains(QString::fromStdString(tr("IDS_141c")))) << r.detail.toStdString();
        EXPECT_TRUE(r.data.isEmpty());
    }
}

TEST_F(VoiceLoadTest, ConverterFailures)
{
    if (!haveConverter())
        GTEST_SKIP() << kNoConverter;
    const QString wav = dir.filePath("tone.wav");
    ASSERT_TRUE(arvel::testing::writeToneWav(wav.toStdString()));

    // Not installed: the message names the packages to install.
    VoiceConverter absent;
    absent.program = dir.filePath("no-such-dir/ffmpeg");
    VoiceLoad r = loadVoiceFile(wav, dataDir, absent);
    EXPECT_EQ(r.messageId, "IDS_235");
    EXPECT_TRUE(r.detail.contains("ffmpeg libavcodec-extra")) << r.detail.toStdString();
    EXPECT_FALSE(r.converted);

    // The converter's own error comes through.
    const QString notWav = write("broken.wav", "RIFF this is not a wave file at all");
    r = loadVoiceFile(notWav, dataDir);
    EXPECT_EQ(r.messageId, "IDS_235");
    EXPECT_TRUE(r.detail.contains("broken.wav")) << r.detail.toStdString();
    EXPECT_GT(r.detail.count('\n'), 0) << "no reason given: " << r.detail.toStdString();

    // A converter that hangs is stopped at the time-out.
    const QString hang = write("hang.sh", "#!/bin/sh\nexec sleep 60\n");
    QFile::setPermissions(hang, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    VoiceConverter slow;
    slow.program = hang;
    slow.timeoutMs = 300;
    r = loadVoiceFile(wav, dataDir, slow);
    EXPECT_EQ(r.messageId, "IDS_235");
    EXPECT_TRUE(r.detail.contains(QString::fromStdString(tr("IDS_235c")).arg(1))) << r.detail.toStdString();

    EXPECT_TRUE(leftInDataDir().isEmpty());
}

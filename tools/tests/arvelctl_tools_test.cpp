// arvelctl module voice and sms as a user runs them, against the module emulator.
#include "wavtone.h"

#include "emulator/modulesim/modulesim.h"

#include "config/translations.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace arvel;
using namespace arvel::sim;

namespace {

struct Outcome {
    int status = -1;
    QString out, err;
};

class ArvelctlTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        setLanguage(LangPolish);
        ASSERT_TRUE(dir.isValid());
        voiceDir = dir.filePath("module voices");
        QDir().mkpath(voiceDir);
        QDir().mkpath(dir.filePath("xdg"));
    }
    void TearDown() override
    {
        if (sim)
            sim->stop();
    }
    void start(bool modemReady = true)
    {
        ModuleSimOptions o;
        o.linkPath = dir.filePath("module").toStdString();
        o.voiceDir = voiceDir.toStdString();
        sim = std::make_unique<ModuleSimulator>(o);
        sim->setModemReady(modemReady);
        ASSERT_FALSE(sim->start().empty()) << sim->error();
    }
    // Arguments as a list: paths with blanks and quotes reach the program as they are.
    Outcome arvelctl(QStringList args, const QString& path = {})
    {
        if (sim)
            args << "--port" << dir.filePath("module");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dir.filePath("xdg"));
        if (!path.isNull())
            env.insert("PATH", path);
        p.setProcessEnvironment(env);
        p.start(ARVELCTL_PATH, args);
        Outcome r;
        if (!p.waitForFinished(180000))
            return r;
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    static QString T(const char* id) { return QString::fromStdString(tr(id)); }
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    QTemporaryDir dir;
    QString voiceDir;
    std::unique_ptr<ModuleSimulator> sim;
};

} // namespace

TEST_F(ArvelctlTools, VoiceConvertsAWavAndTheModuleKeepsPlayableAmr)
{
    start();
    const QString folder = dir.filePath("a \"quoted\" it's folder");
    QDir().mkpath(folder);
    const QString wav = folder + "/ton 1s.wav";
    ASSERT_TRUE(arvel::testing::writeToneWav(wav.toStdString()));

    const Outcome r = arvelctl({"module", "voice", "3", wav});
    ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(T("IDS_241")));
    EXPECT_TRUE(r.out.contains(T("IDS_190")));

    QFile kept(voiceDir + "/3.amr");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().startsWith("#!AMR\n"));
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,sample_rate", "-of", "csv=p=0",
                            kept.fileName()});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), "amr_nb,8000");
    // The converted file was temporary.
    EXPECT_TRUE(QDir(dir.filePath("xdg/ArvelLTEManager")).entryList(QDir::Files).isEmpty());
}

TEST_F(ArvelctlTools, VoiceRefusesWhatCannotBeSent)
{
    start();
    Outcome r = arvelctl({"module", "voice", "2", write("notes.amr", "plain text, not audio\n")});
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(r.err.contains(T("IDS_141"))) << r.err.toStdString();

    // No converter on the path: the message says what to install.
    const QString wav = dir.filePath("tone.wav");
    ASSERT_TRUE(arvel::testing::writeToneWav(wav.toStdString()));
    r = arvelctl({"module", "voice", "2", wav}, dir.filePath("empty-bin"));
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(r.err.contains(T("IDS_235"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("ffmpeg libavcodec-extra")) << r.err.toStdString();

    r = arvelctl({"module", "voice", "9", wav});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(sim->stats().voiceFiles, 0);
}

TEST_F(ArvelctlTools, VoiceWaitsForAReadyModem)
{
    start(false);
    const QString hello = write("hello.amr", "#!AMR\n");
    Outcome r = arvelctl({"module", "voice", "1", hello});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(T("IDS_305"))) << r.err.toStdString();
    EXPECT_EQ(sim->stats().voiceFiles, 0);

    sim->setModemReady(true);
    r = arvelctl({"module", "voice", "1", hello});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    QFile kept(voiceDir + "/1.amr");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("#!AMR\n"));
}

TEST_F(ArvelctlTools, SmsPrintsTheModulesAnswer)
{
    start();
    // The emulator's configuration has the standard user password 7294.
    Outcome r = arvelctl({"module", "sms", "7294 stan"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Stan:")) << r.out.toStdString();

    r = arvelctl({"module", "sms", "1111", "stan"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Bledny kod")) << r.out.toStdString();
}

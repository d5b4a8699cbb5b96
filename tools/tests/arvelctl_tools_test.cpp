// arvelctl module voice and sms as a user runs them, against the module emulator.
#include "wavtone.h"

#include "emulator/modulesim/modulesim.h"

#include "translation/translations.h"
#include "tests/support/runprogram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace arvel;
using namespace arvel::sim;

namespace {

struct Outcome {
    int status = -1;
    QString out, err;
};

// Each test gets a temporary folder for the emulator's serial link, its stored voices and
// arvelctl's data. arvelctl runs as a separate process and is judged by its exit status and
// streams, then the emulator's counters and files show what reached the module.
class ArvelctlTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        // T() translates inside this process, so the expected texts depend on this setting too.
        setLanguage(LangEnglish);  // arvelctl's messages are English throughout
        ASSERT_TRUE(dir.isValid());
        voiceDir = dir.filePath("module voices");
        QDir().mkpath(voiceDir);
        QDir().mkpath(dir.filePath("xdg"));
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp or a test that never called start(), so there
        // may be no emulator.
        if (sim)
            sim->stop();
    }
    void start(bool modemReady = true)
    {
        ModuleSimOptions o;
        o.linkPath = dir.filePath("module").toStdString();
        o.voiceDir = voiceDir.toStdString();
        sim = std::make_unique<ModuleSimulator>(o);
        // Set before the emulator starts, so that the first command already meets the chosen modem
        // state.
        sim->setModemReady(modemReady);
        ASSERT_FALSE(sim->start().empty()) << sim->error();
    }
    // Arguments as a list: paths with blanks and quotes reach the program as they are.
    Outcome arvelctl(QStringList args, const QString& path = {})
    {
        // The port is the same link path that start() gave the emulator, so start() has to come
        // first for a command that needs the module.
        if (sim)
            args << "--port" << dir.filePath("module");
        args.prepend(ARVELCTL_PATH);
        // Points arvelctl's data at this test's own folder, where the voice test later looks for
        // leftovers.
        std::vector<std::string> env = {"XDG_DATA_HOME=" + dir.filePath("xdg").toStdString()};
        // A null path keeps the inherited PATH; an empty string that is not null would replace it
        // with nothing.
        if (!path.isNull())
            env.push_back("PATH=" + path.toStdString());
        return run(args, env);
    }
    Outcome run(const QStringList& args, const std::vector<std::string>& envChanges = {})
    {
        std::vector<std::string> argv;
        for (const auto& a : args)
            argv.push_back(a.toStdString());
        arvel::testing::ProgramOptions options;
        options.environment = envChanges;
        const arvel::testing::ProgramResult r = arvel::testing::runProgram(argv, options);
        return {r.status, QString::fromStdString(r.out), QString::fromStdString(r.err)};
    }
    // Uses the language set at the moment of the call, which lets the language test fetch the same
    // message in several languages.
    static QString T(const char* id) { return QString::fromStdString(tr(id)); }
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The file is closed, and its data flushed, when f goes out of scope, so arvelctl finds it
        // complete.
        return f.fileName();
    }

    QTemporaryDir dir;
    QString voiceDir;
    // Declared after dir and so destroyed before it, while the folder holding its link still
    // exists.
    std::unique_ptr<ModuleSimulator> sim;
};

} // namespace

TEST_F(ArvelctlTools, VoiceConvertsAWavAndTheModuleKeepsPlayableAmr)
{
#if defined(__SANITIZE_THREAD__)
    // QProcess starts the converter as a child sharing the parent's memory (vfork);
    // ThreadSanitizer cannot follow that and then misreads every lock of the link thread.
    GTEST_SKIP() << "converting in a ThreadSanitizer build";
#endif
    start();
    // Blanks and both kinds of quote would split or end the path if it were pasted into a shell
    // command on its way to the converter.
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
    // The header alone does not prove that the audio can be decoded, so ffprobe has to recognise
    // the stream. It goes through run() because arvelctl() would put its own program and port
    // around the arguments.
    const Outcome probe = run({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,sample_rate", "-of",
                               "csv=p=0", kept.fileName()});
    EXPECT_EQ(probe.status, 0) << probe.err.toStdString();
    EXPECT_EQ(probe.out.trimmed(), "amr_nb,8000");
    // The converted file was temporary (the sites registry, kept beside it, stays).
    QStringList left = QDir(dir.filePath("xdg/ArvelLTEManager")).entryList(QDir::Files);
    // The prefix also covers companion files that SQLite may keep beside the database, such as
    // sites.sqlite-wal.
    left.removeIf([](const QString& name) { return name.startsWith("sites.sqlite"); });
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

TEST_F(ArvelctlTools, VoiceRefusesWhatCannotBeSent)
{
    start();
    // The name says AMR but the content does not, so the refusal has to come from reading the
    // file.
    Outcome r = arvelctl({"module", "voice", "2", write("notes.amr", "plain text, not audio\n")});
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(r.err.contains(T("IDS_141"))) << r.err.toStdString();

    // No converter on the path: the message says what to install.
    const QString wav = dir.filePath("tone.wav");
    ASSERT_TRUE(arvel::testing::writeToneWav(wav.toStdString()));
    // The folder empty-bin is never created, so a PATH naming only it leads to no converter.
    r = arvelctl({"module", "voice", "2", wav}, dir.filePath("empty-bin"));
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(r.err.contains(T("IDS_235"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("ffmpeg libavcodec-extra")) << r.err.toStdString();

    // The file is a good one and PATH is the inherited one again, so only the slot number is
    // wrong. That is a usage error with status 2, unlike the 4 of a file that cannot be sent.
    r = arvelctl({"module", "voice", "9", wav});
    EXPECT_EQ(r.status, 2);

    // The header alone, and a file that never ends: refused before the module is touched.
    r = arvelctl({"module", "voice", "2", write("bare.amr", "#!AMR\n")});
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(r.err.contains(T("IDS_141d"))) << r.err.toStdString();
    // Reading this file to its end before checking its size would never return. The message
    // differs from that of notes.amr, although zeros are no AMR header either.
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.amr")));
    r = arvelctl({"module", "voice", "2", dir.filePath("zero.amr")});
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(r.err.contains(T("IDS_141c"))) << r.err.toStdString();
    // The counter covers the whole test: none of the five commands above stored a voice.
    EXPECT_EQ(sim->stats().voiceFiles, 0);
}

TEST_F(ArvelctlTools, VoiceWaitsForAReadyModem)
{
    start(false);
    // Six header bytes and one more, with the length given explicitly. That one byte matters: the
    // header alone is refused in the test above.
    const QByteArray amr("#!AMR\n\x3c", 7);
    const QString hello = write("hello.amr", amr);
    Outcome r = arvelctl({"module", "voice", "1", hello});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(T("IDS_305"))) << r.err.toStdString();
    EXPECT_EQ(sim->stats().voiceFiles, 0);

    // Only the modem's state changes between the two runs, so the first refusal cannot be due to
    // the file or the slot.
    sim->setModemReady(true);
    r = arvelctl({"module", "voice", "1", hello});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    QFile kept(voiceDir + "/1.amr");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // A file that is already AMR arrives byte for byte, without passing through a converter.
    EXPECT_EQ(kept.readAll(), amr);
}

TEST_F(ArvelctlTools, SmsPrintsTheModulesAnswer)
{
    start();
    // The emulator's configuration has the standard user password 7294.
    Outcome r = arvelctl({"module", "sms", "7294 stan"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Stan:")) << r.out.toStdString();

    // Password and command come as two arguments here, as one above. A wrong password is still an
    // answer from the module, so the exit status stays 0 and the rejection appears on standard
    // output.
    r = arvelctl({"module", "sms", "1111", "stan"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Bledny kod")) << r.out.toStdString();
}

// A text is checked in the bytes the module stores, before anything is sent: never
// cut to its field or turned into '?' on the way.
TEST_F(ArvelctlTools, SmsTextsThatTheModuleCannotStoreAreRefused)
{
    start();
    // The length cases lie one past their limits, 50 against 49 and 160 against 159. The other two
    // are short enough but hold an emoji, so only the character itself can be the reason.
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{"module", "test-sms", QString(50, 'x')}, "at most 49 characters"},
        {{"module", "test-sms", QString::fromUtf8("Alarm \xF0\x9F\x94\xA5")}, "cannot store"},
        {{"module", "sms", QString(160, 'x')}, "at most 159 characters"},
        {{"module", "sms", QString::fromUtf8("7294 stan \xF0\x9F\x94\xA5")}, "cannot store"},
    };
    for (const auto& c : cases) {
        const Outcome r = arvelctl(c.args);
        EXPECT_EQ(r.status, 2) << c.args.join(' ').left(20).toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    EXPECT_EQ(sim->stats().identifies, 0);  // refused before the module was touched
    // Polish letters are stored and 49 of them fit.
    const Outcome r = arvelctl({"module", "test-sms", QString::fromUtf8("Zażółć ") + QString(42, 'x')});
    // Seven characters and 42 more make exactly 49, yet 53 bytes in UTF-8, so a limit counted in
    // UTF-8 bytes would wrongly refuse this text.
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
}

// The voice and SMS commands speak the language of --lang: the module's own messages
// and the tool's refusals alike, with none of the English left.
TEST_F(ArvelctlTools, VoiceAndSmsSpeakTheChosenLanguage)
{
    start(false);
    // Fetches a message in another language and then returns to English, so that a plain T() below
    // still gives the English text that must be absent.
    const auto in = [](int lang, const char* id) {
        setLanguage(lang);
        const QString text = T(id);
        setLanguage(LangEnglish);
        return text;
    };
    const QString hello = write("hello.amr", QByteArray("#!AMR\n\x3c", 7));
    Outcome r = arvelctl({"module", "voice", "1", hello, "--lang", "de"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(in(LangGerman, "IDS_305"))) << r.err.toStdString();
    // Finding the German text is not enough: English printed beside it would pass the check above.
    EXPECT_FALSE(r.err.contains(T("IDS_305"))) << r.err.toStdString();

    sim->setModemReady(true);
    r = arvelctl({"module", "voice", "1", hello, "--lang", "pl"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(in(LangPolish, "IDS_304"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(in(LangPolish, "IDS_190"))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(T("IDS_190"))) << r.out.toStdString();

    // Each row pairs a piece of the translated refusal with a piece of the English one. The
    // translations are written out here, so a text left in English fails instead of matching
    // itself.
    const struct {
        QStringList args;
        const char* says;
        const char* english;
    } refusals[] = {
        {{"module", "voice", "9", hello, "--lang", "sv"}, "användning: arvelctl module voice SLOT", "usage:"},
        {{"module", "sms", QString(160, 'x'), "--lang", "pl"}, "tekst SMS ma najwyżej 159 znaków, ten ma 160",
         "at most"},
        {{"module", "test-sms", QString::fromUtf8("Alarm \xF0\x9F\x94\xA5"), "--lang", "it"},
         "contiene caratteri che il modulo non può memorizzare", "cannot store"},
    };
    for (const auto& c : refusals) {
        r = arvelctl(c.args);
        EXPECT_EQ(r.status, 2) << c.args.join(' ').left(30).toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(c.english)) << r.err.toStdString();
    }
}

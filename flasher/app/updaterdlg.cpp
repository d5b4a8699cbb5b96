#include "updaterdlg.h"

#include "fileio.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QProcess>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace arvel::flash;

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("O programie"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Arvel2 Update v1.2"), this));
    layout->addWidget(new QLabel(QStringLiteral("Aktualizacja oprogramowania modułów przez USB (HID)"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

bool useQtPolish()
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    static QTranslator catalogue;
    if (catalogue.isEmpty() && !catalogue.load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::removeTranslator(&catalogue);
    return QCoreApplication::installTranslator(&catalogue);
}

UpdaterDlg::UpdaterDlg(DeviceChoice choice, QWidget* parent)
    : QDialog(parent)
    , holder_(std::move(choice))
{
    setWindowTitle(QStringLiteral("Nuvek Arvel/Plexa/Dunvel/Lumora Updater v1.3"));
    setObjectName(QStringLiteral("UpdaterDlg"));

    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    menu->addAction(QStringLiteral("&Arvel"), this, &UpdaterDlg::showAbout);
    QAction* help = menu->addAction(QStringLiteral("?"), this, &UpdaterDlg::showHelp);
    help->setObjectName(QStringLiteral("helpAction"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WindowShortcut);
    layout->setMenuBar(menu);

    auto makeButton = [this, layout](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setMinimumWidth(120);
        layout->addWidget(b, 0, Qt::AlignLeft);
        return b;
    };
    connectButton_ = makeButton("Polacz", "connectButton");
    openButton_ = makeButton("Otwórz plik flsh", "openButton");
    updateButton_ = makeButton("Aktualizuj", "updateButton");
    progress_ = new QProgressBar(this);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(12);
    layout->addWidget(progress_);
    log_ = new QPlainTextEdit(this);
    log_->setReadOnly(true);
    log_->setObjectName(QStringLiteral("log"));
    log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(log_, 1);
    resize(370, 380);

    timer_ = new QTimer(this);
    timer_->setInterval(300);
    connect(timer_, &QTimer::timeout, this, &UpdaterDlg::onTimer);

    showError = [this](const QString& caption, const QString& text) {
        QMessageBox::critical(this, caption, text);
    };
    startHelp = [] {
        // The manager is installed beside the flasher; in the build tree it is in ui/.
        const QString dir = QCoreApplication::applicationDirPath();
        for (const QString& p : {dir + "/ArvelLTEManager", dir + "/ArvelLTEManager.exe", dir + "/../ui/ArvelLTEManager",
                                 dir + "/../ui/ArvelLTEManager.exe"})
            if (QFileInfo(p).isExecutable())
                return QProcess::startDetached(p, {QStringLiteral("--help-section"), QStringLiteral("flasher")});
        return false;
    };
    chooseFile = [this]() {
        return QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Plik flsh (*.flsh)"));
    };

    UpdateController::Hooks hooks;
    hooks.appendLog = [this](const std::string& text) { appendLog(text); };
    hooks.clearLog = [this]() { log_->clear(); };
    hooks.buttonsChanged = [this](const ButtonStates& b) { applyButtons(b); };
    hooks.openTransport = [this]() {
        std::string caption, text;
        if (!holder_.open(caption, text)) {
            showError(QString::fromStdString(caption), QString::fromStdString(text));
            return false;
        }
        link_.setTransport(holder_.transport());
        return true;
    };
    hooks.closeTransport = [this]() {
        link_.setTransport(nullptr);
        holder_.close();
    };
    hooks.startThread = [this]() {
        thread_.stop();
        // Events are copies; they are handled on this dialog's thread, and dropped if
        // the dialog is gone by then.
        link_.setEventSink([this](BootEvent e) {
            QMetaObject::invokeMethod(
                this, [this, e = std::move(e)]() { controller_->handleEvent(e); }, Qt::QueuedConnection);
        });
        thread_.start();
    };
    hooks.stopThread = [this](bool sendArmed) { thread_.stop(sendArmed); };
    hooks.progressTimer = [this](bool on) {
        if (on)
            timer_->start();
        else
            timer_->stop();
    };
    controller_ = std::make_unique<UpdateController>(link_, std::move(hooks));
    applyButtons(controller_->buttons());

    connect(connectButton_, &QPushButton::clicked, this, [this]() { controller_->connectClicked(); });
    connect(openButton_, &QPushButton::clicked, this, &UpdaterDlg::onOpen);
    connect(updateButton_, &QPushButton::clicked, this, [this]() { controller_->updateClicked(); });

    const std::string libraryError = holder_.libraryError();
    if (!libraryError.empty())
        appendLog(libraryError + "\n");
    if (holder_.isSim())
        appendLog("Emulator bootloadera (--device sim)\n");
}

UpdaterDlg::~UpdaterDlg()
{
    // done() may have shut down already; this covers a dialog destroyed without being closed.
    if (!closed_ && controller_)
        controller_->closing();
    // The sink captures this dialog, so the link lets go of it before the members are destroyed.
    link_.setEventSink({});
}

QString UpdaterDlg::logText() const
{
    return log_->toPlainText();
}

void UpdaterDlg::applyButtons(const ButtonStates& b)
{
    connectButton_->setText(QString::fromStdString(b.connectText));
    connectButton_->setEnabled(true);
    openButton_->setEnabled(b.openEnabled);
    updateButton_->setEnabled(b.updateEnabled);
}

void UpdaterDlg::appendLog(const std::string& text)
{
    // A click in the log moves the cursor, and insertPlainText writes at the cursor, so it goes to
    // the end first. Callers supply their own line breaks.
    log_->moveCursor(QTextCursor::End);
    log_->insertPlainText(QString::fromStdString(text));
    log_->moveCursor(QTextCursor::End);
    log_->ensureCursorVisible();
}

void UpdaterDlg::onOpen()
{
    const QString path = chooseFile();
    // A cancelled dialog gives an empty path and is passed on as no file; a failed read does the
    // same but adds true, which tells the two apart.
    if (path.isEmpty()) {
        controller_->fileOpened(std::nullopt);
        return;
    }
    auto content = readWholeFile(path.toStdString());
    if (!content) {
        controller_->fileOpened(std::nullopt, true);
        return;
    }
    controller_->fileOpened(std::make_pair(path.toStdString(), std::move(*content)));
}

void UpdaterDlg::onTimer()
{
    const BootLink::Progress p = link_.progress();
    // A range of 0 to 0 would turn the bar into a busy indicator, so the maximum is at least 1.
    // QProgressBar ignores a value outside its range, hence the clamp: position 12 with range 10
    // shows 10.
    progress_->setRange(0, std::max(p.range, 1));
    progress_->setValue(std::clamp(p.position, 0, std::max(p.range, 1)));
}

void UpdaterDlg::showAbout()
{
    CAboutDlg about(this);
    about.exec();
}

void UpdaterDlg::done(int result)
{
    // Esc and the close box: stop the thread, close the device and the file; nothing is sent.
    if (!closed_) {
        // Set before closing() so that a second done(), or the destructor, does not shut down
        // again.
        closed_ = true;
        timer_->stop();
        controller_->closing();
    }
    QDialog::done(result);
}

void UpdaterDlg::showHelp()
{
    if (!startHelp || !startHelp())
        showError(QStringLiteral("Błąd"), QStringLiteral("Nie znaleziono pliku pomocy !"));
}

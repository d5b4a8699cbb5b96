// A build without the manual's window (the Windows build, which has no Qt Help): "Pomoc"
// and F1 say that the manual is not found, as when no manual is installed.
#include "install_help.h"

#include "ui/appsettings.h"
#include "ui/qtlanguage.h"
#include "ui/tokno.h"
#include "ui/translate.h"

#include "config/translations.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

namespace arvel {

namespace {

// F1 anywhere in the program's windows.
class F1Filter : public QObject {
public:
    explicit F1Filter(Tokno& w) : QObject(&w), w_(w) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        openHelpAt(w_, QString());
        return true;
    }

private:
    Tokno& w_;
};

} // namespace

bool openHelpAt(Tokno& w, const QString&)
{
    w.beep(BeepKind::Error);
    w.statusText(T("IDS_774"));
    return false;
}

void installHelp(Tokno& w)
{
    // Tokno::helpClick, without openHelp, says the manual is missing.
    qApp->installEventFilter(new F1Filter(w));
}

int runHelpAlone(const AppSettings& settings, const QString&)
{
    QMessageBox::critical(nullptr, "ArvelLTEManager",
                          QString::fromStdString(builtinTranslations().text("IDS_774", settings.language)));
    return 1;
}

} // namespace arvel

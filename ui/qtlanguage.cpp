#include "qtlanguage.h"

#include "translate.h"

#include "translation/languagecodes.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace arvel {

namespace {


// The standard buttons are translated from our own table: Debian has no Qt 6
// catalogue for every language (Swedish), and the buttons of the unsaved-changes
// question must not stay English there. Rows are keyed "qt." + Qt's source text.
class ButtonTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "QPlatformTheme") != 0 || !source)
            return {};
        const QString key = QStringLiteral("qt.") + QString::fromLatin1(source).remove('&');
        return hasText(key) ? T(key) : QString();
    }
    bool isEmpty() const override { return false; }
};

std::unique_ptr<QTranslator>& qtCatalogue()
{
    static std::unique_ptr<QTranslator> t;
    return t;
}

std::unique_ptr<QTranslator>& buttons()
{
    static std::unique_ptr<QTranslator> t;
    return t;
}

} // namespace

QLocale localeFor(int lang)
{
    return QLocale(QString::fromLatin1(languageCode(lang)));
}

bool useQtLanguage(int lang)
{
    QLocale::setDefault(localeFor(lang));
    if (!QCoreApplication::instance())
        return false;
    if (qtCatalogue()) {
        QCoreApplication::removeTranslator(qtCatalogue().get());
        qtCatalogue().reset();
    }
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString code = QString::fromLatin1(languageCode(lang));
    auto t = std::make_unique<QTranslator>();
    bool loaded = false;
    for (const QString& name : {QStringLiteral("qtbase_") + code, QStringLiteral("qt_") + code})
        if (t->load(name, dir)) {
            loaded = true;
            break;
        }
    if (loaded) {
        QCoreApplication::installTranslator(t.get());
        qtCatalogue() = std::move(t);
    }
    // Installed last, asked first.
    if (buttons())
        QCoreApplication::removeTranslator(buttons().get());
    else
        buttons() = std::make_unique<ButtonTranslator>();
    QCoreApplication::installTranslator(buttons().get());
    return loaded;
}

} // namespace arvel

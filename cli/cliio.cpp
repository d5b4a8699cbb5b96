// The files and the terminal output of arvelctl.
#include "command.h"

#include "translation/translations.h"
#include "model/recordtext.h"

#include <algorithm>

namespace arvelctl {

// Prints the reason for a failed read itself, so a caller that gets nullopt only has to choose its
// exit status.
std::optional<QByteArray> readInput(Io& io, const QString& path, size_t maxBytes)
{
    std::string why;
    const auto bytes = arvel::readInputFile(path.toStdString(), maxBytes, &why);
    if (!bytes) {
        io.err << "arvelctl: " << printable(path) << ": " << QString::fromStdString(why) << "\n";
        return std::nullopt;
    }
    // The explicit length keeps zero bytes inside the file, and the constructor copies, so the
    // result outlives the local buffer.
    return QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
}

arvel::SettingsFileLoad loadSettings(Io& io, const QString& path, arvel::Configuration& config, const arvel::ScrambleKey& key,
                  const char* prefix)
{
    const arvel::SettingsFileLoad r = arvel::loadSettingsFile(config, path.toStdString(), std::nullopt, key);
    if (!r.ok) {
        io.err << prefix << ": " << printable(path) << ": " << QString::fromStdString(arvel::tr(r.messageId));
        if (!r.detail.empty())
            io.err << " (" << printable(r.detail) << ")";
        io.err << "\n";
    } else if (r.ignoredBytes > 0) {
        io.err << prefix << ": " << printable(path) << ": " << QString::fromStdString(arvel::ignoredBytesMessage(r).text()) << "\n";
    }
    return r;
}

bool writeOutput(Io& io, const QString& path, std::string_view bytes, arvel::NewFileAccess access)
{
    std::string why;
    if (!arvel::writeFileReplacing(path.toStdString(), std::vector<uint8_t>(bytes.begin(), bytes.end()), &why,
                                   access)) {
        io.err << "arvelctl: " << txt("cli.io.cannotwrite", {printable(path), QString::fromStdString(why)}) << "\n";
        return false;
    }
    return true;
}

QString helpText(const char* usage, std::initializer_list<HelpLine> lines, int column)
{
    return helpText(usage, std::vector<HelpLine>(lines), column);
}

QString helpText(const char* usage, const std::vector<HelpLine>& lines, int column)
{
    QString out = txt("cli.usage") + " " + QString::fromUtf8(usage) + "\n";
    const QString indent(column, ' ');
    for (const HelpLine& l : lines) {
        const QStringList description = l.key ? txt(l.key).split('\n') : QStringList();
        const QString synopsis = QString::fromUtf8(l.synopsis);
        if (synopsis.isEmpty()) {
            for (const QString& d : description)
                out += "  " + d + "\n";
            continue;
        }
        out += "  " + synopsis;
        qsizetype at = 2 + synopsis.size();
        for (const QString& d : description) {
            if (at >= column) {
                out += "\n";
                at = 0;
            }
            out += QString(column - at, ' ') + d;
            at = column + d.size();
        }
        out += "\n";
    }
    return out;
}

void printCaptioned(Io& io, const std::vector<std::pair<QString, QString>>& lines)
{
    // Counts the colon too. If the longest caption has 7 characters, width is 8 and the field 9,
    // which leaves one space before its value.
    qsizetype width = 0;
    for (const auto& [caption, value] : lines)
        width = std::max(width, caption.size() + 1);
    for (const auto& [caption, value] : lines) {
        QString line = (caption + ":").leftJustified(width + 1) + value;
        // An empty value would otherwise leave the caption's padding at the end of the line.
        while (line.endsWith(' '))
            line.chop(1);
        io.out << line << "\n";
    }
}

QString printable(const QString& text, bool multiline)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((multiline && (u == '\n' || u == '\t')) || !arvel::terminalControl(u))
            out += c;
        else if (u <= 0xFF)
            out += QStringLiteral("\\x%1").arg(static_cast<unsigned>(u), 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\u%1").arg(static_cast<unsigned>(u), 4, 16, QLatin1Char('0'));
    }
    return out;
}

QString jsonText(const QJsonDocument& doc, bool compact)
{
    // Such characters stand only inside strings, where \uNNNN means the same character.
    const QString text = QString::fromUtf8(doc.toJson(compact ? QJsonDocument::Compact : QJsonDocument::Indented));
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x7F && arvel::terminalControl(u))
            out += QStringLiteral("\\u%1").arg(static_cast<unsigned>(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString printable(const std::string& utf8, bool multiline)
{
    // Decoding comes first so that a control such as U+009B, two bytes in UTF-8, is seen as one
    // character and escaped.
    return printable(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), multiline);
}

} // namespace arvelctl

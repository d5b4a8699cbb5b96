/*
 * Writes a list of configuration differences to a stream in one of two forms. JSON takes the
 * entries just as they came, while text lines first pass through showDifferences, which needs the
 * board.
 */
#include "diffprint.h"
#include "command.h"

#include "rules/fieldnames.h"
#include "qt/qtstring.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace arvelctl {

using arvel::toQString;

void printDifferences(const std::vector<arvel::ConfigDifference>& diffs, bool json, int board, QTextStream& out)
{
    if (json) {
        QJsonArray a;
        // A side that lacks the field becomes null, which keeps it apart from a field whose value
        // is an empty string.
        for (const auto& d : diffs)
            a.append(QJsonObject{{"record", toQString(d.record)},
                                 {"path", toQString(d.path)},
                                 {"old", d.inOld ? QJsonValue(toQString(d.oldValue)) : QJsonValue()},
                                 {"new", d.inNew ? QJsonValue(toQString(d.newValue)) : QJsonValue()}});
        out << jsonText(QJsonDocument(a));
        return;
    }
    for (const auto& d : arvel::showDifferences(diffs, board))
        out << printable(arvel::describeDifference(d)) << "\n";
}

} // namespace arvelctl

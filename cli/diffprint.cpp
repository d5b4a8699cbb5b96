#include "diffprint.h"
#include "command.h"

#include "rules/fieldnames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace arvelctl {

namespace {
QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
} // namespace

void printDifferences(const std::vector<arvel::ConfigDifference>& diffs, bool json, int board, QTextStream& out)
{
    if (json) {
        QJsonArray a;
        for (const auto& d : diffs)
            a.append(QJsonObject{{"record", q(d.record)},
                                 {"path", q(d.path)},
                                 {"old", d.inOld ? QJsonValue(q(d.oldValue)) : QJsonValue()},
                                 {"new", d.inNew ? QJsonValue(q(d.newValue)) : QJsonValue()}});
        out << jsonText(QJsonDocument(a));
        return;
    }
    for (const auto& d : arvel::showDifferences(diffs, board))
        out << printable(arvel::describeDifference(d)) << "\n";
}

} // namespace arvelctl

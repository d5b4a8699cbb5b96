// arvelctl module info and status: who the module is, and what its status records say.
#include "modulecommands.h"
#include "modulesession.h"

#include "link/status.h"

#include "model/recordtext.h"
#include "translation/translations.h"
#include "events/logdecoder.h"
#include "events/eventdecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

using namespace arvel;

namespace arvelctl {

Exit cmdInfo(ModuleSession& s, Io& io)
{
    const ModuleIdentity id = s.observer().identity_;
    const QString structure = QString::number(id.structVersion / 10.0, 'f', 1) +
                              (id.structTooNew ? " (" + txt("cli.module.info.toonew") + ")" : QString());
    const Captioned lines = {
        {"cli.module.info.board", id.boardType ? "PlexaLTE/PS (plexa)" : "ArvelLTE/PS (arvel)"},
        {"cli.module.info.firmware", QString::number(id.firmwareVersion / 10.0, 'f', 1)},
        {"cli.module.info.hardware", QString::number(id.hardwareVersion / 10.0, 'f', 1)},
        {"cli.module.info.structure", structure},
        {"cli.module.info.id", printable(id.moduleId)},
        {"cli.module.info.text1", printable(id.text1)},
        {"cli.module.info.text2", printable(id.text2)},
    };
    printCaptionKeys(io, lines);
    return Ok;
}

std::vector<std::string> failureTexts(const StatusRecord& r)
{
    return events::failureTexts(r.failures[0], r.failures[1], r.failures[2], events::tableTexts(language()));
}

QJsonObject statusJson(const CliObserver& o)
{
    QJsonObject j;
    QJsonArray rows;
    for (const auto& r : o.view_.rows)
        rows.append(toQString(r));
    j["rows"] = rows;
    QJsonArray inputs;
    for (const auto& c : o.view_.inputs)
        inputs.append(c.analog ? QJsonValue(toQString(c.text)) : QJsonValue(c.image));
    j["inputs"] = inputs;
    QJsonArray outputs;
    for (int v : o.view_.outputImages)
        outputs.append(v);
    j["outputs"] = outputs;
    j["signal"] = o.view_.signalLevel;
    QJsonArray failures;
    for (const auto& f : failureTexts(o.record_))
        failures.append(toQString(f));
    j["failures"] = failures;
    j["failureBytes"] = QJsonArray{o.record_.failures[0], o.record_.failures[1], o.record_.failures[2]};
    j["wholeImageOnly"] = statusWantsWholeImage(o.record_);
    if (!o.net_.empty())
        j["netmonitor"] = toQString(o.net_);
    return j;
}

// The rows under the captions the online page gives them, then the inputs (0, 1, A for
// an alarm, an analog input's value), the outputs, the failures and the NetMonitor text.
void printStatus(Io& io, const CliObserver& o)
{
    const auto row = [&](int r) { return printable(o.view_.rows[static_cast<size_t>(r)]).trimmed(); };
    QString inputs, outputs, failures;
    for (const auto& c : o.view_.inputs)
        inputs += (c.analog ? printable(c.text) : QString(c.image == 2 ? "A" : c.image ? "1" : "0")) + " ";
    for (int v : o.view_.outputImages)
        outputs += QString::number(v) + " ";
    for (const auto& f : failureTexts(o.record_))
        failures += (failures.isEmpty() ? "" : "; ") + toQString(f);
    Captioned lines = {
        {"online_status.r0", row(0)},  {"online_status.r1", row(1)}, {"online_status.r2", row(2)},
        {"online_status.r3", row(3)},  {"online_status.r4", row(4)}, {"online_status.r5", row(5)},
        {"online_status.r6", row(6)},  {"online_status.r7", row(7)}, {"online_status.r10", row(10)},
        {"cli.module.status.inputs", inputs.trimmed()},
        {"cli.module.status.outputs", outputs.trimmed()},
        {"cli.module.status.failures", failures.isEmpty() ? "-" : failures},
    };
    if (!o.net_.empty())
        lines.emplace_back("netmonitorgroup", printable(o.net_));
    printCaptionKeys(io, lines);
}

Exit cmdStatus(ModuleSession& s, Io& io, bool watch, int count, bool json)
{
    CliObserver& o = s.observer();
    int shown = 0;
    int seen = o.statuses();
    for (;;) {
        // A poll comes every second or so: half a minute without one is a silent module.
        const SteadyTime until = std::min(s.deadline(), SteadyClock::now() + std::chrono::seconds(30));
        if (!o.waitUntil(until, [&] { return o.statuses_ > seen; })) {
            if (interrupted() || (watch && shown > 0 && SteadyClock::now() >= s.deadline()))
                return Ok;
            return failWith(io, "", "cli.module.doing.status");
        }
        std::lock_guard<std::mutex> g(o.m_);
        seen = o.statuses_;
        if (json)
            io.out << jsonText(QJsonDocument(statusJson(o)), true) << "\n";
        else
            printStatus(io, o);
        io.out.flush();
        ++shown;
        if (!watch || (count > 0 && shown >= count))
            return Ok;
        if (!json)
            io.out << "\n";
    }
}

} // namespace arvelctl

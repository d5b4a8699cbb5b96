/*
 * Answers a text message as the module would: the first word must be the user code, the second is
 * the command, and the rest are its arguments. The code is read from the current image for each
 * message, so a new configuration or a code reset counts from the next one. Status is read and
 * arming changed under sim_.m, while the reply is sent after the lock is released.
 */
#include "simsms.h"

#include "model/configuration.h"
#include "model/recordtext.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace arvel::sim {

SimSms::SimSms(SimContext& sim, const SimConfiguration& configuration, SimStatus& status)
    : sim_(sim), configuration_(configuration), status_(status)
{
}

void SimSms::answer(const uint8_t* cmd, int length)
{
    // Takes at most 160 characters after the command byte; the extra byte keeps the text
    // terminated. The length must be at least 1.
    char text[161] = {};
    std::memcpy(text, cmd + 1, std::min(length - 1, 160));
    const std::string answer = reply(text);
    // The size is one more than the text, so the terminating zero goes out too.
    sendBlock(sim_.link, reinterpret_cast<const uint8_t*>(answer.c_str()), answer.size() + 1);
}

std::string SimSms::reply(const std::string& text)
{
    auto words = [](const std::string& t) {
        std::vector<std::string> w;
        size_t i = 0;
        while (i < t.size()) {
            // Runs of spaces count as one separator, and a message of spaces alone gives no words.
            while (i < t.size() && t[i] == ' ')
                ++i;
            const size_t start = i;
            while (i < t.size() && t[i] != ' ')
                ++i;
            if (i > start)
                w.push_back(t.substr(start, i - start));
        }
        return w;
    };
    const std::vector<std::string> w = words(text);
    auto c = std::make_unique<Configuration>();
    CommStruct comm{};
    {
        // image() takes sim_.m itself, so this has to stay ahead of the lock taken further down.
        const std::vector<uint8_t> image = configuration_.image();
        std::memcpy(c->image.bytes(), image.data(), std::min(image.size(), sizeof c->image));
    }
    const bool haveCode = c->GetStruct("COMM", &comm);
    const std::string code = haveCode ? fieldBytes(comm.userPassword) : std::string();
    // An empty message and an image without a COMM record get the same refusal as a wrong code.
    if (w.empty() || !haveCode || w[0] != code)
        return "Bledny kod dostepu";
    if (w.size() < 2)
        return "Brak polecenia";
    std::string cmd = w[1];
    // Only the command ignores case; the code and the arguments stay as typed. Going through
    // unsigned char keeps tolower defined for bytes above 127.
    std::transform(cmd.begin(), cmd.end(), cmd.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    std::string args;
    for (size_t i = 2; i < w.size(); ++i)
        args += (args.empty() ? "" : " ") + w[i];

    // Held to the end of the function, so nothing below may call configuration_.image().
    std::lock_guard<std::mutex> g(sim_.m);
    const StatusRecord s = status_.live();
    // Numbers the bits from 1, lowest first: the value 5 with prefix "I" and n = 3 gives "I1=1
    // I2=0 I3=1".
    auto bits = [](const char* prefix, uint8_t v, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += (i ? " " : "") + std::string(prefix) + std::to_string(i + 1) + "=" + ((v >> i) & 1 ? "1" : "0");
        return out;
    };
    char buf[200];
    // Matches the start of the word, so the USSD code may follow directly or after a space; both
    // forms give the same code.
    if (cmd.rfind("doladuj", 0) == 0) {
        const std::string ussd = cmd.substr(7) + args;
        if (ussd.empty())
            return "Brak kodu USSD";
        return "USSD " + ussd + ": Stan konta 23,45 PLN, wazne do 31.03.2027";
    }
    if (cmd == "stan") {
        std::snprintf(buf, sizeof buf, "Stan: czuwanie %s, %s, %s, zasilanie %.1fV, temp. %.1fC, GSM %ddBm",
                      status_.armed() ? "zal" : "wyl", bits("I", s.inputs, 8).c_str(), bits("O", s.outputs, 4).c_str(),
                      s.supplyMillivolts / 1000.0, static_cast<double>(s.temperature), s.signalFigure);
        return buf;
    }
    if (cmd == "zal" || cmd == "wyl") {
        status_.setArmed(cmd == "zal");
        return status_.armed() ? "Czuwanie zalaczone" : "Czuwanie wylaczone";
    }
    if (cmd == "wejscia")
        return "Wejscia: " + bits("I", s.inputs, 8);
    if (cmd == "outs")
        return "Wyjscia: " + bits("O", s.outputs, 4);
    if (cmd == "czas") {
        std::snprintf(buf, sizeof buf, "Czas modulu: %04d.%02d.%02d %02d:%02d:%02d", s.year + 2000, s.month, s.day,
                      s.hour, s.minute, s.second);
        return buf;
    }
    if (cmd == "tempa" || cmd == "tempmonit") {
        std::snprintf(buf, sizeof buf, "Temperatura: %.1fC", static_cast<double>(s.temperature));
        return buf;
    }
    if (cmd == "echo")
        return args.empty() ? "echo" : args;
    // These are acknowledged by name but change nothing in the module.
    static const char* known[] = {"blokuj", "odblokuj", "resettest", "dodajtel", "usuntel", "restart", "kod",
                                  "centrum", "ussd", "downloading", "email", "odeslijsms", "tempb", "ai1a",
                                  "ai1b", "ai2a", "ai2b", "blokujbin", "rygiel", "historia", "grzanie"};
    for (const char* k : known)
        if (cmd == k)
            return "Polecenie " + cmd + " przyjete";
    return "Nieznane polecenie: " + cmd;
}

} // namespace arvel::sim

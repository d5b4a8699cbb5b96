// A message as a value: its key and arguments rather than its text, so that whoever
// keeps one (the status bar, a list of past messages) shows it in the language chosen
// now, whole, however many languages it went through. Arguments are messages too: a
// translated detail is translated again, a file name or a number stays as it is.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace arvel {

class Message {
public:
    Message() = default;
    // The text of `key`, its %1 … filled with `args`.
    explicit Message(std::string key, std::vector<Message> args = {});
    // The form of `key` for n (see TranslationTable::plural), "%n" replaced by n.
    static Message counted(std::string key, long long n, std::vector<Message> args = {});
    // A text shown as it is in every language (a name, a number, a system's own words).
    static Message literal(std::string text);
    // The parts one after another.
    static Message joined(std::vector<Message> parts);

    // The text in the active language, or in language 1..7.
    std::string text() const;
    std::string text(int lang) const;
    bool empty() const { return kind_ == Kind::Literal && literal_.empty(); }
    // The key of a table message (empty for a literal or a joined one).
    const std::string& key() const { return key_; }
    bool operator==(const Message& other) const = default;

private:
    enum class Kind { Literal, Key, Joined };
    Kind kind_ = Kind::Literal;
    std::string key_;
    std::string literal_;
    std::optional<long long> count_;
    std::vector<Message> args_;
};

} // namespace arvel

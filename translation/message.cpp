/*
 * Builds messages as small trees and turns them into text only on request. A literal gives its own
 * text, a joined message strings its parts together, and a keyed one looks up the table and fills
 * in its arguments, rendered first in the same language.
 */
#include "message.h"

#include "translations.h"

namespace arvel {

Message::Message(std::string key, std::vector<Message> args)
    : kind_(Kind::Key), key_(std::move(key)), args_(std::move(args))
{
}

Message Message::counted(std::string key, long long n, std::vector<Message> args)
{
    Message m(std::move(key), std::move(args));
    m.count_ = n;
    return m;
}

Message Message::literal(std::string text)
{
    // A default Message is already of the literal kind, so only the text is set.
    Message m;
    m.literal_ = std::move(text);
    return m;
}

Message Message::joined(std::vector<Message> parts)
{
    Message m;
    m.kind_ = Kind::Joined;
    m.args_ = std::move(parts);
    return m;
}

std::string Message::text() const
{
    return text(language());
}

std::string Message::text(int lang) const
{
    switch (kind_) {
    case Kind::Literal:
        return literal_;
    case Kind::Joined: {
        std::string out;
        for (const Message& part : args_)
            out += part.text(lang);
        return out;
    }
    case Kind::Key:
        break;
    }
    std::vector<std::string> args;
    args.reserve(args_.size());
    for (const Message& a : args_)
        args.push_back(a.text(lang));
    // Tests whether a count was given, not its value, so a count of 0 still picks a plural form.
    return fillPlaceholders(count_ ? countedText(key_, lang, *count_) : builtinTranslations().text(key_, lang), args);
}

} // namespace arvel
